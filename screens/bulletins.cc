// The plain and ANSI bulletin files of the top-ten table.
#include "screens/bulletins.h"

#include "core/text.h"
#include "platform/cp437.h"
#include "screens/top_ten_art.h"
#include "terminal/colour.h"

namespace korvane {

namespace {

// Blanks after text up to width; text longer than width is kept whole.
std::string fill_to(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Right-aligned in width; a longer score is kept whole rather than cut to a wrong number.
std::string align_right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string place_text(int place) { return number_text(place) + ") "; }

// Place k and place k + 5 side by side; 75 characters without the colour strings.
std::string entry_line(const TopTen& table, int k, const BulletinColours& c) {
  const TopTenEntry& left = table[static_cast<std::size_t>(k - 1)];
  const TopTenEntry& right = table[static_cast<std::size_t>(k + 4)];
  std::string left_place = place_text(k);
  std::string right_place = place_text(k + 5);
  std::size_t right_width = k == 5 ? 26 : 25;
  return c.red + left_place + c.white + fill_to(left.name, 25 - left_place.size()) + c.blue +
         align_right(left.score, 12) + (k == 5 ? "" : " ") + c.red + right_place + c.white +
         fill_to(right.name, right_width - right_place.size()) + c.blue +
         align_right(right.score, 12);
}

void write_file(Platform& platform, VisitTally& tally, const std::string& path,
                const std::vector<std::string>& lines) {
  Files& files = platform.files();
  FileHandle file = files.open_text_write(path);
  for (const std::string& line : lines) files.write_line(file, line);
  if (files.close_replaced(file) == Files::Replaced::new_contents) return;
  // Another program holds the bulletin open so that it may be neither replaced nor written
  // over whole: the old bulletin stays, which costs the caller nothing.
  platform.note_at_end("the bulletin " + path +
                       " kept its old contents: another program holds it open");
  tally.visit_remarks += "; old bulletin kept: " + path;
}

}  // namespace

std::vector<std::string> bulletin_lines(const TopTen& table, const BulletinColours& c) {
  std::vector<std::string> lines;
  std::string logo_margin(4, ' ');
  std::string logo_tail(10, ' ');
  for (std::size_t i = 0; i < top_ten_art::banner.size(); ++i) {
    // The logo stands on lines 2 to 4, beside the middle of the banner.
    std::string logo = i >= 1 && i <= top_ten_art::logo_rows.size()
                           ? logo_margin + cp437(top_ten_art::logo_rows[i - 1]) + logo_tail
                           : std::string(46, ' ');
    std::string banner_margin(i < 3 ? 2 : 1, ' ');
    lines.push_back(c.red + logo + c.white + banner_margin + cp437(top_ten_art::banner[i]));
  }
  std::string bar;
  for (int i = 0; i < 75; ++i) bar += cp437(top_ten_art::shade);
  lines.push_back(c.blue + bar);
  for (int k = 1; k <= 5; ++k) lines.push_back(entry_line(table, k, c));
  lines.push_back(c.blue + bar);
  lines.push_back("\x1b[0m");
  return lines;
}

std::vector<std::string> bulletin_file_lines(CallerScreen& screen, const TopTen& table,
                                             BulletinKind kind) {
  if (kind == BulletinKind::plain) return bulletin_lines(table, {});
  colour_filling(screen);
  BulletinColours ansi{screen.colour_table[14], screen.colour_table[17], screen.colour_table[9]};
  std::vector<std::string> lines = bulletin_lines(table, ansi);
  lines.insert(lines.begin(), "\x1b[2J");
  return lines;
}

std::string bulletin_file_bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

void write_bulletins(Platform& platform, const VisitFacts& facts, VisitTally& tally,
                     CallerScreen& screen, const TopTen& table) {
  std::string directory = facts.bulletin_directory;
  write_file(platform, tally, directory + facts.plain_bulletin_name,
             bulletin_file_lines(screen, table, BulletinKind::plain));
  write_file(platform, tally, directory + facts.ansi_bulletin_name,
             bulletin_file_lines(screen, table, BulletinKind::ansi));
}

}  // namespace korvane
