// Shared by the character and treasure tests: a small level with zeroed grids in the level globals, a game
// folder holding the definition files the objects read themselves, and the globals they touch put back to
// known values, with the random generator seeded so runs repeat.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/crt/crt.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "tests/world/world_grids.h"
#include "world/AppState.h"
#include "world/GameObject.h"
#include "world/GameShared.h"
#include "world/SpriteTables.h"

namespace chartest {

// The thief's hit area (relative to its anchor) and speeds; 6 px per tick keeps walks short.
constexpr const char* kCharactersIni =
    "[THIEF]\r\nvwalk=2\r\nvrun=3\r\nvcarry=1.5\r\nvfiring=2.5\r\nvfalling=8\r\nvflyout=4\r\n"
    "Rect1_Left=30\r\nRect1_Right=60\r\nRect1_Top=10\r\nRect1_Bottom=50\r\n";

class GameFolder {
 public:
  explicit GameFolder(const std::string& name) {
    root_ = std::filesystem::temp_directory_path() / ("bm_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    setenv("BRINDLEMOOR_ROOT", root_.c_str(), 1);
    plat::env::ResetForTests();
  }
  ~GameFolder() { std::filesystem::remove_all(root_); }
  static void WriteText(const std::string& gamePath, const std::string& text) {
    const size_t slash = gamePath.find_last_of('\\');
    ASSERT_TRUE(plat::fs::CreateDirectories(gamePath.substr(0, slash)));
    ASSERT_TRUE(plat::fs::AtomicReplace(gamePath, text.data(), text.size()));
  }

 private:
  std::filesystem::path root_;
};

// Ground size 20: W = 80, level rectangle (728, 264) - (1928, 1064).
class CharacterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new GameFolder("chars");
    GameFolder::WriteText("data\\config\\characters.ini", kCharactersIni);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    plat::srand(7);
    GameState = Game;
    CurrentLevelIndex = 0;
    ThiefSerial = 0;
    ThiefReturnChance = 5;
    WorkerKind = 141;
    SubStep = 1.0;
    RenderPass = 0;
    BlastInnerRadius = 150;
    BlastOuterRadius = 300;
    ClearSoundEvents();
    LevelTreasureTable = TreasureTable{};
    ThiefSprites = ThiefSpriteTable{};
    GuardSprites = GuardSpriteTable{};
    WorkerSprites = WorkerSpriteTable{};
    Worker2Sprites = WorkerSpriteTable{};
    TreasureSprites = TreasureSpriteTable{};
    for (AnimationRecord& a : TreasureSlotSprites) a = AnimationRecord{};
  }

  // A treasure slot holding bars of the kind (101 gold, 102 silver) at a cell.
  static void PlaceTreasure(int slot, int col, int row, int bars, int kind) {
    LevelTreasureTable.Values[slot] = static_cast<uint8_t>(bars);
    LevelTreasureTable.Cells[slot][0] = col;
    LevelTreasureTable.Cells[slot][1] = row;
    LevelTreasureTable.Kinds[slot] = kind;
  }

  // Runs updates until done() or the tick budget is spent; true when done() came true.
  template <typename F>
  static bool RunUntil(CGameObject& o, F done, int ticks = 5000) {
    for (int i = 0; i < ticks; ++i) {
      if (done()) return true;
      o.Update();
      o.Render();
    }
    return done();
  }

  // A called-in character whose time runs out while every edge cell is taken: it stays on the map, and leaves
  // by an edge cell once one is free.
  template <class Character, class State>
  void ExpectItWaitsForAFreeEdgeCell(Character& c, State leave) {
    c.CalledIn = 1;
    c.WorkTimer = 0.5;
    std::fill(level_.occupancy.begin(), level_.occupancy.end(), uint8_t{1});
    for (int i = 0; i < 5; ++i) {
      c.Update();
      ASSERT_FALSE(c.Remove) << "it does not vanish where it stands";
      ASSERT_NE(c.State, leave);
    }
    std::fill(level_.occupancy.begin(), level_.occupancy.end(), uint8_t{0});
    c.Update();
    ASSERT_EQ(c.State, leave);
    EXPECT_FALSE(c.TargetCol == c.CellCol && c.TargetRow == c.CellRow) << "an edge cell to walk to";
    ASSERT_TRUE(RunUntil(
        c, [&] { return c.Remove; }, 20000));
    EXPECT_EQ(c.CellCol, c.TargetCol);
  }

  WorldGrids level_{20};
  static GameFolder* folder_;
};

inline GameFolder* CharacterTest::folder_ = nullptr;

// A screen rectangle around a world point of an object drawn with the camera at (0, 0): its sprite origin
// is (X - 48, Y - 24), so this one covers the origin-relative area (l, t) - (r, b).
inline RECT AroundSprite(const CGameObject& o, int l, int t, int r, int b) {
  const int ox = static_cast<int>(o.X) - 48, oy = static_cast<int>(o.Y) - 24;
  return RECT{ox + l, oy + t, ox + r, oy + b};
}

}  // namespace chartest
