// Activation through the real window procedure in each state: the music pauses on focus loss and resumes
// where it may, the loop's mode follows minimising, and the input devices follow the loop's mode.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/AppMain.h"
#include "app/AppObjects.h"
#include "engine/GE_Input.h"
#include "engine/GE_Sound.h"
#include "menus/Menu.h"
#include "platform/env/env.h"
#include "tests/platform/audio/ogg_writer.h"
#include "tests/support/headless.h"
#include "world/AppState.h"

namespace {

using testsupport::HeadlessGame;

// Sends WM_ACTIVATE straight to WindowProc and reads the outcome from the BASS channel state,
// AppActive and the keyboard device. The headless game, the track file and the input devices are
// set up once and shared by the tests, while every test starts with its own playing pMusic. The
// window is shown before Input.Init, and the track is written before any GE_Sound opens it.
// Because the procedure works on globals, TearDown puts them back for the next test.
class WindowProcTest : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;
  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("windowproc");
    ASSERT_TRUE(game->Ok());
    setenv("BRINDLEMOOR_SETTINGS", (game->Root() / "settings").c_str(), 1);
    plat::env::ResetForTests();
    // Two seconds of music: the virtual clock never reaches its end here.
    ASSERT_TRUE(HeadlessGame::Write("data\\music\\track.ogg",
                                    test_audio::EncodeOgg(test_audio::Tone(440, 8000, 88200, 1, 44100), 1, 44100)));
    ShowWindow(hWnd, SW_SHOWDEFAULT);
    ASSERT_EQ(Input.Init(nullptr, hWnd), 0);
  }
  static void TearDownTestSuite() {
    // The devices were opened on the game's window, so they go before the game does.
    Input.Release();
    game.reset();
  }
  void SetUp() override {
    pMusic = new GE_Sound("data\\music\\track.ogg", 1, true, false);
    ASSERT_TRUE(pMusic->Loaded);
    pMusic->Play(false, 0, 10, true);
  }
  void TearDown() override {
    delete pMusic;
    pMusic = nullptr;
    GameState = Menu;
    TheMenu().Loaded = 0;
  }
  // The low word carries the activation state and the high word the minimised flag: (WA_INACTIVE,
  // 1) packs to 0x10000.
  static void Activate(WORD state, WORD minimised) {
    EXPECT_EQ(WindowProc(hWnd, WM_ACTIVATE, MAKEWPARAM(state, minimised), 0), 0);
  }
  static DWORD MusicState() { return BASS_ChannelIsActive(MusicStream); }
  // Any result other than DIERR_NOTACQUIRED counts as acquired, even a different error.
  static bool KeyboardAcquired() {
    uint8_t keys[256];
    return pKeyboard->GetDeviceState(sizeof keys, keys) != DIERR_NOTACQUIRED;
  }
};
std::unique_ptr<HeadlessGame> WindowProcTest::game;

TEST_F(WindowProcTest, FocusPausesTheMusicAndOnlyTheMenuOrTheGameResumesIt) {
  const struct {
    int32_t state;
    bool menuLoaded;
    bool resumes;
  } cases[] = {{Menu, true, true}, {Menu, false, false}, {Game, false, true}, {Editor, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state * 10 + c.menuLoaded);
    GameState = c.state;
    TheMenu().Loaded = c.menuLoaded ? 1 : 0;
    // Restarted per case, since a case that does not resume leaves the music paused and the next
    // pause check would then pass without proving anything.
    pMusic->Play(false, 0, 10, true);
    Activate(WA_INACTIVE, 0);
    EXPECT_EQ(MusicState(), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
    Activate(WA_ACTIVE, 0);
    EXPECT_EQ(MusicState(), static_cast<DWORD>(c.resumes ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_PAUSED));
    // Losing focus without minimising leaves the loop running, even where the music stays paused.
    EXPECT_EQ(AppActive, 1);
  }
}

TEST_F(WindowProcTest, MinimisingStopsTheLoopAndReleasesTheDevices) {
  GameState = Game;
  // Establishes the running state first, so the checks after minimising show a real change.
  Activate(WA_ACTIVE, 0);
  EXPECT_EQ(AppActive, 1);
  EXPECT_TRUE(KeyboardAcquired());
  Activate(WA_INACTIVE, 1);
  EXPECT_EQ(AppActive, 0);
  EXPECT_FALSE(KeyboardAcquired());
  EXPECT_EQ(MusicState(), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
  Activate(WA_ACTIVE, 0);  // restored
  EXPECT_EQ(AppActive, 1);
  EXPECT_TRUE(KeyboardAcquired());
  EXPECT_EQ(MusicState(), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
}

}  // namespace
