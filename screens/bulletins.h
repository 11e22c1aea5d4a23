// The two bulletin files of the top-ten table: plain text and ANSI colour.
#pragma once

#include <string>
#include <vector>

#include "screens/top_ten.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// The colour strings of the logo and place numbers (red), the banner and names (white)
// and the bars and scores (blue); all empty in the plain bulletin.
struct BulletinColours {
  std::string red;
  std::string white;
  std::string blue;
};

// The bulletin's lines in code page 437, without line ends: the logo, five entry lines,
// the bar and the closing reset (the ANSI clear-screen line is not included).
std::vector<std::string> bulletin_lines(const TopTen& table, const BulletinColours& colours);

enum class BulletinKind { plain, ansi };

// A bulletin file's lines as write_bulletins writes them, without line ends; the ANSI
// one begins with its clear-screen line, and takes its colours from the colour filling,
// which it loads into the caller's screen.
std::vector<std::string> bulletin_file_lines(CallerScreen& screen, const TopTen& table,
                                             BulletinKind kind);

// The bytes of a bulletin file: each line followed by CR LF.
std::string bulletin_file_bytes(const std::vector<std::string>& lines);

// Writes the plain bulletin, then loads the colour filling and writes the ANSI one, each
// replacing the previous file in the bulletin directory. A bulletin another program holds
// open keeps its old contents: the visit's end and its log line say so.
void write_bulletins(Platform& platform, const VisitFacts& facts, VisitTally& tally,
                     CallerScreen& screen, const TopTen& table);

}  // namespace korvane
