// The caller's serial line on Windows: a COM port set up with SetCommState, traffic through
// overlapped reads and writes that end at once (reads) or soon (writes), DTR and RTS with
// EscapeCommFunction, CTS, DSR, ring and carrier from GetCommModemStatus.
#include "platform/windows/serial_line_windows.h"

#include <algorithm>
#include <string>

#include "platform/door_error.h"
#include "platform/files.h"
#include "platform/modem_register.h"
#include "platform/windows/windows_error.h"

namespace korvane {

namespace {

constexpr long highest_speed = 4'000'000;
// How long one write may wait for the port: a slow line takes a little at a time.
constexpr DWORD write_wait_milliseconds = 100;
constexpr DWORD watched_events = EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_RXCHAR;

struct ParityByte {
  char parity;
  BYTE value;
};
constexpr ParityByte parities[] = {{'N', NOPARITY}, {'E', EVENPARITY}, {'O', ODDPARITY}};

// Register bits and the Win32 modem-status bits and escape functions behind them.
struct StatusLine {
  std::uint8_t bit;
  DWORD status;
};
constexpr StatusLine status_lines[] = {{modem_register::cts, MS_CTS_ON},
                                       {modem_register::dsr, MS_DSR_ON},
                                       {modem_register::ring, MS_RING_ON},
                                       {modem_register::carrier, MS_RLSD_ON}};
struct ControlLine {
  std::uint8_t bit;
  DWORD raise, lower;
};
constexpr ControlLine control_lines[] = {{modem_register::dtr, SETDTR, CLRDTR},
                                         {modem_register::rts, SETRTS, CLRRTS}};

// Errors of reads and writes that mean the port is gone (a USB adapter pulled out, say):
// the caller is as good as hung up.
constexpr DWORD gone_errors[] = {ERROR_BAD_COMMAND,       ERROR_DEVICE_REMOVED,
                                 ERROR_GEN_FAILURE,       ERROR_ACCESS_DENIED,
                                 ERROR_OPERATION_ABORTED, ERROR_DEVICE_NOT_CONNECTED};

[[noreturn]] void fail(DWORD error, const std::string& action) {
  throw DoorError(error_number_for_errno(errno_for_windows_error(error)),
                  action + ": Windows error " + std::to_string(error));
}

bool means_gone(DWORD error) {
  return std::find(std::begin(gone_errors), std::end(gone_errors), error) != std::end(gone_errors);
}

std::wstring wide(const std::string& text) {
  std::wstring result(text.size(), L'\0');
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           result.data(), static_cast<int>(result.size()));
  result.resize(static_cast<std::size_t>(std::max(length, 0)));
  return result;
}

HANDLE open_device(const std::string& path) {
  return ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

// One read or write run to its end, on an overlapped handle or not; the port's timeouts
// make it end soon. The bytes moved, or -1 with the error in GetLastError().
long transfer(HANDLE port, bool write, char* buffer, DWORD size) {
  OVERLAPPED request{};
  request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (request.hEvent == nullptr) return -1;
  DWORD moved = 0;
  const BOOL started = write ? ::WriteFile(port, buffer, size, &moved, &request)
                             : ::ReadFile(port, buffer, size, &moved, &request);
  const bool done = (started || ::GetLastError() == ERROR_IO_PENDING) &&
                    ::GetOverlappedResult(port, &request, &moved, TRUE);
  const DWORD error = ::GetLastError();
  ::CloseHandle(request.hEvent);
  ::SetLastError(error);
  return done ? static_cast<long>(moved) : -1;
}

// Waits on the port's events until told to stop or the port fails; signals the line's
// events as they come.
struct Watch {
  HANDLE port, input, status, stop;

  void run() const {
    OVERLAPPED request{};
    request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (request.hEvent == nullptr) return;
    for (;;) {
      DWORD events = 0;
      DWORD ignored = 0;
      ::ResetEvent(request.hEvent);
      if (!::WaitCommEvent(port, &events, &request)) {
        if (::GetLastError() != ERROR_IO_PENDING) break;
        const HANDLE watched[] = {stop, request.hEvent};
        if (::WaitForMultipleObjects(2, watched, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
          ::CancelIoEx(port, &request);
          ::GetOverlappedResult(port, &request, &ignored, TRUE);
          break;
        }
        if (!::GetOverlappedResult(port, &request, &ignored, FALSE)) break;
      }
      if (::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) break;
      if (events & EV_RXCHAR) ::SetEvent(input);
      if (events & ~EV_RXCHAR) ::SetEvent(status);
    }
    // A port that fails has the door look at its lines: carrier reads as lost.
    ::SetEvent(status);
    ::CloseHandle(request.hEvent);
  }
};

}  // namespace

SerialDevices default_windows_serial_devices() {
  return {{"COM1", "\\\\.\\COM1"},
          {"COM2", "\\\\.\\COM2"},
          {"COM3", "\\\\.\\COM3"},
          {"COM4", "\\\\.\\COM4"}};
}

DCB raw_line_dcb(DCB line, const SerialSettings& settings) {
  line.DCBlength = sizeof line;
  line.fBinary = TRUE;
  line.fOutxCtsFlow = FALSE;
  line.fOutxDsrFlow = FALSE;
  line.fDtrControl = DTR_CONTROL_ENABLE;
  line.fDsrSensitivity = FALSE;
  line.fTXContinueOnXoff = TRUE;
  line.fOutX = FALSE;
  line.fInX = FALSE;
  line.fErrorChar = FALSE;
  line.fNull = FALSE;
  line.fRtsControl = RTS_CONTROL_ENABLE;
  line.fAbortOnError = FALSE;
  if (settings.speed) line.BaudRate = static_cast<DWORD>(*settings.speed);
  for (const ParityByte& parity : parities)
    if (settings.parity == parity.parity) line.Parity = parity.value;
  line.fParity = line.Parity != NOPARITY;
  if (settings.data_bits) line.ByteSize = static_cast<BYTE>(*settings.data_bits);
  if (settings.stop_bits) line.StopBits = *settings.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  return line;
}

WindowsSerialLine::~WindowsSerialLine() {
  close();
  for (HANDLE event : {input_event_, status_event_, stop_event_})
    if (event != nullptr) ::CloseHandle(event);
}

void WindowsSerialLine::open(const std::string& description) {
  const SerialSettings settings = parse_open_description(description);
  const auto device = devices_.find(settings.port_name);
  if (device == devices_.end())
    throw DoorError(error_number::bad_file_number, "no device for " + settings.port_name);
  if (is_open()) throw DoorError(error_number::file_already_open, "serial line already open");
  const std::string& path = device->second;
  const HANDLE port = open_device(path);
  if (port == INVALID_HANDLE_VALUE) fail(::GetLastError(), "cannot open serial device " + path);
  try {
    set_up(port, settings, path);
  } catch (...) {
    ::CloseHandle(port);
    throw;
  }
  port_ = port;
  device_path_ = path;
  start_watching();
}

void WindowsSerialLine::adopt(HANDLE handle, const std::string& description) {
  const SerialSettings settings = parse_open_description(description);
  if (is_open()) throw DoorError(error_number::file_already_open, "serial line already open");
  const std::string name = "handle " + std::to_string(reinterpret_cast<std::uintptr_t>(handle));
  DWORD flags = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !::GetHandleInformation(handle, &flags))
    throw DoorError(error_number::bad_file_number, "no open serial device on " + name);
  set_up(handle, settings, name);
  // A shell that the sysop starts from the door must not hold the caller's port.
  ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  port_ = handle;
  device_path_.clear();  // the BBS holds the port: it cannot be reopened after close
  start_watching();
}

void WindowsSerialLine::set_up(HANDLE port, const SerialSettings& settings,
                               const std::string& path) {
  if (settings.speed && (*settings.speed < 1 || *settings.speed > highest_speed))
    throw DoorError(error_number::bad_file_name,
                    "speed " + std::to_string(*settings.speed) + " cannot be set");
  DCB line{};
  line.DCBlength = sizeof line;
  // Anything but a serial device (a plain file, NUL) would read as endless input or
  // swallow the caller's screen.
  if (!::GetCommState(port, &line))
    throw DoorError(error_number::device_unavailable, path + " is not a serial device");
  if (!::SetCommState(port, &(line = raw_line_dcb(line, settings)))) {
    if (settings.speed)
      throw DoorError(error_number::bad_file_name,
                      "speed " + std::to_string(*settings.speed) + " cannot be set on " + path);
    fail(::GetLastError(), "cannot set up " + path);
  }
  // Reads take what has come and return at once; a write waits a little at most.
  COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, write_wait_milliseconds};
  if (!::SetCommTimeouts(port, &timeouts) || !::SetCommMask(port, watched_events))
    fail(::GetLastError(), "cannot set up " + path);
  control_ = modem_register::dtr | modem_register::rts;
  hung_up_ = false;
}

void WindowsSerialLine::start_watching() {
  ::ResetEvent(stop_event_);
  auto* watch = new Watch{port_, input_event_, status_event_, stop_event_};
  watcher_ = ::CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        const std::unique_ptr<Watch> watch(static_cast<Watch*>(parameter));
        watch->run();
        return 0;
      },
      watch, 0, nullptr);
  if (watcher_ == nullptr) {
    delete watch;
    close();
    throw DoorError(error_number::out_of_memory, "no thread to watch the serial line");
  }
  input_seen();  // characters that came before the watch began
}

void WindowsSerialLine::input_seen() {
  ::ResetEvent(input_event_);
  if (waiting() > 0) ::SetEvent(input_event_);
}

// After a hang-up there is no one to send to: the bytes are dropped, as a modem without
// carrier would.
std::size_t WindowsSerialLine::write_some(std::string_view bytes) {
  if (!is_open() || hung_up_) return bytes.size();
  std::string copy(bytes);
  const long written = transfer(port_, true, copy.data(), static_cast<DWORD>(copy.size()));
  if (written >= 0) return static_cast<std::size_t>(written);
  if (!means_gone(::GetLastError()))
    throw DoorError(
        error_number::device_io_error,
        "cannot send on the serial line: Windows error " + std::to_string(::GetLastError()));
  hung_up_ = true;
  return bytes.size();
}

int WindowsSerialLine::waiting() {
  if (!is_open()) return 0;
  DWORD errors = 0;
  COMSTAT state{};
  if (::ClearCommError(port_, &errors, &state)) return static_cast<int>(state.cbInQue);
  hung_up_ = true;
  return 0;
}

char WindowsSerialLine::read() {
  if (!is_open()) return '\0';
  char byte = '\0';
  const long n = transfer(port_, false, &byte, 1);
  if (n < 0 && means_gone(::GetLastError())) hung_up_ = true;
  input_seen();
  return n == 1 ? byte : '\0';
}

// The port's writes wait for room themselves; here the door waits while the output queue
// drains, at most for the bound.
void WindowsSerialLine::wait_for_room(int max_milliseconds) {
  if (!is_open() || hung_up_) return;
  DWORD errors = 0;
  COMSTAT state{};
  DCB line{};
  line.DCBlength = sizeof line;
  if (!::ClearCommError(port_, &errors, &state) || state.cbOutQue == 0 ||
      !::GetCommState(port_, &line) || line.BaudRate == 0)
    return;
  const unsigned long long drain = 10ull * 1000 * state.cbOutQue / line.BaudRate + 1;
  ::WaitForSingleObject(
      stop_event_, static_cast<DWORD>(std::min<unsigned long long>(
                       drain, static_cast<unsigned long long>(std::max(0, max_milliseconds)))));
}

void WindowsSerialLine::drop_pending_output() {
  if (is_open()) ::PurgeComm(port_, PURGE_TXABORT | PURGE_TXCLEAR);
}

void WindowsSerialLine::close() {
  if (watcher_ != nullptr) {  // before the port it watches goes
    ::SetEvent(stop_event_);
    ::WaitForSingleObject(watcher_, INFINITE);
    ::CloseHandle(watcher_);
    watcher_ = nullptr;
  }
  if (is_open()) ::CloseHandle(port_);
  port_ = INVALID_HANDLE_VALUE;
}

template <typename Use>
bool WindowsSerialLine::with_device(Use use) {
  if (is_open()) return use(port_);
  if (device_path_.empty()) return false;
  const HANDLE port = open_device(device_path_);
  if (port == INVALID_HANDLE_VALUE) return false;
  const bool done = use(port);
  ::CloseHandle(port);
  return done;
}

std::uint8_t WindowsSerialLine::port_in(std::uint16_t port) {
  if (modem_register::is_control(port)) return is_open() || !device_path_.empty() ? control_ : 0;
  if (!modem_register::is_status(port)) return 0;
  if (hung_up_) return modem_register::status_after_hang_up;
  DWORD lines = 0;
  // A port that cannot be read shows every line low: no carrier.
  if (!with_device([&](HANDLE device) { return ::GetCommModemStatus(device, &lines) != 0; }))
    return 0;
  std::uint8_t value = 0;
  for (const StatusLine& line : status_lines)
    if (lines & line.status) value |= line.bit;
  return value;
}

void WindowsSerialLine::port_out(std::uint16_t port, std::uint8_t value) {
  if (!modem_register::is_control(port)) return;
  // A failure is not reported: the exits raise DTR on their way out and must not fail.
  with_device([&](HANDLE device) {
    bool done = true;
    for (const ControlLine& line : control_lines)
      done = ::EscapeCommFunction(device, value & line.bit ? line.raise : line.lower) && done;
    return done;
  });
  control_ = value & (modem_register::dtr | modem_register::rts);
}

}  // namespace korvane
