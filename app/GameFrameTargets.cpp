#include "app/GameFrameTargets.h"

#include <string>

#include "app/AppMain.h"
#include "app/AppObjects.h"
#include "app/LevelHandover.h"
#include "app/LoadingScreen.h"
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Render.h"
#include "engine/GE_Timer.h"
#include "platform/ini/ini.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SoundBank.h"

namespace {

// Drives the engine and the player data for real. The level, the game loop, the in-game interface, the
// cursor, the menu and the editor join this binding as they are built; until then their
// operations have nothing to do. Without a menu there is no intro to wait for, so the overlay (cursor,
// frame rate, trails, fade) is drawn from the first frame.
class GameFrameTargets final : public FrameTargets {
 public:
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
  void SetRenderPass(uint8_t) override {}
  bool FullScreenOn() override { return FullScreen != 0; }
  void SetPaused(int32_t paused) override { Paused = paused; }

  void WriteConfigInt(const char* key, int value) override {
    std::string config = SettingsFolder + "Config.ini";
    std::string text = std::to_string(value);
    WritePrivateProfileStringA("CONFIG", key, text.c_str(), config.c_str());
  }

  void StopMusic() override {
    if (pMusic) pMusic->Stop();
  }
  void PlayCheatSound() override {
    if (pSoundCheat) pSoundCheat->Play(false, 0, 1, true);
  }

  bool IsLastLevel() override { return TheProfile().IsLastLevel(); }
  bool SelectLevel(int pack, int level, bool random) override {
    return TheProfile().SelectLevel(static_cast<uint32_t>(pack), static_cast<uint32_t>(level), random);
  }
  void StepLevelForward() override { TheProfile().StepLevel(true, false, true); }
  void StepLevelBackward() override { TheProfile().StepLevel(true, true, true); }
  void UnlockPackLevels() override { TheProfile().UnlockPackLevels(); }
  void CopyLevel() override { TheProfile().CopyLevel(); }
  bool PasteLevel() override { return TheProfile().PasteLevel(); }
  int PackCount() override { return static_cast<int>(TheProfile().Packs.size()); }
  int PackLevelIndex(int pack) override {
    const auto& last = TheProfile().PackLevelIndex;
    return pack >= 0 && static_cast<size_t>(pack) < last.size() ? last[static_cast<size_t>(pack)] : 0;
  }
  void SaveProfile() override { TheProfile().SaveProfile(); }
  int PackIndex() override { return static_cast<int>(TheProfile().PackIndex); }
  int LevelIndex() override { return static_cast<int>(TheProfile().GetLevelIndex()); }
  int PackWorldIndex() override { return static_cast<int>(TheProfile().GetWorldIndex()); }
  void SetWorldIndex(int value) override { WorldIndex = value; }

  void LoadCurrentLevel(bool full) override { ::LoadCurrentLevel(full); }
  void StoreEditedLevel() override { ::StoreEditedLevel(); }

  void DrawLoadingScreen(bool withName) override { ::DrawLoadingScreen(withName); }
  void SetLoadingStep(int step) override { LoadingStep = step; }
  void LoadLoadingTextures() override { ::LoadLoadingTextures(); }
  void FreeLoadingTextures() override { ::FreeLoadingTextures(); }
  void FreeNameTexture() override { ::FreeNameTexture(); }

  void LevelUpdate() override { Level.Update(); }
  void LevelRender() override { Level.Render(); }
  void LevelReleaseTextures() override { Level.ReleaseTextures(); }
  void LevelLoadTextures(int allocGrids) override { Level.LoadTextures(allocGrids != 0); }
  void LevelMarkFootprints() override { Level.MarkFootprints(); }
  void LevelToggleTrees() override { Level.ShowTrees = !Level.ShowTrees; }
  void LevelToggleRocks() override { Level.ShowRocks = !Level.ShowRocks; }

  void GameReleaseGame() override {}
  void GameStartGame() override {}
  void GameStartLevel() override {}
  void GameUpdate() override {}
  void GameRender() override {}

  void InterfaceInit() override {}
  void InterfaceResetForLevel() override {}
  void InterfaceReleaseAll() override {}
  void InterfaceUpdate() override {}
  void InterfaceRender() override {}
  bool InterfacePausePanelShown() override { return false; }
  bool InterfaceHelpPanelShown() override { return false; }
  double GameFadeValue() override { return 100.0; }

  void CursorRender() override {}
  void CursorSetPanels(uint8_t, uint8_t) override {}
  void CursorBindTargets() override {}

  void MenuLoad() override { MenuReloadPending = 0; }
  void MenuRelease() override {}
  void MenuFrame() override {}
  void MenuUpdateMusic(bool) override {}
  bool MenuIntroDone() override { return true; }
  double MenuFadeValue() override { return 100.0; }
  void MenuOnChar(char16_t) override {}

  void EditorInit() override {}
  void EditorUpdate() override {}
  void EditorRender() override {}
  void EditorReleaseResources() override {}
  void EditorToggleMirrorHouses() override {}
};

}  // namespace

FrameTargets& GameTargets() {
  static GameFrameTargets targets;
  return targets;
}

bool MenuIsLoaded() { return false; }
