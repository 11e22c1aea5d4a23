// The caller on a byte stream that the BBS hands over: standard input and output (a
// pseudo-terminal, a pipe or a socket). It has no modem lines: CTS, DSR and carrier read
// as up until the far end hangs up (end of file, EIO, a reset connection, a broken pipe,
// or SIGHUP), then carrier reads as down; writes to the modem-control register change
// nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/caller_line.h"

namespace korvane {

class StreamLine : public CallerLine {
 public:
  // Takes over the two descriptors: a terminal among them goes into raw mode (no echo, no
  // signals from keys, no CR/LF translation, eight-bit clean), both become non-blocking,
  // and SIGHUP reads as the far end hanging up. All of it is given back at close and on
  // every way out of the process. Throws DoorError 52 when a descriptor is not open.
  StreamLine(int input, int output);
  ~StreamLine() override;
  StreamLine(const StreamLine&) = delete;
  StreamLine& operator=(const StreamLine&) = delete;

  std::size_t write_some(std::string_view bytes) override;
  int waiting() override;
  char read() override;
  bool is_open() const override { return open_; }
  WaitHandle input_wait() const override;
  WaitHandle output_wait() const override;
  void hung_up() override { hung_up_ = true; }
  void drop_pending_output() override;
  void close() override;
  std::uint8_t port_in(std::uint16_t port) override;
  void port_out(std::uint16_t, std::uint8_t) override {}

 protected:
  // What the door sees of the bytes received; a protocol spoken on the line decodes here.
  virtual std::string decode(std::string_view received) { return std::string(received); }
  // Writes raw bytes as they stand; returns how many the line took (all of them, dropped,
  // once the far end has hung up). Virtual so that a test can stand in a line that takes
  // only a few bytes at a time.
  virtual std::size_t write_raw(std::string_view bytes);
  bool far_end_gone();

 private:
  void receive();

  int input_;
  int output_;
  bool open_ = true;
  bool hung_up_ = false;
  std::string received_;  // decoded and not yet read
  std::size_t next_ = 0;  // the next character of received_ to hand out
};

}  // namespace korvane
