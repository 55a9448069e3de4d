#pragma once
// Each test runs in a fresh temporary directory of its own, with run-time
// errors thrown instead of ending the test program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime_error.h"

namespace orv {

class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    char pattern[] = "/tmp/orv_game_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    ThrowOnRunTimeError(true);
  }
  void TearDown() override {
    ThrowOnRunTimeError(false);
    std::filesystem::current_path(home_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  static std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Put(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  // Files in the directory, to show that nothing was created.
  int FileCount() const {
    int n = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir_)) ++n;
    return n;
  }

  std::filesystem::path home_, dir_;
};

// Lines joined with CR LF, each line ended by one.
inline std::string CrLf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace orv
