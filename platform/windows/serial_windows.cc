// The caller's serial line on Windows: a COM port set up with SetCommState; a thread blocked
// in a read that ends with the first bytes to come, another in WaitCommEvent for the modem
// lines; writes that end soon; DTR and RTS with EscapeCommFunction, CTS, DSR, ring and
// carrier from GetCommModemStatus.
#include "platform/windows/serial_windows.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/door_error.h"
#include "platform/files.h"
#include "platform/modem_register.h"
#include "platform/windows/received_keys_windows.h"
#include "platform/windows/errno_error_windows.h"
#include "platform/windows/wait_handle_windows.h"

namespace korvane {

namespace {

constexpr long highest_speed = 4'000'000;
// How long one write may wait for the port: a slow line takes a little at a time.
constexpr DWORD write_wait_milliseconds = 100;
constexpr DWORD modem_line_events = EV_CTS | EV_DSR | EV_RLSD | EV_RING;
// Reads end as soon as some bytes have come, and wait for the first one for as long as
// Windows lets them (about 49 days; then the receiving thread reads again).
constexpr COMMTIMEOUTS line_timeouts{MAXDWORD, MAXDWORD, MAXDWORD - 1, 0, write_wait_milliseconds};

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

// Errors of reads and writes that mean the port is gone (a USB adapter pulled out, say) or
// its far end has closed (a pseudo-terminal under Wine, whose EIO comes as ERROR_NOT_READY):
// the caller is as good as hung up. A write can meet the hang-up before the receiving
// thread has seen it, so the error alone must say so.
constexpr DWORD gone_errors[] = {ERROR_BAD_COMMAND,       ERROR_DEVICE_REMOVED,
                                 ERROR_GEN_FAILURE,       ERROR_ACCESS_DENIED,
                                 ERROR_OPERATION_ABORTED, ERROR_DEVICE_NOT_CONNECTED,
                                 ERROR_NOT_READY};

[[noreturn]] void fail(DWORD error, const std::string& action) {
  throw DoorError(error_number_for_errno(errno_for_windows_error(error)),
                  action + ": Windows error " + std::to_string(error));
}

// A device without modem lines (a virtual port, say) refuses to show them with one of these.
bool means_no_modem_lines(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_INVALID_PARAMETER;
}

bool means_gone(DWORD error) {
  return std::find(std::begin(gone_errors), std::end(gone_errors), error) != std::end(gone_errors);
}

// Device names (\\.\COM1 and the like) are plain ASCII.
HANDLE open_device(const std::string& path) {
  return ::CreateFileW(std::wstring(path.begin(), path.end()).c_str(), GENERIC_READ | GENERIC_WRITE,
                       0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

// One write run to its end, on an overlapped handle or not; the port's write timeout makes
// it end soon. The bytes written, or -1 with the error in GetLastError().
long write_to(HANDLE port, std::string_view bytes) {
  OVERLAPPED request{};
  request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (request.hEvent == nullptr) return -1;
  DWORD written = 0;
  const BOOL started =
      ::WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &request);
  const bool done = (started || ::GetLastError() == ERROR_IO_PENDING) &&
                    ::GetOverlappedResult(port, &request, &written, TRUE);
  const DWORD error = ::GetLastError();
  ::CloseHandle(request.hEvent);
  ::SetLastError(error);
  return done ? static_cast<long>(written) : -1;
}

// Starts an overlapped request with `start` and waits for it or for `stop`. False when it
// failed or was stopped (then it is cancelled and over).
template <typename Start>
bool finish(HANDLE port, HANDLE stop, OVERLAPPED& request, DWORD& moved, Start start) {
  ::ResetEvent(request.hEvent);
  if (!start() && ::GetLastError() != ERROR_IO_PENDING) return false;
  const HANDLE watched[] = {stop, request.hEvent};
  if (::WaitForMultipleObjects(2, watched, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
    ::CancelIoEx(port, &request);
    ::GetOverlappedResult(port, &request, &moved, TRUE);
    return false;
  }
  return ::GetOverlappedResult(port, &request, &moved, FALSE);
}

}  // namespace

struct WindowsSerialLine::Reception {
  explicit Reception(HANDLE device)
      : port(device),
        status(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Reception() {
    for (HANDLE event : {status, stop})
      if (event != nullptr) ::CloseHandle(event);
  }

  // Receives until the line closes or the port fails, which reads as a hang-up.
  void receive() {
    OVERLAPPED request{};
    request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    char buffer[4096];
    DWORD received = 0;
    // What has come already, or one byte to wait for: Wine waits for the whole size asked
    // for, where Windows ends the read with the first bytes.
    const auto size_to_read = [&] {
      DWORD errors = 0;
      COMSTAT state{};
      const DWORD waiting = ::ClearCommError(port, &errors, &state) ? state.cbInQue : 0;
      return std::clamp<DWORD>(waiting, 1, sizeof buffer);
    };
    while (request.hEvent != nullptr && finish(port, stop, request, received, [&] {
             return ::ReadFile(port, buffer, size_to_read(), &received, &request);
           }))
      keys.add(std::string_view(buffer, received));
    if (::WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) {
      keys.far_end_gone();
      ::SetEvent(status);
    }
    if (request.hEvent != nullptr) ::CloseHandle(request.hEvent);
  }

  // Signals the status event whenever a modem line changes, until the line closes or the
  // port fails (then once more, so the door looks: carrier reads as lost).
  void watch() {
    OVERLAPPED request{};
    request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD events = 0;
    DWORD ignored = 0;
    while (request.hEvent != nullptr && finish(port, stop, request, ignored, [&] {
             return ::WaitCommEvent(port, &events, &request);
           }))
      if (events != 0) ::SetEvent(status);
    ::SetEvent(status);
    if (request.hEvent != nullptr) ::CloseHandle(request.hEvent);
  }

  const HANDLE port;
  const HANDLE status;  // auto reset: the modem lines may have changed
  const HANDLE stop;    // manual reset: the line is closing
  ReceivedKeys keys;
};

SerialDevices default_serial_devices() {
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

WindowsSerialLine::~WindowsSerialLine() { close(); }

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
    start_threads(port);
  } catch (...) {
    ::CloseHandle(port);
    throw;
  }
  device_path_ = path;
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
  start_threads(handle);
  device_path_.clear();  // the BBS holds the port: it cannot be reopened after close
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
  line = raw_line_dcb(line, settings);
  if (!::SetCommState(port, &line)) {
    if (settings.speed)
      throw DoorError(error_number::bad_file_name,
                      "speed " + std::to_string(*settings.speed) + " cannot be set on " + path);
    fail(::GetLastError(), "cannot set up " + path);
  }
  COMMTIMEOUTS timeouts = line_timeouts;
  if (!::SetCommTimeouts(port, &timeouts)) fail(::GetLastError(), "cannot set up " + path);
  DWORD lines = 0;
  modem_lines_ = ::GetCommModemStatus(port, &lines) || !means_no_modem_lines(::GetLastError());
  if (modem_lines_ && !::SetCommMask(port, modem_line_events))
    fail(::GetLastError(), "cannot watch the modem lines of " + path);
  control_ = modem_register::dtr | modem_register::rts;
  hung_up_ = false;
}

// The threads hold their own share of what they use: one that does not end when asked
// (blocked on a handle that cannot cancel) may outlive the line.
void WindowsSerialLine::start_threads(HANDLE port) {
  auto reception = std::make_shared<Reception>(port);
  if (reception->keys.event() == nullptr || reception->status == nullptr ||
      reception->stop == nullptr)
    throw DoorError(error_number::out_of_memory, "no events for the serial line");
  using Work = void (Reception::*)();
  const Work works[] = {&Reception::receive, &Reception::watch};
  struct Start {
    std::shared_ptr<Reception> reception;
    Work work;
  };
  for (int i = 0; i < (modem_lines_ ? 2 : 1); ++i) {
    auto* start = new Start{reception, works[i]};
    threads_[i] = ::CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
          const std::unique_ptr<Start> start(static_cast<Start*>(parameter));
          ((*start->reception).*(start->work))();
          return 0;
        },
        start, 0, nullptr);
    if (threads_[i] == nullptr) {
      delete start;
      reception_ = reception;
      close_threads();
      throw DoorError(error_number::out_of_memory, "no thread for the serial line");
    }
  }
  reception_ = std::move(reception);
  port_ = port;
}

bool WindowsSerialLine::far_end_gone() const {
  return hung_up_ || (reception_ && reception_->keys.gone());
}

WaitHandle WindowsSerialLine::input_wait() const {
  return wait_handle(reception_ ? reception_->keys.event() : nullptr);
}

WaitHandle WindowsSerialLine::status_wait() {
  return wait_handle(reception_ && modem_lines_ ? reception_->status : nullptr);
}

// After a hang-up there is no one to send to: the bytes are dropped, as a modem without
// carrier would.
std::size_t WindowsSerialLine::write_some(std::string_view bytes) {
  if (!is_open() || far_end_gone()) return bytes.size();
  const long written = write_to(port_, bytes);
  if (written >= 0) return static_cast<std::size_t>(written);
  const DWORD error = ::GetLastError();
  if (!means_gone(error))
    throw DoorError(error_number::device_io_error,
                    "cannot send on the serial line: Windows error " + std::to_string(error));
  hung_up_ = true;
  return bytes.size();
}

int WindowsSerialLine::waiting() { return reception_ ? reception_->keys.waiting() : 0; }

char WindowsSerialLine::read() { return reception_ ? reception_->keys.read() : '\0'; }

// The port's writes wait for room themselves; here the door waits while the output queue
// drains, at most for the bound.
void WindowsSerialLine::wait_for_room(int max_milliseconds) {
  if (!is_open() || far_end_gone()) return;
  DWORD errors = 0;
  COMSTAT state{};
  DCB line{};
  line.DCBlength = sizeof line;
  if (!::ClearCommError(port_, &errors, &state) || state.cbOutQue == 0 ||
      !::GetCommState(port_, &line) || line.BaudRate == 0)
    return;
  const unsigned long long drain = 10ull * 1000 * state.cbOutQue / line.BaudRate + 1;
  ::WaitForSingleObject(reception_->stop, static_cast<DWORD>(std::min<unsigned long long>(
                                              drain, std::max(0, max_milliseconds))));
}

void WindowsSerialLine::drop_pending_output() {
  if (is_open()) ::PurgeComm(port_, PURGE_TXABORT | PURGE_TXCLEAR);
}

// Asks the threads to end and waits for them a little; false when one did not end (a read
// on a handle opened without overlapped I/O may not cancel): it keeps its share of the
// reception until the process ends.
bool WindowsSerialLine::close_threads() {
  if (reception_) ::SetEvent(reception_->stop);
  bool all_ended = true;
  for (HANDLE& thread : threads_) {
    if (thread == nullptr) continue;
    ::CancelSynchronousIo(thread);
    all_ended = ::WaitForSingleObject(thread, 1000) == WAIT_OBJECT_0 && all_ended;
    ::CloseHandle(thread);
    thread = nullptr;
  }
  return all_ended;
}

// The port is closed only once no thread uses it any more: a closed handle's number may be
// given to another object.
void WindowsSerialLine::close() {
  if (!is_open()) return;
  if (close_threads()) ::CloseHandle(port_);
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
  if (!is_open() && device_path_.empty()) return 0;
  if (const auto known = modem_register::known_without_device(port, far_end_gone(), modem_lines_))
    return *known;
  if (modem_register::is_control(port)) return control_;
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
  if (!modem_register::is_control(port) || !modem_lines_) return;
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
