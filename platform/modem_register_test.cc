// What a line's registers read without asking its device.
#include "platform/modem_register.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace korvane {
namespace {

TEST(ModemRegister, WhatALineKnowsWithoutItsDevice) {
  using namespace modem_register;
  constexpr std::uint16_t control = 0x3FC, status = 0x3FE, data = 0x3F8;
  struct Case {
    std::uint16_t port;
    bool hung_up, modem_lines;
    std::optional<std::uint8_t> reads;
  };
  const Case cases[] = {
      {data, false, true, 0},
      {data, true, false, 0},
      {control, false, true, std::nullopt},  // the device tells DTR and RTS
      {status, false, true, std::nullopt},   // and the status lines
      {control, true, true, std::nullopt},   // a hang-up drops no control line
      {status, true, true, status_after_hang_up},
      {control, false, false, control_without_lines},
      {control, true, false, control_without_lines},
      {status, false, false, status_without_lines},
      {status, true, false, status_after_hang_up},
      {0x2FE, true, false, status_after_hang_up},  // COM2's status register
  };
  for (const Case& c : cases)
    EXPECT_EQ(known_without_device(c.port, c.hung_up, c.modem_lines), c.reads)
        << "port " << c.port << (c.hung_up ? ", hung up" : "")
        << (c.modem_lines ? ", modem lines" : "");
}

}  // namespace
}  // namespace korvane
