// The set-up check: the configuration, the caller's drop file and line, the game files and
// the bulletins, looked at as a visit would use them, and nothing changed.
#include "startup/setup_check.h"

#include <algorithm>
#include <utility>

#include "core/configuration.h"
#include "core/exit_status.h"
#include "core/text.h"
#include "startup/drop_files.h"
#include "startup/serial_line.h"
#include "store/name_file.h"
#include "store/player_file.h"
#include "store/record.h"
#include "store/record_file.h"
#include "store/score_file.h"

namespace korvane {

namespace {

// The shots letter holds at most this many shots.
constexpr double most_stored_shots = 190;
// The error log. check_setup looks at it only when it already exists or the door's folder may not
// be written; otherwise a visit can simply create it.
constexpr const char* report_file_name = "REPORT.ERR";

// Carries the door state and the report through every check. Uses and notes are only shown, and
// problems alone decide check_command's exit status. Each use line passes its label and colon
// through pad_right with width 17 before the value.
struct Checking {
  DoorState& door;
  SetupReport& report;
  const std::string& missing_console;  // what a visit finds in place of the sysop's console

  Files& files() { return door.platform.files(); }
  void use(const std::string& what, const std::string& value) {
    report.uses.push_back(pad_right(what + ":", 17) + value);
  }
  void problem(const std::string& text) { report.problems.push_back(text); }
  void note(const std::string& text) { report.notes.push_back(text); }
};

// The folder part of a path, cut at the last slash or backslash. "data/a.cfg" gives "data", and
// "/a.cfg" keeps the root "/" because cutting at index 0 would leave nothing. A bare "a.cfg" gives
// ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A file a visit reads: a problem when it is missing (saying so when its folder is), is a
// folder or may not be read. True when it can be read.
bool check_readable(Checking& c, const std::string& dos_name, const std::string& role) {
  // The resolved path is used only in messages; the status is asked for with the name as the door
  // would use it.
  const std::string path = c.files().resolve(dos_name);
  const FileStatus status = c.files().status(dos_name);
  if (!status.exists) {
    const std::string folder = folder_of(path);
    // Looking at the folder of the resolved path tells a missing folder from a missing file, so
    // the message names the level that has to be created.
    if (!c.files().status(folder).directory)
      c.problem("the folder " + folder + " of the " + role + " " + path + " does not exist");
    else
      c.problem("the " + role + " " + path + " does not exist");
    return false;
  }
  if (status.directory) {
    c.problem(path + " is a folder, not the " + role);
    return false;
  }
  if (!status.readable) {
    c.problem("the " + role + " " + path + " may not be read (no permission)");
    return false;
  }
  return true;
}

// Reads the configuration as a visit would, filling the facts and the game state. A false result
// stops check_setup at once, because every later check depends on the values read here.
// input_past_end is singled out because it means the file ran short of its ten lines.
bool check_configuration(Checking& c) {
  DoorState& door = c.door;
  const std::string path = c.files().resolve(door.facts.command_tail);
  if (!check_readable(c, door.facts.command_tail, "configuration file")) return false;
  try {
    read_configuration(door.platform.files(), door.facts, door.game);
  } catch (const DoorError& failure) {
    if (failure.number == error_number::input_past_end)
      c.problem("the configuration file " + path + " has fewer than the ten lines it needs");
    else
      c.problem("the configuration file " + path + " cannot be read: " + failure.what());
    return false;
  }
  c.use("configuration", path);
  c.use("sysop", door.facts.operator_name);
  c.use("BBS", door.facts.bbs_name);
  // Cast to double only for stored_number_text. Fewer than one shot gives a note rather than a
  // problem, so it does not make the check fail.
  c.use("shots per day", stored_number_text(static_cast<double>(door.game.shots_left_today)));
  if (door.game.shots_left_today < 1)
    c.note("configuration line 9 gives no shots per day: no player can fire");
  // Compares the configured allowance with 190, the most the shots letter stores, so a larger
  // allowance only gives a note.
  if (door.facts.daily_allowance > most_stored_shots)
    c.note("configuration line 9 gives more than 190 shots per day: a player keeps at most 190");
  return true;
}

// The error number with which a visit's open would refuse the port's device, and why; 0
// when it would not. The machine says what it can without opening the device; the files
// say the rest.
std::pair<int, std::string> refusal_of_port_device(Checking& c, const std::string& port,
                                                   const std::string& device) {
  // The platform's own check comes first, and a refusal there is passed on with its message. Only
  // when the platform accepts does the file status decide: file_not_found for a missing device,
  // and permission_denied unless it is both readable and writable, both with no message.
  try {
    c.door.platform.check_serial_port(port);
  } catch (const DoorError& refusal) {
    return {refusal.number, refusal.what()};
  }
  const FileStatus status = c.files().status(device);
  if (!status.exists) return {error_number::file_not_found, ""};
  if (!status.readable || !status.writable) return {error_number::permission_denied, ""};
  return {0, ""};
}

void check_port_device(Checking& c, const std::string& port, const std::string& device) {
  const auto [number, why] = refusal_of_port_device(c, port, device);
  if (number == 0) return;
  std::string which;
  // path_not_found reads the same as file_not_found, and an error with no phrase of its own falls
  // back to the platform's message. Each problem ends with the error number a visit would show and
  // the --port option that names another device.
  if (number == error_number::file_not_found || number == error_number::path_not_found)
    which = "which does not exist";
  else if (number == error_number::permission_denied)
    which = "which may not be read and written (no permission)";
  else if (number == error_number::device_unavailable)
    which = "which is no serial line";
  else
    which = "which a visit could not open (" + why + ")";
  c.problem(port + " is the device " + device + ", " + which + ": a visit would end with error " +
            std::to_string(number) + "; name another with --port " + port + "=DEVICE");
}

// The drop file's exact port name is looked up in the devices map, so a name the map lacks, such
// as "com1", is a problem and nothing more is checked. The port description file is checked for
// COM3 and COM4 only, and its result does not stop the device check.
void check_serial_port(Checking& c, const std::map<std::string, std::string>& devices) {
  const std::string& port = c.door.facts.drop_lines[drop_line::port_name];
  const auto device = devices.find(port);
  if (device == devices.end()) {
    c.problem("the drop file names the port " + quoted(port) +
              ": the door drives COM1 to COM4 only (and a DOOR32.SYS names no port: use its "
              "comm type and handle, --stdio or --socket)");
    return;
  }
  c.use("line", "serial port " + port + " on " + device->second);
  if (port == "COM3" || port == "COM4") check_readable(c, port + ".DEF", "port description file");
  check_port_device(c, port, device->second);
}

// A local visit needs the sysop's console: without it the visit would end at once.
void check_console(Checking& c) {
  // An empty missing_console means the console is there. Otherwise the reasons are joined with ";
  // " into one problem.
  if (c.missing_console.empty()) return;
  const std::vector<std::string> why = no_console_for_local_visit(c.files(), c.door.facts, c.missing_console);
  std::string problem;
  for (const std::string& line : why) problem += (problem.empty() ? "" : "; ") + line;
  c.problem(problem);
}

// The caller's rate as the status bar shows it, and what it does to the line's speed.
void check_rate(Checking& c, const std::string& callers_rate) {
  DoorState& door = c.door;
  const std::string rate = rate_text_for(callers_rate, door.facts.line_source);
  // Any text that is not NO after upper-casing counts as a locked rate, so " NO" with a space is
  // locked.
  const bool locked = upper_case(door.facts.locked_rate) != "NO";
  // On a socket or standard I/O the rate only reaches the status bar, so neither a locked rate nor
  // an unknown rate is reported.
  if (!rate_sets_speed(door.facts.line_source)) {
    c.use("rate", rate + " (status bar only: a socket or standard I/O has no line speed)");
    return;
  }
  c.use("rate", rate.empty() ? "none" : rate);
  if (locked) c.use("line speed", door.facts.locked_rate + " (configuration line 5)");
  // On a serial line, an empty rate text means the drop file's rate is unknown. The note says the
  // speed stays as it is only when no locked rate sets it instead.
  if (rate.empty())
    c.note("the drop file's rate " + quoted(callers_rate) + " is none of the rates the door knows (" +
           known_rates_text() + "): the status bar shows no rate" +
           (locked ? "" : ", and the serial line keeps the speed it is set to"));
}

// local is what read_caller found in the drop file; such a visit uses the console and reports its
// rate as Local. Otherwise only a serial port consults the devices map, and every remote kind of
// line then has its rate checked.
void check_line(Checking& c, bool local, const std::map<std::string, std::string>& devices) {
  DoorState& door = c.door;
  const LineSource& line = door.facts.line_source;
  if (local) {
    c.use("line", "local: the caller is at the console (the drop file says so)");
    c.use("rate", "Local");
    check_console(c);
    return;
  }
  switch (line.kind) {
    case LineSource::Kind::stdio:
      c.use("line", "standard input and output (--stdio)");
      break;
    case LineSource::Kind::telnet_socket:
      c.use("line", "telnet socket on descriptor " + std::to_string(line.descriptor));
      break;
    case LineSource::Kind::serial_descriptor:
      c.use("line", "serial device open on descriptor " + std::to_string(line.descriptor));
      break;
    case LineSource::Kind::serial_port:
      check_serial_port(c, devices);
      break;
  }
  check_rate(c, door.facts.drop_lines[drop_line::callers_rate]);
}

// The visit ends a minute early, so a grant of 1 minute or less, such as "1" or "0", ends it at
// once, while "2" leaves a minute to play.
void check_time(Checking& c, const std::string& minutes_granted) {
  const double minutes = numeric_value(minutes_granted);
  c.use("time", stored_number_text(minutes) + " minutes granted; the visit ends a minute early");
  if (minutes <= 1)
    c.problem("the drop file grants " + quoted(minutes_granted) +
              " minutes: the visit would end as soon as it starts");
}

void check_caller(Checking& c, const std::map<std::string, std::string>& devices) {
  DoorState& door = c.door;
  // A command tail of LOCAL means the sysop plays at the console. No drop file is read, and the
  // name, rate and time shown are fixed.
  if (door.facts.command_tail == "LOCAL") {
    c.use("player name", "SYSOP");
    c.use("line", "local: the sysop plays at the console");
    c.use("rate", "Local");
    c.use("time", "999 minutes");
    check_console(c);
    return;
  }
  const std::string drop_file = drop_file_to_read(door.facts);
  if (drop_file.empty()) {
    c.problem("configuration line 3 is " + quoted(door.facts.drop_file_type) +
              ", which names no drop-file type (1 to 7): a visit would find no caller");
    return;
  }
  if (!check_readable(c, drop_file, "drop file")) return;
  const std::string path = c.files().resolve(drop_file);
  bool local = false;
  try {
    // read_caller fills the facts from the drop file and returns whether the caller is local. A
    // short file gives input_past_end, and a rate line under 11 characters gives
    // illegal_function_call.
    local = read_caller(door.platform.files(), door.facts);
  } catch (const DoorError& failure) {
    if (failure.number == error_number::input_past_end)
      c.problem("the drop file " + path + " has fewer lines than its format needs");
    else if (failure.number == error_number::illegal_function_call)
      c.problem("line 5 of the drop file " + path +
                " (the caller's rate) is shorter than the 11 characters it needs");
    else
      c.problem("the drop file " + path + " cannot be read: " + failure.what());
    return;
  }
  c.use("drop file", path);
  c.use("player name", door.facts.player_name);
  // A blank name is a problem, but the line and the time are still checked, so one run lists every
  // problem it finds.
  if (trim(door.facts.player_name).empty())
    c.problem("the drop file " + path + " gives no player name");
  check_line(c, local, devices);
  c.use("graphics", door.facts.drop_lines[drop_line::graphics]);
  check_time(c, door.facts.drop_lines[drop_line::minutes]);
}

// True only for a non-empty run of ASCII digits. A sign, a space or a decimal point makes it
// false, which is why callers trim first.
bool is_number(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char k) { return k >= '0' && k <= '9'; });
}

// Record 1's count against the records the file holds.
void check_record_count(Checking& c, const std::string& path, const std::string& count_text,
                        long long records) {
  // Compares record 1's count with the number of whole records the file holds. With 10 records, a
  // count of 7 gives a note about 3 leftover records, while a count of 12 or 0 is a problem. The
  // capacity check that follows looks at the count whatever the first comparison found.
  if (!is_number(count_text)) {
    c.problem("record 1 of " + path + " should count its records but holds " + quoted(count_text));
    return;
  }
  const long count = std::stol(count_text);
  if (count > records)
    c.problem("record 1 of " + path + " counts " + std::to_string(count) +
              " records, but the file holds " + std::to_string(records));
  else if (count == 0)
    c.problem("record 1 of " + path + " counts no records, but the file holds " +
              std::to_string(records) + ": the next new player would overwrite record 1");
  else if (count < records)
    c.note(path + " holds " + std::to_string(records) + " records, " + std::to_string(count) +
           " of them counted in record 1: the rest were left by a door stopped while adding "
           "one, and the next new player takes their place");
  if (count >= most_counted_records)
    c.problem(path + " holds " + std::to_string(count) +
              " records, as many as it can count: a new player's visit ends in error 61. "
              "Start a new season: korvane --new-season");
  else if (count >= nearly_full_records)
    c.note(path + " is nearly full, " + records_in_use_text(count) +
           ": once it is full, a new player's visit ends in error 61. Start a new season "
           "before then: korvane --new-season");
}

// The player, names or score file: one a visit can read and write (or create), whole
// records, and, for a counted file (not the names file), a count in record 1 that
// matches them.
void check_record_file(Checking& c, const char* name, int record_length, const std::string& role,
                       bool counted = true) {
  // A missing file is no problem while the door's folder may be written, since the first visit
  // creates it. The checks after that need the file to be there.
  Files& files = c.files();
  const std::string path = files.resolve(name);
  const FileStatus status = files.status(name);
  if (!status.exists) {
    c.use(role, path + " (not there yet: the first visit creates it)");
    if (!files.status(".").writable)
      c.problem("the " + role + " " + path +
                " cannot be created: the door's folder may not be written (no permission)");
    return;
  }
  if (status.directory) return c.problem(path + " is a folder, not the " + role);
  if (!status.readable || !status.writable)
    return c.problem("the " + role + " " + path + " may not be read and written (no permission)");
  // Whole records come from integer division: a 250-byte file of 100-byte records holds 2 and
  // leaves 50 bytes over, which the next check reports.
  const long long records = status.size / record_length;
  // The names file has no count of its own: it follows the player file.
  const auto use_with = [&](long long in_use) {
    c.use(role, path + ", " + (counted ? records_in_use_text(static_cast<long>(in_use))
                                       : std::to_string(in_use) + " records"));
  };
  if (status.size % record_length != 0) {
    use_with(records);
    return c.problem(path + " is " + std::to_string(status.size) +
                     " bytes long, which is no whole number of " + std::to_string(record_length) +
                     "-byte records: it is damaged, or not a " + role);
  }
  // An empty file has no record 1 to read, and the names file keeps no count, so both are reported
  // by their size alone.
  if (records == 0 || !counted) return use_with(records);
  try {
    // Opened with a shared lock and refusing missing records, only to read the count field of
    // record 1. It is closed before the count is judged.
    RecordFile file(files, name, record_length, RecordLock::shared, MissingRecords::refuse);
    file.read(1);
    const std::string count_text = trim(field_text(file.buffer(), record_count_field));
    file.close();
    // The count decides where the next record goes, so it is what fills the file.
    use_with(is_number(count_text) ? std::stol(count_text) : records);
    check_record_count(c, path, count_text, records);
  } catch (const DoorError& failure) {
    // A failure to open or read is reported as a problem, and the use line shows the record count
    // taken from the size.
    use_with(records);
    c.problem("the " + role + " " + path + " cannot be read: " + failure.what());
  }
}

// A file a visit replaces or appends to: it must be writable, or its folder when it is
// not there yet.
void check_writable(Checking& c, const std::string& dos_name, const std::string& role,
                    bool folder_writable) {
  // folder_writable comes from the caller, which has already looked at the folder. A missing file
  // in a writable folder passes, as does an existing writable file.
  const std::string path = c.files().resolve(dos_name);
  const FileStatus status = c.files().status(dos_name);
  if (status.exists && status.directory)
    c.problem(path + " is a folder, not the " + role);
  else if (status.exists && !status.writable)
    c.problem("the " + role + " " + path + " may not be written (no permission)");
  else if (!status.exists && !folder_writable)
    c.problem("the " + role + " " + path + " cannot be made: its folder may not be written");
}

// A bad bulletin folder is reported but does not stop the name checks. Each name is appended to
// the folder text exactly as the configuration gives it. Writability is judged only when the
// folder really is a folder, using the folder's own write permission.
void check_bulletins(Checking& c) {
  DoorState& door = c.door;
  const std::string folder = c.files().resolve(door.facts.bulletin_directory);
  const FileStatus status = c.files().status(door.facts.bulletin_directory);
  if (!status.exists)
    c.problem("the bulletin folder " + folder + " (configuration line 6) does not exist");
  else if (!status.directory)
    c.problem("the bulletin folder " + folder + " (configuration line 6) is a file");
  // The references bind to the facts' own strings, so the table holds no copies and sees the names
  // as the configuration left them.
  const struct {
    const char* role;
    const std::string& name;
    int line;
  } bulletins[] = {{"plain bulletin", door.facts.plain_bulletin_name, 7},
                   {"ANSI bulletin", door.facts.ansi_bulletin_name, 8}};
  for (const auto& bulletin : bulletins) {
    if (trim(bulletin.name).empty()) {
      c.problem("configuration line " + std::to_string(bulletin.line) + " gives no file name for the " +
                bulletin.role);
      continue;
    }
    const std::string name = door.facts.bulletin_directory + bulletin.name;
    c.use(bulletin.role, c.files().resolve(name));
    if (status.directory) check_writable(c, name, bulletin.role, status.writable);
  }
}

}  // namespace

SetupReport check_setup(DoorState& door,
                        const std::map<std::string, std::string>& serial_devices,
                        const std::string& missing_console) {
  SetupReport report;
  Checking c{door, report, missing_console};
  // The configuration comes first because every later check reads its values, and a failed
  // configuration ends the check with only its problem.
  if (!check_configuration(c)) return report;
  check_caller(c, serial_devices);
  check_record_file(c, player_file_name, player_record_length, "player file");
  // The names file is checked without a record count, since it follows the player file.
  check_record_file(c, name_file_name, name_record_length, "names file", false);
  check_record_file(c, score_file_name, score_record_length, "score file");
  check_bulletins(c);
  // A missing error log in a writable folder needs no check, because a visit can create it.
  if (c.files().status(report_file_name).exists || !c.files().status(".").writable)
    check_writable(c, report_file_name, "error log", c.files().status(".").writable);
  return report;
}

int check_command(Platform& platform, const std::string& command_tail,
                  const DoorSettings& settings,
                  const std::map<std::string, std::string>& serial_devices,
                  const std::string& missing_console, std::ostream& out) {
  // A fresh door state takes the command tail and settings as a visit would, and gets today's day
  // key from the platform's date before the check runs.
  DoorState door(platform);
  take_command_tail(door, command_tail, settings);
  door.facts.day_key = day_key_of(platform.date());
  SetupReport report;
  // When check_setup throws, report is never assigned and keeps its default, so only the failure
  // itself is listed; any uses gathered before the throw are lost.
  try {
    report = check_setup(door, serial_devices, missing_console);
  } catch (const DoorError& failure) {
    report.problems.push_back(std::string("the check itself failed: ") + failure.what());
  }
  // Names and paths come from the set-up's files: shown, never obeyed.
  out << "What a visit would use:\n";
  for (const std::string& use : report.uses) out << "  " << printable_text(use) << "\n";
  if (!report.notes.empty()) out << "Notes:\n";
  for (const std::string& note : report.notes) out << "  - " << printable_text(note) << "\n";
  if (!report.problems.empty()) out << "Problems:\n";
  for (const std::string& problem : report.problems)
    out << "  - " << printable_text(problem) << "\n";
  // Only problems decide the outcome; notes alone still give the normal exit status.
  if (report.problems.empty()) {
    out << "A visit would start cleanly.\n";
    return exit_status::normal;
  }
  // Singular for one problem and plural otherwise, as in "1 problem" or "3 problems".
  out << report.problems.size() << (report.problems.size() == 1 ? " problem" : " problems")
      << ": a visit would not start cleanly.\n";
  return exit_status::tool_failed;
}

}  // namespace korvane
