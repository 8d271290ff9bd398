/*
 * Writes a small items.ini, reads and bounds its numbers through the definition helpers, then
 * searches the log for what they reported. The helpers report through the global pLog, so the log
 * is opened before the first call and closed before its file is read back. Numbers beyond a bound
 * must leave a line there, and numbers within it must not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/GE_Log.h"
#include "tests/world/objects/thief/character_fixture.h"
#include "world/DefinitionNumbers.h"

namespace {

TEST(DefinitionNumbers, ValuesBeyondAnyMapAreHeldAtTheBoundAndTheLogNamesTheFile) {
  chartest::GameFolder folder("definitions");
  chartest::GameFolder::WriteText("data\\config\\items.ini",
                                  "[BOMB]\nMoveX=2147483647\nMoveY=-2147483649\nMoveZ= -12abc\nSizeX=x\nSizeY=\n"
                                  "vrun=1e308\nvwalk=nan\nvfiring=-2.5\n");
  const std::string logPath = std::filesystem::temp_directory_path() / "bm_definitions.log";
  pLog = new GE_Log;
  pLog->Open(logPath);
  const char* f = "data\\config\\items.ini";
  struct Case {
    const char* key;
    int32_t fallback, expected;
  };
  // The profile functions' reading, without their wrap-around: -2147483649 is not 2147483647.
  const Case ints[] = {{"MoveX", 0, kDefinitionBound},
                       {"MoveY", 0, -kDefinitionBound},
                       {"MoveZ", 0, -12},
                       {"SizeX", 1, 0},
                       {"SizeY", 1, 1},
                       {"Missing", 7, 7}};
  // A key whose text has no digits reads as 0, so SizeX gives 0 and not its fallback 1, while an
  // empty or absent value takes the fallback. Reading stops at the first character after the
  // digits, so -12abc gives -12.
  for (const Case& c : ints) EXPECT_EQ(ReadDefinitionInt("BOMB", c.key, c.fallback, f), c.expected) << c.key;
  EXPECT_EQ(BoundDefinitionInt(-1e30, "BOMB", "Rect1_Left", f), -kDefinitionBound);
  EXPECT_EQ(BoundDefinitionInt(12.9, "BOMB", "Rect1_Left", f), 12);
  EXPECT_EQ(BoundDefinitionSpeed(1e308, "BOMB", "vrun", f), kSpeedBound);
  // NaN compares false with both limits, so comparing alone would let it through; it has to become
  // 0.
  EXPECT_EQ(BoundDefinitionSpeed(std::nan(""), "BOMB", "vwalk", f), 0.0);
  EXPECT_EQ(BoundDefinitionSpeed(-2.5, "BOMB", "vfiring", f), -2.5);
  pLog->Close();
  delete pLog;
  pLog = nullptr;

  std::ifstream in(logPath);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(logPath);
  EXPECT_NE(log.find("data\\config\\items.ini: [BOMB] MoveX = 2147483647 is out of range; 1000000 is used"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("MoveY = -2147483649"), std::string::npos) << log;
  EXPECT_NE(log.find("vrun"), std::string::npos) << log;
  EXPECT_EQ(log.find("MoveZ"), std::string::npos) << "values in range are not logged";
  EXPECT_EQ(log.find("vfiring"), std::string::npos);
}

}  // namespace
