// CInterface: its set-up from the data files, the HUD texts, the countdown, the fish-bar icons, the keys and
// the release of what it made.
#include <cmath>

#include "tests/gameplay/interface/ui_fixture.h"
#include "world/DefinitionNumbers.h"

namespace {

using uitest::kGold;
using uitest::kGoldEmpty;
using uitest::kSilver;
using uitest::kTimerRate;

// Drives a CInterface through Init, Update and Render and checks its fields, the pixels of the
// back buffer and the sounds it starts. A test sets the game globals, such as GoldTotal or
// LevelTimeLeft, advances with Step, renders with Draw and then reads the results. Icon tests call
// ResetForLevel after setting the totals, because that call builds the icon list from them. The
// fixture gives each test a new interface, but the data files are shared by the suite, so a test
// that rewrites one puts it back at its end.
class InterfaceTest : public uitest::UiTest {};

TEST_F(InterfaceTest, InitReadsLayoutTextsAndMakesThePanelButtons) {
  EXPECT_EQ(ui->SlotY, 560);
  EXPECT_EQ(ui->SlotSpacing, 60);
  EXPECT_EQ(ui->SlotCentre, 400);
  // SlotY is added to Top and Bottom; a slot without a section reads 0 throughout.
  const RECT box = ui->SlotRects[kSlotBox], hammer = ui->SlotRects[kSlotHammer];
  // The box's section holds -21, -22, 23 and 24 and Ypos is 560, so top is 560 - 22 = 538 and
  // bottom 560 + 24 = 584, while left and right stay as read.
  EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}), (std::vector<LONG>{-21, 538, 23, 584}));
  EXPECT_EQ((std::vector<LONG>{hammer.left, hammer.top, hammer.right, hammer.bottom}),
            (std::vector<LONG>{0, 560, 0, 560}));
  EXPECT_EQ((std::vector<int32_t>{ui->ScoreTextX, ui->ScoreSpriteX, ui->ScoreSpriteY, ui->LevelTextX, ui->LevelSpriteX,
                                  ui->LevelSpriteY}),
            (std::vector<int32_t>{700, 620, 556, 100, 40, 557}));
  EXPECT_EQ(ui->ZzzX, 450);
  EXPECT_EQ(ui->ZzzY, 600) << "a missing key gives 600";
  EXPECT_EQ(ui->GameOverGoldText[0], u'G');
  EXPECT_EQ(ui->GameOverSilverText[0], u'S');

  EXPECT_EQ(ui->SpriteList.size(), 11u);
  EXPECT_NE(ui->GoldIcon.Texture, nullptr);
  EXPECT_NE(ui->ItemFont.Page.Texture, nullptr);
  ASSERT_EQ(ui->PanelButtons.size(), 6u);
  // Creation order: help OK, level-complete OK, game-over OK, Continue, Help, Main menu.
  std::vector<int32_t> ys;
  for (MenuButton* b : ui->PanelButtons) ys.push_back(b->Y);
  EXPECT_EQ(ys, (std::vector<int32_t>{400, 420, 440, 240, 320, 280}));
  EXPECT_EQ(ui->PanelButtons[0]->Style, 1);
  EXPECT_EQ(ui->Fade, 0.0);
  EXPECT_EQ(ui->FadeTarget, 100.0);
}

TEST_F(InterfaceTest, LayoutValuesPastAnyScreenAreHeldAtTheBound) {
  std::string ini = uitest::kInterfaceIni;
  // find hits the first Ypos=560, the one under [ItemInMenu]. The number written is the largest an
  // int32_t holds, so adding a slot's Bottom of 24 to it unheld would overflow.
  ini.replace(ini.find("Ypos=560"), 8, "Ypos=2147483647");
  ini.replace(ini.find("ScoreXPos=700"), 13, "ScoreXPos=-2147483649");
  WriteText("data\\config\\interface.ini", ini);
  ui = std::make_unique<CInterface>();
  ASSERT_EQ(ui->Init(0, 0, 0), 0);
  EXPECT_EQ(ui->SlotY, kDefinitionBound);
  EXPECT_EQ(ui->SlotRects[kSlotBox].top, kDefinitionBound - 22) << "the slot's top is moved by Ypos without overflow";
  EXPECT_EQ(ui->ScoreTextX, -kDefinitionBound);
  Step(1.0);
  Draw();
  WriteText("data\\config\\interface.ini", uitest::kInterfaceIni);
}

TEST_F(InterfaceTest, InitFailsWithoutTheItemSlotSheetOrItsAnimation) {
  const std::string ini = uitest::kInterfaceIni;
  struct Case {
    const char* what;
    bool dropSheet;
    std::string iniText;
  };
  // The first case leaves the layout whole and empties the picture file; the second cuts the text
  // at PanelItem_FrameWidth, which also takes away the height and speed keys after it.
  const Case cases[] = {
      {"no panel_item.dds", true, ini},
      {"no PanelItem_FrameWidth", false, ini.substr(0, ini.find("PanelItem_FrameWidth"))},
  };
  for (const Case& c : cases) {
    // Without this the assignment below would construct the new interface first and destroy the
    // old one afterwards.
    ui.reset();
    auto bytes = c.dropSheet ? std::vector<uint8_t>{} : testsupport::SolidDds(32, 32, 0xFF102040);
    Write("data\\game\\interface\\panel_item.dds", bytes);
    WriteText("data\\config\\interface.ini", c.iniText);
    ui = std::make_unique<CInterface>();
    EXPECT_EQ(ui->Init(0, 0, 0), E_FAIL) << c.what;
    EXPECT_NE(ui->GoldIcon.Texture, nullptr) << c.what << ": what was loaded before stays";
    EXPECT_EQ(ui->PausePanel, nullptr) << c.what;
    EXPECT_TRUE(ui->PanelButtons.empty()) << c.what;
    // Nothing of the missing panels is touched by the handlers.
    ui->TogglePause();
    ui->OnMouseDown(uitest::PointerAt(400, 400));
    ui->OnMouseUp(uitest::PointerAt(400, 400));
    Step(1.0);
    Draw();
  }
  Write("data\\game\\interface\\panel_item.dds", testsupport::SolidDds(32, 32, 0xFF102040));
  WriteText("data\\config\\interface.ini", ini);
}

TEST_F(InterfaceTest, HudTextsShowTimeLevelAndScore) {
  struct Case {
    double timeLeft;
    int32_t levelIndex;
    int32_t score;
    std::u16string time, level, score_;
  };
  // Seconds are cut, not rounded: 90.4 gives 1:30 and 9.99 gives 0:09. The level shown is the
  // index plus one in two digits, and the score is padded to six digits but keeps a seventh.
  const Case cases[] = {
      {90.4, 0, 1234, u"1:30", u"01", u"001234"},
      {65.0, 11, 1234567, u"1:05", u"12", u"1234567"},
      {9.99, 8, 0, u"0:09", u"09", u"000000"},
      {600.0, 9, 999999, u"10:00", u"10", u"999999"},
  };
  for (const Case& c : cases) {
    LevelTimeLeft = c.timeLeft;
    CurrentLevelIndex = c.levelIndex;
    GameScore = c.score;
    for (TextEffectState* s : {&ui->TimeTextState, &ui->LevelTextState, &ui->ScoreTextState}) s->Clear();
    Draw();
    ASSERT_FALSE(ui->TimeTextState.History.empty());
    EXPECT_EQ(ui->TimeTextState.History.back(), c.time) << c.timeLeft;
    EXPECT_EQ(ui->LevelTextState.History.back(), c.level) << c.levelIndex;
    EXPECT_EQ(ui->ScoreTextState.History.back(), c.score_) << c.score;
  }
}

TEST_F(InterfaceTest, CountdownTicksTheLastTenSecondsAndEndsTheLevelOnce) {
  CountdownSecondTaken = false;  // as at the first game frame of the run
  LevelTimeLeft = 11.5;
  Step(0.0);
  std::vector<int> ticks;
  int endSounds = 0, steps = 0;
  // 8.5 ticks are a tenth of a second.
  while (!LevelTimeUp && steps++ < 200) {
    Step(8.5);
    auto played = SoundsSinceMark();
    // Cutting the time to a whole number names the second that ticked: the first tick comes once
    // the time falls below 11, as 10.
    if (played[kTimerRate]) ticks.push_back(static_cast<int>(LevelTimeLeft));
    EXPECT_LE(played[kTimerRate], 1);
    endSounds += played[uitest::kDone1Rate];
  }
  EXPECT_EQ(ticks, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(LevelTimeUp, 1);
  EXPECT_EQ(LevelTimeLeft, 0.0);
  EXPECT_EQ(endSounds, 1);
  // 11.5 seconds at a tenth per step is 115 steps; the tolerance of one allows for rounding of the
  // summed tenths. steps equals the calls of Step, since the loop's test stops at LevelTimeUp
  // before it would count again.
  EXPECT_NEAR(steps, 115, 1) << "the countdown runs in real seconds";

  // The game loop pauses the level at its end; nothing more sounds.
  Paused = 1;
  Steps(10, 8.5);
  EXPECT_TRUE(SoundsSinceMark().empty());
  EXPECT_EQ(LevelTimeUp, 1);
}

TEST_F(InterfaceTest, CarriedBarsFlashAwayAndReturnedBarsComeBack) {
  GoldTotal = 3;
  ui->ResetForLevel();
  ASSERT_EQ(ui->Icons.size(), 3u);
  EXPECT_EQ((std::vector<int32_t>{ui->Icons[0].X, ui->Icons[1].X, ui->Icons[2].X}),
            (std::vector<int32_t>{32, 70, 108}));
  FishBarIcon& last = ui->Icons[2];

  // A carried bar takes the icon with the highest index, so Icons[2] starts its flash while
  // Icons[1] is untouched.
  GoldCarried = 1;
  Step(1.0);
  EXPECT_TRUE(last.Removing);
  EXPECT_FALSE(ui->Icons[1].Removing);
  // The flash brightens while its scale is below 1.4 (19 steps of one tick), holds up to 1.8, then fades.
  Steps(18, 1.0);
  EXPECT_NEAR(last.Alpha, 19 * 12.75, 1e-9);
  // Tick 39: at 0.02 of scale per tick the flash stands at 1.78, still inside the holding range,
  // so the alpha must not have moved.
  Steps(20, 1.0);
  EXPECT_NEAR(last.Alpha, 19 * 12.75, 1e-9);
  Steps(40, 1.0);
  EXPECT_FALSE(last.Gone) << "79 ticks";
  Steps(2, 1.0);
  EXPECT_TRUE(last.Gone);
  EXPECT_FALSE(last.Removing);
  EXPECT_LT(last.Alpha, 10.0);

  // The carried bar becomes a stolen one, so the number of bars away stays 1 and the icon has no
  // reason to return.
  GoldCarried = 0;
  GoldStolen = 1;
  Steps(5, 1.0);
  EXPECT_TRUE(last.Gone) << "a stolen bar's icon stays empty";

  // A worker brings the bar home.
  GoldStolen = 0;
  Step(1.0);
  EXPECT_FALSE(last.Gone);
  EXPECT_FALSE(last.Removing);
  EXPECT_EQ(last.Scale, 1.0);
  EXPECT_EQ(last.Alpha, 0.0);
}

TEST_F(InterfaceTest, IconsFillHomeFromTheOuterEndThenCarriedThenStolen) {
  GoldTotal = 3;
  GoldStolen = 1;
  GoldCarried = 1;
  SilverTotal = 2;
  SilverStolen = 2;
  ui->ResetForLevel();
  ui->BlinkValue = 0.0;  // the carried icon at the dark end of its blink
  Draw();
  EXPECT_PRED2(uitest::ColourNear, At(32, 32), kGold);
  EXPECT_EQ(At(70, 32), 0xFF000000u);
  EXPECT_PRED2(uitest::ColourNear, At(108, 32), kGoldEmpty);
  EXPECT_PRED2(uitest::ColourNear, At(776, 32), uitest::kSilverEmpty);
  EXPECT_PRED2(uitest::ColourNear, At(738, 32), uitest::kSilverEmpty);
  ui->BlinkValue = 255.0;
  Draw();
  EXPECT_PRED2(uitest::ColourNear, At(70, 32), kGold);
  // The count changes without a ResetForLevel: the picture is chosen from the counts at drawing
  // time, so the icon at 738 turns full with the next Draw.
  SilverStolen = 0;
  Draw();
  EXPECT_PRED2(uitest::ColourNear, At(738, 32), kSilver);
}

TEST_F(InterfaceTest, StolenFlashBrightensTheIconBelowAndTheBlendIsRestored) {
  GoldTotal = 1;
  GoldCarried = 1;
  ui->ResetForLevel();
  Steps(10, 1.0);  // flash alpha 127.5 at scale 1.2
  // The icon below is a carried one and blinks, so it is set to full gold to give the product a
  // known base: 0xF0 and 0xC0 times 1.5 pass 255 and are held there, 0x20 times 1.5 is 0x30.
  ui->BlinkValue = 255.0;
  Draw();
  // Source times destination plus destination times the flash's alpha: the gold about one and a half times.
  EXPECT_PRED2(uitest::ColourNear, At(32, 32), 0xFFFFFF30u);
  DWORD source = 0, destination = 0;
  pd3dDevice->GetRenderState(D3DRS_SRCBLEND, &source);
  pd3dDevice->GetRenderState(D3DRS_DESTBLEND, &destination);
  EXPECT_EQ(source, static_cast<DWORD>(D3DBLEND_SRCALPHA)) << "later pictures blend as usual";
  EXPECT_EQ(destination, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
}

TEST_F(InterfaceTest, LastFishSoundsOnceWhenOneBarIsLeft) {
  GoldTotal = 3;
  ui->ResetForLevel();
  std::vector<int> plays;
  // Of three bars these leave 3, 2, 1, 1, 1 and 0, so the sound belongs to the change to one bar,
  // not to the frames that stay there nor to the loss of the last.
  for (int stolen : {0, 1, 2, 2, 2, 3}) {
    GoldStolen = stolen;
    Step(1.0);
    plays.push_back(Played(uitest::kLastfishRate));
  }
  EXPECT_EQ(plays, (std::vector<int>{0, 0, 1, 0, 0, 0}));

  GoldTotal = 1;
  GoldStolen = 0;
  ui->ResetForLevel();
  Steps(3, 1.0);
  EXPECT_EQ(Played(uitest::kLastfishRate), 0) << "a single-bar level starts with one bar left";
}

TEST_F(InterfaceTest, EscapeOpensThePauseOnlyInTheGameOnceTheLevelHasFadedIn) {
  // One Update sees the key down and the next sees it up; both are needed, because the pause
  // reacts to the release.
  auto escape = [this] {
    keyboard.Keys[DIK_ESCAPE] = 0x80;
    Step(1.0);
    keyboard.Keys[DIK_ESCAPE] = 0;
    Step(1.0);
  };
  pSoundTimer->Play(false, 0, 1, true);
  const DWORD playing = PlayingList.back();

  escape();  // the fade is still rising
  EXPECT_EQ(ui->PauseShown, 0);
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(BASS_ChannelIsActive(playing), BASS_ACTIVE_PLAYING);

  FadeIn();
  GameState = Menu;
  escape();
  EXPECT_EQ(ui->PauseShown, 0);

  GameState = Game;
  MarkSounds();
  keyboard.Keys[DIK_ESCAPE] = 0x80;
  Step(1.0);
  EXPECT_EQ(ui->PauseShown, 0) << "the pause opens on the release";
  keyboard.Keys[DIK_ESCAPE] = 0;
  Step(1.0);
  EXPECT_EQ(ui->PauseShown, 1);
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(BASS_ChannelIsActive(playing), BASS_ACTIVE_PAUSED);
  EXPECT_EQ(Played(uitest::kEscRate), 1);
}

TEST_F(InterfaceTest, MenuStateRunsNoCountdownAndDrawsNothing) {
  GameState = Menu;
  GoldTotal = 2;
  InventoryCounts[kSlotBomb] = 1;
  ui->ResetForLevel();
  LevelTimeLeft = 5.0;
  // Ten steps of 8.5 ticks are one second, so a running countdown would leave 4.0.
  Steps(10, 8.5);
  EXPECT_EQ(LevelTimeLeft, 5.0);
  EXPECT_GT(ui->Fade, 0.0) << "the fade still steps";
  EXPECT_EQ(GameFade, ui->Fade);
  Draw();
  // In the game state the first gold icon and the bomb's slot would cover these two points.
  EXPECT_EQ(At(32, 32), 0xFF000000u);
  EXPECT_EQ(At(400, 560), 0xFF000000u);
  EXPECT_EQ(ui->TimeTextState.History.size(), 0u);
}

TEST_F(InterfaceTest, ReleaseAllFreesEverythingAndInitBuildsItAgain) {
  const int32_t before = MenuButtonCount;
  ui->ReleaseAll();
  EXPECT_EQ(MenuButtonCount, before - 6);
  EXPECT_TRUE(ui->SpriteList.empty());
  EXPECT_TRUE(ui->SheetList.empty());
  EXPECT_TRUE(ui->PanelItemSheet.Pages.empty());
  EXPECT_EQ(ui->GoldIcon.Texture, nullptr);
  EXPECT_EQ(ui->ScoreFont.Page.Texture, nullptr);
  EXPECT_EQ(ui->PausePanel, nullptr);
  EXPECT_EQ(ui->ContinueButton, nullptr);
  EXPECT_EQ(ui->GameOverGoldText, nullptr);
  // A second release finds emptied lists and null pointers and must free nothing twice.
  ui->ReleaseAll();

  ASSERT_EQ(ui->Init(0, 0, 0), 0);
  EXPECT_EQ(MenuButtonCount, before);
  EXPECT_NE(ui->GoldIcon.Texture, nullptr);
  // A second Init frees what the first one made instead of piling it up.
  ASSERT_EQ(ui->Init(0, 0, 0), 0);
  EXPECT_EQ(MenuButtonCount, before);
  EXPECT_EQ(ui->SpriteList.size(), 11u);
}

}  // namespace
