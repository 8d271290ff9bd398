/*
 * Checks how a level travels between its record in the player profile and the globals that the
 * game and the editor work on. LoadCurrentLevel copies the selected record out, StoreEditedLevel
 * writes the globals back and saves the pack file, and the editor's keys combine the two. The
 * tests use the real profile and frame targets on two small packs in a temporary folder. That
 * folder and the environment variables must be in place before TheProfile is first called.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/AppObjects.h"
#include "app/GameFrameTargets.h"
#include "app/Keyboard.h"
#include "app/LevelHandover.h"
#include "engine/GE_Log.h"
#include "gameplay/GameLoop.h"
#include "platform/env/env.h"
#include "world/AppState.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"

namespace stdfs = std::filesystem;

namespace {

// Two levels of the menu pack in a throw-away game folder, written before the player data is first built.
class Handover : public ::testing::Test {
 protected:
  static stdfs::path base;
  static void SetUpTestSuite() {
    // The process id keeps test programs that run at the same time out of each other's folder;
    // anything an earlier process with the same id left there is removed next.
    base = stdfs::temp_directory_path() / ("bm_handover_" + std::to_string(::getpid()));
    stdfs::remove_all(base);
    stdfs::create_directories(base / "game" / "packs");
    setenv("BRINDLEMOOR_ROOT", (base / "game").c_str(), 1);
    setenv("BRINDLEMOOR_SETTINGS", (base / "settings").c_str(), 1);
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    std::vector<LevelRecord> levels = {MakeDefaultLevel(), MakeDefaultLevel()};
    // Only level 1 gets special values, each field a different one where possible, so that a
    // swapped or forgotten field shows up. Level 0 stays at its defaults.
    LevelRecord& a = levels[1];
    a.WorldIndex = 0x00030000;  // world 0; the high half is carried
    a.CameraStartX = -700;
    a.CameraStartY = -400;
    a.BonusCount = 4;
    a.Treasure.Values[2] = 3;
    a.Treasure.Cells[2][0] = 40;
    a.Treasure.Cells[2][1] = 41;
    a.Treasure.Kinds[2] = 101;
    // The nine counts become 1 to 9. The flutes have a field of their own in the record but share
    // the global array, where they take index 9.
    for (int i = 0; i < 9; ++i) a.ItemCounts[i] = static_cast<uint16_t>(i + 1);
    a.FluteCount = 12;
    a.ThiefCount = 7;
    a.Param2 = 8;
    a.ThiefReturnChance = 9;
    a.TimeSeconds = 60;
    // Filled with something other than zero so that the store test can see these bytes being
    // cleared.
    a.Reserved[0] = a.Reserved[1] = 0xEE;
    // One marked cell in each grid is enough to show that the contents are copied and not just the
    // size.
    a.GroundMap[5] = 2;
    a.CornerMap[6] = 1;
    a.ObjectGrid[100] = 21;
    std::vector<uint8_t> bytes = WritePack(levels);
    std::ofstream(PackPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A playing pack of three levels for the editor's keys.
    bytes = WritePack({MakeDefaultLevel(), MakeDefaultLevel(), MakeDefaultLevel()});
    // This pack is index 1 in the profile, after the menu pack at index 0.
    std::ofstream(base / "game" / "packs" / "moor.kq", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static void TearDownTestSuite() { stdfs::remove_all(base); }
  static stdfs::path PackPath() { return base / "game" / "packs" / "formenu.kq"; }
  // Selects level 1 of the menu pack, the one with the special values. A test that needs the other
  // pack makes its own selection afterwards.
  void SetUp() override {
    GameState = Game;
    ASSERT_GE(TheProfile().Packs.size(), 1u);
    ASSERT_TRUE(TheProfile().SelectLevel(0, 1, false));
  }
  // Returns the live record in the profile, not a copy: writing through it changes what the next
  // load reads.
  static LevelRecord& Record() { return *TheProfile().CurrentLevel(); }
};
stdfs::path Handover::base;

}  // namespace

TEST_F(Handover, LoadCopiesTheRecordIntoTheGlobals) {
  for (bool full : {false, true}) {  // this folder has no world pictures: a full load still gets its grids
    SCOPED_TRACE(full);
    // Stale values go in first, so the zero counts and the new cursor position checked below can
    // only come from the load.
    for (int& c : InventoryCounts) c = 5;
    CursorX = CursorY = 0;
    LoadCurrentLevel(full);
    const LevelRecord& r = Record();
    // The global gets the whole 32-bit value, with the carried high half; it is not reduced to the
    // world number.
    EXPECT_EQ(WorldIndex, 0x00030000);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(LevelItemCounts[i], i + 1);
    EXPECT_EQ(LevelItemCounts[9], 12);
    EXPECT_EQ(LevelTimeLeft, 60.0);
    EXPECT_EQ(CurrentLevelIndex, 1);
    EXPECT_EQ(LevelWidth, 1200);
    EXPECT_EQ(LevelHeight, 800);
    EXPECT_EQ(LevelTreasureTable.Cells[2][1], 41);
    EXPECT_EQ(LevelTreasureTable.Kinds[2], 101);
    EXPECT_EQ(GroundGridSize, r.GroundGridSize);
    EXPECT_EQ(ObjectGridSize, r.ObjectGridSize);
    EXPECT_EQ(CameraX, -700);
    EXPECT_EQ(CameraY, -400);
    EXPECT_EQ(LevelBonusCount, 4);
    EXPECT_EQ(LevelThiefCount, 7);
    EXPECT_EQ(LevelParam2, 8);
    EXPECT_EQ(ThiefReturnChance, 9);
    ASSERT_NE(pGroundMap, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pGroundMap, pGroundMap + r.GroundMap.size()), r.GroundMap);
    EXPECT_EQ(std::vector<uint8_t>(pCornerMap, pCornerMap + r.CornerMap.size()), r.CornerMap);
    EXPECT_EQ(std::vector<uint16_t>(pObjectGrid, pObjectGrid + r.ObjectGrid.size()), r.ObjectGrid);
    for (int c : InventoryCounts) EXPECT_EQ(c, 0);
    EXPECT_EQ(CursorX, 400);
    EXPECT_EQ(CursorY, 300);
    EXPECT_NE(GameLoop.TileAt(5, 0), 255);  // the tile map was built
  }
}

// The level is selected while it still exists, and then the pack shrinks to one. Index 1 is now
// past the end, so the load must fall back to the last level and also report its index, 0.
TEST_F(Handover, ASelectionPastThePackLoadsAndNumbersItsLastLevel) {
  ASSERT_TRUE(TheProfile().SelectLevel(1, 1, false));
  TheProfile().Packs[1].resize(1);  // the pack loses the selected level
  LoadCurrentLevel(false);
  EXPECT_EQ(CurrentLevelIndex, 0);
  EXPECT_EQ(LevelTimeLeft, 60.0);
}

TEST_F(Handover, CountsAboveWhatALevelHoldsArePlayedAtTheLimitAndLogged) {
  LevelRecord& r = Record();
  // The record belongs to the shared profile, so it is copied here and put back before the checks.
  // A failed check then cannot leave the extreme counts behind.
  const LevelRecord saved = r;
  r.ThiefCount = 65535;
  r.ItemCounts[0] = 60000;
  // One above the limit is the smallest count that must be cut and logged. The log text shows it
  // as 101, so the limit is 100.
  r.FluteCount = kMaxLevelItems + 1;
  // Exactly the limit must pass unchanged and unlogged, which is why the log is searched for
  // "pumps" at the end.
  r.ItemCounts[1] = kMaxLevelItems;
  const stdfs::path logPath = base / "handover.log";
  pLog = new GE_Log;
  pLog->Open(logPath.string());
  LoadCurrentLevel(false);
  // Closed before the file is read back, so that the whole text is on disk.
  pLog->Close();
  delete pLog;
  pLog = nullptr;
  r = saved;
  EXPECT_EQ(LevelThiefCount, kMaxLevelThieves);
  EXPECT_EQ(LevelItemCounts[0], kMaxLevelItems);
  EXPECT_EQ(LevelItemCounts[1], kMaxLevelItems) << "the limit itself is kept";
  EXPECT_EQ(LevelItemCounts[9], kMaxLevelItems);
  std::ifstream in(logPath);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The log counts levels from one, so index 1 appears as level 2, and it names the count found in
  // the record, not the limited one.
  EXPECT_NE(log.find("level 2: 65535 thieves"), std::string::npos) << log;
  EXPECT_NE(log.find("60000 bombs"), std::string::npos) << log;
  EXPECT_NE(log.find("101 flutes"), std::string::npos) << log;
  EXPECT_EQ(log.find("pumps"), std::string::npos) << log;
}

TEST_F(Handover, StoreWritesTheEditedLevelAndItsPack) {
  GameState = Editor;
  LoadCurrentLevel(false);
  // The record holds whole seconds and the fraction is dropped: 57.9 is stored as 57, not rounded
  // to 58.
  LevelTimeLeft = 57.9;
  // Only the low half is replaced when storing. The record's high half, 3, is kept, which gives
  // 0x00030001.
  WorldIndex = 1;
  LevelItemCounts[9] = 3;
  LevelItemCounts[0] = 11;
  LevelBonusCount = 6;
  LevelThiefCount = 2;
  LevelTreasureTable.Values[2] = 9;
  CameraX = -900;  // the camera start stays as stored
  ASSERT_TRUE(GameLoop.Resize(1600, 900));
  // Read after Resize, because enlarging the level may change the grid size and move the arrays.
  const int w = ObjectGridSize;
  // The last cell of the square grid, index w * w - 1. It is lost if the store uses the old size.
  pObjectGrid[(w - 1) * w + w - 1] = 62;
  pGroundMap[GroundGridSize * GroundGridSize - 1] = 2;
  StoreEditedLevel();

  const LevelRecord& r = Record();
  EXPECT_EQ(r.WorldIndex, 0x00030001u);
  EXPECT_EQ(r.TimeSeconds, 57u);
  EXPECT_EQ(r.FluteCount, 3);
  EXPECT_EQ(r.Reserved[0], 0);
  EXPECT_EQ(r.Reserved[1], 0);
  EXPECT_EQ(r.Reserved[2], 0);
  EXPECT_EQ(r.ItemCounts[0], 11);
  EXPECT_EQ(r.BonusCount, 6);
  EXPECT_EQ(r.ThiefCount, 2);
  EXPECT_EQ(r.Treasure.Values[2], 9);
  EXPECT_EQ(r.Width, 1600);
  EXPECT_EQ(r.Height, 900);
  EXPECT_EQ(r.CameraStartX, -700);
  ASSERT_EQ(r.GroundGridSize, GroundGridSize);
  ASSERT_EQ(r.ObjectGrid.size(), static_cast<size_t>(w) * w);
  EXPECT_EQ(r.ObjectGrid.back(), 62);
  // This object was placed by the suite's set-up and must come through the resize at the same
  // index.
  EXPECT_EQ(r.ObjectGrid[100], 21);

  // The pack file holds the enlarged level.
  std::ifstream in(PackPath(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<LevelRecord> read;
  // The file is parsed again from its bytes, so the checks that follow cover what was written and
  // not just the record in memory.
  ASSERT_FALSE(ReadPack(bytes.data(), bytes.size(), read).Damaged);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].ObjectGrid, r.ObjectGrid);
  EXPECT_EQ(read[1].GroundMap, r.GroundMap);
  EXPECT_EQ(read[1].CornerMap, r.CornerMap);
  EXPECT_EQ(read[1].TimeSeconds, 57u);
  GameState = Game;
}

TEST_F(Handover, EditorKeysStoreTheEditsBeforeTheyStepAndRecordProgress) {
  ProfileStore& profile = TheProfile();
  ASSERT_EQ(profile.Packs.size(), 2u);
  ASSERT_TRUE(profile.SelectLevel(1, 0, false));
  profile.SetPlayers({}, {}, 0);
  GameState = Editor;
  LoadCurrentLevel(false);
  // Keys go through the game's own targets, so each press really stores, steps and loads.
  auto key = [](char k) { HandleKeyDown(GameTargets(), static_cast<uint8_t>(k)); };

  LevelThiefCount = 33;
  key('N');  // level 0 is stored with its edit, level 1 loaded and reached
  EXPECT_EQ(profile.Packs[1][0].ThiefCount, 33);
  EXPECT_EQ(profile.GetLevelIndex(), 1u);
  EXPECT_EQ(CurrentLevelIndex, 1);
  EXPECT_EQ(profile.GetPlayerProgress()[0], 1);

  LevelThiefCount = 44;
  key('B');  // back: level 1 keeps its edit, progress stays
  EXPECT_EQ(profile.Packs[1][1].ThiefCount, 44);
  EXPECT_EQ(profile.GetLevelIndex(), 0u);
  // The 33 comes back from the stored record: the global held 44 when the key was pressed.
  EXPECT_EQ(LevelThiefCount, 33);
  EXPECT_EQ(profile.GetPlayerProgress()[0], 1);
  key('B');  // on the first level nothing is stored or stepped
  EXPECT_EQ(profile.GetLevelIndex(), 0u);

  LevelThiefCount = 55;  // not stored: the copy takes the level as it is in its pack
  key('C');
  EXPECT_EQ(profile.LevelClipboardValid, 1);
  EXPECT_EQ(profile.LevelClipboard.ThiefCount, 33);
  // Still 33 in the pack, so copying did not store the 55 as a side effect.
  EXPECT_EQ(profile.Packs[1][0].ThiefCount, 33);
  GameState = Game;
}
