/*
 * Checks how ProfileStore moves its selection through packs and levels, and how that touches
 * player progress and the level clipboard. The fixture writes four packs into a GameTree and only
 * then builds the store, which loads them. The store keeps a current pack and level and,
 * separately, a remembered level for each pack. Most tests walk a table of cases on one store, so
 * a case can start from the selection the previous one left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game_tree.h"
#include "platform/crt/crt.h"
#include "playerdata/ProfileStore.h"
#include "test_levels.h"
#include "tests/support/player_progress.h"

namespace {

// With 0 levels the sizes go unused and the result is a valid pack without levels.
std::vector<uint8_t> PackOf(size_t levels, uint16_t width, uint16_t height) {
  std::vector<LevelRecord> list;
  for (size_t i = 0; i < levels; ++i) {
    list.push_back(PatternLevel(width, height, static_cast<uint8_t>(i)));
    list.back().BonusCount = static_cast<int32_t>(i);  // tells the levels apart
  }
  return WritePack(list);
}

// Packs: 0 the menu pack (2 levels), 1 "p1" (5 levels), 2 "p2" (10 levels, other grid sizes), 3 "p3" (empty).
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.Put("packs/formenu.kq", PackOf(2, 1200, 800));
    tree.Put("packs/p1.kq", PackOf(5, 1200, 800));
    tree.Put("packs/p2.kq", PackOf(10, 3000, 2000));
    tree.Put("packs/p3.kq", PackOf(0, 0, 0));
    store = std::make_unique<ProfileStore>();
    ASSERT_EQ(store->Packs.size(), 4u);
  }
  // The store goes first, while the folder it was loaded from still exists.
  void TearDown() override { store.reset(); }
  int32_t Progress() const { return store->GetPlayerProgress()[store->GetCurrentPlayer()]; }
  // Any level of a pack, or an empty pack.
  void Select(uint32_t pack, uint32_t level) {
    ASSERT_TRUE(store->SelectLevel(pack, level, false) || (level == 0 && store->SelectPack(pack)))
        << pack << "," << level;
  }

  // Declared before store, so it is also destroyed after it.
  GameTree tree;
  std::unique_ptr<ProfileStore> store;
};

TEST_F(Navigation, SelectLevel) {
  struct Case {
    uint32_t pack, level;
    bool ok;
    uint32_t packAfter, levelAfter;
  };
  // The cases build on each other: a refused call must leave the last good selection, so four
  // refusals in a row still report pack 2, level 9.
  const Case cases[] = {
      {1, 0, true, 1, 0},  {2, 9, true, 2, 9},           {1, 5, false, 2, 9}, {3, 0, false, 2, 9},
      {4, 0, false, 2, 9}, {0xFFFFFFFF, 0, false, 2, 9}, {0, 1, true, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store->SelectLevel(c.pack, c.level, false), c.ok) << c.pack << "," << c.level;
    EXPECT_EQ(store->GetPackIndex(), c.packAfter);
    EXPECT_EQ(store->GetLevelIndex(), c.levelAfter);
    if (c.ok) {
      EXPECT_EQ(store->GetPackLevelIndex()[c.pack], static_cast<int32_t>(c.level));
    }
  }
  // Only successful calls are remembered, each under its own pack.
  EXPECT_EQ(store->GetPackLevelIndex(), (std::vector<int32_t>{1, 0, 9, 0}));
}

TEST_F(Navigation, SelectPackKeepsTheLevelInsideIt) {
  Select(2, 7);
  const std::vector<int32_t> remembered = store->GetPackLevelIndex();
  const struct {
    uint32_t pack;
    bool ok;
    // The level is carried over from the current selection and cut to the new pack's last one: 7
    // becomes 4 in the five-level pack and 0 in the empty one. Returning to pack 0 gives 0, not a
    // remembered level.
    uint32_t packAfter, levelAfter;
  } cases[] = {{2, true, 2, 7}, {1, true, 1, 4}, {3, true, 3, 0}, {4, false, 3, 0}, {0, true, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(store->SelectPack(c.pack), c.ok) << c.pack;
    EXPECT_EQ(store->GetPackIndex(), c.packAfter) << c.pack;
    EXPECT_EQ(store->GetLevelIndex(), c.levelAfter) << c.pack;
  }
  // SelectPack alone leaves the remembered levels as they were.
  EXPECT_EQ(store->GetPackLevelIndex(), remembered);
}

TEST_F(Navigation, SelectLevelRandomUsesTheGameGenerator) {
  plat::srand(1234);
  std::vector<uint32_t> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint32_t>(plat::rand()) % 10);
  // The same seed replays the sequence. Each random selection must use exactly one number, modulo
  // the 10 levels; an extra draw would shift all later results.
  plat::srand(1234);
  for (uint32_t want : expected) {
    ASSERT_TRUE(store->SelectLevel(2, 0, true));
    EXPECT_EQ(store->GetLevelIndex(), want);
    EXPECT_EQ(store->GetPackLevelIndex()[2], static_cast<int32_t>(want));
  }
}

TEST(NavigationMenuOnly, SecondPackMissing) {
  GameTree tree;
  fs::create_directories(tree.Game() / "packs");
  ProfileStore store;
  // Leaves the menu pack alone, so pack 0 is also the last one and index 1 is out of range.
  store.Packs.resize(1);
  store.Packs[0].push_back(MakeDefaultLevel());
  EXPECT_FALSE(store.SelectLevel(1, 0, false));
  EXPECT_TRUE(store.IsLastPack());
}

TEST_F(Navigation, StepLevel) {
  struct Case {
    const char* name;
    uint32_t pack, level;
    int32_t progress;
    bool move, backwards, record;
    uint32_t levelAfter;
    int32_t progressAfter;
  };
  // Progress rises only when a recorded step forward passes it: from level 7 at progress 7 it
  // becomes 8, from level 3 it stays 7. Progress -56 stays although level 3 is greater as a signed
  // number, so it is compared as a large unsigned one. The menu pack never raises progress, and
  // steps beyond either end stay put.
  const Case cases[] = {
      {"below progress", 2, 3, 7, true, false, true, 4, 7},
      {"at progress", 2, 7, 7, true, false, true, 8, 8},
      {"menu pack", 0, 0, 0, true, false, true, 1, 0},
      {"without recording", 1, 1, 0, true, false, false, 2, 0},
      {"negative progress is large", 1, 2, -56, true, false, true, 3, -56},
      {"last level", 1, 4, 0, true, false, true, 4, 0},
      {"back", 2, 5, 3, true, true, true, 4, 3},
      {"back from the first", 2, 0, 3, true, true, true, 0, 3},
      {"no move", 2, 6, 1, false, false, true, 6, 1},
      {"empty pack", 3, 0, 1, true, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    Select(c.pack, c.level);
    SetCurrentProgress(*store, c.progress);
    std::vector<int32_t> remembered = store->GetPackLevelIndex();
    // The result is true even when nothing moves, so callers cannot use it to detect the end of a
    // pack.
    EXPECT_TRUE(store->StepLevel(c.move, c.backwards, c.record)) << c.name;
    EXPECT_EQ(store->GetLevelIndex(), c.levelAfter) << c.name;
    EXPECT_EQ(Progress(), c.progressAfter) << c.name;
    // Only the current pack's remembered level follows the step.
    remembered[c.pack] = static_cast<int32_t>(c.levelAfter);
    EXPECT_EQ(store->GetPackLevelIndex(), remembered) << c.name;
  }
}

TEST_F(Navigation, EndTests) {
  struct Case {
    uint32_t pack, level;
    bool first, lastLevel, lastPack;
  };
  // The empty pack counts as being at its first level but not at its last.
  const Case cases[] = {
      {0, 0, true, false, false},  {0, 1, false, true, false}, {1, 4, false, true, false},
      {2, 3, false, false, false}, {3, 0, true, false, true},
  };
  for (const Case& c : cases) {
    Select(c.pack, c.level);
    EXPECT_EQ(store->IsFirstLevel(), c.first) << c.pack << "," << c.level;
    EXPECT_EQ(store->IsLastLevel(), c.lastLevel) << c.pack << "," << c.level;
    EXPECT_EQ(store->IsLastPack(), c.lastPack) << c.pack << "," << c.level;
  }
  // A one-level pack is at its last level at once.
  store->Packs[1].resize(1);
  Select(1, 0);
  EXPECT_TRUE(store->IsLastLevel());
}

TEST_F(Navigation, LevelFromProgressAndUnlock) {
  struct Case {
    uint32_t pack;
    int32_t progress;
    uint32_t level;
  };
  // Progress is fitted to the pack: 7 gives 4 in a five-level pack, a negative value gives 0, and
  // an empty pack gives 0.
  const Case cases[] = {{1, 2, 2}, {1, 7, 4}, {1, -56, 0}, {2, 7, 7}, {3, 5, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(store->SelectPack(c.pack));
    SetCurrentProgress(*store, c.progress);
    store->SetLevelFromProgress();
    EXPECT_EQ(store->GetLevelIndex(), c.level) << c.pack << "," << c.progress;
  }
  ASSERT_TRUE(store->SelectPack(2));
  // Progress becomes the index of the last level, 10 - 1 = 9; an empty pack gives 0 - 1 = -1.
  EXPECT_EQ(store->UnlockPackLevels(), 9);
  EXPECT_EQ(Progress(), 9);
  ASSERT_TRUE(store->SelectPack(3));
  EXPECT_EQ(store->UnlockPackLevels(), -1);
  EXPECT_EQ(Progress(), -1);
}

TEST_F(Navigation, AccessorsReadTheCurrentLevel) {
  ASSERT_TRUE(store->SelectLevel(2, 3, false));
  LevelRecord& level = store->Packs[2][3];
  level.WorldIndex = 1;
  EXPECT_EQ(store->GetLevelIndex(), 3u);
  EXPECT_EQ(store->GetWorldIndex(), 1u);
  EXPECT_EQ(store->GetCornerMap(), level.CornerMap.data());
  EXPECT_EQ(store->GetGroundMap(), level.GroundMap.data());
  EXPECT_EQ(store->GetObjectGrid(), level.ObjectGrid.data());
  // A pack that lost levels under the selection reads its last one.
  ASSERT_TRUE(store->SelectLevel(2, 9, false));
  // The selected level stays 9 while five levels remain, so reads have to fall back to index 4.
  store->Packs[2].resize(5);
  EXPECT_EQ(store->CurrentLevel(), &store->Packs[2][4]);
  EXPECT_EQ(store->GetObjectGrid(), store->Packs[2][4].ObjectGrid.data());
  ASSERT_TRUE(store->SelectPack(3));
  EXPECT_EQ(store->CurrentLevel(), nullptr);
  EXPECT_EQ(store->GetCornerMap(), nullptr);
  // Without a level the map pointers are null, but the world index is a usable 0.
  EXPECT_EQ(store->GetWorldIndex(), 0u);
}

TEST_F(Navigation, CopyAndPaste) {
  ASSERT_TRUE(store->SelectLevel(1, 2, false));
  const std::vector<uint8_t> target = WritePack({store->Packs[1][2]});
  // Nothing was copied yet, so pasting fails and must leave the target's bytes unchanged.
  EXPECT_FALSE(store->PasteLevel());
  EXPECT_EQ(WritePack({store->Packs[1][2]}), target);

  ASSERT_TRUE(store->SelectLevel(2, 6, false));
  store->CopyLevel();
  EXPECT_EQ(store->LevelClipboardValid, 1);
  // Packed bytes are compared because they cover all stored fields of a level at once.
  const std::vector<uint8_t> copied = WritePack({store->Packs[2][6]});
  store->Packs[2][6].ObjectGrid[0] = 999;  // later changes to the source do not reach the clipboard

  ASSERT_TRUE(store->SelectLevel(1, 2, false));
  ASSERT_TRUE(store->PasteLevel());
  const LevelRecord& pasted = store->Packs[1][2];
  // The paste brings the source's grid sizes along: the target was 1200 by 800 and now has the
  // grid of a 3000 by 2000 level.
  EXPECT_EQ(pasted.GroundGridSize, GroundGridSizeFor(3000, 2000));
  EXPECT_EQ(pasted.ObjectGrid.size(), pasted.ObjectCells());
  EXPECT_EQ(WritePack({pasted}), copied);
  // The clipboard keeps its level.
  ASSERT_TRUE(store->SelectLevel(1, 0, false));
  ASSERT_TRUE(store->PasteLevel());
  EXPECT_EQ(WritePack({store->Packs[1][0]}), copied);
}

}  // namespace
