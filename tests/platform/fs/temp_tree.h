// A throw-away folder that serves as the game root for one test, with helpers that build fixtures
// directly (not through platform/fs, so the code under test does not check itself).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/env/env.h"

class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bmtestXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    setenv("BRINDLEMOOR_ROOT", root_.c_str(), 1);
    plat::env::ResetForTests();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
    unsetenv("BRINDLEMOOR_ROOT");
    plat::env::ResetForTests();
  }

  // rel uses '/' and the exact on-disk spelling.
  std::string Abs(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  void Put(const std::string& rel, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(Abs(rel)).parent_path());
    std::ofstream(Abs(rel), std::ios::binary) << bytes;
  }
  void Dir(const std::string& rel) { std::filesystem::create_directories(Abs(rel)); }
  std::string Get(const std::string& rel) const {
    std::ifstream in(Abs(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Has(const std::string& rel) const { return std::filesystem::exists(Abs(rel)); }
  unsigned Mode(const std::string& rel) const {
    struct stat st {};
    stat(Abs(rel).c_str(), &st);
    return st.st_mode & 07777;
  }

  std::string root_;
};
