// A configuration file's ten lines by name, holding what most tests use: a test names
// only the lines it is about.
#pragma once

#include <string>
#include <vector>

namespace korvane {

struct ConfigurationFile {
  std::string operator_name = "Jan Sysop";
  std::string bbs_name = "The Harbour BBS";
  std::string drop_file_type = "3";
  std::string drop_file_directory = "bbs";
  std::string locked_rate = "NO";
  std::string bulletin_directory = "bulls";
  std::string plain_bulletin = "k.txt";
  std::string ansi_bulletin = "k.ans";
  std::string daily_allowance = "15";
  std::string unused = "x";

  // The file's lines, line 1 first.
  std::vector<std::string> lines() const {
    return {operator_name,      bbs_name,       drop_file_type, drop_file_directory, locked_rate,
            bulletin_directory, plain_bulletin, ansi_bulletin,  daily_allowance,     unused};
  }
};

}  // namespace korvane
