#include "startup/command_line.h"

#include <gtest/gtest.h>

#include "platform/sim_platform.h"

namespace korvane {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsComeFirstAndTheRestIsTheTail) {
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;
    std::string bonus_name;
  };
  const Case cases[] = {
      {{"LOCAL"}, "LOCAL", "REVU DOVARAV"},
      {{"local"}, "local", "REVU DOVARAV"},
      {{}, "", "REVU DOVARAV"},
      {{"C:\\DOORS\\KORVANE.CFG"}, "C:\\DOORS\\KORVANE.CFG", "REVU DOVARAV"},
      {{"  My", "Door.cfg"}, "My Door.cfg", "REVU DOVARAV"},
      {{"--bonus-name", "Fred Smith", "LOCAL"}, "LOCAL", "FRED SMITH"},
      {{"--no-bonus-name", "LOCAL"}, "LOCAL", ""},
      {{"--bonus-name", "x", "--no-bonus-name", "LOCAL"}, "LOCAL", ""},
      // Options end at the first other argument or at "--".
      {{"LOCAL", "--help"}, "LOCAL --help", "REVU DOVARAV"},
      {{"--", "--version"}, "--version", "REVU DOVARAV"},
      {{"-"}, "-", "REVU DOVARAV"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(line.action, Action::run) << shown;
    EXPECT_EQ(line.command_tail, c.tail) << shown;
    EXPECT_EQ(line.settings.bonus_name, c.bonus_name) << shown;
  }
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse_command_line({"--help"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"--version", "LOCAL"}).action, Action::version);
  EXPECT_NE(usage_text().find("korvane [OPTIONS] CONFIG|LOCAL"), std::string::npos);
}

TEST(CommandLine, VersionIsTheDoorsTitle) {
  SimPlatform platform;
  DoorState door(platform);
  EXPECT_EQ(std::string(version_text), door.title_text);
}

TEST(CommandLine, BadOptionsNameTheProblem) {
  struct Case {
    std::vector<std::string> arguments;
    std::string names;
  };
  const Case cases[] = {
      {{"--colour", "LOCAL"}, "--colour"},
      {{"-h"}, "-h"},
      {{"--bonus-name"}, "--bonus-name"},
      {{"--bonus-name=X", "LOCAL"}, "--bonus-name=X"},
      {{"--port"}, "--port"},
      {{"--port", "COM5=/dev/ttyUSB0", "x.cfg"}, "--port"},
      {{"--port", "COM1", "x.cfg"}, "--port"},
      {{"--port", "COM1=", "x.cfg"}, "--port"},
      {{"--port", "LPT1=/dev/lp0", "x.cfg"}, "--port"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::usage_error) << c.names;
    EXPECT_NE(line.error.find(c.names), std::string::npos) << line.error;
  }
}

TEST(CommandLine, PortOptionsNameEachPortsDevice) {
  const CommandLine line = parse_command_line(
      {"--port", "COM1=/dev/ttyUSB0", "--port", "com3=/dev/pts/7", "--port", "COM1=/dev/ttyACM0",
       "node1.cfg"});
  EXPECT_EQ(line.action, Action::run);
  EXPECT_EQ(line.command_tail, "node1.cfg");
  const std::map<std::string, std::string> expected = {{"COM1", "/dev/ttyACM0"},
                                                       {"COM3", "/dev/pts/7"}};
  EXPECT_EQ(line.serial_devices, expected);
  EXPECT_TRUE(parse_command_line({"LOCAL"}).serial_devices.empty());
}

}  // namespace
}  // namespace korvane
