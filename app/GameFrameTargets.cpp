/*
 * Turns the frame state machine's calls into calls on the program's global engine objects, game
 * loop, interface, menu and editor, and on the shared player data. The binding holds no state:
 * results and flags live in the globals it reads and writes, so its methods rely on the caller's
 * order. RenderFrame and the keyboard handlers supply that order, for instance loading a level
 * before starting it. Numeric flags are turned into bool here where the interface promises one.
 */
#include "app/GameFrameTargets.h"

#include <string>

#include "app/AppMain.h"
#include "app/AppObjects.h"
#include "app/LevelHandover.h"
#include "app/LoadingScreen.h"
#include "editor/Editor.h"
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Log.h"
#include "engine/GE_Render.h"
#include "engine/GE_Timer.h"
#include "gameplay/GameLoop.h"
#include "gameplay/Interface.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "world/GameObject.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/SoundBank.h"

namespace {

// Drives the engine, the player data and the screens for real: the game loop (which is also the level
// behind the menu, the game and the editor), the in-game interface, the cursor, the menu and the editor.
class GameFrameTargets final : public FrameTargets {
 public:
  // RenderFrame asks this before the device check, the timer and the state branches, so a missing
  // device ends the frame early.
  bool HasDevice() override { return pd3dDevice != nullptr; }
  int CheckDevice() override { return D3DDevice.CheckDevice(); }
  void ReInitDevice(int width, int height, int depth, int vsync) override { ReInitD3D(width, height, depth, vsync); }
  void ClearScreen(uint32_t argb) override { MainRender.Clear(argb); }
  void BeginScene() override { MainRender.BeginScene(); }
  void EndScene() override { MainRender.EndScene(); }
  int Present() override { return MainRender.Present(); }
  void FillScreen(uint32_t argb) override { MainRender.FillRect(argb); }
  void DrawFps(int x, int y, uint32_t argb) override { MainRender.DrawFps(x, y, argb); }
  void ResetTrailMarks() override { MainRender.ResetTrailMarks(); }
  void UpdateTrails() override { MainRender.UpdateTrails(); }
  void StepTimer() override { AppTimer.Update(); }
  // The pass is a global that stays set until the next write; DrawOverlay sets it to 1 just before
  // the cursor is drawn.
  void SetRenderPass(uint8_t pass) override { RenderPass = pass; }
  bool FullScreenOn() override { return FullScreen != 0; }
  void SetPaused(int32_t paused) override { Paused = paused; }
  // The text goes through "%s", so a percent sign in it is printed and not taken as a format.
  void LogLine(const char* text) override {
    if (pLog) pLog->Write("%s", text);
  }

  // Saves one setting as text, so WriteConfigInt("Depth", 16) stores Depth=16 under CONFIG. A
  // failed write is reported and the call still returns normally: the running program keeps the
  // new value, but the next start reads the old one or its fallback.
  void WriteConfigInt(const char* key, int value) override {
    std::string config = SettingsFolder + "Config.ini";
    std::string text = std::to_string(value);
    if (!WritePrivateProfileStringA("CONFIG", key, text.c_str(), config.c_str()))
      plat::fs::Report("Config.ini not saved - " + plat::fs::Resolve(config) + ": " + key + "=" + text +
                       " is kept in memory only");
  }

  // The pointer is null again once Shutdown has deleted the music, hence the test.
  void StopMusic() override {
    if (pMusic) pMusic->Stop();
  }
  void PlayCheatSound() override { PlayEffect(pSoundCheat); }

  bool IsLastLevel() override { return TheProfile().IsLastLevel(); }
  // The casts turn a negative index into a very large one, -1 into 4294967295, so callers that
  // count downwards test for 0 first, as the editor's K key does.
  bool SelectLevel(int pack, int level, bool random) override {
    return TheProfile().SelectLevel(static_cast<uint32_t>(pack), static_cast<uint32_t>(level), random);
  }
  void StepLevelForward() override { TheProfile().StepLevel(true, false, true); }
  // Only the middle argument differs from the forward step; it reverses the direction.
  void StepLevelBackward() override { TheProfile().StepLevel(true, true, true); }
  void UnlockPackLevels() override { TheProfile().UnlockPackLevels(); }
  void CopyLevel() override { TheProfile().CopyLevel(); }
  bool PasteLevel() override { return TheProfile().PasteLevel(); }
  int PackCount() override { return static_cast<int>(TheProfile().Packs.size()); }
  // An index outside the list gives level 0 instead of reading past its end. With three entries,
  // pack 2 reads the third one, while 3 and -1 both give 0.
  int PackLevelIndex(int pack) override {
    const auto& last = TheProfile().GetPackLevelIndex();
    return pack >= 0 && static_cast<size_t>(pack) < last.size() ? last[static_cast<size_t>(pack)] : 0;
  }
  void SaveProfile() override { TheProfile().SaveProfile(); }
  int PackIndex() override { return static_cast<int>(TheProfile().GetPackIndex()); }
  int LevelIndex() override { return static_cast<int>(TheProfile().GetLevelIndex()); }
  // Reads the world from the player data, whereas SetWorldIndex writes the global one. GameBranch
  // copies the first to the second when it moves on to the next pack.
  int PackWorldIndex() override { return static_cast<int>(TheProfile().GetWorldIndex()); }
  void SetWorldIndex(int value) override { WorldIndex = value; }

  // The leading :: picks the free function. Without it the name would find this method, which
  // would call itself without end; the same holds for the other forwards written this way.
  void LoadCurrentLevel(bool full) override { ::LoadCurrentLevel(full); }
  void StoreEditedLevel() override { ::StoreEditedLevel(); }

  void DrawLoadingScreen(bool withName) override { ::DrawLoadingScreen(withName); }
  void SetLoadingStep(int step) override { LoadingStep = step; }
  void LoadLoadingTextures() override { ::LoadLoadingTextures(); }
  void FreeLoadingTextures() override { ::FreeLoadingTextures(); }
  void FreeNameTexture() override { ::FreeNameTexture(); }

  // The level's own part of the game loop: the ground, the camera and the editor's requests.
  void LevelUpdate() override { GameLoop.CLevel::Update(); }
  // Naming CLevel runs the level's own version instead of the game loop's. The editor's frame uses
  // only these two level calls, so it moves and draws the ground without GameUpdate or GameRender.
  void LevelRender() override { GameLoop.CLevel::Render(); }
  void LevelReleaseTextures() override { GameLoop.ReleaseTextures(); }
  // An editor rebuild passes 0, so the textures are loaded with allocGrids false. It releases the
  // old ones first.
  void LevelLoadTextures(int allocGrids) override { GameLoop.LoadTextures(allocGrids != 0); }
  void LevelMarkFootprints() override { GameLoop.MarkFootprints(); }
  // Flips a flag on the level and requests no rebuild; a second call restores the former setting.
  void LevelToggleTrees() override { GameLoop.ShowTrees = !GameLoop.ShowTrees; }
  void LevelToggleRocks() override { GameLoop.ShowRocks = !GameLoop.ShowRocks; }

  void GameReleaseGame() override { GameLoop.ReleaseGame(); }
  void GameStartGame() override { GameLoop.StartGame(); }
  // Starts from the level globals, so LoadCurrentLevel has to come first, as it does in the frame
  // branches and in the keyboard's Restart.
  void GameStartLevel() override { GameLoop.StartLevel(); }
  void GameUpdate() override { GameLoop.Update(); }
  void GameRender() override { GameLoop.Render(); }

  // Callers follow this with InterfaceResetForLevel, after a depth switch as well as on the first
  // frame.
  void InterfaceInit() override { GameInterface.Init(0, 0, 0); }
  void InterfaceResetForLevel() override { GameInterface.ResetForLevel(); }
  void InterfaceReleaseAll() override { GameInterface.ReleaseAll(); }
  void InterfaceUpdate() override { GameInterface.Update(); }
  void InterfaceRender() override { GameInterface.Render(); }
  bool InterfacePausePanelShown() override { return GameInterface.PausePanelShown(); }
  bool InterfaceHelpPanelShown() override { return GameInterface.HelpPanelShown(); }
  double GameFadeValue() override { return GameFade; }

  void CursorRender() override { GameLoop.Cursor.Render(); }
  // UpdateWorld sends both flags after the interface's update, so the cursor drawn later in that
  // frame knows the panels' latest state.
  void CursorSetPanels(uint8_t pause, uint8_t help) override {
    GameLoop.Cursor.PausePanelOpen = pause;
    GameLoop.Cursor.HelpPanelOpen = help;
  }
  // The cursor keeps plain pointers. Both objects outlive the message loop, so the pointers stay
  // valid while frames run; they are set again after each GameStartGame.
  void CursorBindTargets() override {
    GameLoop.Cursor.Menu = &TheMenu();
    GameLoop.Cursor.Interface = &GameInterface;
  }

  void MenuLoad() override { TheMenu().Load(); }
  void MenuRelease() override { TheMenu().Release(); }
  void MenuFrame() override { TheMenu().Frame(); }
  void MenuUpdateMusic(bool force) override { TheMenu().UpdateMusic(force); }
  bool MenuIntroDone() override { return TheMenu().IntroDone != 0; }
  double MenuFadeValue() override { return MenuFade; }
  void MenuOnChar(char16_t c) override { TheMenu().OnChar(c); }

  // A negative result makes EditorBranch log the failure and go back to the game.
  int EditorInit() override { return LevelEditor.Init(0, 0, 0); }
  void EditorUpdate() override { LevelEditor.Update(); }
  void EditorRender() override { LevelEditor.Render(); }
  void EditorReleaseResources() override { LevelEditor.ReleaseResources(); }
  void EditorToggleMirrorHouses() override { EditorMirrorHouses = !EditorMirrorHouses; }
};

}  // namespace

// The static keeps the object alive after this returns, which SetFrameTargets needs because it
// stores only the address.
FrameTargets& GameTargets() {
  static GameFrameTargets targets;
  return targets;
}

// WindowProc asks this before it resumes music in the menu state. The call builds the menu if
// nothing has asked for it yet.
bool MenuIsLoaded() { return TheMenu().Loaded != 0; }
