#include "platform/linux/serial_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/door_error.h"
#include "platform/linux/platform_linux.h"
#include "platform/modem_register.h"
#include "platform/thrown_error.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

TEST(SerialLine, OpenFailuresCarryTheirErrorNumbers) {
  struct Case {
    SerialDevices devices;
    std::string description;
    int error;
  };
  const Case cases[] = {
      {{{"COM1", "/nonexistent-korvane-device"}}, "COM1:2400,N,8,1", error_number::file_not_found},
      {{{"COM1", "/dev/null/ttyS0"}}, "COM1:2400,N,8,1", error_number::path_not_found},
      {{{"COM1", "/dev/ptmx"}}, "COM1:2400,N,8,X", error_number::bad_file_number},
      {{}, "COM1:2400", error_number::bad_file_number},  // no device for the port
      {{{"COM1", "/dev/null"}}, "COM1:2400", error_number::device_unavailable},
      {{{"COM1", "/dev/ptmx"}}, "COM1:0,N,8,1", error_number::bad_file_name},
      {{{"COM1", "/dev/ptmx"}}, "COM1:99999999", error_number::bad_file_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    LinuxPlatform platform(".", SysopConsole::none(), c.devices);
    EXPECT_EQ(error_of([&] { platform.open_serial(c.description); }), c.error);
    EXPECT_FALSE(platform.serial_is_open());
    EXPECT_EQ(platform.port_in(1022), 0);
  }
}

// Opens of a path since the watch began, as inotify reports them.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  int opens() {
    int count = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(fd_, events, sizeof events)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        count += (event->mask & IN_OPEN) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return count;
  }

 private:
  int fd_;
};

// The check of a port's device, made for the sysop's --check, refuses what the open of a
// visit refuses with the same error number, and opens nothing: a watch on each device the
// test made sees no open until the visit's open.
TEST(SerialDeviceCheck, RefusesWhatTheOpenRefusesWithoutOpening) {
  ScratchDirectory scratch;
  const std::string plain = scratch.path() + "/plain", folder = scratch.path() + "/folder",
                    fifo = scratch.path() + "/fifo";
  std::ofstream(plain) << "not a line\n";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int master = -1, slave = -1;
  char pty[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, pty, nullptr, nullptr), 0);
  struct Case {
    std::string device;  // empty: the port has none
    int error;
    bool watched;  // a device of the test's own, which nothing else opens
  };
  const Case cases[] = {
      {"", error_number::bad_file_number, false},
      {"/nonexistent-korvane-device", error_number::file_not_found, false},
      {"/dev/null/ttyS0", error_number::path_not_found, false},
      {"/dev/null", error_number::device_unavailable, false},
      {plain, error_number::device_unavailable, true},
      {fifo, error_number::device_unavailable, true},
      {folder, error_number::path_file_access_error, true},
      {pty, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    SerialDevices devices;
    if (!c.device.empty()) devices["COM1"] = c.device;
    OpenWatch watch(c.device);
    EXPECT_EQ(error_of([&] { check_serial_device(devices, "COM1"); }), c.error);
    if (c.watched) {
      EXPECT_EQ(watch.opens(), 0);
    }
    SerialLine line(devices);
    EXPECT_EQ(error_of([&] { line.open("COM1:2400,N,8,1"); }), c.error);
    // The watch sees an open that gets as far as the device.
    if (c.watched && c.device != folder) {
      EXPECT_GT(watch.opens(), 0);
    }
  }
  ::close(master);
  ::close(slave);
}

TEST(RawLineSettings, SetsTheFrameAskedForAndKeepsTheRest) {
  constexpr tcflag_t frame_bits = CSIZE | PARENB | PARODD | CSTOPB;
  struct Case {
    std::string description;
    tcflag_t frame_before;
    tcflag_t frame_after;
  };
  const Case cases[] = {
      {"COM1:19200,E,7,1,CS,DS,CD", CS8 | CSTOPB, CS7 | PARENB},
      {"COM2:2400,N,8,1,CS,DS,CD", CS7 | PARENB | PARODD | CSTOPB, CS8},
      {"COM2:2400,O,8,2", CS8, CS8 | PARENB | PARODD | CSTOPB},
      {"COM3:14400", CS7 | PARENB | CSTOPB, CS7 | PARENB | CSTOPB},
      {"COM1:,,7", CS8 | PARENB | PARODD, CS7 | PARENB | PARODD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    termios before{};
    before.c_iflag = ICRNL | IXON | ISTRIP;
    before.c_oflag = OPOST | ONLCR;
    before.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    before.c_cflag = c.frame_before | HUPCL | CRTSCTS | B9600;
    const termios after = raw_line_settings(before, parse_open_description(c.description));
    EXPECT_EQ(after.c_cflag & frame_bits, c.frame_after);
    EXPECT_EQ(after.c_cflag & (CLOCAL | CREAD | HUPCL | CRTSCTS), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(after.c_cflag & CBAUD, tcflag_t(B9600));
    EXPECT_EQ(after.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(after.c_oflag & OPOST, 0u);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(after.c_cc[VMIN], 1);
  }
}

// A pseudo-terminal pair: the door opens the slave, the test plays the caller on the master.
class SerialOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    if (master >= 0) ::close(master);
    ::close(slave);
  }
  termios slave_settings() const {
    termios settings{};
    ::tcgetattr(slave, &settings);
    return settings;
  }
  std::string from_line() {
    std::string bytes;
    char buffer[256];
    for (int tries = 0; tries < 50; ++tries) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
      if (n <= 0 && !bytes.empty()) break;
      if (n <= 0) ::usleep(10'000);
    }
    return bytes;
  }

  int master = -1;
  int slave = -1;
  char name[256] = {};
};

TEST_F(SerialOnPty, CarriesRawBytesBothWays) {
  SerialLine line({{"COM1", name}});
  line.open("COM1:19200,E,7,1,CS,DS,CD");
  ASSERT_TRUE(line.is_open());
  // (A pseudo-terminal always reports eight bits without parity; the frame itself is
  // checked on raw_line_settings.)
  const termios settings = slave_settings();
  EXPECT_EQ(settings.c_cflag & (CLOCAL | HUPCL | CRTSCTS), tcflag_t(CLOCAL));
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  EXPECT_EQ(::cfgetospeed(&settings), speed_t(B19200));

  // Line ends, escapes and high bytes go out unchanged.
  const std::string sent("\x1b[0m\r\n\x0c\xdb\x03", 9);
  ASSERT_EQ(line.write_some(sent), sent.size());
  EXPECT_EQ(from_line(), sent);

  ASSERT_EQ(::write(master, "\r\x1b" "A", 3), 3);
  for (int tries = 0; tries < 100 && line.waiting() < 3; ++tries) ::usleep(5'000);
  ASSERT_EQ(line.waiting(), 3);
  EXPECT_EQ(line.read(), '\r');
  EXPECT_EQ(line.read(), '\x1b');
  EXPECT_EQ(line.read(), 'A');
  EXPECT_EQ(line.waiting(), 0);
}

// A serial device the BBS opened already (a DOOR32.SYS comm handle) is set up as the
// door's own; at close its file status flags go back to the BBS's.
TEST_F(SerialOnPty, AdoptedDescriptorIsSetUpAndGivenBack) {
  const int flags_before = ::fcntl(slave, F_GETFL);
  ASSERT_EQ(flags_before & O_NONBLOCK, 0);
  SerialLine line({});
  line.adopt(slave, "COM1:9600,N,8,1,CS,DS,CD");
  const termios settings = slave_settings();
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(::cfgetospeed(&settings), speed_t(B9600));
  EXPECT_NE(::fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(line.write_some("hi"), 2u);
  EXPECT_EQ(from_line(), "hi");
  EXPECT_EQ(line.port_in(1022), modem_register::status_without_lines);
  const int kept = ::dup(slave);  // the BBS's own descriptor of the same open file
  line.close();
  EXPECT_EQ(::fcntl(kept, F_GETFL), flags_before);
  slave = kept;
}

TEST(SerialLine, AdoptingADescriptorThatIsNotOpenIsABadPort) {
  SerialLine line({});
  EXPECT_EQ(error_of([&] { line.adopt(97, "COM1:2400"); }), error_number::bad_file_number);
  EXPECT_FALSE(line.is_open());
}

TEST_F(SerialOnPty, MissingSpeedKeepsTheDevicesSpeed) {
  termios before = slave_settings();
  ::cfsetospeed(&before, B1200);
  ::cfsetispeed(&before, B1200);
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);
  SerialLine line({{"COM2", name}});
  line.open("COM2:,N,8,1,CS,DS,CD");
  const termios after = slave_settings();
  EXPECT_EQ(::cfgetospeed(&after), speed_t(B1200));
}

TEST_F(SerialOnPty, SpeedWithoutATermiosConstantIsSet) {
  SerialLine line({{"COM3", name}});
  line.open("COM3:14400,N,8,1");
  EXPECT_TRUE(line.is_open());
  // The speed field then says "another rate" (the kernel's BOTHER, all extra bits alone).
  EXPECT_EQ(slave_settings().c_cflag & CBAUD, tcflag_t(CBAUDEX));
  EXPECT_EQ(slave_settings().c_cflag & (CSIZE | PARENB), tcflag_t(CS8));
}

// A pseudo-terminal has no modem-control lines: CTS, DSR and carrier read as up, DTR and
// RTS as raised, and writes change nothing, also after the line is closed. When the far
// end hangs up, carrier is gone and output is dropped.
TEST_F(SerialOnPty, LineWithoutModemLinesShowsCarrierUntilHangUp) {
  LinuxPlatform platform(".", SysopConsole::none(), {{"COM1", name}});
  EXPECT_EQ(platform.port_in(1022), 0);  // nothing opened yet
  platform.open_serial("COM1:2400,N,8,1,CS,DS,CD");
  struct Case {
    std::uint16_t port;
    std::uint8_t value;
  };
  for (const Case& c : {Case{1022, modem_register::status_without_lines},
                        Case{766, modem_register::status_without_lines}, Case{1020, 0x03},
                        Case{764, 0x03}, Case{1021, 0}, Case{1023, 0}, Case{1019, 0}}) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(platform.port_in(c.port), c.value);
  }
  platform.port_out(1020, 0);
  EXPECT_EQ(platform.port_in(1020), 0x03);
  platform.close_serial();
  platform.port_out(1020, 1);
  EXPECT_EQ(platform.port_in(1022), modem_register::status_without_lines);

  platform.open_serial("COM1:2400,N,8,1,CS,DS,CD");
  ::close(master);
  master = -1;
  platform.wait({.caller_input = true, .line_status = true, .seconds = 1});
  EXPECT_EQ(platform.port_in(1022), 0x30);  // carrier gone, CTS and DSR still up
  platform.serial_send("nobody listens");   // dropped, not a failure
  EXPECT_EQ(platform.serial_waiting(), 0);
  // The dead line no longer ends every wait at once: this one lasts to the next second.
  const std::string before = platform.time_of_day();
  platform.wait({.caller_input = true, .line_status = true, .seconds = 1});
  EXPECT_NE(platform.time_of_day(), before);
}

}  // namespace
}  // namespace korvane
