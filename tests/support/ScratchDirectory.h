#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// An empty current directory for the running test, inside the one that it started in.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
  }

  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
  }

 private:
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path path =
      previous / "scratch" / testing::UnitTest::GetInstance()->current_test_info()->name();
};

inline void WriteText(const char* file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const char* file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}
