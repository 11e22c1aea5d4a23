// What of the Windows serial line runs without a COM port: the open description turned into
// the port's settings, and the failures to open, with the Linux line's error numbers.
#include "platform/windows/serial_windows.h"

#include <gtest/gtest.h>


#include "platform/door_error.h"
#include "platform/thrown_error.h"

namespace korvane {
namespace {

// A port as another program may have left it: 9600 E-7-2 with every kind of flow control.
DCB port_as_found() {
  DCB line{};
  line.DCBlength = sizeof line;
  line.BaudRate = 9600;
  line.Parity = EVENPARITY;
  line.fParity = TRUE;
  line.ByteSize = 7;
  line.StopBits = TWOSTOPBITS;
  // Every kind of flow control and both handshake modes are switched on, so that each expectation
  // below sees raw_line_dcb turn that setting off rather than find it already off.
  line.fOutxCtsFlow = line.fOutxDsrFlow = line.fDsrSensitivity = TRUE;
  line.fOutX = line.fInX = line.fNull = line.fErrorChar = line.fAbortOnError = TRUE;
  line.fDtrControl = DTR_CONTROL_HANDSHAKE;
  line.fRtsControl = RTS_CONTROL_HANDSHAKE;
  return line;
}

TEST(RawLineDcb, SetsTheFrameAskedForKeepsTheRestAndTurnsFlowControlOff) {
  struct Case {
    const char* description;
    DWORD speed;
    BYTE parity, data_bits, stop_bits;
  };
  // Fields that a description leaves out keep the port's 9600 E-7-2: "COM3:14400" changes only the
  // speed, and "COM1:,N,8,1" changes everything but the speed.
  const Case cases[] = {
      {"COM2:2400,N,8,1,CS,DS,CD", 2400, NOPARITY, 8, ONESTOPBIT},
      {"COM1:19200,O,7,2", 19200, ODDPARITY, 7, TWOSTOPBITS},
      {"COM3:14400", 14400, EVENPARITY, 7, TWOSTOPBITS},
      {"COM1:,N,8,1", 9600, NOPARITY, 8, ONESTOPBIT},
      {"COM1:", 9600, EVENPARITY, 7, TWOSTOPBITS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const DCB line = raw_line_dcb(port_as_found(), parse_open_description(c.description));
    EXPECT_EQ(line.BaudRate, c.speed);
    EXPECT_EQ(line.Parity, c.parity);
    // fParity is derived from Parity, so it is on only for the odd-parity case and the cases that
    // keep the port's even parity.
    EXPECT_EQ(line.fParity, c.parity != NOPARITY);
    EXPECT_EQ(line.ByteSize, c.data_bits);
    EXPECT_EQ(line.StopBits, c.stop_bits);
    EXPECT_TRUE(line.fBinary);
    // The bit-fields are copied into DWORD values first, so that one loop can check that each of
    // them is FALSE.
    for (const DWORD flag : std::initializer_list<DWORD>{
             line.fOutxCtsFlow, line.fOutxDsrFlow, line.fDsrSensitivity, line.fOutX, line.fInX,
             line.fNull, line.fErrorChar, line.fAbortOnError})
      EXPECT_FALSE(flag);
    EXPECT_EQ(line.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    EXPECT_EQ(line.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
  }
}

TEST(WindowsSerialLine, OpenFailuresCarryTheirErrorNumbers) {
  struct Case {
    SerialDevices devices;
    std::string description;
    int error;
  };
  // The description is parsed before the device is looked up, so a bad stop-bits field ("X") fails
  // before NUL is opened. NUL opens but fails GetCommState, so it gives device_unavailable. A
  // speed of 0, or one above 4,000,000, fails set_up's range check after the open.
  const Case cases[] = {
      {{{"COM1", "\\\\.\\COM199"}}, "COM1:2400,N,8,1", error_number::file_not_found},
      {{{"COM1", "C:\\korvane-no-such-folder\\COM1"}}, "COM1:2400", error_number::file_not_found},
      {{{"COM1", "NUL"}}, "COM1:2400,N,8,X", error_number::bad_file_number},
      {{}, "COM1:2400", error_number::bad_file_number},  // no device for the port
      {{{"COM1", "NUL"}}, "COM1:2400", error_number::device_unavailable},
      {{{"COM1", "NUL"}}, "COM1:0,N,8,1", error_number::bad_file_name},
      {{{"COM1", "NUL"}}, "COM1:99999999", error_number::bad_file_name},
  };
  for (const Case& c : cases) {
    // The trace names the first device's path, or nothing when the port has no device.
    SCOPED_TRACE(c.description + " on " + (c.devices.empty() ? "" : c.devices.begin()->second));
    WindowsSerialLine line(c.devices);
    EXPECT_EQ(error_of([&] { line.open(c.description); }), c.error);
    EXPECT_FALSE(line.is_open());
    // A failed open never sets device_path_, so port_in returns 0 before it looks at any register.
    EXPECT_EQ(line.port_in(0x3FE), 0);
  }
}

TEST(WindowsSerialLine, HandedOverHandleMustBeAnOpenSerialDevice) {
  // NUL opens as a valid handle but fails GetCommState, which is why the first adopt gives
  // device_unavailable. Once the handle is closed, GetHandleInformation fails, so the second adopt
  // gives bad_file_number.
  const HANDLE file =
      ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  WindowsSerialLine line(default_serial_devices());
  EXPECT_EQ(error_of([&] { line.adopt(file, "COM1:2400"); }), error_number::device_unavailable);
  ::CloseHandle(file);
  EXPECT_EQ(error_of([&] { line.adopt(file, "COM1:2400"); }), error_number::bad_file_number);
  EXPECT_FALSE(line.is_open());
}

// Where the line comes from picks the line; standard I/O has no Windows counterpart.
TEST(OpenCallerLine, RefusesStandardIoAndHandlesThatAreNoLine) {
  struct Case {
    LineSource source;
    int error;
  };
  // Handle 0 is expected to be refused for both the socket and the serial kind, as no open line.
  const Case cases[] = {
      {{LineSource::Kind::stdio}, error_number::device_unavailable},
      {{LineSource::Kind::telnet_socket, 0}, error_number::bad_file_number},
      {{LineSource::Kind::serial_descriptor, 0}, error_number::bad_file_number},
  };
  for (const Case& c : cases) {
    const auto open = [&] { open_caller_line("COM1:2400", c.source, default_serial_devices()); };
    EXPECT_EQ(error_of(open), c.error) << static_cast<int>(c.source.kind);
  }
}

}  // namespace
}  // namespace korvane
