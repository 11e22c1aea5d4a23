// Code page 437 glyphs and conversion to and from UTF-8.
#include "platform/cp437.h"

#include <array>
#include <map>
#include <string_view>

namespace korvane {

namespace {

// The glyph of every byte: 0 shows as a blank, 1-31 and 127 as the DOS pictures.
constexpr std::array<char32_t, 256> glyphs = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪',
    U'♫',    U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←',
    U'∟',    U'↔', U'▲', U'▼', U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')',
    U'*',    U'+', U',', U'-', U'.', U'/', U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    U'8',    U'9', U':', U';', U'<', U'=', U'>', U'?', U'@', U'A', U'B', U'C', U'D', U'E',
    U'F',    U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O', U'P', U'Q', U'R', U'S',
    U'T',    U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_', U'`', U'a',
    U'b',    U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',    U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}',
    U'~',    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï',
    U'î',    U'ì', U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö',
    U'Ü',    U'¢', U'£', U'¥', U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º',
    U'¿',    U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤', U'╡',
    U'╢',    U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',
    U'─',    U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤',
    U'╥',    U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',    U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ',
    U'ε',    U'∩', U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√',
    U'ⁿ',    U'²', U'■', U'\u00A0'};

// A plain ASCII look-alike of every glyph outside 32-126 (the control pictures 0-31, then
// 127-255), for a terminal whose character set lacks it: accents dropped, arrows as
// '^' 'v' '<' '>', line drawing as '-' '=' '|' '+', shades thickening from '.' to '#'.
constexpr std::string_view ascii_below_32 = " oO*****#o#mfdd*><|!PS-|^v><L-^v";
// Indexed by byte - 127, so 127 is index 0 and 255 index 128; after the first, each quoted piece
// covers 16 bytes.
constexpr std::string_view ascii_from_127 =
    "^"                   // 127: house
    "CueaaaaceeeiiiAA"    // 128-143
    "EaAooouuyOUcLYPf"    // 144-159
    "aiounNao?--//!<>"    // 160-175
    ".:%|++++++|+++++"    // 176-191: shades, then line drawing
    "++++-++++++++=++"    // 192-207
    "+++++++++++#_||\""   // 208-223: line drawing, then blocks
    "aBGpSsutFOOd8fen"    // 224-239
    "=+><()/~o..vn2# ";   // 240-255
// The sizes make both strings cover exactly 0-31 and 127-255, so cp437_to_ascii never indexes past
// their ends.
static_assert(ascii_below_32.size() == 32 && ascii_from_127.size() == 129);

// Code points above 127 back to their byte, with the usual look-alikes.
const std::map<char32_t, std::uint8_t>& bytes_by_code_point() {
  // Built once, on first use. The loop runs from 255 down to 1, so if two bytes shared a glyph the
  // lower byte would be written last and win; the added entries send look-alike code points to the
  // byte whose glyph they resemble.
  static const std::map<char32_t, std::uint8_t> table = [] {
    std::map<char32_t, std::uint8_t> t;
    for (int b = 255; b >= 1; --b)
      if (glyphs[b] > 127) t[glyphs[b]] = static_cast<std::uint8_t>(b);
    t[U'β'] = 225;
    t[U'μ'] = 230;
    t[U'Ω'] = 234;  // OHM SIGN
    t[U'∑'] = 228;
    t[U'∈'] = 238;
    return t;
  }();
  return table;
}

// Decodes one UTF-8 sequence at text[i], advancing i; invalid input gives U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  // Below 0x80 is ASCII; 0xF0 to 0xF7 take three continuation bytes, 0xE0 to 0xEF two, 0xC2 to
  // 0xDF one, and leads below 0xC2 (stray continuation bytes, 0xC0, 0xC1) give -1.
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 && lead < 0xF8 ? 3
                                : lead >= 0xE0              ? 2
                                : lead >= 0xC2              ? 1
                                                            : -1;
  if (extra < 0) return U'\uFFFD';
  // Keeps the lead's payload bits: 0x3F >> 1 = 0x1F for two bytes. For "é" (C3 A9): 0xC3 & 0x1F =
  // 3, then (3 << 6) | 0x29 = 0xE9.
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A truncated or broken sequence leaves i on the offending byte, which the next call then
    // reads as a lead.
    if (i >= text.size()) return U'\uFFFD';
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    code = (code << 6) | (next & 0x3F);
    ++i;
  }
  return code;
}

// Picks one to four bytes by the code point's range; every glyph in the table is below 0x10000, so
// cp437_to_utf8 writes at most three bytes per character.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) { return glyphs[byte]; }

int cp437_byte_of(char32_t code_point) {
  // ASCII maps to itself, so 1-31 come back as those bytes and not as their pictures; the pictures
  // themselves are above 127 and map back through the table. Anything else not found gives -1.
  if (code_point < 0x80) return static_cast<int>(code_point);
  const auto& table = bytes_by_code_point();
  auto it = table.find(code_point);
  return it == table.end() ? -1 : it->second;
}

char cp437_to_ascii(std::uint8_t byte) {
  // Bytes 0-31 use their own look-alike string, 32-126 pass through, and 127-255 use the second
  // string.
  if (byte < 32) return ascii_below_32[byte];
  if (byte < 127) return static_cast<char>(byte);
  return ascii_from_127[byte - 127];
}

std::string cp437(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // Code points with no byte, including the U+FFFD given for invalid UTF-8, become '?'; "é"
    // becomes byte 130.
    const int byte = cp437_byte_of(next_code_point(utf8, i));
    bytes += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return bytes;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  // Three bytes per character is the most any glyph takes; byte 0 comes out as a blank.
  out.reserve(bytes.size() * 3);
  for (char c : bytes) append_utf8(out, glyphs[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace korvane
