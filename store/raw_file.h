// For tests: whole files read and written as raw bytes, to build record files byte by
// byte and compare what the door wrote.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace korvane {

inline void write_raw_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_raw_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvane
