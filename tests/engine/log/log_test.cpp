/*
 * Checks the exact text that the log writes, including its start and finish stamps, and what
 * happens to calls made when it is not open. Each test gets a new temporary folder and a fixed
 * virtual clock in UTC, so the stamps can be compared as literal strings. The file is also read
 * back while the log is still open, which shows that a piece reaches it without waiting for Close.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/GE_Log.h"
#include "platform/fs/fs.h"
#include "platform/time/time.h"

namespace {

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/bm_log_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/plunkerbay.log";
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-02-14 13:04:05 on the virtual clock, whose calendar starts at 2026-01-01 00:00:00.
    plat::SetVirtualClock(0x10000u + 44u * 86400000u + 47045000u);
  }
  void TearDown() override {
    plat::fs::Remove(path_);
    plat::fs::Remove(dir_);
  }

  // A file that cannot be read gives a marker text, so it cannot be mistaken for an empty log.
  std::string Contents() {
    std::vector<uint8_t> bytes;
    if (!plat::fs::ReadFile(path_, bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }

  std::string dir_, path_;
};

const char kStarted[] = "Started: 13:04:05, 14/02/2026\n\n";

TEST_F(LogTest, WritesExactBytesAndCommitsEachPiece) {
  GE_Log log;
  log.Open(path_);
  EXPECT_EQ(Contents(), kStarted);

  // The percent sign and backslashes arrive as an argument and must come out unchanged.
  log.Write("%s\n", "C:\\100%\\path");
  log.Write("%s", "");
  log.Write("InitD3D -> %dx%d\n", 800, 600);
  EXPECT_EQ(Contents(), std::string(kStarted) + "C:\\100%\\path\nInitD3D -> 800x600\n");

  // 61 seconds after the start, hence 13:05:06 in the finish stamp.
  plat::SetVirtualClock(0x10000u + 44u * 86400000u + 47045000u + 61000u);
  log.Close();
  EXPECT_EQ(Contents(),
            std::string(kStarted) + "C:\\100%\\path\nInitD3D -> 800x600\n\nFinished: 13:05:06, 14/02/2026\n");

  log.Write("after close\n");
  log.Close();
  EXPECT_EQ(Contents().find("after close"), std::string::npos);
}

TEST_F(LogTest, TimeStampIsTwentyCharacters) { EXPECT_EQ(GE_Log::TimeStamp(), "13:04:05, 14/02/2026"); }

TEST_F(LogTest, SecondStartReplacesThePreviousLog) {
  {
    GE_Log first;
    first.Open(path_);
    // Longer than the whole second log, so leftover bytes would show if the file were not cut on
    // opening.
    first.Write("%s\n", std::string(300, 'a').c_str());
    first.Close();
  }
  GE_Log second;
  second.Open(path_);
  second.Close();
  EXPECT_EQ(Contents(), std::string(kStarted) + "\nFinished: 13:04:05, 14/02/2026\n");
}

TEST_F(LogTest, PieceIsCutAt1023Characters) {
  GE_Log log;
  log.Open(path_);
  // The other 977 characters are dropped, not carried over into a second piece.
  log.Write("%s", std::string(2000, 'x').c_str());
  EXPECT_EQ(Contents(), std::string(kStarted) + std::string(1023, 'x'));
}

TEST_F(LogTest, FailedOpenMakesEveryCallANoOp) {
  const std::string unreachable = dir_ + "/missing/plunkerbay.log";
  GE_Log log;
  log.Open(unreachable);
  log.Write("%s\n", "line");
  log.Close();
  EXPECT_FALSE(plat::fs::Exists(unreachable));
  EXPECT_FALSE(plat::fs::Exists(dir_ + "/missing"));

  GE_Log neverOpened;
  neverOpened.Write("line\n");
  neverOpened.Close();
}

}  // namespace
