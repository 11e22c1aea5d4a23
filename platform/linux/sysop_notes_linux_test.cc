/*
 * Tests the sysop notes by sending them to a pipe, or to a bound datagram socket, and comparing
 * exactly what arrives. Every note lands in the fixture's pipe until written() closes its write
 * end, so the read loop reaches end of file. TearDown sends notes back to standard error and
 * prepares endings with no caller words and no hint, so each test starts from the defaults. The
 * cases check ending lines with their status and hint, control bytes shown as '_', one syslog
 * datagram per note, and how the destination is chosen.
 */
#include "platform/linux/sysop_notes_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "startup/scratch_directory.h"

namespace korvane {
namespace {

// Notes go to a pipe (or a socket) for the test; the defaults come back afterwards.
class SysopNotes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(pipe_ends), 0); }
  void TearDown() override {
    sysop_notes::send_to(sysop_notes::standard_error());
    sysop_notes::prepare_endings({}, "");
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
  }
  std::string written() {
    ::close(pipe_ends[1]);
    // Putting /dev/null in the write slot gives TearDown an open descriptor to close, not one
    // already closed.
    pipe_ends[1] = ::open("/dev/null", O_WRONLY);
    std::string text;
    char buffer[512];
    // End of file arrives only because the write end was closed just above; otherwise this read
    // would block once the pipe is empty.
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

  int pipe_ends[2] = {-1, -1};
};

TEST_F(SysopNotes, EndingLinesNameTheEndingAndTheStatus) {
  const sysop_notes::StatusWords words[] = {{0, "the player left the game"},
                                            {4, "the caller hung up"}};
  struct Case {
    std::string hint;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"", 4, "korvane: the caller hung up; exit status 4\n"},
      {"", 0, "korvane: the player left the game; exit status 0\n"},
      {"", 128 + SIGTERM, "korvane: the door was told to stop (SIGTERM); exit status 143\n"},
      {"", 128 + SIGHUP, "korvane: the door's terminal hung up (SIGHUP); exit status 129\n"},
      {"", 42, "korvane: the visit ended; exit status 42\n"},
      {"see --help", 4, "korvane: the caller hung up; exit status 4; see --help\n"},
  };
  std::string expected;
  // Each case sets the destination and prepares the endings afresh, so one case's hint never
  // carries into the next.
  for (const Case& c : cases) {
    sysop_notes::send_to({pipe_ends[1], ""});
    sysop_notes::prepare_endings(words, c.hint);
    // Status 42 has no words, so it gets "the visit ended"; 143 and 129 match the signal words
    // added after the caller's own.
    sysop_notes::note_ending(c.status);
    expected += c.line;
  }
  // The last case left the hint "see --help" in place; the crash passes status -1, so the line has
  // no exit status.
  sysop_notes::note_crash(SIGSEGV);
  expected += "korvane: the door crashed on signal 11; see --help\n";
  EXPECT_EQ(written(), expected);
}

// A note may quote outside text (a TERM value, a caller's name): each of its control bytes
// reaches the sysop as '_', so a note is one line that commands no terminal.
TEST_F(SysopNotes, ControlBytesInANoteShowAsUnderscores) {
  sysop_notes::send_to({pipe_ends[1], ""});
  // ESC, BEL, newline and DEL each become '_', while the printable bytes around them are kept.
  sysop_notes::note("TERM=\x1b]0;X\a and\nmore\x7f");
  const sysop_notes::StatusWords words[] = {{0, "EVE\x1b[2J left"}};
  sysop_notes::prepare_endings(words, "see\r--help");
  sysop_notes::note_ending(0);
  EXPECT_EQ(written(), "korvane: TERM=_]0;X_ and_more_\n"
                       "korvane: EVE_[2J left; exit status 0; see_--help\n");
}

TEST_F(SysopNotes, SystemLogGetsOneDatagramPerNote) {
  ScratchDirectory scratch;
  const std::string path = (std::filesystem::path(scratch.path()) / "log").string();
  const int log = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(log, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and at most size - 1 bytes are copied, so the path keeps a terminating
  // zero.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(log, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  sysop_notes::send_to({-1, path});
  const sysop_notes::StatusWords words[] = {{5, "the player's time ran out"}};
  sysop_notes::prepare_endings(words, "");
  sysop_notes::note("a warning");
  sysop_notes::note_ending(5);
  sysop_notes::note("TERM=\x1b]0;X\a");
  // 13 is LOG_USER (8) plus LOG_NOTICE (5), followed by this process's id.
  const std::string prefix = "<13>korvane[" + std::to_string(::getpid()) + "]: ";
  for (const std::string expected :
       {"a warning", "the player's time ran out; exit status 5", "TERM=_]0;X_"}) {
    char buffer[512];
    // MSG_DONTWAIT makes a missing datagram fail the assertion instead of hanging the test.
    const ssize_t n = ::recv(log, buffer, sizeof buffer, MSG_DONTWAIT);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), prefix + expected);
  }
  ::close(log);
  EXPECT_EQ(written(), "");  // nothing on the descriptor meanwhile
}

// The caller may read standard error when it is on standard I/O, or when its descriptor
// is the very file standard error writes to.
TEST_F(SysopNotes, NotesStayOffTheCallersLine) {
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  // The copy shares standard error's open file, so fstat reports the same device and inode and the
  // notes go to the log.
  const int standard_error_copy = ::dup(STDERR_FILENO);
  struct Case {
    const char* caller;
    LineSource source;
    bool to_log;
  };
  const Case cases[] = {
      {"standard I/O", {LineSource::Kind::stdio, -1}, true},
      {"serial port", {LineSource::Kind::serial_port, -1}, false},
      {"a socket of its own", {LineSource::Kind::telnet_socket, sockets[0]}, false},
      {"standard error's own file", {LineSource::Kind::telnet_socket, standard_error_copy}, true},
  };
  for (const Case& c : cases) {
    const sysop_notes::Destination destination = sysop_notes::destination_for(c.source);
    EXPECT_EQ(destination.descriptor < 0, c.to_log) << c.caller;
    // A log destination names /dev/log, the system log path on Linux; standard error has no socket
    // path.
    EXPECT_EQ(destination.log_socket, c.to_log ? "/dev/log" : "") << c.caller;
  }
  ::close(standard_error_copy);
  ::close(sockets[0]);
  ::close(sockets[1]);
}

}  // namespace
}  // namespace korvane
