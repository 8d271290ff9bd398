#include "app/AppMain.h"

#include <cstdio>
#include <string>

#include "app/AppObjects.h"
#include "app/FrameState.h"
#include "app/GameFrameTargets.h"
#include "app/Keyboard.h"
#include "app/LoadingScreen.h"
#include "app/Logo.h"
#include "editor/Editor.h"
#include "engine/GE_Input.h"
#include "engine/GE_Log.h"
#include "engine/GE_Render.h"
#include "gameplay/GameCursor.h"
#include "gameplay/GameLoop.h"
#include "gameplay/InitGame.h"
#include "gameplay/Interface.h"
#include "menus/Menu.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "world/DefinitionNumbers.h"
#include "world/SoundBank.h"

HINSTANCE AppInstance = nullptr;
int32_t AppActive = 0;
int32_t NamePosX = 0, NamePosY = 0;
int32_t TypedCodePage = 1250;

namespace {

int ConfigInt(const char* key, int fallback) {
  std::string config = SettingsFolder + "Config.ini";
  return static_cast<int>(GetPrivateProfileIntA("CONFIG", key, fallback, config.c_str()));
}

void ReportToLog(const std::string& line) {
  if (pLog) pLog->Write("%s\n", line.c_str());
}

// Once the log is closed (or start-up failed), what is still reported, such as the last save at exit,
// goes to standard error.
void ReportToStderr(const std::string& line) { std::fprintf(stderr, "%s: %s\n", kAppTitle, line.c_str()); }

void MessageLoop() {
  MSG msg{};
  for (;;) {
    if (AppActive) {
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      } else {
        RenderFrame();
      }
    } else {
      // Minimised: no frames until a message arrives and the window is active again.
      if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void Shutdown() {
  // Everything that holds textures lets go of them while the device still exists.
  GameLoop.ReleaseGame();
  GameInterface.ReleaseAll();
  // Leaving the editor keeps its pictures for the game's next residency pass; at shutdown none follows.
  if (LevelEditor.InitGame) LevelEditor.InitGame->ReleaseTextures();
  LevelEditor.ReleaseResources();
  TheMenu().Release();
  GameLoop.ReleaseTextures();
  GE_Render::ClearDrawQueue();
  Input.Release();
  Cleanup();
  plat::fs::SetReporter(&ReportToStderr);
  if (pLog) {
    pLog->Close();
    delete pLog;
    pLog = nullptr;
  }
  FreeSoundBank();
  delete pMusic;
  pMusic = nullptr;
  UnregisterClassA(kAppTitle, Window.ClassRecord.hInstance);
  ShellExecuteA(nullptr, "open", "exit.url", nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

HRESULT StartScreens() {
  // Everything below draws or loads textures; without a device every frame ends at once anyway.
  if (!pd3dDevice) return 0;
  HRESULT hr = Input.Init(AppInstance, hWnd);
  if (hr < 0) {
    Input.Release();
    return hr;
  }
  Input.Acquire(TRUE);
  if (GameState == Menu) {
    CLogo logo;
    logo.Load();
    logo.Run();
  }
  LoadLoadingTextures();
  LoadNameTexture();
  DrawLoadingScreen(true);
  LoadingStep = 1;
  DrawLoadingScreen(true);
  if (GameState == Menu) TheMenu().Load();
  return 0;
}

HRESULT InitApp() {
  ProfileStore& profile = TheProfile();
  // The gameplay and the menu show their loading steps through the shell's loading screen, and the cursor
  // hands its presses over the menu to the menu.
  LoadingStepHook = &SetLoadingStep;
  MenuLoadingStepHook = &SetLoadingStep;
  MenuMouseHooks.OnMouseMove = [](CMenu* menu, RECT pointer) { menu->OnMouseMove(pointer); };
  MenuMouseHooks.OnMouseDown = [](CMenu* menu, RECT pointer, int) { menu->OnMouseDown(pointer); };
  MenuMouseHooks.OnMouseUp = [](CMenu* menu, RECT pointer) { menu->OnMouseUp(pointer); };

  // Without its settings folder the game has nowhere for its log, settings and profile.
  if (SettingsFolder.empty()) {
    std::string text = std::string("Can't create folder - ") + SettingsFolderBlocked.c_str();
    if (plat::fs::Exists(SettingsFolderBlocked)) text += " (a file is in the way)";
    GE_Window::ShowError(text.c_str());
    return E_FAIL;
  }

  pLog = new GE_Log;
  pLog->Open(SettingsFolder + "plunkerbay.log");
  pLog->Write("====================================================\n");
  pLog->Write("%s", kAppTitle);
  pLog->Write("\n====================================================\n");
  pLog->Write("\n");
  // What was found wrong with the files before the log existed (damaged packs, a profile or Config.ini set
  // aside) is written now, and later problems as they happen.
  plat::fs::SetReporter(&ReportToLog);

  if (!ConfigUnusable.empty()) {
    const std::string text = std::string("Can't load - ") + ConfigUnusable.c_str();
    pLog->Write("%s\n", text.c_str());
    GE_Window::ShowError(text.c_str());
    return E_FAIL;
  }

  // After the log is open, which names a damaged position.
  NamePosX = ReadDefinitionInt("Name", "Xpos", 0, "Data\\Config\\MenuSurfaces.ini");
  NamePosY = ReadDefinitionInt("Name", "Ypos", 0, "Data\\Config\\MenuSurfaces.ini");

  FullScreen = ConfigInt("FullScreen", 3);
  LoadingLog = ConfigInt("LoadingLog", 3);
  D3DManaged = ConfigInt("D3DManaged", 3);

  if (!Window.Create(kAppTitle, AppInstance, WindowProc, 0, 0, 800, 600, 101)) return E_FAIL;

  // Without the menu pack there is nothing to show behind the menu.
  if (!profile.HasMenuPack()) {
    GE_Window::ShowError("Can't load - packs\\formenu.kq");
    return E_FAIL;
  }

  LoadSoundBank();
  pLog->Write("Music & Sounds Loading   OK\n\n");

  ScreenDepth = ConfigInt("Depth", 3);
  VSyncOn = ConfigInt("Vsync", 3);
  ShowFpsOn = ConfigInt("ShowFPS", 3);
  DebugCheatsOn = ConfigInt("DebugCheats", 0);

  HRESULT hr = InitD3D(800, 600, ScreenDepth, VSyncOn);
  if (hr < 0) return hr;
  Window.Show();

  SetFrameTargets(&GameTargets());
  hr = StartScreens();
  if (hr < 0) return hr;

  TypedCodePage =
      static_cast<int32_t>(GetPrivateProfileIntA("Localization", "CodePage", 1250, "Data\\Config\\MenuSurfaces.ini"));
  return 0;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  AppInstance = instance;
  if (!instance) return 0;
  if (InitApp() < 0) {
    if (pLog) pLog->Write("InitApp   FAILED");
    plat::fs::SetReporter(&ReportToStderr);
    DestroyWindow(hWnd);
    // A failed start is not a clean run: scripts and launchers see it in the exit status.
    return 1;
  }
  MessageLoop();
  Shutdown();
  return 0;
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (pMusic) pMusic->PauseMusic();
      } else if (pMusic && (GameState == Game || (GameState == Menu && MenuIsLoaded()))) {
        pMusic->Play(false, 0, 1, false);
      }
      AppActive = HIWORD(wParam) == 0 ? 1 : 0;
      Input.Acquire(AppActive);
      return 0;
    case WM_CLOSE:
      AppActive = 0;
      PostQuitMessage(0);
      return 0;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_CHAR:
      if (FrameTargets* t = GetFrameTargets()) HandleChar(*t, static_cast<uint8_t>(wParam & 0xFF), TypedCodePage);
      return 0;
    case WM_KEYDOWN:
      if (FrameTargets* t = GetFrameTargets()) HandleKeyDown(*t, static_cast<uint32_t>(wParam));
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
