// The in-game panels: the panel's wobble, the first-level help, pause and help from the pause panel, the way
// back to the menu, the level-complete bar count and the game-over texts, and the keys and presses they take.
#include <cmath>

#include "tests/gameplay/interface/ui_fixture.h"

namespace {

using uitest::ColourNear;

// Button centres from the fixture's MenuButtons.ini.
constexpr int kContinueY = 240, kMainMenuY = 280, kHelpY = 320, kHelpOkY = 400, kLevelOkY = 420, kGameOverOkY = 440;

class PanelTest : public uitest::UiTest {
 protected:
  // Sixty ticks leave a margin over the roughly 50 that the opening wobble needs, as measured in
  // the first test.
  void Settle() { Steps(60, 1.0); }
  // The assert returns from this helper alone, so a caller carries on after a failure. The clicks
  // that follow rely on the panel having settled, because earlier presses are ignored.
  void OpenPauseAndSettle() {
    FadeIn();
    ui->TogglePause();
    Settle();
    ASSERT_TRUE(ui->PausePanel->Settled);
  }
  // Press and release each get a tick of their own because they act separately: the level-complete
  // and game-over panels close on the press, while a release can open the pause panel.
  void Escape() {
    keyboard.Keys[DIK_ESCAPE] = 0x80;
    Step(1.0);
    keyboard.Keys[DIK_ESCAPE] = 0;
    Step(1.0);
  }
};

TEST_F(PanelTest, OpeningWobblesIntoPlaceAndClosingShrinksAway) {
  CGamePanel panel("data\\game\\interface\\panel_esc.dds", false, nullptr);
  ASSERT_NE(panel.Sprite.Texture, nullptr);
  panel.Open(kPanelAlphaSpeed, kPanelAmplitude, kPanelOpenPhase);
  EXPECT_EQ(Played(uitest::kEscRate), 1);
  UiStep = 1.0;
  FrameStep = 0.0;  // panels run while the game is paused
  // Each holds the first tick at which its event was seen, with -1 for not yet, so an event that
  // does not happen fails its check below.
  int overshoot = -1, settled = -1, opaque = -1;
  for (int tick = 1; tick <= 60; ++tick) {
    panel.Animate();
    if (tick == 1) {
      EXPECT_LT(panel.Scale, 0.1) << "grows from almost nothing";
    }
    if (overshoot < 0 && panel.Scale > 1.0) overshoot = tick;
    if (settled < 0 && panel.Settled) settled = tick;
    if (opaque < 0 && panel.Alpha == 255.0) opaque = tick;
  }
  EXPECT_NEAR(overshoot, 22, 1);
  EXPECT_NEAR(settled, 50, 1);
  EXPECT_EQ(opaque, 17);
  EXPECT_EQ(panel.Scale, 1.0);

  panel.Close(kPanelAlphaSpeed, kPanelAmplitude, kPanelClosePhase);
  EXPECT_EQ(panel.Settled, 0);
  int smallest = -1, clear = -1;
  // Starts above the settled scale of 1.0, so the first tick sets it. Alpha reaches 0 at tick 17,
  // well before the smallest size near tick 30.
  double minScale = 2.0;
  for (int tick = 1; tick <= 40; ++tick) {
    panel.Animate();
    if (panel.Scale < minScale) {
      minScale = panel.Scale;
      smallest = tick;
    }
    if (clear < 0 && panel.Alpha == 0.0) clear = tick;
  }
  EXPECT_LT(minScale, 0.01);
  EXPECT_NEAR(smallest, 30, 1);
  EXPECT_EQ(clear, 17);

  // Open keeps Settled: a panel reopened at once is not settled again until its wobble dies out.
  panel.Open(kPanelAlphaSpeed, kPanelAmplitude, kPanelOpenPhase);
  EXPECT_EQ(panel.Settled, 0);
  EXPECT_EQ(panel.Scale, 0.0);
  EXPECT_EQ(panel.Alpha, 0.0);
}

TEST_F(PanelTest, FirstLevelHelpOpensByItselfAndItsOkStartsPlay) {
  CurrentLevelIndex = 0;
  ui->ResetForLevel();
  Paused = 1;  // the help waits while something else holds the game
  Step(1.0);
  EXPECT_EQ(ui->HelpShown, 0);
  Paused = 0;
  Step(1.0);
  EXPECT_EQ(ui->HelpShown, 1);
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(CursorX, 400);
  EXPECT_EQ(CursorY, 300);
  Click(400, kHelpOkY);
  EXPECT_FALSE(ui->HelpPanel->Closing) << "a press before the panel settles is ignored";
  Settle();
  EXPECT_EQ(ui->HelpButtonsActive, 1);
  Click(400, kHelpOkY);
  EXPECT_TRUE(ui->HelpPanel->Closing);
  // This OK lets play resume while the help is still fading, whereas Continue on the pause panel
  // holds Paused until the fade ends. The 20 steps that follow cover the 17 ticks that alpha takes
  // from 255 to 0.
  EXPECT_EQ(Paused, 0);
  Steps(20, 1.0);
  EXPECT_EQ(ui->HelpShown, 0);
  EXPECT_EQ(ui->PauseShown, 0) << "the first help goes straight to play";
  Steps(100, 1.0);
  EXPECT_EQ(ui->HelpShown, 0) << "it opens once per level";
}

TEST_F(PanelTest, HelpFromThePausePanelReturnsToIt) {
  OpenPauseAndSettle();
  Click(400, kHelpY);
  EXPECT_EQ(ui->HelpShown, 1);
  EXPECT_TRUE(ui->PausePanel->Closing);
  Settle();
  EXPECT_EQ(ui->PauseShown, 0);
  EXPECT_EQ(Paused, 1) << "the help holds the game";
  Click(400, kHelpOkY);
  EXPECT_TRUE(ui->HelpPanel->Closing);
  // The pause panel is back while the help is still closing, so Paused stays 1 and play gets no
  // chance to run between the two panels.
  EXPECT_EQ(ui->PauseShown, 1);
  EXPECT_FALSE(ui->PausePanel->Closing);
  EXPECT_EQ(Paused, 1);
}

TEST_F(PanelTest, EscapeOnASettledHelpClosesItAndOpensThePause) {
  CurrentLevelIndex = 0;
  ui->ResetForLevel();
  // There is no FadeIn call here: these 60 ticks must open the help, settle it and leave Fade at
  // 100, which the two asserts confirm before Escape is tried.
  Settle();
  ASSERT_TRUE(ui->HelpPanel->Settled);
  ASSERT_EQ(ui->Fade, 100.0);
  Escape();
  EXPECT_TRUE(ui->HelpPanel->Closing);
  EXPECT_EQ(ui->PauseShown, 1);
  Settle();
  EXPECT_EQ(ui->HelpShown, 0);
  EXPECT_EQ(Paused, 1);

  // Escape again closes the pause and play resumes once it has faded.
  Escape();
  EXPECT_TRUE(ui->PausePanel->Closing);
  Steps(20, 1.0);
  EXPECT_EQ(ui->PauseShown, 0);
  EXPECT_EQ(Paused, 0);
}

TEST_F(PanelTest, ContinueResumesPlayAndTheSounds) {
  pSoundTimer->Play(false, 0, 1, true);
  // The handle is taken before the pause opens, because opening a panel plays a sound of its own
  // and the last entry could then be a different channel.
  const DWORD channel = PlayingList.back();
  OpenPauseAndSettle();
  ASSERT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PAUSED);
  Click(400, kContinueY);
  EXPECT_TRUE(ui->PausePanel->Closing);
  EXPECT_EQ(Paused, 1) << "play resumes when the panel has faded";
  Steps(20, 1.0);
  EXPECT_EQ(ui->PauseShown, 0);
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
}

TEST_F(PanelTest, MainMenuFadesToBlackBeforeAskingForTheMenu) {
  OpenPauseAndSettle();
  Click(400, kMainMenuY);
  EXPECT_EQ(ui->QuitToMenu, 1);
  EXPECT_TRUE(ui->PausePanel->Closing);
  Steps(17, 1.0);
  ASSERT_EQ(ui->PausePanel->Alpha, 0.0);
  EXPECT_EQ(ui->FadeTarget, 0.0);
  double fade = ui->Fade;
  while (ui->Fade > 0.0) {
    EXPECT_EQ(BackToMenuRequest, 0);
    Step(1.0);
    // The minimum allows for a last step shorter than 2, where the fade stops at 0 instead of
    // going below it.
    EXPECT_NEAR(fade - ui->Fade, std::min(2.0, fade), 1e-9) << "2 units per tick";
    fade = ui->Fade;
  }
  EXPECT_EQ(BackToMenuRequest, 0) << "raised on the Update after the picture went dark";
  Step(1.0);
  EXPECT_EQ(BackToMenuRequest, 1);
  EXPECT_EQ(MenuReloadPending, 1);
  EXPECT_EQ(ui->PauseShown, 1) << "the panel stays shown until the level is reset";
  EXPECT_EQ(GameFade, 0.0);
}

TEST_F(PanelTest, PressesBeforeSettlingAndReleasesAfterClosingDoNotAct) {
  FadeIn();
  ui->TogglePause();
  Steps(10, 1.0);
  Click(400, kMainMenuY);
  EXPECT_EQ(ui->QuitToMenu, 0);
  Settle();
  // Press and release are sent separately so that the panel can close between them. The press
  // lands on a settled panel, so the release is what must be refused.
  ui->OnMouseDown(uitest::PointerAt(400, kMainMenuY));
  ui->TogglePause();  // closed by Escape while the button is held
  ui->OnMouseUp(uitest::PointerAt(400, kMainMenuY));
  EXPECT_EQ(ui->QuitToMenu, 0);
}

class LevelCompleteTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Five saved bars: 3 gold at 100 and 2 silver at 80 make the 460 expected below. LevelTimeUp
    // is set last, so the panel opens on a test's first Step.
    GoldTotal = 3;
    SilverTotal = 2;
    ui->ResetForLevel();
    FadeIn();
    LevelTimeUp = 1;
  }
  // Frames of one tick until the panel has settled and `bars` bars are shown.
  void ShowBars(int bars) {
    while (!ui->LevelCompletePanel->Settled) Frame(1.0);
    while (ui->BonusTimer * 10 / 85 <= bars - 1) Frame(1.0);
  }
};

TEST_F(LevelCompleteTest, SavedBarsAreShownOneByOneAndPaid) {
  Step(1.0);
  EXPECT_EQ(ui->LevelCompleteShown, 1);
  // The wait ends just past 4 x 8.5 = 34 ticks: at 34 the quotient is exactly 4 and the loop goes
  // on, at 35 it is about 4.1 and the loop stops. That explains the tolerance of one tick.
  ShowBars(5);
  EXPECT_EQ(GameScore, 460);
  EXPECT_EQ(ui->GoldBonus, 300);
  EXPECT_EQ(ui->SilverBonus, 160);
  // The timer starts at -70: the first bar comes 70 ticks after the panel opened, then one every 8.5.
  EXPECT_NEAR(ui->BonusTimer, 4 * 8.5, 1.01);
  EXPECT_PRED2(ColourNear, At(420, 316), uitest::kGold);
  EXPECT_PRED2(ColourNear, At(388, 316), uitest::kGold);
  EXPECT_PRED2(ColourNear, At(420, 352), uitest::kSilver);
  EXPECT_PRED2(ColourNear, At(404, 352), uitest::kSilver);
  // A hundred ticks would fit eleven more bars at one per 8.5, and the draw afterwards catches a
  // bar paid while drawing as well as one paid while stepping.
  Steps(100, 1.0);
  Draw();
  EXPECT_EQ(GameScore, 460) << "each bar is paid once";

  Click(400, kLevelOkY);
  EXPECT_TRUE(ui->LevelCompletePanel->Closing);
  Steps(17, 1.0);
  while (ui->Fade > 0.0) {
    EXPECT_EQ(LevelCompletedRequest, 0);
    Step(1.0);
  }
  Step(1.0);
  EXPECT_EQ(LevelCompletedRequest, 1);
  EXPECT_EQ(ui->LevelCompleteShown, 0);
}

TEST_F(LevelCompleteTest, ClosingEarlyPaysOnlyTheBarsShown) {
  Step(1.0);
  ShowBars(2);
  EXPECT_EQ(GameScore, 200);
  keyboard.Keys[DIK_SPACE] = 0x80;
  Step(1.0);
  keyboard.Keys[DIK_SPACE] = 0;
  EXPECT_TRUE(ui->LevelCompletePanel->Closing);
  // Forty frames would be enough for the three bars left (25.5 ticks) if the count went on during
  // closing.
  for (int i = 0; i < 40; ++i) Frame(1.0);
  EXPECT_EQ(GameScore, 200);
}

TEST_F(LevelCompleteTest, OnlyOneKindSavedSitsInTheMiddleRow) {
  // With all three gold bars stolen, just the two silver ones are left to pay: 2 x 80 = 160.
  GoldStolen = 3;
  Step(1.0);
  ShowBars(2);
  EXPECT_EQ(GameScore, 160);
  EXPECT_PRED2(ColourNear, At(420, 336), uitest::kSilver);
}

TEST_F(LevelCompleteTest, EscapeClosesTheSettledPanelAndItsReleaseOpensNothing) {
  Step(1.0);
  Settle();
  keyboard.Keys[DIK_ESCAPE] = 0x80;
  Step(1.0);
  EXPECT_TRUE(ui->LevelCompletePanel->Closing) << "closed on the press";
  keyboard.Keys[DIK_ESCAPE] = 0;
  Step(1.0);
  EXPECT_EQ(ui->PauseShown, 0);
}

class GameOverTest : public PanelTest {
 protected:
  // Starts with a level reset because one test calls it several times in a row. Stealing both bars
  // of a kind, 2 of 2, is what counts as losing it.
  void Lose(int goldStolen, int silverStolen) {
    GoldTotal = 2;
    SilverTotal = 2;
    ui->ResetForLevel();
    FadeIn();
    GoldStolen = goldStolen;
    SilverStolen = silverStolen;
    GameOver = 1;
    for (int i = 0; i < 90; ++i) Frame(1.0);  // settled, and the OK button faded in
  }
};

TEST_F(GameOverTest, TheFirstLineSaysWhichKindWasLost) {
  struct Case {
    int gold, silver;
    uint32_t colour;  // G is drawn red, S green
  };
  // When both kinds are lost, the first line is expected to look as it does for gold alone.
  for (const Case& c : {Case{2, 0, uitest::kTextRed}, Case{0, 2, uitest::kTextGreen}, Case{2, 2, uitest::kTextRed}}) {
    Lose(c.gold, c.silver);
    ASSERT_TRUE(ui->GameOverPanel->Settled);
    EXPECT_PRED2(ColourNear, At(400, 330), c.colour) << c.gold << " " << c.silver;
    EXPECT_PRED2(ColourNear, At(400, 355), uitest::kTextRed);
  }
}

TEST_F(GameOverTest, OkFadesOutThenAsksForTheMenu) {
  Lose(2, 0);
  Click(400, kGameOverOkY);
  EXPECT_TRUE(ui->GameOverPanel->Closing);
  // From a Fade of 100 this takes about 17 ticks for the panel, 50 for the picture and one for the
  // request, so 80 is enough. The bound makes a missing request fail the test instead of hanging
  // it.
  for (int i = 0; i < 80 && !BackToMenuRequest; ++i) Step(1.0);
  EXPECT_EQ(BackToMenuRequest, 1);
  EXPECT_EQ(MenuReloadPending, 1);
  EXPECT_EQ(ui->Fade, 0.0);
}

TEST_F(GameOverTest, EscapeClosesItAndItsReleaseOpensThePauseOverIt) {
  Lose(2, 0);
  keyboard.Keys[DIK_ESCAPE] = 0x80;
  Step(1.0);
  EXPECT_TRUE(ui->GameOverPanel->Closing);
  keyboard.Keys[DIK_ESCAPE] = 0;
  Step(1.0);
  EXPECT_EQ(ui->PauseShown, 1) << "only the end of the countdown blocks the pause";
}

}  // namespace
