// A scratch directory for tests: created empty in the system's temporary folder, removed
// with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

class ScratchDirectory {
 public:
  // A new folder of a random name in parent: create_directory says whether it made it, so
  // two tests running at once never share one.
  explicit ScratchDirectory(
      const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path folder = parent / ("korvane-" + std::to_string(random()));
      if (std::filesystem::create_directory(folder)) {
        path_ = folder.string();
        return;
      }
    }
    throw std::runtime_error("no scratch folder could be made");
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(spelt_out(path_), ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

  // Writes a text file of DOS lines (each ended by CR LF); the name may hold "/".
  void write_lines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    write_bytes(name, text);
  }

  // Writes a file holding exactly these bytes; the name may hold "/".
  void write_bytes(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(spelt_out(file), std::ios::binary);
    out << bytes;
  }

 private:
  // On Windows a name such as COM3.DEF is the device COM3 unless the path is spelt out
  // whole after "\\?\".
  static std::filesystem::path spelt_out(const std::filesystem::path& path) {
#ifdef _WIN32
    return L"\\\\?\\" + std::filesystem::absolute(path).make_preferred().wstring();
#else
    return path;
#endif
  }

  std::string path_;
};

}  // namespace korvane
