/*
 * Runs RenderFrame against a Recorder and checks which calls one frame makes and in what order.
 * Each test sets the global state and request flags, calls Frame, then compares the recorded names
 * and the flags left behind. Requests are often carried out over two frames, the first changing
 * the state and the second loading, so several tests call Frame repeatedly. The Recorder's own
 * fields play the part of the device, profile, menu and editor.
 */
#include "app/FrameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/framestate/recorder.h"

namespace {

class FrameStateTest : public ::testing::Test {
 protected:
  Recorder r;
  // The state and the requests are globals that outlive a test, so each one used here gets its
  // start value again.
  void SetUp() override {
    GameState = Menu;
    FirstFrame = 0;
    DepthSwitchRequest = MenuReloadPending = BackToMenuRequest = LevelCompletedRequest = 0;
    EnterEditorRequest = LeaveEditorRequest = EditorRebuildRequest = EditorInitPending = 0;
    GameRestartPending = CurrentLevelIsLast = 0;
    ScreenDepth = 32;
    VSyncOn = 1;
    ShowFpsOn = 0;
    SetFrameTargets(&r);
  }
  // The Recorder dies with the fixture, so the frame code must not keep a pointer to it.
  void TearDown() override { SetFrameTargets(nullptr); }
  // Emptying the list first means that counts and positions refer to the latest frame alone.
  void Frame() {
    r.calls.clear();
    RenderFrame();
  }
};

// The request is kept, not dropped, until both conditions hold: full screen and the menu. The
// depth then flips from the 32 of SetUp to 16.
TEST_F(FrameStateTest, DepthRequestWaitsForFullScreenMenu) {
  DepthSwitchRequest = 1;
  Frame();  // in a window: nothing happens
  EXPECT_FALSE(r.Has("Menu.Release"));
  EXPECT_EQ(DepthSwitchRequest, 1);
  r.fullScreen = true;
  GameState = Game;
  Frame();  // full screen but in the game: still waits
  EXPECT_EQ(DepthSwitchRequest, 1);
  GameState = Menu;
  Frame();
  EXPECT_EQ(DepthSwitchRequest, 0);
  EXPECT_EQ(ScreenDepth, 16);
  EXPECT_TRUE(r.Has("ReInitDevice(800,600,16,1)"));
  EXPECT_TRUE(r.Has("Config Depth=16"));
  EXPECT_TRUE(r.Has("Config VSync=1"));
  // The menu-pack level is loaded at random and the player's selection restored.
  int sel = r.IndexOf("Select(0,0,r)");
  // A missing call gives -1, which must stop the test before it is used as an index.
  ASSERT_GE(sel, 0);
  EXPECT_EQ(r.calls[sel + 1], "LoadLevel(full)");
  EXPECT_EQ(r.calls[sel + 2], "Select(1,2,-)");
  EXPECT_LT(r.IndexOf("Menu.Release"), r.IndexOf("ReInitDevice(800,600,16,1)"));
  EXPECT_LT(r.IndexOf("Menu.Load"), r.IndexOf("Cursor.Bind"));
}

TEST_F(FrameStateTest, VSyncToggleKeepsDepth) {
  r.fullScreen = true;
  // The options screen flips both in advance; the switch flips the depth back.
  VSyncOn = 0;
  // The depth was 32 before the options screen. It is set to 16 here and the switch flips it to 32
  // again, so only the vertical sync really changes.
  ScreenDepth = 16;
  DepthSwitchRequest = 1;
  Frame();
  EXPECT_EQ(ScreenDepth, 32);
  EXPECT_TRUE(r.Has("ReInitDevice(800,600,32,0)"));
  EXPECT_TRUE(r.Has("Config Depth=32"));
  EXPECT_TRUE(r.Has("Config VSync=0"));
}

// With nextPackExists off the Recorder refuses any pack above the current one, which makes pack 1
// the last.
TEST_F(FrameStateTest, LastLevelOfLastPackSavesOnceAndReturnsToMenu) {
  GameState = Game;
  r.lastLevel = true;
  r.nextPackExists = false;
  LevelCompletedRequest = 1;
  Frame();
  EXPECT_EQ(r.Count("SaveProfile"), 1);
  EXPECT_FALSE(r.Has("StepLevel"));
  EXPECT_EQ(GameState, Menu);
  EXPECT_EQ(MenuReloadPending, 1);
  EXPECT_EQ(LevelCompletedRequest, 0);
  Frame();  // the menu reloads over a random menu-pack level
  EXPECT_TRUE(r.Has("Menu.Load"));
  EXPECT_TRUE(r.Has("Select(0,0,r)"));
  EXPECT_TRUE(r.Has("LoadLevel(refill)"));
  EXPECT_TRUE(r.Has("Paused=0"));
  EXPECT_EQ(MenuReloadPending, 0);
  EXPECT_EQ(r.Count("SaveProfile"), 0);
}

// From pack 1 the next selection is pack 2, level 0. The first frame only marks the restart; the
// load and the start of the level follow in the second.
TEST_F(FrameStateTest, LastLevelOfAnotherPackStartsNextPackWithoutSave) {
  GameState = Game;
  r.lastLevel = true;
  LevelCompletedRequest = 1;
  Frame();
  EXPECT_FALSE(r.Has("SaveProfile"));
  EXPECT_FALSE(r.Has("StepLevel"));
  EXPECT_TRUE(r.Has("Select(2,0,-)"));
  // The new pack's world is taken before the level textures go.
  EXPECT_LT(r.IndexOf("World=1"), r.IndexOf("Level.ReleaseTextures"));
  EXPECT_EQ(GameRestartPending, 1);
  EXPECT_EQ(GameState, Game);
  r.lastLevel = false;
  Frame();
  // Two calls come before the load in this frame, hence the fixed positions 2 and 3.
  EXPECT_EQ(r.calls[2], "LoadLevel(full)");
  EXPECT_EQ(r.calls[3], "Game.StartLevel");
  EXPECT_EQ(GameRestartPending, 0);
}

// The step must come before the save, so that the stored profile already contains the new level.
// Saving and loading happen in the same frame as the request.
TEST_F(FrameStateTest, CompletedLevelStepsRecordsAndSaves) {
  GameState = Game;
  LevelCompletedRequest = 1;
  Frame();
  int step = r.IndexOf("StepLevel");
  ASSERT_GE(step, 0);
  EXPECT_EQ(r.calls[step + 1], "SaveProfile");
  EXPECT_EQ(r.calls[step + 2], "LoadLevel(refill)");
  EXPECT_EQ(r.calls[step + 3], "Game.StartLevel");
  EXPECT_EQ(LevelCompletedRequest, 0);
}

// Menu.Frame changes GameState in the middle of the frame, and the load must still follow before
// Present, without waiting for another frame.
TEST_F(FrameStateTest, MenuToGameLoadsInTheSameFrameAfterTheMenu) {
  r.menuStartsGame = true;
  Frame();
  EXPECT_EQ(GameState, Game);
  int frame = r.IndexOf("Menu.Frame");
  EXPECT_LT(frame, r.IndexOf("LoadLevel(refill)"));
  EXPECT_LT(r.IndexOf("LoadLevel(refill)"), r.IndexOf("Game.StartLevel"));
  EXPECT_EQ(r.Count("Game.Update"), 1);  // the menu-pack level's update, before the switch
  EXPECT_EQ(r.calls.back(), "Present");
}

TEST_F(FrameStateTest, GameToEditorAndBack) {
  GameState = Game;
  LeaveEditorRequest = 1;  // left over from an earlier visit
  EnterEditorRequest = 1;
  Frame();
  EXPECT_EQ(GameState, Editor);
  EXPECT_EQ(LeaveEditorRequest, 0);
  EXPECT_EQ(EditorInitPending, 1);
  EXPECT_TRUE(r.Has("Level.ReleaseTextures"));
  EXPECT_TRUE(r.Has("Paused=0"));  // entered from the pause panel, the editor still scrolls
  Frame();
  EXPECT_EQ(r.calls[2], "LoadLevel(full)");
  EXPECT_EQ(r.calls[3], "Level.MarkFootprints");
  EXPECT_EQ(r.calls[4], "Editor.Init");
  EditorRebuildRequest = 1;
  Frame();
  EXPECT_TRUE(r.Has("Level.LoadTextures"));
  EXPECT_EQ(EditorRebuildRequest, 0);
  LeaveEditorRequest = 1;
  Frame();
  EXPECT_EQ(GameState, Game);
  // The pending restart makes the next frame load the level in full, which it needs because its
  // textures are released here.
  EXPECT_EQ(GameRestartPending, 1);
  EXPECT_EQ(LeaveEditorRequest, 1);  // cleared only when the editor is entered again
  // The level is stored, then its textures go before the next frame loads it fully again.
  const int store = r.IndexOf("StoreEditedLevel");
  ASSERT_GE(store, 0);
  EXPECT_EQ(r.calls[store + 1], "Editor.Release");
  EXPECT_EQ(r.calls[store + 2], "Level.ReleaseTextures");
  Frame();
  EXPECT_EQ(r.calls[2], "LoadLevel(full)");
}

// A negative result from Editor.Init must lead back to a running game: resources are released, a
// restart is marked, and the frame still ends with Present.
TEST_F(FrameStateTest, AnEditorThatFailsToStartHandsBackToTheGame) {
  GameState = Editor;
  EditorInitPending = 1;
  r.editorInitResult = -1;
  Frame();
  EXPECT_EQ(GameState, Game);
  EXPECT_EQ(GameRestartPending, 1);
  EXPECT_TRUE(r.Has("Log Editor -> Init   FAILED\n"));
  // Nothing was edited, so nothing is stored; the half-made editor is neither updated nor drawn.
  EXPECT_FALSE(r.Has("StoreEditedLevel"));
  EXPECT_FALSE(r.Has("Editor.Update"));
  EXPECT_LT(r.IndexOf("Editor.Release"), r.IndexOf("Level.ReleaseTextures"));
  EXPECT_EQ(r.calls.back(), "Present");
  Frame();
  EXPECT_EQ(r.calls[2], "LoadLevel(full)");
  EXPECT_TRUE(r.Has("Ui.Init"));
}

TEST_F(FrameStateTest, BackToMenuRequest) {
  GameState = Game;
  BackToMenuRequest = 1;
  Frame();
  EXPECT_EQ(GameState, Menu);
  EXPECT_EQ(BackToMenuRequest, 0);
  EXPECT_EQ(r.calls.back(), "Present");
  // 4278190080 is 0xFF000000, opaque black. The frame that leaves the game shows nothing but this
  // colour.
  EXPECT_EQ(r.calls[r.calls.size() - 2], "Clear(4278190080)");
}

// A failed device check ends the frame after that one call. Without a device even the check is not
// made, so the list stays empty.
TEST_F(FrameStateTest, LostDeviceSkipsTheFrame) {
  r.checkResult = 1;
  Frame();
  EXPECT_EQ(r.calls, std::vector<std::string>{"CheckDevice"});
  r.device = false;
  Frame();
  EXPECT_TRUE(r.calls.empty());
}

// The menu's background level is pack 0, level 0, here not chosen at random. Selecting 1,2
// afterwards restores the Recorder's starting selection, so the player's place is not lost.
TEST_F(FrameStateTest, FirstMenuFrameStartsTheMenuPackLevel) {
  FirstFrame = 1;
  Frame();
  EXPECT_EQ(FirstFrame, 0);
  int sel = r.IndexOf("Select(0,0,-)");
  ASSERT_GE(sel, 0);
  EXPECT_EQ(r.calls[sel + 1], "LoadLevel(full)");
  EXPECT_EQ(r.calls[sel + 2], "Select(1,2,-)");
  EXPECT_LT(r.IndexOf("LoadingStep=12"), r.IndexOf("FreeNameTexture"));
  EXPECT_TRUE(r.Has("Game.StartGame"));
}

TEST_F(FrameStateTest, IntroHidesLevelCursorAndFade) {
  r.introDone = false;
  // A fade value of 0 would give a fully opaque quad, Fill(255). It must stay away during the
  // intro and appear once the intro is done, with the same value.
  r.menuFade = 0;
  ShowFpsOn = 1;
  Frame();
  EXPECT_TRUE(r.Has("Level.Update"));
  EXPECT_FALSE(r.Has("Level.Render"));
  EXPECT_FALSE(r.Has("Cursor.Render"));
  EXPECT_FALSE(r.Has("DrawFps"));
  EXPECT_FALSE(r.Has("Fill(255)"));
  r.introDone = true;
  Frame();
  EXPECT_TRUE(r.Has("Level.Render"));
  EXPECT_TRUE(r.Has("DrawFps"));
  EXPECT_TRUE(r.Has("Fill(255)"));
}

// The alpha falls from 255 at fade 0 to 0 at fade 100. At 50 it is 127.5, cut to 127 or 0x7F; at
// 99.9 it is about 0.255, cut to 0.
TEST(FadeQuad, AlphaTable) {
  EXPECT_EQ(FadeQuadColor(0), 0xFF000000u);
  EXPECT_EQ(FadeQuadColor(50), 0x7F000000u);
  EXPECT_EQ(FadeQuadColor(100), 0u);
  EXPECT_EQ(FadeQuadColor(99.9), 0u);  // alpha truncates to 0: nothing drawn
}

}  // namespace
