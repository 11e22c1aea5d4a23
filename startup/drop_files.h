// The seven drop-file readers, each translating its format into the drop lines.
#pragma once

#include <string_view>

#include "core/visit_facts.h"
#include "platform/files.h"

namespace korvane {

// The drop-file type (1 to 7) of a drop file's path, from its last component in any
// letter case: DORINFOx.DEF for any node character x, CALLINFO.BBS, DOOR.SYS,
// SFDOORS.DAT, TRITEL.SYS, TRIBBS.SYS, DOOR32.SYS. 0 for any other name.
int drop_file_type_of(std::string_view path);

// The drop file a visit reads: the one named on the command line, else the one of the
// configuration's drop-file type in the drop-file directory; empty when that type names
// no format.
std::string drop_file_to_read(const VisitFacts& facts);

// Reads the caller's drop file into the drop lines: the file named on the command line
// when there is one, in the format its name gives; otherwise the file of the
// configuration's drop-file type in the drop-file directory. A DOOR32.SYS comm handle
// also decides the line source, unless the command line has already handed one over.
void read_drop_file(Files& files, VisitFacts& facts);

}  // namespace korvane
