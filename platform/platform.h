// The machine as the door sees it: every service the door needs, behind one interface.
// The Linux machine (platform/linux/), the Windows machine (platform/windows/) and the
// simulated one for tests are peers; door code calls nothing else of the operating system.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/caller_charset.h"
#include "platform/caller_keys.h"
#include "platform/console_model.h"
#include "platform/files.h"
#include "platform/hot_key_table.h"
#include "platform/line_source.h"
#include "platform/visit_log_line.h"

namespace korvane {

class Platform {
 public:
  // Every machine's files are a Files, or a kind of it that the machine gives.
  explicit Platform(std::unique_ptr<Files> files) : files_(std::move(files)) {}
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Local console: an 80x25 model with the DOS console rules; a real machine mirrors it
  // onto the sysop's screen at every wait.
  ConsoleModel& console() { return console_; }

  // Local keyboard. Reads one key without waiting: "" when none, one character, or NUL
  // followed by the DOS scan code for an extended key. Armed hot keys never reach here:
  // they are queued on the hot-key table instead.
  virtual std::string read_key() = 0;
  HotKeys& hot_keys() { return hot_keys_; }
  // Empty when the console is shown to the sysop and the keyboard read; otherwise what
  // stands in their place, in the sysop's words ("standard input is /dev/null, not a
  // terminal").
  virtual std::string missing_sysop_console() const = 0;
  // A step boundary: collects waiting keys (capturing armed hot keys) and runs the
  // handlers of hot keys pressed since the last boundary. Returns whether any ran.
  bool step_boundary() {
    collect_keys();
    return hot_keys().dispatch();
  }

  // Clock: "HH:MM:SS" (24-hour) and "MM-DD-YYYY", read afresh at every call.
  virtual std::string time_of_day() = 0;
  virtual std::string date() = 0;

  // What a wait ends for. Every wait ends for a sysop key (a hot key among them) and for
  // the sysop's terminal hanging up; a wait may also end early for no reason, so the
  // loops around it look again at everything they watch.
  struct WakeOn {
    bool keys = false;          // a key already taken from the keyboard is waiting to be read
    bool caller_input = false;  // a received character waits, or the line hung up
    bool line_status = false;   // the modem-status lines (carrier, CTS) may have changed
    // The clock: the time of day reaching the second that begins this many seconds after
    // the one of the last time_of_day() reading; 0 or less waits for no time.
    long seconds = 0;
  };
  // Blocks until one of the things `wake` names can have happened, and nothing else:
  // waiting for a key uses no processor time between them. A wait for caller input while
  // a terminal's key sequence is half there also ends when the rest of it is overdue.
  void wait(const WakeOn& wake);

  // Files: text and fixed-length record files with DOS-style names.
  Files& files() { return *files_; }

  // Serial channel to the caller (remote mode only). open_serial takes an open
  // description such as "COM2:2400,N,8,1,CS,DS,CD" and where the line comes from: the
  // description's port, or a line the BBS handed over (whose port the description only
  // names for form). Failures throw DoorError.
  virtual void open_serial(const std::string& open_description, const LineSource& source) = 0;
  void open_serial(const std::string& open_description) { open_serial(open_description, {}); }
  virtual bool serial_is_open() const = 0;
  // Throws the DoorError that open_serial would throw for the serial device of the port
  // (COM1 to COM4) when it is missing, may not be used or is no serial line, as far as
  // that shows without opening the device: an open can raise DTR on a modem, and the
  // last close drop it. Opens nothing and changes nothing.
  virtual void check_serial_port(const std::string& port_name) = 0;
  // Sends the bytes to the caller. While the line takes nothing the sysop's hot keys still
  // run; after send_stall_limit_milliseconds without progress the send fails with error 24,
  // and from then on output to the line is dropped, so that the report of that failure
  // and the exits never wait on the line again. A send made by a hot key while another
  // send waits puts on the line what it takes at once and drops the rest.
  void serial_send(std::string_view bytes);
  // The visit is ending: from now on a send waits at most leaving_patience_milliseconds
  // for the line and then drops what is left, instead of failing.
  void hasten_sends() { leaving_ = true; }
  // Received keys waiting: characters, and the caller's cursor keys as keypad digits (see
  // CallerKeys); the start of a character or of a key sequence still arriving is none.
  int serial_waiting();
  char serial_read();  // one received key; call only when waiting
  virtual void close_serial() = 0;
  // The character set of the caller's terminal: what is sent and received is converted
  // here, for every kind of line, from and to the door's code-page-437 bytes.
  void set_caller_charset(CallerCharset::Kind kind) { charset_ = CallerCharset(kind); }

  // One-byte access to the UART registers by I/O port number: the modem-control register
  // (bit 0 DTR) and the modem-status register (bit 4 CTS, bit 7 carrier detect).
  virtual std::uint8_t port_in(std::uint16_t port) = 0;
  virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;

  // Runs the command interpreter interactively on the sysop's console and waits for it.
  virtual void run_shell() = 0;

  // The visit log. Should a signal end the process before the door logs the visit, the
  // platform appends the visit's line, with the signal's ending, to the log file named
  // here; the door keeps it told of the visit as it stands.
  virtual void keep_visit_for_signals(std::string_view log_name, const VisitSoFar& visit) = 0;
  // The visit ends the door's way from now on: a signal that would end the process is
  // held back until the end, so it neither ends the process nor logs the visit again.
  virtual void hold_ending_signals() = 0;
  // A note for the sysop, given with the end-of-visit line once the terminal is back.
  void note_at_end(std::string_view text) { notes_at_end_.emplace_back(text); }
  // The notes given so far, in order.
  const std::vector<std::string>& notes_at_end() const { return notes_at_end_; }

  // Ends the process with the given status: closes the files, then the caller's line,
  // then leaves as the machine does (leave_process), then throws ProcessEnded, which
  // unwinds the door to the program's entry, where main returns the status. Every
  // machine ends so, the simulated one too, so a test runs the path the real door runs:
  // the same undo blocks and destructors on the way out. (A signal or console event
  // that ends the process cannot unwind: its handler ends it at once, with calls safe
  // there only.)
  [[noreturn]] void end_process(int status);

 protected:
  static constexpr int send_stall_limit_milliseconds = 30'000;
  static constexpr int leaving_patience_milliseconds = 1'000;

  // Takes the keys waiting on the sysop's keyboard: armed hot keys go to the hot-key
  // table, the others to keys_.
  virtual void collect_keys() = 0;
  // A key taken from the keyboard waits to be read.
  bool key_taken() const { return !keys_.empty(); }
  // The text of the first key taken, taken off; "" when there is none.
  std::string take_key() {
    if (keys_.empty()) return "";
    std::string text = std::move(keys_.front().text);
    keys_.pop_front();
    return text;
  }
  // A line that hung up ends the first wait after it at once, for the loop's carrier
  // check, and no later one, so that nothing spins on the dead line: true the first time
  // it is asked after the line was opened.
  bool first_wait_since_hang_up() {
    if (hang_up_reported_) return false;
    hang_up_reported_ = true;
    return true;
  }
  // A line was opened: it has not hung up.
  void line_opened() { hang_up_reported_ = false; }
  // What a wait can tell without the machine: something it ends for is there already (a
  // hot key pressed, a key taken, received bytes or decoded characters waiting). Each
  // machine's wait_at_most asks this first and then ends at once.
  bool already_there(const WakeOn& wake) {
    return hot_keys_.pending() || (wake.keys && key_taken()) ||
           (wake.caller_input && (characters_decoded() || line_waiting() > 0));
  }
  // wait() as each machine does it: blocks as wait() says, and at most max_milliseconds
  // when that is 0 or more.
  virtual void wait_at_most(const WakeOn& wake, long long max_milliseconds) = 0;
  // Writes what the line takes now without waiting; returns how many bytes it took.
  virtual std::size_t line_write(std::string_view bytes) = 0;
  // Bytes received on the line and not yet read, and one of them.
  virtual int line_waiting() = 0;
  virtual char line_read() = 0;
  // Characters received and decoded, not yet read: a wait for input must not block then.
  bool characters_decoded() const { return !decoded_.empty(); }
  // Blocks until the line may take more, a sysop key may be waiting, or at most
  // max_milliseconds have passed.
  virtual void wait_for_line_room(int max_milliseconds) = 0;
  // A clock that only moves forwards, in milliseconds.
  virtual long long steady_milliseconds() = 0;
  // The line takes nothing: a send timed out, or one is waiting right now. Closing it
  // then drops what is still queued rather than wait for it to drain.
  bool line_stuck() const { return line_timed_out_ || send_waiting_; }
  // The machine's own part of the end, once files and line are closed: gives the sysop's
  // terminal back and gives the notes; nothing is drawn on the sysop's screen after it.
  virtual void leave_process(int status) = 0;

  std::deque<KeyPress> keys_;  // taken from the keyboard, not yet read

 private:
  ConsoleModel console_;
  HotKeys hot_keys_;
  std::unique_ptr<Files> files_;
  bool line_timed_out_ = false;
  bool send_waiting_ = false;
  bool leaving_ = false;
  CallerCharset charset_;
  CallerKeys caller_keys_;
  long long key_sequence_deadline_ = 0;  // a sequence under way is given up then
  std::deque<char> decoded_;
  bool hang_up_reported_ = false;  // a wait has ended for the line's hang-up
  std::vector<std::string> notes_at_end_;
};

// What end_process throws once the machine has left: caught only where the visit began,
// in main (which returns the status) or in a test standing in for it. It is no
// std::exception, so no catch of the door's failures takes it; nothing that runs while it
// unwinds (a destructor, a noexcept function) may end the process again.
struct ProcessEnded {
  int status;
};

}  // namespace korvane
