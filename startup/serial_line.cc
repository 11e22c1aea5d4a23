// Serial line set-up for a remote caller: finds the UART's modem-control and modem-status
// registers, turns the caller's rate into one of six known rates and opens the line.
#include "startup/serial_line.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/text.h"
#include "platform/door_error.h"
#include "terminal/colour.h"

namespace korvane {

namespace {

struct FixedPort {
  const char* name;
  std::uint16_t modem_control;
  std::uint16_t modem_status;
};
// The standard UART bases 3F8 and 2F8: modem control at base + 4, modem status at base + 6.
constexpr FixedPort fixed_ports[] = {{"COM1", 1020, 1022}, {"COM2", 764, 766}};

struct PortDescriptionFile {
  const char* port_name;
  const char* file_name;
};
constexpr PortDescriptionFile port_description_files[] = {{"COM3", "COM3.DEF"},
                                                          {"COM4", "COM4.DEF"}};

// The known rates; a rate's position in the table is its rate code.
constexpr const char* rate_texts[] = {"2400", "300", "1200", "9600", "19200", "14400"};
// The widest rate text that leaves the status bar's minutes where they are.
constexpr std::size_t longest_rate_text = 14;

// An I/O port number 0 to 65535; anything else is an overflow.
std::uint16_t port_number(double value) {
  const double highest = std::numeric_limits<std::uint16_t>::max();
  if (!(value > -1 && value < highest + 1)) throw DoorError(error_number::overflow);
  const long port = round_half_even(value);
  if (port < 0 || port > static_cast<long>(highest)) throw DoorError(error_number::overflow);
  return static_cast<std::uint16_t>(port);
}

// Reads the modem-control port (line 1) and modem-status port (line 2) of a description file.
void read_port_description(Files& files, VisitFacts& facts, const char* file_name) {
  const FileHandle file = files.open_text_read(file_name);
  facts.modem_control_port = port_number(numeric_value(files.read_line(file)));
  facts.modem_status_port = port_number(numeric_value(files.read_line(file)));
  files.close(file);
}

// Sets both register ports; false when the port name is none of COM1 to COM4.
bool locate_registers(Files& files, VisitFacts& facts, const std::string& port_name) {
  for (const PortDescriptionFile& port : port_description_files) {
    if (port_name == port.port_name) {
      read_port_description(files, facts, port.file_name);
      return true;
    }
  }
  for (const FixedPort& port : fixed_ports) {
    if (port_name == port.name) {
      facts.modem_control_port = port.modem_control;
      facts.modem_status_port = port.modem_status;
      return true;
    }
  }
  return false;
}

// The caller's rate as a rate code: a known rate becomes its code, a code stays itself.
double rate_code_of(const std::string& callers_rate) {
  const double value = numeric_value(callers_rate);
  for (std::size_t code = 0; code < std::size(rate_texts); ++code)
    if (value == numeric_value(rate_texts[code])) return static_cast<double>(code);
  return value;
}

// The rate text of a code; empty for anything but a whole code 0 to 5.
std::string normalised_rate_of(double code) {
  for (std::size_t known = 0; known < std::size(rate_texts); ++known)
    if (code == static_cast<double>(known)) return rate_texts[known];
  return "";
}

void fill_colour_table_for_graphics_mode(const VisitFacts& facts, CallerScreen& screen) {
  const std::string& mode = facts.drop_lines[drop_line::graphics];
  if (mode == "COLOR") colour_filling(screen);
  if (mode == "MONO") mono_filling(screen);
}

// No hardware-handshake waits (CS, DS, CD): the door watches CTS and carrier itself.
std::string line_settings_for(const std::string& data_bits) {
  if (data_bits.starts_with("7")) return ",E,7,1,CS,DS,CD";
  if (data_bits.starts_with("8")) return ",N,8,1,CS,DS,CD";
  return "";
}

// The set-up proper; throws DoorError when the port is unknown or cannot be opened.
void open_serial_line(Platform& platform, VisitFacts& facts, CallerScreen& screen) {
  // A line that the BBS hands over names no port of its own: it shows the door the
  // registers of COM1, whatever port the drop file names.
  const std::string port_name =
      facts.line_source.handed_over() ? "COM1" : facts.drop_lines[drop_line::port_name];
  if (!locate_registers(platform.files(), facts, port_name))
    throw DoorError(error_number::bad_file_number, "bad port name \"" + port_name + "\"");

  const std::string callers_rate = normalised_rate(facts.drop_lines[drop_line::callers_rate]);
  facts.locked_rate = upper_case(facts.locked_rate);
  if (facts.locked_rate == "NO") facts.locked_rate = callers_rate;

  fill_colour_table_for_graphics_mode(facts, screen);

  const std::string line_settings = line_settings_for(facts.drop_lines[drop_line::data_bits]);
  facts.rate_text = rate_text_for(facts.drop_lines[drop_line::callers_rate], facts.line_source);
  platform.set_caller_charset(facts.caller_charset);
  // What the description leaves out (speed, or parity and bits) is left to the serial
  // driver.
  platform.open_serial(port_name + ":" + facts.locked_rate + line_settings, facts.line_source);
  facts.local_mode = false;  // from now on the caller is on the line
}

}  // namespace

std::string normalised_rate(const std::string& callers_rate) {
  return normalised_rate_of(rate_code_of(callers_rate));
}

bool rate_sets_speed(const LineSource& line) {
  return line.kind == LineSource::Kind::serial_port ||
         line.kind == LineSource::Kind::serial_descriptor;
}

std::string rate_text_for(const std::string& callers_rate, const LineSource& line) {
  const std::string known = normalised_rate(callers_rate);
  if (!known.empty() || rate_sets_speed(line)) return known;
  return left(printable_text(trim(callers_rate)), longest_rate_text);
}

std::string known_rates_text() {
  std::vector<long> rates;
  for (const char* rate : rate_texts) rates.push_back(std::stol(rate));
  std::sort(rates.begin(), rates.end());
  std::string text;
  for (std::size_t i = 0; i < rates.size(); ++i)
    text += (i == 0 ? "" : i + 1 == rates.size() ? " and " : ", ") + std::to_string(rates[i]);
  return text;
}

void set_up_serial_line(Platform& platform, VisitFacts& facts, CallerScreen& screen) {
  try {
    open_serial_line(platform, facts, screen);
  } catch (const DoorError&) {
    // A line that did not open is no line to report on, and its registers may be unknown
    // (they must not be touched then): the failure is reported on the console alone,
    // where no carrier check can cut the report short.
    facts.local_mode = true;
    throw;
  }
}

}  // namespace korvane
