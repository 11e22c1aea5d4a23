// The sysop chat: the caller's characters in light red, the sysop's in light blue, both
// echoed to both screens, with words wrapped beyond column 72.
#include "sysop/chat.h"

#include <string>

#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/supervision.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

constexpr int wrap_column = 72;
constexpr std::size_t longest_carried_word = 11;
constexpr long resumed_prompt_seconds = 240;
constexpr Colour caller_colour = Colour::light_red, sysop_colour = Colour::light_blue;
constexpr Colour notice_colour = Colour::light_green;
constexpr char backspace = 8, carriage_return = 13, end_key = 27;

enum class Side { caller, sysop };

struct Chat {
  CallerTerminal& terminal;
  std::string word;  // typed since the last space, carriage return or wrap
  bool ended = false;
};

void send_to_caller(CallerTerminal& terminal, std::string_view bytes) {
  terminal.platform.serial_send(bytes);
}

void erase_character(CallerTerminal& terminal) {
  terminal.platform.console().print(terminal.screen.local_erase);
  wait_for_clear_to_send(terminal);
  send_to_caller(terminal, terminal.screen.remote_erase);
}

// Moves the word being typed to the start of the next line on both screens. A word too
// long to carry stays where it is and only the line is broken.
void wrap_line(Chat& chat) {
  CallerTerminal& terminal = chat.terminal;
  ConsoleModel& console = terminal.platform.console();
  if (chat.word.size() <= longest_carried_word) {
    for (std::size_t i = 0; i < chat.word.size(); ++i) {
      console.print(terminal.screen.local_erase);
      send_to_caller(terminal, terminal.screen.remote_erase);
    }
  } else {
    chat.word.clear();
  }
  console.new_line();
  console.print(chat.word);
  send_to_caller(terminal, std::string{carriage_return, terminal.screen.line_feed} + chat.word);
  chat.word.clear();
}

void handle_character(Chat& chat, char k, Side side) {
  CallerTerminal& terminal = chat.terminal;
  ConsoleModel& console = terminal.platform.console();
  chat.word += k;
  if (k == ' ') chat.word.clear();
  if (side == Side::sysop && k == end_key) {
    chat.ended = true;
    return;
  }
  if (k == backspace) {
    erase_character(terminal);
    chat.word.pop_back();  // the backspace
    if (!chat.word.empty()) chat.word.pop_back();
    return;
  }
  // With no text this only changes the colour, and only when the other side typed last;
  // it also runs the carrier and time checks.
  colour_write(terminal, side == Side::caller ? caller_colour : sysop_colour);
  console.print(std::string(1, k));
  wait_for_clear_to_send(terminal);
  send_to_caller(terminal, std::string(1, k));
  wait_for_clear_to_send(terminal);
  if (k == carriage_return) {
    send_to_caller(terminal, std::string(1, terminal.screen.line_feed));
    chat.word.clear();
  }
  if (console.column() > wrap_column) wrap_line(chat);
}

void start(CallerTerminal& terminal) {
  ConsoleModel& console = terminal.platform.console();
  write_line(terminal);
  write_line(terminal);
  colour_write(terminal, notice_colour, "Sysop CHAT active...");
  write_line(terminal);
  console.set_colour({DosColour::bright_white, DosColour::black});
  console.print_line("Sysop, press F8 to exit.");
  write_line(terminal);
  console.set_colour({DosColour::yellow, DosColour::black});
  console.move_to(Row{console.row()}, Column{1});
  carrier_check(terminal);
}

// The write the chat interrupted is written again, as a line: the writer then has nothing
// of it left to send.
void finish(CallerTerminal& terminal, long saved_time, const std::string& interrupted_write) {
  const long now = clock_seconds(terminal.platform, terminal.clock);
  terminal.clock.deadline = now + saved_time;
  terminal.clock.inactivity_deadline = now + resumed_prompt_seconds;
  terminal.clock.chat_inactivity_deadline = terminal.clock.inactivity_deadline;
  ++terminal.clock.chats_ended;
  write_line(terminal);
  terminal.screen.answer_in_progress.clear();
  colour_write(terminal, notice_colour, "Sysop CHAT Deactivated.  Press <ENTER> to continue...");
  write_line(terminal);
  write_line(terminal, "");
  write_line(terminal, interrupted_write);
}

}  // namespace

void sysop_chat(CallerTerminal& terminal) {
  Chat chat{terminal, "", false};
  const long saved_time =
      terminal.clock.deadline - clock_seconds(terminal.platform, terminal.clock);
  const std::string interrupted_write = terminal.screen.write_in_progress;
  start(terminal);

  // The modem is served before the local keyboard. When neither has anything, the pass
  // runs the step boundary (so F10 and the time keys stay live) and blocks until input.
  while (!chat.ended) {
    if (terminal.platform.serial_waiting() > 0) {
      handle_character(chat, terminal.platform.serial_read(), Side::caller);
      continue;
    }
    carrier_check(terminal);
    const std::string key = terminal.platform.read_key();
    if (key.size() == 1) {
      handle_character(chat, key[0], Side::sysop);
      continue;
    }
    // Extended keys (NUL and a scan code) have no character to show: they are dropped.
    if (!key.empty()) continue;
    terminal.platform.step_boundary();
    // The chat watches no clock: only a key, a character or the carrier can move it on.
    wait_for_key(terminal.platform, terminal.facts, 0);
  }
  finish(terminal, saved_time, interrupted_write);
}

}  // namespace korvane
