// What the screens draw: the level preview cells, the level line, the high-score table, the pictures that
// follow the options, and which LevelPreview buttons may be pressed.
#include <gtest/gtest.h>

#include "tests/menus/menu_fixture.h"

namespace {

using testsupport::HeadlessGame;

// Preview pictures whose every 128-pixel cell has its own colour: picture number, column and row.
uint32_t CellColour(int picture, int col, int row) {
  return 0xFF000000u | static_cast<uint32_t>(picture) << 16 | static_cast<uint32_t>(col * 16) << 8 |
         static_cast<uint32_t>(row * 16);
}

class ScreensTest : public menutest::MenuFixture {
 protected:
  static void SetUpTestSuite() {
    MenuFixture::SetUpTestSuite();
    Write("data\\menu\\surfaces\\level_preview01.dds",
          testsupport::MakeDds(1024, 1024, [](int x, int y) { return CellColour(1, x / 128, y / 128); }));
    Write("data\\menu\\surfaces\\level_preview02.dds",
          testsupport::MakeDds(512, 512, [](int x, int y) { return CellColour(2, x / 128, y / 128); }));
  }
  // Long enough for the pictures of other screens to fade away, then one cleared frame.
  void Settle(MenuScreen screen) {
    UiStep = 1.0;
    for (int i = 0; i < 8; ++i) Show(screen);
    MainRender.Clear(0xFF000000);
  }
  void DrawLevel(uint32_t level) {
    // The current pack grown to hold the level.
    std::vector<LevelRecord>& levels = profile->Packs[profile->GetPackIndex()];
    if (levels.size() <= level) levels.resize(level + 1, MakeDefaultLevel());
    ASSERT_TRUE(profile->SelectLevel(profile->GetPackIndex(), level, false));
    MainRender.Clear(0xFF000000);
    Show(MenuScreen::LevelPreview);
  }
};

TEST_F(ScreensTest, LevelPreviewShowsTheLevelsCell) {
  const struct {
    uint32_t level;
    int picture, col, row;
  } cases[] = {{0, 1, 0, 0}, {9, 1, 1, 1}, {63, 1, 7, 7}, {64, 2, 0, 0}, {70, 2, 2, 1}, {79, 2, 3, 3}};
  SetCurrentProgress(*profile, 100);
  for (auto c : cases) {
    DrawLevel(c.level);
    // The preview sits at [LevPos] (50, 60); the other picture is parked off screen.
    EXPECT_EQ(HeadlessGame::At(50 + 64, 60 + 64), CellColour(c.picture, c.col, c.row)) << c.level;
    EXPECT_TRUE(menu->LevelPreview1Surface->Drawn && menu->LevelPreview2Surface->Drawn);
  }
}

TEST_F(ScreensTest, OnlyLevelsUpToTheProgressMayStart) {
  SetCurrentProgress(*profile, 5);
  for (uint32_t level : {0u, 5u, 6u}) {
    DrawLevel(level);
    const bool open = level <= 5;
    EXPECT_EQ(menu->PlayStart->Enabled, open) << level;
    EXPECT_EQ(menu->NotAvailableSurface->Drawn == 1, !open) << level;
  }
}

TEST_F(ScreensTest, LevelLineParts) {
  ASSERT_TRUE(profile->SelectLevel(profile->GetPackIndex(), 0, false));
  Settle(MenuScreen::LevelPreview);
  // The buttons, and the texts coloured like them, faint again.
  for (auto& b : menu->AllButtons) {
    b->Alpha = 32.0;
    b->Colour = 0x20FFFFFF;
  }
  Frame();
  // "LEVEL " in opaque white from x 100 (60 pixels), then "1 ", "OF " and "3" (pack 1 has three levels),
  // each where the previous one ends.
  const int y = 450;
  EXPECT_EQ(HeadlessGame::At(102, y), 0xFFFFFFFFu);
  EXPECT_EQ(HeadlessGame::At(158, y), 0xFFFFFFFFu);
  for (int x : {162, 185, 215}) {
    const uint32_t p = HeadlessGame::At(x, y);
    EXPECT_NE(p, 0xFFFF'FFFFu) << x;
    EXPECT_NE(p, 0xFF00'0000u) << x;
  }
  EXPECT_EQ(HeadlessGame::At(222, y), 0xFF000000u);
}

TEST_F(ScreensTest, PlayerLineFadesWithItsButtonInTheSameFrame) {
  menu->PlayerPos = {400, 480};  // "P: " and "Anon", 70 pixels centred on x 400
  Settle(MenuScreen::LevelPreview);
  for (auto& b : menu->AllButtons) {
    b->Alpha = 32.0;
    b->Colour = 0x20FFFFFF;
  }
  Frame();
  const uint32_t alpha = menu->ChangePlayer->Colour >> 24;
  ASSERT_GT(alpha, 40u);  // the button's update of this frame raised it
  // White over black: the glyph's red is the alpha it was drawn with.
  const uint32_t red = (HeadlessGame::At(370, 480) >> 16) & 0xFF;
  EXPECT_NEAR(static_cast<double>(red), static_cast<double>(alpha), 2.0);
}

TEST_F(ScreensTest, HighscoreRowsWithScoresRightAligned) {
  ProfileStore::ScoreNames names = profile->GetHighScoreNames();
  ProfileStore::Scores scores = profile->GetHighScores();
  names[0] = NameBuffer{u'A', u'B'};
  scores[0] = 100;
  names[1] = NameBuffer{};
  scores[1] = 7;
  profile->SetHighScores(names, scores);
  Settle(MenuScreen::Highscore);
  Frame();
  // Names from x 200, scores ending at x 600; rows 22 apart from y 200.
  EXPECT_NE(HeadlessGame::At(215, 200), 0xFF000000u);
  EXPECT_EQ(HeadlessGame::At(225, 200), 0xFF000000u);
  EXPECT_EQ(HeadlessGame::At(565, 200), 0xFF000000u);
  EXPECT_NE(HeadlessGame::At(575, 200), 0xFF000000u);
  EXPECT_NE(HeadlessGame::At(598, 200), 0xFF000000u);
  EXPECT_EQ(HeadlessGame::At(602, 200), 0xFF000000u);
  EXPECT_EQ(HeadlessGame::At(205, 222), 0xFF000000u);  // an empty name: only the score
  EXPECT_NE(HeadlessGame::At(595, 222), 0xFF000000u);
  EXPECT_EQ(HeadlessGame::At(585, 222), 0xFF000000u);
}

TEST_F(ScreensTest, OptionsShowTheCurrentDepthAndSyncPictures) {
  for (int depth : {16, 32})
    for (int sync : {0, 1}) {
      ScreenDepth = depth;
      VSyncOn = sync;
      Show(MenuScreen::Options);
      EXPECT_EQ(menu->Depth16Surface->Drawn == 1, depth == 16);
      EXPECT_EQ(menu->Depth32Surface->Drawn == 1, depth == 32);
      EXPECT_EQ(menu->VSyncOnSurface->Drawn == 1, sync == 1);
      EXPECT_EQ(menu->VSyncOffSurface->Drawn == 1, sync == 0);
    }
}

TEST_F(ScreensTest, PicturesOfOtherScreensFadeOut) {
  Show(MenuScreen::Main);
  UiStep = 1.0;
  for (int i = 0; i < 6; ++i) Show(MenuScreen::Main);
  EXPECT_EQ(menu->LogoSurface->Alpha, 255.0);  // drawn every frame: never fades
  EXPECT_EQ(menu->ReallySurface->Alpha, 0.0);  // the Exit screen's picture
  Show(MenuScreen::Exit);
  EXPECT_EQ(menu->ReallySurface->Alpha, 50.0);
  EXPECT_EQ(menu->LogoSurface->Alpha, 205.0);
}

}  // namespace
