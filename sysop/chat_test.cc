// The sysop chat on the simulated machine in remote mode.
#include "sysop/chat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/door_constants.h"
#include "core/exit_status.h"
#include "platform/modem_register.h"
#include "platform/sim_platform.h"
#include "sysop/sysop_keys.h"
#include "terminal/colour.h"
#include "terminal/door_terminal.h"
#include "terminal/input.h"
#include "terminal/key_poll.h"
#include "terminal/supervision.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

constexpr std::uint16_t control_port = 1020, status_port = 1022;
constexpr std::uint8_t cts_and_carrier =
    modem_register::cts | modem_register::dsr | modem_register::carrier;
constexpr std::uint8_t cts_only = modem_register::cts;
constexpr long noon = 12 * 3600;

// A visit in remote mode with the hot keys set up, CTS and carrier up, an hour left.
class ChatTest : public ::testing::Test {
 protected:
  explicit ChatTest(bool remote = true) : sim(scratch.path()), door(sim) {
    sim.set_time(noon);
    door.facts.local_mode = !remote;
    door.facts.modem_control_port = control_port;
    door.facts.modem_status_port = status_port;
    sim.registers[status_port] = cts_and_carrier;
    door.facts.drop_lines[drop_line::screen_length] = "24";
    door.facts.bbs_name = "STARPORT";
    set_door_constants(door.screen);
    door.clock.deadline = noon + 3600;
    colour_filling(door.screen);
    set_up_hot_keys(door);
  }

  // F7 goes first, ahead of the keys the test then scripts; chat() runs the step
  // boundary that starts the chat, and the script must end it.
  void press_f7() { sim.press_function_key(scan::f7); }
  void chat() { sim.step_boundary(); }
  int status_of(const std::function<void()>& action) {
    try {
      action();
    } catch (const ProcessEnded& ended) {
      return ended.status;
    }
    return -1;
  }
  std::string row(int number) {
    std::string text = sim.console().row_utf8(Row{number});
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The caller's bytes from the first occurrence of text on.
  std::string sent_from(const std::string& text) {
    const std::size_t at = sim.sent.find(text);
    return at == std::string::npos ? "" : sim.sent.substr(at);
  }
  std::string colour(int code) { return door.screen.colour_table[code]; }

  ScratchDirectory scratch;
  SimPlatform sim;
  DoorState door;
  DoorTerminal door_terminal{door};
};

// The chat's own lines take rows 1 to 5; typing starts on row 6.
constexpr int first_chat_row = 6;

TEST_F(ChatTest, EmptyChatShowsItsLinesAndWritesTheSavedOutputBack) {
  struct Case {
    const char* how;
    std::function<void(SimPlatform&)> end;
  };
  const Case cases[] = {
      {"Esc", [](SimPlatform& s) { s.type("\x1b"); }},
      {"F8", [](SimPlatform& s) { s.press_function_key(scan::f8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    sim.console().clear();
    sim.sent.clear();
    door.screen.current_colour = 0;
    door.screen.write_in_progress = "Your move: ";
    door.screen.answer_in_progress = "HALF A LI";
    sim.press_function_key(scan::f7);
    c.end(sim);
    sim.step_boundary();

    const std::vector<std::string> rows = {
        "", "", "Sysop CHAT active...", "Sysop, press F8 to exit.", "", "",
        "Sysop CHAT Deactivated.  Press <ENTER> to continue...", "", "Your move:"};
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(row(static_cast<int>(i) + 1), rows[i]);
    EXPECT_EQ(sim.console().cell(Row{4}, Column{1}).foreground, 15);
    EXPECT_EQ(sim.console().cell(Row{3}, Column{1}).foreground, 10);
    EXPECT_EQ(sim.sent, "\r\n\r\n" + colour(12) + "Sysop CHAT active...\r\n\r\n" +
                            "\r\nSysop CHAT Deactivated.  Press <ENTER> to continue...\r\n" +
                            "\r\nYour move: \r\n");
    EXPECT_EQ(door.screen.answer_in_progress, "");
    EXPECT_EQ(door.screen.write_in_progress, "");
  }
}

TEST_F(ChatTest, TenMinutesOfChatCostTheCallerNoTime) {
  press_f7();
  door.clock.deadline = noon + 20 * 60;
  sim.at(noon + 600, [this] { sim.type("\x1b"); });
  chat();
  EXPECT_EQ(sim.time(), noon + 600);
  EXPECT_EQ(minutes_left(door.platform, door.clock), 20);
  EXPECT_EQ(door.clock.deadline, sim.time() + 20 * 60);
  EXPECT_EQ(door.clock.inactivity_deadline, sim.time() + 240);
}

TEST_F(ChatTest, TimeKeysPressedDuringTheChatAreUndoneAtItsEnd) {
  const long left = door.clock.deadline - noon;
  sim.press_function_key(scan::f7);
  sim.press({std::string{'\0', static_cast<char>(scan::up)}, 128, scan::up});
  sim.type("\x1b");
  sim.step_boundary();
  EXPECT_EQ(door.clock.deadline - sim.time(), left);
}

TEST_F(ChatTest, EachSideHasItsColourSentOnlyWhenTheOtherTypedLast) {
  press_f7();
  sim.receive("ab");
  sim.type("cd\x1b");
  chat();
  EXPECT_EQ(row(first_chat_row), "abcd");
  EXPECT_EQ(sim.console().cell(Row{first_chat_row}, Column{1}).foreground, 12);
  EXPECT_EQ(sim.console().cell(Row{first_chat_row}, Column{3}).foreground, 9);
  EXPECT_NE(sent_from("Sysop CHAT active...\r\n\r\n").find(colour(14) + "ab" + colour(9) + "cd\r\n"),
            std::string::npos);
}

// A word that crosses column 72 moves to the next line on both screens when it is at most
// 11 characters long; a longer word, or a space, only breaks the line.
TEST_F(ChatTest, WordWrapBeyondColumn72) {
  const std::string erase = "\b \b";
  struct Case {
    const char* name;
    std::string typed;  // ends with its last character in column 72
    std::string line, next_line, caller_tail;
  };
  const std::string eleven = "abcdefghijk", twelve = "abcdefghijkl";
  const Case cases[] = {
      {"11-character word is carried", std::string(60, 'x') + " " + eleven,
       std::string(60, 'x'), eleven + "!", eleven + [&] {
         std::string e;
         for (int i = 0; i < 11; ++i) e += erase;
         return e;
       }() + "\r\n" + eleven + "!"},
      {"12-character word stays", std::string(59, 'x') + " " + twelve,
       std::string(59, 'x') + " " + twelve, "!", twelve + "\r\n!"},
      {"space only breaks the line", std::string(71, 'x') + " ", std::string(71, 'x'), "!",
       std::string(10, 'x') + " \r\n!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.typed.size(), 72u);
    sim.console().clear();
    sim.sent.clear();
    press_f7();
    sim.receive(c.typed + "!");
    sim.type("\x1b");
    chat();
    EXPECT_EQ(row(first_chat_row), c.line);
    EXPECT_EQ(row(first_chat_row + 1), c.next_line);
    const std::string caller = sent_from(colour(14));
    EXPECT_NE(caller.find(c.caller_tail + "\r\n" + colour(12)), std::string::npos) << caller;
  }
}

TEST_F(ChatTest, SysopBackspaceErasesOnBothScreensAndFromTheWord) {
  press_f7();
  // "helo", backspace, "lo" ends in column 72, so the word is carried: it must be "hello".
  sim.type(std::string(66, 'x') + " helo\blo!\x1b");
  chat();
  EXPECT_EQ(row(first_chat_row), std::string(66, 'x'));
  EXPECT_EQ(row(first_chat_row + 1), "hello!");
  std::string erase_five;
  for (int i = 0; i < 5; ++i) erase_five += "\b \b";
  EXPECT_NE(sim.sent.find(" helo\b \blo" + erase_five + "\r\nhello!"), std::string::npos);
}

TEST_F(ChatTest, BackspaceOnAnEmptyWordKeepsItEmpty) {
  press_f7();
  // The backspace after the space must not eat into the next word: "abcdefghijk" is
  // carried whole.
  sim.type(std::string(59, 'x') + " \b" + "x abcdefghijk\x1b");
  chat();
  EXPECT_EQ(row(first_chat_row + 1), "abcdefghijk");
}

TEST_F(ChatTest, CallerEnterIsEchoedWithALineFeed) {
  press_f7();
  sim.receive("hi\rthere");
  sim.type("\x1b");
  chat();
  EXPECT_EQ(row(first_chat_row), "hi");
  EXPECT_EQ(row(first_chat_row + 1), "there");
  EXPECT_NE(sim.sent.find("hi\r\nthere"), std::string::npos);
}

// An ESC that nothing follows at once is the caller's Esc key; one that begins a
// sequence (here Alt+B) is not.
TEST_F(ChatTest, EscFromTheCallerIsEchoedAndTheChatGoesOn) {
  press_f7();
  sim.receive("a\x1b");
  sim.at(noon + 1, [this] { sim.receive("\x1b" "bb"); });
  sim.at(noon + 2, [this] { sim.type("z\x1b"); });
  chat();
  EXPECT_EQ(sim.console().cell(Row{first_chat_row}, Column{2}).character, 27);
  EXPECT_EQ(sim.console().cell(Row{first_chat_row}, Column{4}).character, 'z');
  EXPECT_NE(sim.sent.find("a\x1b" "b" + colour(9) + "z"), std::string::npos);
}

TEST_F(ChatTest, ExtendedKeysOfTheSysopAreIgnored) {
  press_f7();
  sim.type("a");
  sim.press({std::string{'\0', static_cast<char>(scan::left)}, 128, scan::left});
  sim.type("b\x1b");
  chat();
  EXPECT_EQ(row(first_chat_row), "ab");
  EXPECT_NE(sim.sent.find(colour(9) + "ab\r\n"), std::string::npos);
}

TEST_F(ChatTest, BackspaceWaitsForClearToSend) {
  press_f7();
  // CTS drops, then the caller's backspace arrives: its erase must wait until CTS is back.
  std::size_t sent_when_raised = 0;
  sim.at(noon + 1, [this] {
    sim.registers[status_port] = modem_register::carrier;
    sim.receive("\b");
  });
  sim.at(noon + 5, [&] {
    sent_when_raised = sim.sent.size();
    sim.registers[status_port] = cts_and_carrier;
    sim.type("\x1b");
  });
  chat();
  ASSERT_GT(sent_when_raised, 0u);
  EXPECT_EQ(sim.sent.substr(0, sent_when_raised).find('\b'), std::string::npos);
  EXPECT_EQ(sim.sent.substr(sent_when_raised, 3), "\b \b");
}

TEST_F(ChatTest, F7DuringTheChatDoesNotStartASecondOne) {
  press_f7();
  sim.type("a");
  press_f7();
  sim.type("\x1b");
  chat();
  EXPECT_EQ(door.clock.chats_ended, 1);
  EXPECT_EQ(sim.sent.find("Sysop CHAT active..."), sim.sent.rfind("Sysop CHAT active..."));
  EXPECT_FALSE(sim.keys_pending());
}

TEST_F(ChatTest, EndingTheVisitFromInsideTheChat) {
  press_f7();
  EXPECT_EQ(status_of([&] {
              sim.type("hi");
              sim.press_function_key(scan::f10);
              chat();
            }),
            exit_status::sysop_return);
  EXPECT_NE(sim.sent.find("hi"), std::string::npos);
  EXPECT_NE(sim.sent.find("Sysop has requested that you return to "), std::string::npos);
}

TEST_F(ChatTest, CarrierLossDuringTheChatEndsTheVisit) {
  press_f7();
  sim.at(noon + 30, [this] { sim.registers[status_port] = cts_only; });
  EXPECT_EQ(status_of([&] { chat(); }), exit_status::carrier_lost);
  EXPECT_EQ(sim.time(), noon + 30);
  EXPECT_NE(row(5).find("Carrier Dropped - Returning to STARPORT"), std::string::npos);
}

TEST_F(ChatTest, APromptWaitingForAKeyWaitsFourMinutesAfterTheChat) {
  // F7 comes while the prompt waits; the chat lasts ten minutes, longer than the prompt's
  // own five.
  sim.at(noon + 10, [this] { press_f7(); });
  sim.at(noon + 610, [this] { sim.type("\x1b"); });
  EXPECT_EQ(status_of([&] { input_engine(door_terminal.terminal(), input_mode::single_key); }),
            exit_status::inactivity);
  EXPECT_EQ(door.clock.inactivity_deadline, noon + 610 + 240);
  EXPECT_EQ(sim.time(), door.clock.inactivity_deadline + 1);
}

TEST_F(ChatTest, TheSelectionScreenPollWaitsFourMinutesAfterTheChat) {
  sim.at(noon + 10, [this] { press_f7(); });
  sim.at(noon + 610, [this] { sim.type("\x1b"); });
  EXPECT_EQ(status_of([&] { next_polled_key(door_terminal.terminal()); }), exit_status::inactivity);
  EXPECT_EQ(door.clock.chat_inactivity_deadline, noon + 610 + 240);
  EXPECT_EQ(sim.time(), door.clock.chat_inactivity_deadline + 1);
}

TEST_F(ChatTest, TheSelectionScreenPollStillReturnsKeysAfterTheChat) {
  sim.at(noon + 10, [this] { press_f7(); });
  sim.at(noon + 610, [this] { sim.type("\x1b"); });
  sim.at(noon + 800, [this] { sim.type("b"); });
  EXPECT_EQ(next_polled_key(door_terminal.terminal()), "B");
  EXPECT_EQ(door.clock.chats_ended, 1);
}

class LocalChatTest : public ChatTest {
 protected:
  LocalChatTest() : ChatTest(false) {}
};

TEST_F(LocalChatTest, F7DoesNothingInLocalMode) {
  sim.press_function_key(scan::f7);
  sim.step_boundary();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  // Not captured as a hot key: it reaches the door as an ordinary extended key.
  EXPECT_EQ(sim.read_key(), std::string({'\0', static_cast<char>(scan::f7)}));
}

}  // namespace
}  // namespace korvane
