// Notes to the sysop on standard error or in the system log. Everything a note needs is
// kept in fixed buffers and sent with write or sendto, so that the signal handlers can
// send the end-of-visit line too (syslog(3) may not be called from a handler).
#include "platform/linux/sysop_notes_linux.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fixed_text.h"

namespace korvane::sysop_notes {

namespace {

// The signals whose handlers end the process with status 128 + n.
constexpr StatusWords signal_words[] = {
    {128 + SIGTERM, "the door was told to stop (SIGTERM)"},
    {128 + SIGHUP, "the door's terminal hung up (SIGHUP)"},
    {128 + SIGINT, "the door was interrupted (SIGINT)"},
    {128 + SIGQUIT, "the door was told to quit (SIGQUIT)"},
};

struct Ending {
  int status = 0;
  FixedText<120> words;
};

int note_descriptor = STDERR_FILENO;
sockaddr_un log_address{};
FixedText<48> log_prefix;  // "<13>korvane[1234]: "

constexpr std::size_t most_endings = 24;
Ending endings[most_endings];
std::size_t ending_count = 0;
FixedText<160> hint;
volatile sig_atomic_t endings_ready = 0;

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Sends one note to the destination, a single line of printable text; async-signal-safe.
void send(std::string_view body) {
  FixedText<512> line;
  if (note_descriptor >= 0) {
    line.add("korvane: ");
    line.add_printable(body);
    line.add("\n");
    write_all(note_descriptor, line.text, line.length);
    return;
  }
  line.add(log_prefix.view());
  line.add_printable(body);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // No log daemon listening: the note is lost, as syslog(3) would lose it.
  ::sendto(fd, line.text, line.length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&log_address),
           sizeof log_address);
  ::close(fd);
}

// The end-of-visit line: the words, the status, the hint.
void send_ending(std::string_view words, int status) {
  FixedText<400> body;
  body.add(words);
  if (status >= 0) {
    body.add("; exit status ");
    body.add_number(status);
  }
  if (hint.length > 0) {
    body.add("; ");
    body.add(hint.view());
  }
  send(body.view());
}

}  // namespace

Destination standard_error() { return {STDERR_FILENO, ""}; }
Destination system_log() { return {-1, _PATH_LOG}; }

Destination destination_for(const LineSource& caller) {
  if (caller.kind == LineSource::Kind::stdio) return system_log();
  struct stat line {}, error_output {};
  if (caller.descriptor >= 0 && ::fstat(caller.descriptor, &line) == 0 &&
      ::fstat(STDERR_FILENO, &error_output) == 0 && line.st_dev == error_output.st_dev &&
      line.st_ino == error_output.st_ino)
    return system_log();
  return standard_error();
}

void send_to(const Destination& destination) {
  if (destination.descriptor >= 0) {
    note_descriptor = destination.descriptor;
    return;
  }
  log_address = {};
  log_address.sun_family = AF_UNIX;
  std::snprintf(log_address.sun_path, sizeof log_address.sun_path, "%s",
                destination.log_socket.c_str());
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "<%d>korvane[%d]: ", LOG_USER | LOG_NOTICE,
                static_cast<int>(::getpid()));
  log_prefix = {};
  log_prefix.add(prefix);
  note_descriptor = -1;
}

void note(std::string_view text) { send(text); }

void prepare_endings(std::span<const StatusWords> words, std::string_view hint_text) {
  endings_ready = 0;
  ending_count = 0;
  const auto keep = [](const StatusWords& entry) {
    if (ending_count == most_endings) return;
    endings[ending_count] = {};
    endings[ending_count].status = entry.first;
    endings[ending_count].words.add(entry.second);
    ++ending_count;
  };
  for (const StatusWords& entry : words) keep(entry);
  for (const StatusWords& entry : signal_words) keep(entry);
  hint = {};
  hint.add(hint_text);
  endings_ready = 1;
}

std::string_view ending_words(int status) {
  if (!endings_ready) return {};
  for (std::size_t i = 0; i < ending_count; ++i)
    if (endings[i].status == status) return endings[i].words.view();
  return {};
}

void note_ending(int status) {
  if (!endings_ready) return;
  const std::string_view words = ending_words(status);
  send_ending(words.empty() ? "the visit ended" : words, status);
}

void note_crash(int signal_number) {
  if (!endings_ready) return;
  FixedText<40> words;
  words.add("the door crashed on signal ");
  words.add_number(signal_number);
  send_ending(words.view(), -1);
}

}  // namespace korvane::sysop_notes
