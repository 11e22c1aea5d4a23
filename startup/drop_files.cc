// The seven drop-file readers. Each format is a table of the lines it uses and what each
// line becomes in the drop lines; CALLINFO.BBS is already in drop-line form.
#include "startup/drop_files.h"

#include <limits>
#include <optional>
#include <span>

#include "core/text.h"
#include "platform/door_error.h"

namespace korvane {

namespace {

// A reader's working values: the visit's facts and a name held until a later line (the
// first name of DORINFO1.DEF, the real name of DOOR32.SYS).
struct DropReading {
  VisitFacts& facts;
  std::string held_name;
  std::string& at(std::size_t number) { return facts.drop_lines[number]; }
};

using LineAction = void (*)(DropReading&, const std::string& line, const char* word);

// One used line of a format: its number, what it sets, and the word the action compares
// with (the format's "colour" answer or its local-call marker).
struct DropLineRule {
  int line;
  LineAction action;
  const char* word = "";
  bool optional = false;  // a file that ends before this line is still whole
};

struct DropFormat {
  const char* file_name;
  std::span<const DropLineRule> rules;  // in reading order; the last rule's line is the last read
};

// ---- actions shared by several formats ----

void user_name(DropReading& r, const std::string& line, const char*) {
  r.at(drop_line::user_name) = trim_right(line);
}
void callers_rate(DropReading& r, const std::string& line, const char*) {
  r.at(drop_line::callers_rate) = trim_right(line);
}
void minutes_granted(DropReading& r, const std::string& line, const char*) {
  r.at(drop_line::minutes) = trim_right(line);
}
// The format's word for colour becomes "COLOR"; everything else but "COLOR" is "MONO".
void graphics_mode(DropReading& r, const std::string& line, const char* colour_word) {
  std::string mode = trim_right(line);
  if (mode == colour_word) mode = "COLOR";
  if (mode != "COLOR") mode = "MONO";
  r.at(drop_line::graphics) = mode;
}

// The node number, for the visit log: cut short, as it is only shown.
void node_number(DropReading& r, const std::string& line, const char*) {
  constexpr std::size_t node_length = 8;
  r.facts.node = left(trim(line), node_length);
}

// ---- DORINFO1.DEF ----

void dorinfo_port(DropReading& r, const std::string& line, const char* local_marker) {
  std::string port = trim_right(line);
  if (port == local_marker) port = "LOCAL";
  r.at(drop_line::port_field) = port;
  if (port != "LOCAL") r.at(drop_line::port_name) = port;
}
// "2400 BAUD,N,8,1" without its last 11 characters; a shorter line cannot be cut.
void dorinfo_rate(DropReading& r, const std::string& line, const char*) {
  constexpr std::size_t settings_length = 11;
  if (line.size() < settings_length) throw DoorError(error_number::illegal_function_call);
  r.at(drop_line::callers_rate) = line.substr(0, line.size() - settings_length);
}
void dorinfo_first_name(DropReading& r, const std::string& line, const char*) {
  r.held_name = trim_right(line);
}
void dorinfo_last_name(DropReading& r, const std::string& line, const char*) {
  r.at(drop_line::user_name) = r.held_name + " " + trim_right(line);
}

// ---- DOOR.SYS ----

// "COM1:" gives "COM1" for both slots.
void door_sys_port(DropReading& r, const std::string& line, const char* local_marker) {
  r.at(drop_line::port_field) = left(line, 4);
  r.at(drop_line::port_name) = left(line, 4);
  if (r.at(drop_line::port_field) == local_marker) r.at(drop_line::port_field) = "LOCAL";
}

// ---- SFDOORS.DAT ----

void sfdoors_rate(DropReading& r, const std::string& line, const char*) {
  std::string rate = trim_right(left(line, 5));
  if (rate.starts_with("300")) rate = "300";
  if (rate.starts_with("0")) rate = "0";
  r.at(drop_line::callers_rate) = rate;
}
// The port number: the marker becomes "LOCAL" before the port name is made from it.
void sfdoors_port(DropReading& r, const std::string& line, const char* local_marker) {
  std::string port = trim_right(line);
  if (port == local_marker) port = "LOCAL";
  r.at(drop_line::port_field) = port;
  r.at(drop_line::port_name) = "COM" + port;
}

// ---- TRITEL.SYS ----

// The port number: the port name is made from it before the marker becomes "LOCAL".
void tritel_port(DropReading& r, const std::string& line, const char* local_marker) {
  r.at(drop_line::port_field) = trim_right(line);
  r.at(drop_line::port_name) = "COM" + r.at(drop_line::port_field);
  if (r.at(drop_line::port_field) == local_marker) r.at(drop_line::port_field) = "LOCAL";
}

// ---- TRIBBS.SYS ----

// Untrimmed: only the first character counts, and "N" alone means mono.
void tribbs_graphics(DropReading& r, const std::string& line, const char*) {
  r.at(drop_line::graphics) = line.starts_with("N") ? "MONO" : "COLOR";
}
// The port field is set only for a local call; otherwise it stays as it was.
void tribbs_port(DropReading& r, const std::string& line, const char* local_marker) {
  const std::string digit = left(line, 1);
  r.at(drop_line::port_name) = "COM" + digit;
  if (digit == local_marker) r.at(drop_line::port_field) = "LOCAL";
}

// ---- DOOR32.SYS ----

// The comm type: 0 local, 1 serial, 2 telnet. DOOR32.SYS names no port, so the port
// name stays empty; the port field holds the comm type itself.
void door32_comm_type(DropReading& r, const std::string& line, const char* local_marker) {
  const std::string comm_type = trim_right(line);
  r.at(drop_line::port_field) = comm_type == local_marker ? "LOCAL" : comm_type;
}

// A comm handle that can be a descriptor: a whole number from 0 up.
std::optional<int> descriptor_of(const std::string& line) {
  const double value = numeric_value(line);
  if (!(value > -1 && value < std::numeric_limits<int>::max())) return std::nullopt;
  const long handle = round_half_even(value);
  if (handle < 0) return std::nullopt;
  return static_cast<int>(handle);
}

// The comm handle is the caller's line already open: a serial device for comm type 1, a
// telnet socket for type 2. --stdio and --socket outrank it. Otherwise the line source
// stays the serial port, whose empty port name the serial set-up refuses: the door never
// opens a host port on its own for a DOOR32.SYS caller.
void door32_comm_handle(DropReading& r, const std::string& line, const char*) {
  LineSource& source = r.facts.line_source;
  if (source.handed_over()) return;
  const std::optional<int> descriptor = descriptor_of(line);
  if (!descriptor) return;
  const std::string& comm_type = r.at(drop_line::port_field);
  if (comm_type == "1") source = {LineSource::Kind::serial_descriptor, *descriptor};
  if (comm_type == "2") source = {LineSource::Kind::telnet_socket, *descriptor};
}

void door32_real_name(DropReading& r, const std::string& line, const char*) {
  r.held_name = trim_right(line);
}
// The alias is the name the caller plays under; a caller without one plays by real name.
void door32_alias(DropReading& r, const std::string& line, const char*) {
  const std::string alias = trim_right(line);
  r.at(drop_line::user_name) = alias.empty() ? r.held_name : alias;
}
// The emulation: 0 is plain ASCII, 1 and up are ANSI.
void door32_emulation(DropReading& r, const std::string& line, const char*) {
  r.at(drop_line::graphics) = numeric_value(line) < 1 ? "MONO" : "COLOR";
}

constexpr DropLineRule dorinfo_rules[] = {
    {4, dorinfo_port, "COM0"},  {5, dorinfo_rate},         {7, dorinfo_first_name},
    {8, dorinfo_last_name},     {10, graphics_mode, "1"},  {12, minutes_granted},
};
constexpr DropLineRule door_sys_rules[] = {
    {1, door_sys_port, "COM0"}, {2, callers_rate},     {4, node_number},
    {10, user_name},            {19, minutes_granted}, {20, graphics_mode, "GR"},
};
constexpr DropLineRule sfdoors_rules[] = {
    {2, user_name},       {5, sfdoors_rate},          {6, sfdoors_port, "0"},
    {7, minutes_granted}, {10, graphics_mode, "TRUE"},
};
constexpr DropLineRule tritel_rules[] = {
    {2, user_name},        {6, graphics_mode, "Y"}, {7, minutes_granted},
    {12, tritel_port, "0"}, {13, callers_rate},
};
constexpr DropLineRule tribbs_rules[] = {
    {2, user_name},        {6, tribbs_graphics},  {7, minutes_granted},
    {12, tribbs_port, "0"}, {13, callers_rate},
};
// Line 11, the node number, is read when the file has it.
constexpr DropLineRule door32_rules[] = {
    {1, door32_comm_type, "0"}, {2, door32_comm_handle}, {3, callers_rate},
    {6, door32_real_name},      {7, door32_alias},       {9, minutes_granted},
    {10, door32_emulation},     {11, node_number, "", true},
};

// Drop-file types 1 to 7; type 2 has no rules, its lines are the drop lines themselves.
constexpr int dorinfo_type = 1, callinfo_type = 2;
constexpr DropFormat drop_formats[] = {
    {"DORINFO1.DEF", dorinfo_rules}, {"CALLINFO.BBS", {}},
    {"DOOR.SYS", door_sys_rules},    {"SFDOORS.DAT", sfdoors_rules},
    {"TRITEL.SYS", tritel_rules},    {"TRIBBS.SYS", tribbs_rules},
    {"DOOR32.SYS", door32_rules},
};
constexpr long format_count = static_cast<long>(std::size(drop_formats));

// DORINFO1.DEF is the board's first node; each node of a multi-node board has its own
// DORINFOx.DEF, x being the node's character.
bool is_dorinfo_name(std::string_view upper_name) {
  return upper_name.size() == 12 && upper_name.starts_with("DORINFO") &&
         upper_name.ends_with(".DEF");
}

// The x of DORINFOx.DEF, the board's node character: the path ends in "x.DEF".
std::string dorinfo_node(std::string_view path) {
  constexpr std::size_t from_end = 5;
  return path.size() < from_end ? "" : std::string(path.substr(path.size() - from_end, 1));
}

void read_table_format(Files& files, VisitFacts& facts, FileHandle file, const DropFormat& format) {
  DropReading reading{facts, {}};
  int line_number = 0;
  for (const DropLineRule& rule : format.rules) {
    std::string line;
    while (line_number < rule.line) {  // lines before this one are read and discarded
      if (rule.optional && files.at_end(file)) break;
      line = files.read_line(file);
      ++line_number;
    }
    if (line_number < rule.line) break;  // an optional line the file does not have
    rule.action(reading, line, rule.word);
  }
  facts.drop_lines[drop_line::data_bits] = "8";
  facts.drop_lines[drop_line::screen_length] = "24";
}

// Every line in order into slots 1, 2, 3 ...; lines beyond the last slot are not read.
void read_callinfo(Files& files, VisitFacts& facts, FileHandle file) {
  for (std::size_t number = 1; number < facts.drop_lines.size() && !files.at_end(file); ++number)
    facts.drop_lines[number] = files.read_line(file);
}

}  // namespace

int drop_file_type_of(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::string name =
      upper_case(separator == std::string_view::npos ? path : path.substr(separator + 1));
  if (is_dorinfo_name(name)) return 1;
  for (long type = 1; type <= format_count; ++type)
    if (name == drop_formats[type - 1].file_name) return static_cast<int>(type);
  return 0;
}

namespace {

// The drop-file type a visit reads: from the command line's file name, else from the
// configuration; 0 when the configuration names none.
long type_to_read(const VisitFacts& facts) {
  if (!facts.drop_file_path.empty()) {
    const long type = drop_file_type_of(facts.drop_file_path);
    if (type == 0)
      throw DoorError(error_number::bad_file_name,
                      "no drop-file format is named \"" + facts.drop_file_path + "\"");
    return type;
  }
  const double value = numeric_value(facts.drop_file_type);
  // A value far outside the types could overflow when rounded.
  if (!(value > -1 && value < format_count + 1)) return 0;
  const long type = round_half_even(value);
  return type < 1 || type > format_count ? 0 : type;
}

}  // namespace

std::string drop_file_to_read(const VisitFacts& facts) {
  const long type = type_to_read(facts);
  if (type == 0) return "";
  if (!facts.drop_file_path.empty()) return facts.drop_file_path;
  return facts.drop_file_directory + drop_formats[type - 1].file_name;
}

void read_drop_file(Files& files, VisitFacts& facts) {
  const long type = type_to_read(facts);
  if (type == 0) return;
  const std::string path = drop_file_to_read(facts);
  const DropFormat& format = drop_formats[type - 1];

  if (type == dorinfo_type) facts.node = dorinfo_node(path);
  const FileHandle file = files.open_text_read(path);
  if (type == callinfo_type)
    read_callinfo(files, facts, file);
  else
    read_table_format(files, facts, file, format);
  files.close(file);
}

}  // namespace korvane
