// The caller's serial line on Linux: opening a terminal device from an open description,
// raw eight-bit traffic, and the UART's modem registers mapped onto the driver's
// modem-control lines.
#include "platform/linux/serial_linux.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/door_error.h"
#include "platform/linux/errno_error_linux.h"
#include "platform/linux/serial_speed_linux.h"
#include "platform/modem_register.h"

namespace korvane {

namespace {

constexpr int open_flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

struct SpeedConstant {
  long bits_per_second;
  speed_t constant;
};
constexpr SpeedConstant speed_constants[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};
constexpr long highest_speed = 4'000'000;

struct DataBits {
  int bits;
  tcflag_t size;
};
constexpr DataBits data_bit_sizes[] = {{7, CS7}, {8, CS8}};

// Register bits of the modem-control and modem-status registers and their driver lines.
struct RegisterLine {
  std::uint8_t bit;
  int line;
};
constexpr RegisterLine control_lines[] = {{modem_register::dtr, TIOCM_DTR},
                                          {modem_register::rts, TIOCM_RTS}};
constexpr RegisterLine status_lines[] = {{modem_register::cts, TIOCM_CTS},
                                         {modem_register::dsr, TIOCM_DSR},
                                         {modem_register::ring, TIOCM_RI},
                                         {modem_register::carrier, TIOCM_CAR}};

// A modem-less device refuses the modem-control requests with one of these.
bool means_no_modem_lines(int errno_value) {
  return errno_value == ENOTTY || errno_value == EINVAL;
}

// Pseudo-terminal slaves (/dev/pts/N) have these majors; sysfs does not list them.
constexpr unsigned pty_slave_majors_first = 136;
constexpr unsigned pty_slave_majors_last = 143;

// Whether a character device is a terminal, as the kernel's device classes tell: its class
// in sysfs is tty, or it is a pseudo-terminal's slave. True when there is no sysfs to ask:
// then only an open could tell.
bool is_terminal_device(dev_t device) {
  const unsigned device_major = major(device);
  if (device_major >= pty_slave_majors_first && device_major <= pty_slave_majors_last)
    return true;
  const std::string entry = "/sys/dev/char/" + std::to_string(device_major) + ":" +
                            std::to_string(minor(device)) + "/subsystem";
  char link[PATH_MAX] = {};
  const ssize_t length = ::readlink(entry.c_str(), link, sizeof link - 1);
  if (length < 0) return ::access("/sys/dev/char", F_OK) != 0;
  return std::string_view(link, static_cast<std::size_t>(length)).ends_with("/tty");
}

DoorError cannot_open(int errno_value, const std::string& path) {
  return errno_error(errno_value, "cannot open serial device " + path);
}

// Anything but a terminal device (a plain file, /dev/null) would read as endless input or
// swallow the caller's screen.
DoorError not_a_serial_device(const std::string& path) {
  return DoorError(error_number::device_unavailable, path + " is not a serial device");
}

const std::string& device_of(const SerialDevices& devices, const std::string& port_name) {
  const auto device = devices.find(port_name);
  if (device == devices.end())
    throw DoorError(error_number::bad_file_number, "no device for " + port_name);
  return device->second;
}

}  // namespace

void check_serial_device(const SerialDevices& devices, const std::string& port_name) {
  const std::string& path = device_of(devices, port_name);
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0) throw cannot_open(errno, path);
  // An open for reading and writing refuses a folder first.
  if (S_ISDIR(found.st_mode)) throw cannot_open(EISDIR, path);
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
    throw cannot_open(errno, path);
  if (!S_ISCHR(found.st_mode) || !is_terminal_device(found.st_rdev))
    throw not_a_serial_device(path);
}

SerialDevices default_serial_devices() {
  return {{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"COM3", "/dev/ttyS2"},
          {"COM4", "/dev/ttyS3"}};
}

termios raw_line_settings(termios line, const SerialSettings& settings) {
  // Raw eight-bit traffic; the frame keeps the device's settings unless asked for.
  const tcflag_t frame = line.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB);
  ::cfmakeraw(&line);
  line.c_cflag = (line.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB)) | frame;
  // Never wait for carrier, no hardware flow control (the door watches CTS itself),
  // and keep DTR raised when the line closes.
  line.c_cflag |= CLOCAL | CREAD;
  line.c_cflag &= ~(CRTSCTS | HUPCL);
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  if (settings.parity) {
    line.c_cflag &= ~(PARENB | PARODD);
    if (*settings.parity == 'E') line.c_cflag |= PARENB;
    if (*settings.parity == 'O') line.c_cflag |= PARENB | PARODD;
  }
  for (const DataBits& size : data_bit_sizes)
    if (settings.data_bits == size.bits) line.c_cflag = (line.c_cflag & ~CSIZE) | size.size;
  if (settings.stop_bits == 1) line.c_cflag &= ~CSTOPB;
  if (settings.stop_bits == 2) line.c_cflag |= CSTOPB;
  return line;
}

SerialLine::~SerialLine() { close(); }

void SerialLine::open(const std::string& description) {
  const SerialSettings settings = parse_open_description(description);
  const std::string& path = device_of(devices_, settings.port_name);
  if (fd_ >= 0) throw DoorError(error_number::file_already_open, "serial line already open");

  const int fd = ::open(path.c_str(), open_flags);
  if (fd < 0) throw cannot_open(errno, path);
  try {
    set_up(fd, settings, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  fd_ = fd;
  device_path_ = path;
  hung_up_ = false;
}

void SerialLine::adopt(int descriptor, const std::string& description) {
  const SerialSettings settings = parse_open_description(description);
  if (fd_ >= 0) throw DoorError(error_number::file_already_open, "serial line already open");
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0)
    throw DoorError(error_number::bad_file_number,
                    "no open serial device on descriptor " + std::to_string(descriptor));
  // The device's name, so that DTR can still be raised once the descriptor is closed.
  char path[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  set_up(descriptor, settings, length > 0 ? path : link);
  // Non-blocking for the door's own reads and writes; the flags go back at close, since
  // the BBS shares this open file.
  ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  fd_ = descriptor;
  adopted_flags_ = flags;
  device_path_ = length > 0 ? path : "";
  hung_up_ = false;
}

void SerialLine::set_up(int fd, const SerialSettings& settings, const std::string& path) {
  if (settings.speed && (*settings.speed < 1 || *settings.speed > highest_speed))
    throw DoorError(error_number::bad_file_name,
                    "speed " + std::to_string(*settings.speed) + " cannot be set");
  termios line{};
  if (::tcgetattr(fd, &line) != 0) {
    if (errno == ENOTTY) throw not_a_serial_device(path);
    throw errno_error(errno, "cannot read the settings of " + path);
  }
  line = raw_line_settings(line, settings);
  const SpeedConstant* constant = nullptr;
  for (const SpeedConstant& speed : speed_constants)
    if (speed.bits_per_second == settings.speed) constant = &speed;
  if (constant != nullptr) {
    ::cfsetispeed(&line, constant->constant);
    ::cfsetospeed(&line, constant->constant);
  }
  if (::tcsetattr(fd, TCSANOW, &line) != 0) throw errno_error(errno, "cannot set up " + path);
  // A speed without a constant (14400, say) is set on its own.
  if (settings.speed && constant == nullptr && !set_any_line_speed(fd, *settings.speed))
    throw DoorError(error_number::bad_file_name,
                    "speed " + std::to_string(*settings.speed) + " cannot be set on " + path);
  int lines = 0;
  modem_lines_ = ::ioctl(fd, TIOCMGET, &lines) == 0 || !means_no_modem_lines(errno);
}

// After a hang-up there is no one to send to: the bytes are dropped, as a modem without
// carrier would.
std::size_t SerialLine::write_some(std::string_view bytes) {
  if (fd_ < 0 || hung_up_) return bytes.size();
  for (;;) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    if (errno == EIO) {  // a terminal line says so once it is hung up
      hung_up_ = true;
      return bytes.size();
    }
    throw errno_error(errno, "cannot send on the serial line");
  }
}

void SerialLine::drop_pending_output() {
  if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

int SerialLine::waiting() {
  if (fd_ < 0) return 0;
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) == 0) return count;
  if (errno != EIO) throw errno_error(errno, "cannot look at the serial line");
  hung_up_ = true;
  return 0;
}

char SerialLine::read() {
  if (fd_ < 0) return '\0';
  char byte = '\0';
  for (;;) {
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN) return '\0';
    if (errno == EIO) {
      hung_up_ = true;
      return '\0';
    }
    throw errno_error(errno, "cannot read from the serial line");
  }
}

WaitHandle SerialLine::status_wait() {
  if (fd_ < 0 || hung_up_ || !modem_lines_) return {};
  if (!watcher_) watcher_ = std::make_unique<ModemWatcher>(fd_);
  return wait_handle(watcher_->descriptor());
}

bool SerialLine::status_needs_looking() const {
  return fd_ >= 0 && !hung_up_ && modem_lines_ && (!watcher_ || watcher_->needs_looking());
}

void SerialLine::status_seen() {
  if (watcher_) watcher_->clear();
}

void SerialLine::close() {
  watcher_.reset();  // before the descriptor it watches goes
  if (fd_ >= 0) {
    if (adopted_flags_ >= 0) ::fcntl(fd_, F_SETFL, adopted_flags_);
    ::close(fd_);
  }
  fd_ = -1;
  adopted_flags_ = -1;
}

template <typename Use>
bool SerialLine::with_device(Use use) {
  if (fd_ >= 0) return use(fd_);
  if (device_path_.empty()) return false;
  // Closed: the device is opened for the moment only (closing it keeps DTR as set).
  const int fd = ::open(device_path_.c_str(), open_flags);
  if (fd < 0) return false;
  const bool done = use(fd);
  ::close(fd);
  return done;
}

std::uint8_t SerialLine::port_in(std::uint16_t port) {
  if (device_path_.empty()) return 0;
  if (const auto known = modem_register::known_without_device(port, hung_up_, modem_lines_))
    return *known;
  const bool control = modem_register::is_control(port);
  int lines = 0;
  // A device that cannot be read shows every line low: no carrier.
  if (!with_device([&](int fd) { return ::ioctl(fd, TIOCMGET, &lines) == 0; })) return 0;
  std::uint8_t value = 0;
  for (const RegisterLine& line : control ? std::span<const RegisterLine>(control_lines)
                                                 : std::span<const RegisterLine>(status_lines))
    if (lines & line.line) value |= line.bit;
  return value;
}

void SerialLine::port_out(std::uint16_t port, std::uint8_t value) {
  if (!modem_register::is_control(port) || !modem_lines_) return;
  int raise = 0;
  int lower = 0;
  for (const RegisterLine& line : control_lines) (value & line.bit ? raise : lower) |= line.line;
  // A failure is not reported: the exits raise DTR on their way out and must not fail.
  with_device([&](int fd) {
    const bool raised = raise == 0 || ::ioctl(fd, TIOCMBIS, &raise) == 0;
    const bool lowered = lower == 0 || ::ioctl(fd, TIOCMBIC, &lower) == 0;
    return raised && lowered;
  });
}

}  // namespace korvane
