/*
 * Checks parse_open_description on both sides: each accepted description must give exactly the
 * port and optional settings listed, with left-out fields unset and lower case read as upper, and
 * each rejected one must throw the bad-file-number DoorError.
 */
#include "platform/serial_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/door_error.h"
#include "platform/thrown_error.h"

namespace korvane {
namespace {

TEST(OpenDescription, ParsesPortSpeedAndFrame) {
  struct Case {
    std::string description;
    SerialSettings settings;
  };
  // Each expected SerialSettings is braced in member order (port, speed, parity, data bits, stop
  // bits), and std::nullopt marks a setting the description leaves to the device.
  const Case cases[] = {
      {"COM2:2400,N,8,1,CS,DS,CD", {"COM2", 2400, 'N', 8, 1}},
      {"COM1:19200,E,7,1,CS,DS,CD", {"COM1", 19200, 'E', 7, 1}},
      {"COM4:300,O,8,2", {"COM4", 300, 'O', 8, 2}},
      // What is left out keeps the device's setting.
      {"COM2:,N,8,1,CS,DS,CD", {"COM2", std::nullopt, 'N', 8, 1}},
      {"COM3:14400", {"COM3", 14400, std::nullopt, std::nullopt, std::nullopt}},
      {"COM1:", {"COM1", std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"COM1", {"COM1", std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"COM2:9600,,,", {"COM2", 9600, std::nullopt, std::nullopt, std::nullopt}},
      {"com1:1200,e,7,1,cs", {"COM1", 1200, 'E', 7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The defaulted operator== compares every optional, so a field set where the case expects it
    // unset fails here.
    EXPECT_EQ(parse_open_description(c.description), c.settings);
  }
}

TEST(OpenDescription, RejectsUnknownPortsAndMalformedText) {
  for (const char* description :
       {"", ":2400", "COM0:2400", "COM5:2400", "COM12:2400", "LPT1:2400", "COM1 :2400",
        "COM1:24OO", "COM1:-300", "COM1:2400,X,8,1", "COM1:2400,N,9,1", "COM1:2400,N,8,3",
        "COM1:2400,N,8,1,RS", "COM1:2400,N,8,1,", "COM1:1234567890", "COM1:2400;N,8,1"}) {
    SCOPED_TRACE(description);
    // "COM1:2400,N,8,1," fails on its empty fifth field, "COM1:2400;N,8,1" because "2400;N" is one
    // speed field that is not all digits, and "COM1:1234567890" on its tenth digit.
    EXPECT_EQ(error_of([&] { parse_open_description(description); }),
              error_number::bad_file_number);
  }
}

}  // namespace
}  // namespace korvane
