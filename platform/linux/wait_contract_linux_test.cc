// The Linux machine held to the wait's contract: the sysop's keyboard is a
// pseudo-terminal, and so is the caller's serial line.
#include "platform/wait_contract.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "platform/linux/platform_linux.h"

namespace korvane {
namespace {

// A pseudo-terminal: the test holds the master, the platform opens the slave.
struct Pty {
  Pty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, &size), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    close_master();
    if (slave >= 0) ::close(slave);
  }
  void close_master() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void send(char byte) { EXPECT_EQ(::write(master, &byte, 1), 1); }
  // Takes what the platform drew, so that its drawing never waits for room.
  void drain() {
    char buffer[4096];
    while (master >= 0 && ::read(master, buffer, sizeof buffer) > 0) {
    }
  }

  int master = -1;
  int slave = -1;
  char name[256] = {};
};

// The sysop's keyboard and the platform that reads it, one for the whole test program:
// the terminal keyboard reads through the process's one terminal screen, as a door has
// one.
struct SysopSide {
  Pty keyboard;
  LinuxPlatform platform{".", SysopConsole::on(keyboard.name)};
};

SysopSide& sysop_side() {
  static SysopSide side;
  return side;
}

// Each driver gives the platform a new caller's line, and closes it when done.
class LinuxWaitDriver : public RealMachineWaitDriver {
 public:
  LinuxWaitDriver() : keyboard_(sysop_side().keyboard), platform_(sysop_side().platform) {
    // The serial line closes the descriptor it adopts: it gets a copy of its own.
    platform_.open_serial("COM1:2400,N,8,1",
                          {LineSource::Kind::serial_descriptor, ::dup(caller_.slave)});
    keyboard_.drain();
  }
  ~LinuxWaitDriver() override {
    wait_for_events_made();
    while (!platform_.read_key().empty()) {
    }
    platform_.close_serial();
    keyboard_.drain();
  }
  Platform& platform() override { return platform_; }
  void make(Event event) override {
    switch (event) {
      case Event::sysop_key:
        keyboard_.send('k');
        break;
      case Event::caller_byte:
        caller_.send('c');
        break;
      case Event::hang_up:
      case Event::modem_line:  // not asked for: see has_modem_lines
        caller_.close_master();
        break;
    }
  }
  // A pseudo-terminal has no modem lines; its carrier is lost when its far end hangs up,
  // which the line's input shows.
  bool has_modem_lines() const override { return false; }

 private:
  Pty& keyboard_;
  LinuxPlatform& platform_;
  Pty caller_;
};

INSTANTIATE_TEST_SUITE_P(Linux, WaitContract,
                         ::testing::Values(WaitMachine{
                             "Linux", [] { return std::make_unique<LinuxWaitDriver>(); }}),
                         wait_machine_name);

}  // namespace
}  // namespace korvane
