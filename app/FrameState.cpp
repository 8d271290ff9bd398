#include "app/FrameState.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

FrameTargets* g_targets = nullptr;

// Loads a level of the menu pack without losing the player's selection.
void LoadMenuPackLevel(FrameTargets& t, bool random, bool full) {
  int pack = t.PackIndex();
  int level = t.LevelIndex();
  t.SelectLevel(0, 0, random);
  t.LoadCurrentLevel(full);
  t.SelectLevel(pack, level, false);
}

// The level, the game loop and the interface update; then the cursor learns which panels are open.
void UpdateWorld(FrameTargets& t) {
  t.LevelUpdate();
  t.GameUpdate();
  t.InterfaceUpdate();
  t.CursorSetPanels(t.InterfacePausePanelShown() ? 1 : 0, t.InterfaceHelpPanelShown() ? 1 : 0);
}

void RenderWorld(FrameTargets& t) {
  t.ResetTrailMarks();
  t.LevelRender();
  t.GameRender();
  t.InterfaceRender();
}

// Cursor, frame rate, trails and the fade quad over the picture.
void DrawOverlay(FrameTargets& t, double fade) {
  t.SetRenderPass(1);
  t.CursorRender();
  if (ShowFpsOn) t.DrawFps(5, 5, kOpaqueWhite);
  t.UpdateTrails();
  if (uint32_t color = FadeQuadColor(fade)) t.FillScreen(color);
}

// The current level into the level globals (all of it, or only its grids) and started.
void StartCurrentLevel(FrameTargets& t, bool full) {
  t.LoadCurrentLevel(full);
  t.GameStartLevel();
  t.InterfaceResetForLevel();
}

void SwitchDepth(FrameTargets& t) {
  DepthSwitchRequest = 0;
  t.ClearScreen(kOpaqueBlack);
  t.StopMusic();
  t.GameReleaseGame();
  t.InterfaceResetForLevel();
  t.InterfaceReleaseAll();
  t.LevelReleaseTextures();
  t.MenuRelease();
  t.FreeLoadingTextures();
  ScreenDepth = ScreenDepth == 32 ? 16 : 32;
  t.ReInitDevice(800, 600, ScreenDepth, VSyncOn);
  t.WriteConfigInt("Depth", ScreenDepth);
  t.WriteConfigInt("VSync", VSyncOn);
  LoadMenuPackLevel(t, true, true);
  t.LoadLoadingTextures();
  t.GameStartGame();
  t.InterfaceInit();
  t.InterfaceResetForLevel();
  t.MenuLoad();
  t.CursorBindTargets();
}

void MenuBranch(FrameTargets& t) {
  if (MenuReloadPending) {
    t.ClearScreen(kOpaqueBlack);
    t.StopMusic();
    t.DrawLoadingScreen(false);
    t.SetLoadingStep(1);
    t.DrawLoadingScreen(true);
    t.InterfaceResetForLevel();
    t.MenuLoad();  // clears MenuReloadPending
    LoadMenuPackLevel(t, true, false);
    t.GameStartLevel();
    t.InterfaceResetForLevel();
    t.SetPaused(0);
  }
  if (FirstFrame) {
    LoadMenuPackLevel(t, false, true);
    t.GameStartGame();
    t.InterfaceInit();
    t.InterfaceResetForLevel();
    t.CursorBindTargets();
    FirstFrame = 0;
    t.SetLoadingStep(12);
    t.DrawLoadingScreen(true);
    t.FreeNameTexture();
  }
  t.MenuUpdateMusic(false);
  UpdateWorld(t);
  t.BeginScene();
  if (t.MenuIntroDone()) RenderWorld(t);
  t.MenuFrame();
  // The intro may end inside MenuFrame; the overlay follows the state it leaves.
  if (t.MenuIntroDone()) DrawOverlay(t, t.MenuFadeValue());
  t.EndScene();
  if (GameState == Game) StartCurrentLevel(t, false);
}

void GameBranch(FrameTargets& t) {
  if (GameRestartPending) {
    t.LoadCurrentLevel(true);
    t.GameStartLevel();
    t.InterfaceInit();
    t.InterfaceResetForLevel();
    GameRestartPending = 0;
  }
  t.MenuUpdateMusic(false);
  UpdateWorld(t);
  t.BeginScene();
  RenderWorld(t);
  DrawOverlay(t, t.GameFadeValue());
  t.EndScene();

  bool backToMenu = BackToMenuRequest != 0;
  if (LevelCompletedRequest) {
    if (!CurrentLevelIsLast) {
      t.StepLevelForward();
      t.SaveProfile();
      StartCurrentLevel(t, false);
      LevelCompletedRequest = 0;
    } else {
      LevelCompletedRequest = 0;
      if (t.SelectLevel(t.PackIndex() + 1, 0, false)) {
        t.SetWorldIndex(t.PackWorldIndex());
        t.LevelReleaseTextures();
        t.InterfaceReleaseAll();
        GameRestartPending = 1;
      } else {
        t.SaveProfile();
        MenuReloadPending = 1;
        backToMenu = true;
      }
    }
  }
  if (backToMenu) {
    BackToMenuRequest = 0;
    GameState = Menu;
    t.ClearScreen(kOpaqueBlack);
  }
  if (EnterEditorRequest) {
    EnterEditorRequest = 0;
    t.LevelReleaseTextures();
    t.InterfaceReleaseAll();
    // A pause panel left open would freeze the editor's scrolling and cursor.
    t.SetPaused(0);
    GameState = Editor;
    LeaveEditorRequest = 0;
    EditorInitPending = 1;
    t.ClearScreen(kOpaqueBlack);
  }
}

// Back to the game, which loads the level fully on its next frame, so the level's textures go first.
void LeaveEditor(FrameTargets& t) {
  t.EditorReleaseResources();
  t.LevelReleaseTextures();
  GameRestartPending = 1;
  GameState = Game;
}

void EditorBranch(FrameTargets& t) {
  if (EditorInitPending) {
    EditorInitPending = 0;
    t.LoadCurrentLevel(true);
    t.LevelMarkFootprints();
    if (t.EditorInit() < 0) {
      // Without its panel the editor has no way out: back to the game, with nothing edited to store.
      t.LogLine("Editor -> Init   FAILED\n");
      LeaveEditor(t);
      t.ClearScreen(kOpaqueBlack);
      return;
    }
  }
  if (EditorRebuildRequest) {
    t.LevelReleaseTextures();
    t.LevelLoadTextures(0);
    EditorRebuildRequest = 0;
  }
  t.BeginScene();
  t.LevelUpdate();
  t.LevelRender();
  t.EditorUpdate();
  t.EditorRender();
  t.EndScene();
  if (LeaveEditorRequest) {
    t.StoreEditedLevel();
    LeaveEditor(t);
  }
}

}  // namespace

void SetFrameTargets(FrameTargets* targets) { g_targets = targets; }
FrameTargets* GetFrameTargets() { return g_targets; }

uint32_t FadeQuadColor(double fade) {
  double v = 255.0 - fade * 2.55;
  if (!(v > 0.0)) return 0;
  auto alpha = static_cast<uint32_t>(v);  // truncation, as the quad's alpha byte
  if (alpha > 255) alpha = 255;
  return alpha << 24;
}

int32_t RenderFrame() {
  if (!g_targets) return 0;
  FrameTargets& t = *g_targets;
  if (DepthSwitchRequest && t.FullScreenOn() && GameState == Menu) SwitchDepth(t);
  if (!t.HasDevice()) return 0;
  if (int skip = t.CheckDevice()) return skip;
  t.StepTimer();
  CurrentLevelIsLast = t.IsLastLevel() ? 1 : 0;
  switch (GameState) {
    case Menu:
      MenuBranch(t);
      break;
    case Game:
      GameBranch(t);
      break;
    case Editor:
      EditorBranch(t);
      break;
    default:
      break;
  }
  return t.Present();
}
