// What the real machines (Linux, Windows) do alike with the caller's line: they hold it
// as a CallerLine, opened from where the BBS says it comes from, and hand the platform's
// sends, reads, register looks and close to it. Each machine keeps its own waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/caller_line.h"
#include "platform/platform.h"
#include "platform/serial_settings.h"

namespace korvane {

class CallerLinePlatform : public Platform {
 public:
  // Serial ports open the devices that serial_devices names.
  CallerLinePlatform(std::unique_ptr<Files> files, SerialDevices serial_devices)
      : Platform(std::move(files)), serial_devices_(std::move(serial_devices)) {}

  using Platform::open_serial;
  void open_serial(const std::string& open_description, const LineSource& source) override;
  bool serial_is_open() const override { return line_ && line_->is_open(); }
  void close_serial() override;
  std::uint8_t port_in(std::uint16_t port) override;
  void port_out(std::uint16_t port, std::uint8_t value) override;

 protected:
  std::size_t line_write(std::string_view bytes) override;
  int line_waiting() override;
  char line_read() override;
  const SerialDevices& serial_devices() const { return serial_devices_; }

  std::unique_ptr<CallerLine> line_;  // none before the first open

 private:
  SerialDevices serial_devices_;
};

}  // namespace korvane
