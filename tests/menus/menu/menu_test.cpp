// The menu object: what Load builds, the frame's fades, intro and panel easing, and the actions of the
// buttons and the sliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "platform/fs/fs.h"
#include "tests/menus/menu_fixture.h"
#include "world/LevelGlobals.h"

namespace {

using menutest::ButtonPoint;
using menutest::kNowhere;

class MenuTest : public menutest::MenuFixture {};

std::vector<int32_t> g_steps;
void RecordStep(int32_t step) { g_steps.push_back(step); }

TEST_F(MenuTest, LoadBuildsEveryPieceWithItsDefaults) {
  EXPECT_EQ(menu->Loaded, 1);
  EXPECT_EQ(menu->AllButtons.size(), 30u);
  // helppage0..3 exist, helppage4 does not: four numbered pages, then the closing page.
  EXPECT_EQ(menu->HelpPageCount, 5);
  EXPECT_EQ(menu->HelpPages[4], menu->Surfaces[7].get());
  EXPECT_EQ(menu->HelpPages[5], nullptr);
  // No [Panel] section: every screen's scale is 50/512, so the panel never eases.
  for (double target : menu->PanelTargets) EXPECT_EQ(target, 0.09765625);
  EXPECT_EQ(menu->PanelFactor, 0.09765625);
  // Texts keep their line end; missing ones read "PLAY".
  EXPECT_EQ(std::u16string(menu->Texts[kTextMainTitle].data()), u"MAIN\r\n");
  EXPECT_EQ(std::u16string(menu->Texts[kTextHelpTitle].data()), u"PLAY");
  EXPECT_EQ(menu->ListTop, 267);
  EXPECT_EQ(menu->ThumbMinY, 300);
  EXPECT_EQ(menu->ThumbMaxY, 324);
  EXPECT_EQ(menu->SoundRegulator->X, 240);  // the default effects volume, 70 %
  EXPECT_EQ(menu->MusicRegulator->X, 300);
  EXPECT_EQ(menu->EntryClosed, 1);
}

TEST_F(MenuTest, FirstLoadSelectsTheFirstPackLaterLoadsKeepTheCurrentOne) {
  EXPECT_EQ(profile->GetPackIndex(), 1u);
  EXPECT_EQ(MenuFirstLoad, 0);
  profile->SelectLevel(3, 0, false);
  g_steps.clear();
  MenuLoadingStepHook = &RecordStep;
  menu->Release();
  EXPECT_TRUE(menu->Surfaces.empty());
  EXPECT_EQ(menu->MainPlay, nullptr);
  menu->Load();
  MenuLoadingStepHook = nullptr;
  EXPECT_EQ(profile->GetPackIndex(), 3u);
  EXPECT_EQ(g_steps, (std::vector<int32_t>{1, 2}));
}

TEST_F(MenuTest, PanelOvershootsThenSettles) {
  menu->PanelTargets[kPanelMain] = 0.1;
  menu->PanelTargets[kPanelOptions] = 0.2;
  menu->PanelFactor = menu->PanelPrevious = menu->PanelTarget = 0.1;
  UiStep = 0.3;  // 0.01 per frame
  auto run = [&](MenuScreen screen, double& lowest, double& highest) {
    lowest = highest = menu->PanelFactor;
    for (int i = 0; i < 60; ++i) {
      Show(screen);
      lowest = std::min(lowest, menu->PanelFactor);
      highest = std::max(highest, menu->PanelFactor);
    }
  };
  double lowest, highest;
  run(MenuScreen::Options, lowest, highest);
  EXPECT_DOUBLE_EQ(highest, 0.24);
  EXPECT_DOUBLE_EQ(menu->PanelFactor, 0.2);
  EXPECT_EQ(menu->PanelPrevious, 0.2);
  EXPECT_EQ(menu->PanelSettling, 0);
  EXPECT_EQ(menu->PanelSurface->ScaleX, static_cast<float>(menu->PanelFactor));
  run(MenuScreen::Main, lowest, highest);
  EXPECT_DOUBLE_EQ(lowest, 0.08);
  EXPECT_DOUBLE_EQ(menu->PanelFactor, 0.1);
}

TEST_F(MenuTest, IntroBlinksAndEndsAfterFifteenSecondsOrTheFirstInput) {
  UiStep = 0.5;
  const struct {
    double time;  // IntroTime after the frame
    bool pressKey;
    bool done;
  } frames[] = {{42.0, false, false}, {42.5, true, false},    {84.5, true, false},  {85.0, false, false},
                {127.5, true, false}, {1275.0, false, false}, {1275.5, false, true}};
  for (auto f : frames) {
    IntroTime = f.time - UiStep;
    menu->PressKeySurface->Drawn = 0;
    Frame();
    EXPECT_EQ(menu->PressKeySurface->Drawn == 1, f.pressKey) << f.time;
    EXPECT_EQ(menu->IntroDone == 1, f.done) << f.time;
  }

  // The first key or press only ends the intro.
  for (int input = 0; input < 2; ++input) {
    menu->IntroDone = 0;
    if (input == 0)
      menu->OnMouseDown(ButtonPoint("MainPlay"));
    else
      menu->OnChar(u'a');
    EXPECT_EQ(menu->IntroDone, 1);
    EXPECT_FALSE(menu->MainPlay->Pressed);
  }
}

TEST_F(MenuTest, VolumeBarsRunFromGreenThroughYellowToRed) {
  const struct {
    int percent;
    uint8_t r, g;
  } cases[] = {{0, 0, 255}, {25, 127, 255}, {50, 255, 255}, {51, 255, 250}, {75, 255, 128}, {100, 255, 1}};
  for (auto c : cases) {
    menu->SoundRegulator->SetPercent(c.percent);
    menu->MusicRegulator->SetPercent(100 - c.percent);
    menu->UpdateVolumeColours();
    EXPECT_EQ(menu->SoundBarSurface->Red, c.r) << c.percent;
    EXPECT_EQ(menu->SoundBarSurface->Green, c.g) << c.percent;
    EXPECT_EQ(menu->SoundBarSurface->Blue, 55);
    EXPECT_EQ(menu->SoundBarSurface->Colour & 0xFFFFFFu, (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | 55u);
  }
  EXPECT_EQ(menu->MusicBarSurface->Red, 0);  // the music bar follows its own slider (0 %)
}

TEST_F(MenuTest, ButtonsActOnAPressAndReleaseOverThem) {
  Show(MenuScreen::Main);
  menu->OnMouseUp(ButtonPoint("MainOptions"));  // released without a press
  EXPECT_EQ(menu->Screen, MenuScreen::Main);
  menu->OnMouseDown(ButtonPoint("MainOptions"));
  menu->OnMouseUp(ButtonPoint("MainHelp"));  // pressed on one, released on another
  EXPECT_EQ(menu->Screen, MenuScreen::Main);
  menu->MainHelp->Enabled = false;
  Click("MainHelp");
  EXPECT_EQ(menu->Screen, MenuScreen::Main);
  menu->MainHelp->Enabled = true;
  Click("MainHelp");
  EXPECT_EQ(menu->Screen, MenuScreen::Help);
  menu->OnChar(u'x');  // screens without an entry ignore characters
  EXPECT_EQ(menu->Screen, MenuScreen::Help);
}

TEST_F(MenuTest, HelpPagesStopAtBothEndsAndBackStartsOver) {
  menu->Screen = MenuScreen::Help;
  for (int i = 0; i < 6; ++i) menu->DoAction(MenuAction::HelpNext);
  EXPECT_EQ(menu->HelpPage, 4);
  EXPECT_FALSE(menu->HelpNext->Enabled);
  EXPECT_TRUE(menu->HelpPrevious->Enabled);
  menu->DoAction(MenuAction::HelpPrevious);
  EXPECT_EQ(menu->HelpPage, 3);
  EXPECT_TRUE(menu->HelpNext->Enabled);
  menu->DoAction(MenuAction::Back);
  EXPECT_EQ(menu->Screen, MenuScreen::Main);
  EXPECT_EQ(menu->HelpPage, 0);
  EXPECT_TRUE(menu->HelpNext->Enabled);
  EXPECT_FALSE(menu->HelpPrevious->Enabled);

  menu->HelpPageCount = 1;
  menu->DoAction(MenuAction::HelpNext);
  EXPECT_EQ(menu->HelpPage, 0);
  EXPECT_FALSE(menu->HelpNext->Enabled);
}

TEST_F(MenuTest, HelpPagesArePackedAndTheClosingPageAlwaysHasItsEntry) {
  auto page = [](int i) { return "data\\menu\\surfaces\\helppage" + std::to_string(i) + ".dds"; };
  auto reload = [this] {
    menu->Release();
    menu->Load();
  };
  // Pages 0, 2 and 3: no empty entry where page 1 is missing.
  ASSERT_TRUE(plat::fs::Remove(page(1)));
  reload();
  EXPECT_EQ(menu->HelpPageCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_NE(menu->HelpPages[i], nullptr) << i;
  EXPECT_EQ(menu->HelpPages[3], menu->Surfaces[6].get());  // the closing page follows the numbered ones
  // Ten numbered pages: nine are shown and the closing page takes the tenth entry.
  for (int i = 0; i < 10; ++i) Write(page(i), testsupport::SolidDds(4, 4, 0xFF00FF00));
  reload();
  EXPECT_EQ(menu->HelpPageCount, 10);
  EXPECT_EQ(menu->HelpPages[9], menu->Surfaces[12].get());
  EXPECT_EQ(menu->Surfaces[13].get(), menu->OptionsPageSurface);
  for (int i = 4; i < 10; ++i) ASSERT_TRUE(plat::fs::Remove(page(i)));
}

TEST_F(MenuTest, DraggedVolumesAreHeardAtOnceAndCancelRestoresThem) {
  Show(MenuScreen::Main);
  Click("MainOptions");
  ASSERT_EQ(menu->Screen, MenuScreen::Options);
  // Sound knob at (240, 500), music knob at (300, 540), both 10 x 10.
  menu->OnMouseDown(RECT{245, 505, 246, 506});
  menu->OnMouseMove(RECT{405, 505, 406, 506});  // past the end of the track
  EXPECT_EQ(menu->SoundRegulator->X, 300);
  EXPECT_EQ(SoundVolume, 100);
  menu->OnMouseUp(RECT{405, 505, 406, 506});
  menu->OnMouseDown(RECT{300, 540, 301, 541});
  menu->OnMouseMove(RECT{0, 540, 1, 541});
  EXPECT_EQ(menu->MusicRegulator->X, 100);
  EXPECT_EQ(MusicVolume, 0);
  menu->OnMouseUp(RECT{0, 540, 1, 541});
  EXPECT_EQ(menu->MusicRegulator->Grabbed, 0);

  menu->DoAction(MenuAction::OptionCancel);
  EXPECT_EQ(menu->Screen, MenuScreen::Main);
  EXPECT_EQ(menu->SoundRegulator->X, 240);
  EXPECT_EQ(menu->MusicRegulator->X, 300);
  EXPECT_EQ(SoundVolume, 70);
  EXPECT_EQ(MusicVolume, 100);
}

TEST_F(MenuTest, DepthAndVerticalSyncRequests) {
  menu->Screen = MenuScreen::Options;
  IDirect3D8* d3d = pD3D;
  pD3D = nullptr;  // a display that offers no mode at all
  menu->DoAction(MenuAction::ChangeDepth);
  pD3D = d3d;
  EXPECT_EQ(DepthSwitchRequest, 0);
  if (GE_D3DDevice::IsDisplayModeSupported(800, 600, D3DFMT_R5G6B5)) {
    menu->DoAction(MenuAction::ChangeDepth);
    EXPECT_EQ(DepthSwitchRequest, 1);
    EXPECT_EQ(ScreenDepth, 32);  // the shell does the switch
  }
  DepthSwitchRequest = 0;
  // The shell's switch flips the depth back, so only the vertical sync changes in the end.
  menu->OnMouseUp(RECT{310, 310, 311, 311});
  EXPECT_EQ(DepthSwitchRequest, 1);
  EXPECT_EQ(ScreenDepth, 16);
  EXPECT_EQ(VSyncOn, 1);
  // A second press takes it back: nothing may be left to switch the depth unasked.
  menu->OnMouseUp(RECT{310, 310, 311, 311});
  EXPECT_EQ(DepthSwitchRequest, 0);
  EXPECT_EQ(ScreenDepth, 32);
  EXPECT_EQ(VSyncOn, 0);
  // A depth change asked for stays asked for through two vertical-sync presses.
  if (GE_D3DDevice::IsDisplayModeSupported(800, 600, D3DFMT_R5G6B5)) {
    menu->DoAction(MenuAction::ChangeDepth);
    menu->DoAction(MenuAction::VSync);
    menu->DoAction(MenuAction::VSync);
    EXPECT_EQ(DepthSwitchRequest, 1);
    EXPECT_EQ(ScreenDepth, 32);
    // Once the switch has consumed the request, one press asks only for the vertical sync again.
    DepthSwitchRequest = 0;
    menu->DoAction(MenuAction::VSync);
    menu->DoAction(MenuAction::VSync);
    EXPECT_EQ(DepthSwitchRequest, 0);
  }
}

TEST_F(MenuTest, PackAndLevelArrows) {
  Show(MenuScreen::Main);
  Click("MainPlay");
  ASSERT_EQ(menu->Screen, MenuScreen::LevelPreview);
  // Pack 1 has three levels, pack 2 one, pack 3 two.
  EXPECT_FALSE(menu->PlayPackPrevious->Enabled);
  EXPECT_TRUE(menu->PlayPackNext->Enabled);
  EXPECT_FALSE(menu->LevelDown->Enabled);
  EXPECT_TRUE(menu->LevelUp->Enabled);
  menu->DoAction(MenuAction::PlayPackPrevious);  // never reaches the menu's own pack
  EXPECT_EQ(profile->GetPackIndex(), 1u);
  menu->DoAction(MenuAction::LevelUp);
  EXPECT_EQ(profile->GetLevelIndex(), 1u);
  EXPECT_TRUE(menu->LevelDown->Enabled);
  menu->DoAction(MenuAction::PlayPackNext);
  EXPECT_EQ(profile->GetPackIndex(), 2u);
  EXPECT_EQ(profile->GetLevelIndex(), 0u);
  EXPECT_TRUE(menu->PlayPackPrevious->Enabled);
  EXPECT_FALSE(menu->LevelUp->Enabled);
  EXPECT_FALSE(menu->LevelDown->Enabled);
  menu->DoAction(MenuAction::PlayPackNext);
  EXPECT_FALSE(menu->PlayPackNext->Enabled);
  menu->DoAction(MenuAction::PlayPackNext);  // past the last pack: nothing changes
  EXPECT_EQ(profile->GetPackIndex(), 3u);
  menu->DoAction(MenuAction::PlayPackPrevious);
  menu->DoAction(MenuAction::PlayPackPrevious);
  EXPECT_EQ(profile->GetPackIndex(), 1u);
  EXPECT_EQ(profile->GetLevelIndex(), 0u);
}

TEST_F(MenuTest, StartFadesOutIgnoringInputThenHandsOverToTheGame) {
  Show(MenuScreen::LevelPreview);
  ASSERT_TRUE(menu->PlayStart->Enabled);
  Click("PlayStart");
  EXPECT_EQ(menu->StartFadeOut, 1);
  EXPECT_EQ(menu->Loaded, 0);
  EXPECT_EQ(menu->EntryClosed, 0);
  EXPECT_EQ(MenuFade, 100.0);

  Click("PlayCancel");
  menu->DoAction(MenuAction::Back);
  EXPECT_EQ(menu->Screen, MenuScreen::LevelPreview);

  GameScore = 55;
  UiStep = 10.0;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_DOUBLE_EQ(MenuFade, 10.0);
  EXPECT_EQ(GameState, Menu);
  Frame();
  EXPECT_EQ(GameState, Game);
  EXPECT_EQ(MenuFade, 0.0);
  EXPECT_EQ(GameScore, 0);
  EXPECT_EQ(menu->Screen, MenuScreen::Highscore);
  EXPECT_EQ(menu->EntryClosed, 0);
  EXPECT_TRUE(menu->Surfaces.empty());
  EXPECT_TRUE(menu->AllButtons.empty());
  EXPECT_EQ(testsupport::HeadlessGame::At(400, 300), 0xFF000000u);
}

}  // namespace
