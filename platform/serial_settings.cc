// Parsing an open description into the settings it asks for.
#include "platform/serial_settings.h"

#include <vector>

#include "platform/door_error.h"

namespace korvane {

namespace {

// Quotes the description as the caller gave it, before upper-casing, and always throws, so parsing
// stops at the first bad field.
[[noreturn]] void malformed(const std::string& description, const std::string& why) {
  throw DoorError(error_number::bad_file_number,
                  "bad serial open description \"" + description + "\": " + why);
}

// Empty fields are kept, so n commas give n+1 fields: "9600,,," gives four and "" gives one empty
// field. On the last field comma is npos, and substr clamps the huge length to the rest of the
// text.
std::vector<std::string> fields_of(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// Empty text fails, and so does a sign or a letter O in place of a zero, as in "24OO".
bool all_digits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

SerialSettings parse_open_description(const std::string& description) {
  // Upper-casing first lets port, parity and options match in any case: "com1:1200,e,7,1,cs" reads
  // as COM1 with parity 'E'.
  const std::string text = upper(description);
  const std::size_t colon = text.find(':');
  SerialSettings settings;
  // With no colon, substr(0, npos) takes the whole text. The name must be exactly four characters,
  // so "COM12" and "COM1 " are refused.
  settings.port_name = text.substr(0, colon);
  if (settings.port_name.size() != 4 || !settings.port_name.starts_with("COM") ||
      settings.port_name[3] < '1' || settings.port_name[3] > '4')
    malformed(description, "no port COM1 to COM4");
  // A bare port name leaves every setting unset.
  if (colon == std::string::npos) return settings;

  // "COM1:" gives a single empty field, which changes nothing.
  const std::vector<std::string> fields = fields_of(text.substr(colon + 1));
  // A field past the end reads as empty, which means keep the device's setting.
  const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : ""; };
  if (const std::string speed = field(0); !speed.empty()) {
    // At most nine digits keeps stol within a long even where long is 32 bits, since 999999999 is
    // below 2147483647.
    if (!all_digits(speed) || speed.size() > 9) malformed(description, "bad speed");
    settings.speed = std::stol(speed);
  }
  if (const std::string parity = field(1); !parity.empty()) {
    if (parity != "N" && parity != "E" && parity != "O") malformed(description, "bad parity");
    settings.parity = parity[0];
  }
  if (const std::string bits = field(2); !bits.empty()) {
    if (bits != "7" && bits != "8") malformed(description, "bad data bits");
    // The digit's code minus '0' gives its value: '7' gives 7.
    settings.data_bits = bits[0] - '0';
  }
  if (const std::string stop = field(3); !stop.empty()) {
    if (stop != "1" && stop != "2") malformed(description, "bad stop bits");
    settings.stop_bits = stop[0] - '0';
  }
  // The line never waits for CTS, DSR or carrier, so these options only need to be known.
  for (std::size_t i = 4; i < fields.size(); ++i)
    if (fields[i] != "CS" && fields[i] != "DS" && fields[i] != "CD")
      malformed(description, "unknown option \"" + fields[i] + "\"");
  // Every field past the fourth has passed the option check, so a trailing comma, which leaves an
  // empty fifth field, is refused rather than ignored.
  return settings;
}

}  // namespace korvane
