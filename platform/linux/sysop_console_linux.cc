// What stands where the sysop's console would be shown: the descriptors of standard I/O
// or the terminal device, and what TERM says of the terminal.
#include "platform/linux/sysop_console_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/linux/terminfo_linux.h"

namespace korvane {

namespace {

// What is open on a descriptor, in the sysop's words: "/dev/null", "the file /srv/out",
// "a pipe".
std::string open_on(int fd) {
  struct stat found {};
  if (::fstat(fd, &found) != 0) return "closed";
  if (S_ISFIFO(found.st_mode)) return "a pipe";
  if (S_ISSOCK(found.st_mode)) return "a socket";
  char path[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  const std::string name = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                                      : "descriptor " + std::to_string(fd);
  if (S_ISREG(found.st_mode)) return "the file " + name;
  if (S_ISDIR(found.st_mode)) return "the folder " + name;
  return name;
}

std::string term_setting() {
  const char* term = std::getenv("TERM");
  return std::string("TERM=") + (term != nullptr ? term : "");
}

// Empty when the terminal on fd can place the cursor, as the console needs.
std::string missing_cursor(int fd, const std::string& terminal) {
  if (terminal_places_cursor(fd).value_or(true)) return "";
  return terminal + " (" + term_setting() + ") cannot place the cursor";
}

std::string missing_on_standard_io() {
  const bool input = ::isatty(STDIN_FILENO) == 1, output = ::isatty(STDOUT_FILENO) == 1;
  if (input && output) return missing_cursor(STDOUT_FILENO, "the terminal");
  if (!input && !output)
    return "standard input is " + open_on(STDIN_FILENO) + " and standard output is " +
           open_on(STDOUT_FILENO) + ", neither a terminal";
  if (!input) return "standard input is " + open_on(STDIN_FILENO) + ", not a terminal";
  return "standard output is " + open_on(STDOUT_FILENO) + ", not a terminal";
}

std::string missing_on_device(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "the sysop's terminal " + path + " cannot be opened: " + std::strerror(errno);
  const std::string missing = ::isatty(fd) == 1 ? missing_cursor(fd, "the terminal " + path)
                                                : path + " is not a terminal";
  ::close(fd);
  return missing;
}

}  // namespace

std::string missing_console_at(const SysopConsole& console) {
  switch (console.kind) {
    case SysopConsole::Kind::none:
      return "no console is shown while the caller is on a line the BBS hands over";
    case SysopConsole::Kind::terminal_device:
      return missing_on_device(console.device);
    case SysopConsole::Kind::standard_io:
      break;
  }
  return missing_on_standard_io();
}

}  // namespace korvane
