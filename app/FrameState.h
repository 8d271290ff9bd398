// The per-frame state machine: RenderFrame consumes the request flags (world/AppState.h) at fixed points of
// the frame and is the one writer of GameState besides the menu's start-game fade-out.
#pragma once

#include <cstdint>

#include "world/AppState.h"

// Everything the frame drives. The program binds the real engine, menu, level, game loop, interface,
// cursor and editor; tests bind recorders. Each operation names the object and call it stands for.
class FrameTargets {
 public:
  virtual ~FrameTargets() = default;

  // Device and drawing.
  virtual bool HasDevice() = 0;
  virtual int CheckDevice() = 0;  // 0 go on, 1 skip this frame
  virtual void ReInitDevice(int width, int height, int depth, int vsync) = 0;
  virtual void ClearScreen(uint32_t argb) = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  virtual int Present() = 0;
  virtual void FillScreen(uint32_t argb) = 0;
  virtual void DrawFps(int x, int y, uint32_t argb) = 0;
  virtual void ResetTrailMarks() = 0;
  virtual void UpdateTrails() = 0;
  virtual void StepTimer() = 0;  // AppTimer.Update
  virtual void SetRenderPass(uint8_t pass) = 0;
  virtual bool FullScreenOn() = 0;
  virtual void SetPaused(int32_t paused) = 0;
  virtual void LogLine(const char* text) = 0;  // the log file

  // Settings folder's Config.ini, section CONFIG.
  virtual void WriteConfigInt(const char* key, int value) = 0;

  // Music (the menu's music object) and the sound bank's cheat sound.
  virtual void StopMusic() = 0;
  virtual void PlayCheatSound() = 0;

  // Player data.
  virtual bool IsLastLevel() = 0;
  virtual bool SelectLevel(int pack, int level, bool random) = 0;
  virtual void StepLevelForward() = 0;   // move, forwards, record progress
  virtual void StepLevelBackward() = 0;  // move, backwards, record progress
  virtual void UnlockPackLevels() = 0;   // CMenu::UnlockPackLevels
  virtual void CopyLevel() = 0;
  virtual bool PasteLevel() = 0;
  virtual int PackCount() = 0;
  virtual int PackLevelIndex(int pack) = 0;  // the level last selected in that pack
  virtual void SaveProfile() = 0;
  virtual int PackIndex() = 0;
  virtual int LevelIndex() = 0;
  virtual int PackWorldIndex() = 0;  // the current level's world
  virtual void SetWorldIndex(int world) = 0;

  // Level hand-over.
  virtual void LoadCurrentLevel(bool full) = 0;
  virtual void StoreEditedLevel() = 0;

  // Loading screen.
  virtual void DrawLoadingScreen(bool withName) = 0;
  virtual void SetLoadingStep(int step) = 0;  // LoadingStep = step, without drawing
  virtual void LoadLoadingTextures() = 0;
  virtual void FreeLoadingTextures() = 0;
  virtual void FreeNameTexture() = 0;

  // The level (CLevel).
  virtual void LevelUpdate() = 0;
  virtual void LevelRender() = 0;
  virtual void LevelReleaseTextures() = 0;
  virtual void LevelLoadTextures(int arg) = 0;
  virtual void LevelMarkFootprints() = 0;
  virtual void LevelToggleTrees() = 0;  // ShowTrees
  virtual void LevelToggleRocks() = 0;  // ShowRocks

  // The game loop (CGameLoop).
  virtual void GameReleaseGame() = 0;
  virtual void GameStartGame() = 0;
  virtual void GameStartLevel() = 0;
  virtual void GameUpdate() = 0;
  virtual void GameRender() = 0;

  // The in-game interface (CInterface).
  virtual void InterfaceInit() = 0;  // Init(0, 0, 0)
  virtual void InterfaceResetForLevel() = 0;
  virtual void InterfaceReleaseAll() = 0;
  virtual void InterfaceUpdate() = 0;
  virtual void InterfaceRender() = 0;
  virtual bool InterfacePausePanelShown() = 0;
  virtual bool InterfaceHelpPanelShown() = 0;
  virtual double GameFadeValue() = 0;

  // The game cursor (CGameCursor).
  virtual void CursorRender() = 0;
  virtual void CursorSetPanels(uint8_t pauseOpen, uint8_t helpOpen) = 0;
  virtual void CursorBindTargets() = 0;  // its Interface and Menu pointers

  // The menu (CMenu).
  virtual void MenuLoad() = 0;
  virtual void MenuRelease() = 0;
  virtual void MenuFrame() = 0;  // may set GameState to Game
  virtual void MenuUpdateMusic(bool force) = 0;
  virtual bool MenuIntroDone() = 0;
  virtual double MenuFadeValue() = 0;
  virtual void MenuOnChar(char16_t unit) = 0;  // CMenu::OnChar(unit, true)

  // The level editor (CEditor).
  virtual int EditorInit() = 0;  // Init(0, 0, 0): 0, or a failure code
  virtual void EditorUpdate() = 0;
  virtual void EditorRender() = 0;
  virtual void EditorReleaseResources() = 0;
  virtual void EditorToggleMirrorHouses() = 0;  // EditorMirrorHouses
};

// The targets RenderFrame drives; the program sets them once at start-up.
void SetFrameTargets(FrameTargets* targets);
FrameTargets* GetFrameTargets();

// One frame. The result is the present's (or the device check's when the frame was skipped).
int32_t RenderFrame();

// The black quad over the picture for a fade of 0 (black) to 100 (clear): its colour, or 0 for none.
uint32_t FadeQuadColor(double fade);
