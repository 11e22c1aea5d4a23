// Serial line set-up: register ports, rate normalisation and the open description.
#include "startup/serial_line.h"

#include <gtest/gtest.h>

#include "core/door_state.h"
#include "platform/serial_settings.h"
#include "platform/sim_platform.h"
#include "terminal/colour.h"
#include "testing/scratch_directory.h"

namespace korvane {
namespace {

// Each test gets a scratch folder, a simulated platform rooted in it and a door state on that
// platform. The constructor gives the door a COM1 caller at 2400 with 8 data bits and no locked
// rate, and each test then changes only the lines it needs.
class SerialLineTest : public ::testing::Test {
 protected:
  SerialLineTest() : platform(scratch.path()), door(platform) {
    door.facts.drop_lines[drop_line::callers_rate] = "2400";
    door.facts.drop_lines[drop_line::data_bits] = "8";
    door.facts.drop_lines[drop_line::port_name] = "COM1";
    // NO in any casing leaves the speed to the caller's rate. Any other text, even " NO" with a
    // space, is taken as the locked rate and written into the open description as it stands, as
    // the cases below show.
    door.facts.locked_rate = "NO";
  }

  // Runs the set-up and expects a DoorError with this number. A set-up that returns normally fails
  // the test, and an exception of any other type escapes and fails it too.
  void expect_failure(int number) {
    try {
      set_up_serial_line(door.platform, door.facts, door.screen);
      FAIL() << "the set-up did not fail";
    } catch (const DoorError& error) {
      EXPECT_EQ(error.number, number);
    }
  }

  // Members are built in declaration order: the scratch folder exists before the platform takes
  // its path, and the platform exists before the door state that refers to it. Reordering them
  // would hand unbuilt objects on.
  ScratchDirectory scratch;
  SimPlatform platform;
  DoorState door;
};

TEST_F(SerialLineTest, OpensWithTheNormalisedOrLockedRate) {
  struct Case {
    std::string port, callers_rate, locked_rate, data_bits;
    std::string description, rate_text;
  };
  // Traced through the table: "0" and an empty rate both give 2400, code "3" gives 9600 and "1"
  // gives 300, and "9600 " is trimmed. "38400" and "2.5" leave the speed field empty. 7 data bits
  // switch the parity to E, even when written as "7 bits", while empty or "1" data bits give only
  // the port and speed. A locked 19200 sets the speed while the status bar keeps the caller's
  // 2400.
  const Case cases[] = {
      {"COM2", "14400", "NO", "8", "COM2:14400,N,8,1,CS,DS,CD", "14400"},
      {"COM1", "2400", "19200", "8", "COM1:19200,N,8,1,CS,DS,CD", "2400"},
      {"COM1", "0", "NO", "8", "COM1:2400,N,8,1,CS,DS,CD", "2400"},
      {"COM1", "", "NO", "8", "COM1:2400,N,8,1,CS,DS,CD", "2400"},
      {"COM1", "3", "NO", "8", "COM1:9600,N,8,1,CS,DS,CD", "9600"},
      {"COM1", "1", "NO", "8", "COM1:300,N,8,1,CS,DS,CD", "300"},
      {"COM1", "1200", "NO", "8", "COM1:1200,N,8,1,CS,DS,CD", "1200"},
      {"COM1", "19200", "NO", "8", "COM1:19200,N,8,1,CS,DS,CD", "19200"},
      {"COM1", "9600 ", "no", "8", "COM1:9600,N,8,1,CS,DS,CD", "9600"},
      {"COM1", "38400", "NO", "8", "COM1:,N,8,1,CS,DS,CD", ""},
      {"COM1", "2.5", "NO", "8", "COM1:,N,8,1,CS,DS,CD", ""},
      {"COM1", "9600", " NO", "8", "COM1: NO,N,8,1,CS,DS,CD", "9600"},
      {"COM1", "9600", "NO", "7", "COM1:9600,E,7,1,CS,DS,CD", "9600"},
      {"COM1", "9600", "NO", "7 bits", "COM1:9600,E,7,1,CS,DS,CD", "9600"},
      {"COM1", "9600", "NO", "", "COM1:9600", "9600"},
      {"COM1", "9600", "NO", "1", "COM1:9600", "9600"},
  };
  for (const Case& c : cases) {
    // Names the failing case by its rate, locked rate and data bits, since every case runs inside
    // one test.
    SCOPED_TRACE(c.callers_rate + " locked " + c.locked_rate + " bits " + c.data_bits);
    door.facts.drop_lines[drop_line::port_name] = c.port;
    door.facts.drop_lines[drop_line::callers_rate] = c.callers_rate;
    door.facts.drop_lines[drop_line::data_bits] = c.data_bits;
    door.facts.locked_rate = c.locked_rate;
    door.facts.local_mode = true;  // as start-up leaves it until the line is open
    set_up_serial_line(door.platform, door.facts, door.screen);
    EXPECT_EQ(platform.open_description, c.description);
    EXPECT_EQ(door.facts.rate_text, c.rate_text);
    EXPECT_TRUE(platform.serial_is_open());
    // A successful open must leave local mode off. The flag is set again at the top of each pass,
    // so no pass inherits the result of the one before.
    EXPECT_EQ(door.facts.local_mode, 0);
  }
}

// Today's BBSes write rates the table does not know (38400 and up). On a serial line
// such a rate gives no speed and no status-bar rate; on a socket or standard I/O, where
// no rate sets a speed, the status bar shows it as given. No rate stops a visit.
TEST_F(SerialLineTest, RatesTheTableDoesNotKnowByKindOfLine) {
  using Kind = LineSource::Kind;
  struct Case {
    std::string callers_rate;
    Kind line;
    std::string description, rate_text;
  };
  // For every kind of line, the open description never carries an unknown rate; only the
  // status-bar text differs. On stdio and telnet the rate is trimmed and the escape byte becomes
  // an underscore. "115200 baud (V.42bis)" is cut to its first 14 characters, "115200 baud (V".
  const Case cases[] = {
      {"38400", Kind::serial_port, "COM1:,N,8,1,CS,DS,CD", ""},
      {"115200", Kind::serial_descriptor, "COM1:,N,8,1,CS,DS,CD", ""},
      {"38400", Kind::stdio, "COM1:,N,8,1,CS,DS,CD", "38400"},
      {"57600", Kind::telnet_socket, "COM1:,N,8,1,CS,DS,CD", "57600"},
      {" 115200 ", Kind::stdio, "COM1:,N,8,1,CS,DS,CD", "115200"},
      {"2147483648", Kind::telnet_socket, "COM1:,N,8,1,CS,DS,CD", "2147483648"},
      // Known rates and codes read as on a serial line.
      {"19200", Kind::stdio, "COM1:19200,N,8,1,CS,DS,CD", "19200"},
      {"3", Kind::telnet_socket, "COM1:9600,N,8,1,CS,DS,CD", "9600"},
      {"", Kind::stdio, "COM1:2400,N,8,1,CS,DS,CD", "2400"},
      // Drop-file text is shown, never obeyed, and no wider than the bar's rate field.
      {"38400\x1b[2J", Kind::stdio, "COM1:,N,8,1,CS,DS,CD", "38400_[2J"},
      {"115200 baud (V.42bis)", Kind::telnet_socket, "COM1:,N,8,1,CS,DS,CD", "115200 baud (V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rate \"" + c.callers_rate + "\" on line kind " +
                 std::to_string(static_cast<int>(c.line)));
    // A fresh platform and door state for each case, so no line opened by an earlier case is still
    // open.
    SimPlatform machine;
    DoorState remote(machine);
    remote.facts.drop_lines[drop_line::callers_rate] = c.callers_rate;
    remote.facts.drop_lines[drop_line::data_bits] = "8";
    remote.facts.drop_lines[drop_line::port_name] = "COM1";
    remote.facts.locked_rate = "NO";
    // Sets the kind of line under test, with descriptor 5. The drop file still names COM1, so the
    // description is built from the port name whatever the kind.
    remote.facts.line_source = {c.line, 5};
    set_up_serial_line(remote.platform, remote.facts, remote.screen);
    EXPECT_TRUE(machine.serial_is_open());
    EXPECT_EQ(machine.open_description, c.description);
    // A serial line parses the description to open; each one here is accepted.
    EXPECT_NO_THROW(parse_open_description(machine.open_description));
    EXPECT_EQ(remote.facts.rate_text, c.rate_text);
  }
}

// COM1 and COM2 need no file, because their control and status ports are fixed. A second set-up on
// the same door replaces the first one's ports.
TEST_F(SerialLineTest, ComOneAndTwoHaveFixedRegisterPorts) {
  door.facts.drop_lines[drop_line::port_name] = "COM1";
  set_up_serial_line(door.platform, door.facts, door.screen);
  EXPECT_EQ(door.facts.modem_control_port, 1020);
  EXPECT_EQ(door.facts.modem_status_port, 1022);

  door.facts.drop_lines[drop_line::port_name] = "COM2";
  set_up_serial_line(door.platform, door.facts, door.screen);
  EXPECT_EQ(door.facts.modem_control_port, 764);
  EXPECT_EQ(door.facts.modem_status_port, 766);
}

// COM3.DEF and COM4.DEF give the control port on their first line and the status port on their
// second. Spaces around a number are trimmed, and any further line is ignored.
TEST_F(SerialLineTest, ComThreeAndFourReadTheirRegisterPortsFromADescriptionFile) {
  scratch.write_lines("COM3.DEF", {"1004", "1006", "ignored"});
  scratch.write_lines("COM4.DEF", {" 740 ", "742"});

  door.facts.drop_lines[drop_line::port_name] = "COM3";
  set_up_serial_line(door.platform, door.facts, door.screen);
  EXPECT_EQ(door.facts.modem_control_port, 1004);
  EXPECT_EQ(door.facts.modem_status_port, 1006);
  EXPECT_EQ(platform.open_description, "COM3:2400,N,8,1,CS,DS,CD");

  door.facts.drop_lines[drop_line::port_name] = "COM4";
  set_up_serial_line(door.platform, door.facts, door.screen);
  EXPECT_EQ(door.facts.modem_control_port, 740);
  EXPECT_EQ(door.facts.modem_status_port, 742);
  // The description file is closed again by the time the set-up returns.
  EXPECT_EQ(platform.files().open_count(), 0);
  EXPECT_TRUE(platform.registers.empty());  // set-up reads no register
}

// A missing COM3.DEF gives file_not_found and a one-line file gives input_past_end. Either way the
// line stays closed and local mode is left on.
TEST_F(SerialLineTest, AMissingOrShortDescriptionFileIsAFailure) {
  door.facts.drop_lines[drop_line::port_name] = "COM3";
  expect_failure(error_number::file_not_found);

  scratch.write_lines("COM3.DEF", {"1004"});
  expect_failure(error_number::input_past_end);
  EXPECT_FALSE(platform.serial_is_open());
  EXPECT_EQ(door.facts.local_mode, 1);  // the trap then reports on the console only
}

// Each second line here is too large, fractional, negative or too long to read, and each is
// refused with overflow. The ends of the range, 0 and 65535, are both accepted.
TEST_F(SerialLineTest, ADescriptionFilePortOutsideTheIoRangeIsAnOverflow) {
  door.facts.drop_lines[drop_line::port_name] = "COM4";
  for (const std::string line : {"70000", "65535.5", "-1", "99999999999999999999999"}) {
    SCOPED_TRACE(line);
    scratch.write_lines("COM4.DEF", {"740", line});
    expect_failure(error_number::overflow);
  }
  scratch.write_lines("COM4.DEF", {"0", "65535"});
  set_up_serial_line(door.platform, door.facts, door.screen);
  EXPECT_EQ(door.facts.modem_control_port, 0);
  EXPECT_EQ(door.facts.modem_status_port, 65535);
}

// Only the exact names COM1 to COM4 are known. Lower case, a bare "COM", an empty name or another
// device all fail with bad_file_number before any register or port is touched. Local mode is
// cleared on each pass, so finding it set again shows that the set-up turned it on.
TEST_F(SerialLineTest, AnUnknownPortNameTouchesNoRegisterAndOpensNothing) {
  for (const std::string port : {"COM5", "", "COM", "com1", "LPT1"}) {
    SCOPED_TRACE("port \"" + port + "\"");
    door.facts.local_mode = false;
    door.facts.drop_lines[drop_line::port_name] = port;
    expect_failure(error_number::bad_file_number);
    EXPECT_EQ(door.facts.local_mode, 1);  // the trap then reports on the console only
    EXPECT_EQ(door.facts.modem_control_port, 0);
    EXPECT_EQ(door.facts.modem_status_port, 0);
    EXPECT_FALSE(platform.serial_is_open());
    EXPECT_TRUE(platform.registers.empty());
    EXPECT_TRUE(platform.port_writes.empty());
  }
}

// A platform that refuses every serial open with device_unavailable. The set-up must pass that
// error on and leave local mode on.
TEST_F(SerialLineTest, APortThatDoesNotOpenIsReportedOnTheConsoleOnly) {
  struct NoSerialPorts : SimPlatform {
    void open_serial(const std::string&, const LineSource&) override {
      throw DoorError(error_number::device_unavailable);
    }
  };
  NoSerialPorts machine;
  DoorState remote(machine);
  remote.facts.drop_lines[drop_line::port_name] = "COM2";
  remote.facts.locked_rate = "NO";
  try {
    set_up_serial_line(remote.platform, remote.facts, remote.screen);
    FAIL() << "the refused open was not reported";
  } catch (const DoorError& error) {
    EXPECT_EQ(error.number, error_number::device_unavailable);
  }
  EXPECT_EQ(remote.facts.local_mode, 1);
}

// The reference table comes straight from colour_filling, and entry 17 must be filled so that
// comparing with it proves something. "COLOR" gives the same table and "MONO" empties codes 1 to
// 20. Lower-case "color" neither fills nor clears, so entry 1 keeps the text set by hand.
TEST_F(SerialLineTest, FillsTheColourTableByTheGraphicsMode) {
  DoorState coloured(platform);
  colour_filling(coloured.screen);
  ASSERT_FALSE(coloured.screen.colour_table[17].empty());

  door.facts.drop_lines[drop_line::graphics] = "COLOR";
  set_up_serial_line(door.platform, door.facts, door.screen);
  EXPECT_EQ(door.screen.colour_table, coloured.screen.colour_table);

  door.facts.drop_lines[drop_line::graphics] = "MONO";
  set_up_serial_line(door.platform, door.facts, door.screen);
  for (int code = 1; code <= 20; ++code) EXPECT_EQ(door.screen.colour_table[code], "") << code;

  door.screen.colour_table[1] = "left alone";
  door.facts.drop_lines[drop_line::graphics] = "color";
  set_up_serial_line(door.platform, door.facts, door.screen);
  EXPECT_EQ(door.screen.colour_table[1], "left alone");
}

// Whatever carries the line, the caller's terminal gets the character set the door was
// told; the default leaves the door's bytes as they are.
TEST_F(SerialLineTest, TheCallersCharsetAppliesToEveryKindOfLine) {
  using Kind = LineSource::Kind;
  // Every kind of line is paired with both character sets, each pair on its own platform and door
  // state.
  for (const LineSource source : {LineSource{Kind::serial_port}, LineSource{Kind::stdio},
                                  LineSource{Kind::telnet_socket, 5},
                                  LineSource{Kind::serial_descriptor, 6}}) {
    for (const auto charset : {CallerCharset::Kind::cp437, CallerCharset::Kind::utf8}) {
      SimPlatform machine;
      DoorState remote(machine);
      remote.facts.drop_lines[drop_line::port_name] = "COM1";
      remote.facts.line_source = source;
      remote.facts.caller_charset = charset;
      set_up_serial_line(remote.platform, remote.facts, remote.screen);
      // Two CP437 bytes are sent after the set-up. In UTF-8 mode they arrive as the two characters
      // shown; in CP437 mode they arrive as the same two bytes.
      machine.serial_send("\xB0\xDB");
      EXPECT_EQ(machine.sent, charset == CallerCharset::Kind::utf8 ? "░█" : "\xB0\xDB")
          << "line kind " << static_cast<int>(source.kind);
    }
  }
}

}  // namespace
}  // namespace korvane
