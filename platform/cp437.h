// Code page 437: the door's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// The Unicode code point shown for a code-page-437 byte (the glyph set, so 1-31 are the
// DOS pictures such as the arrows 24 and 25).
char32_t cp437_to_unicode(std::uint8_t byte);

// A plain ASCII character (32-126) that looks like the byte's glyph, for terminals that
// cannot show the glyph itself.
char cp437_to_ascii(std::uint8_t byte);

// The code-page-437 byte for a Unicode code point, or -1 when there is none. Code
// points below 128 (control characters included) are their own byte.
int cp437_byte_of(char32_t code_point);

// Converts UTF-8 text to code-page-437 bytes. Source code writes the door's box drawing
// in UTF-8 for readability; characters without a code-page-437 form become '?'.
std::string cp437(std::string_view utf8);

// Converts code-page-437 bytes to UTF-8 (bytes 32-126 unchanged).
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace korvane
