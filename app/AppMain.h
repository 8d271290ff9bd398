// Program entry, start-up, the message loop and shutdown.
#pragma once

#include <cstdint>

#include "engine/GE_Sound.h"
#include "platform/win/win.h"

extern HINSTANCE AppInstance;
extern int32_t AppActive;  // 1 while the window is not minimised, as the last activation reported
extern int32_t NamePosX, NamePosY;
extern int32_t TypedCodePage;

constexpr const char* kAppTitle = "Brindlemoor";

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
HRESULT InitApp();
// Start-up once the device is made: input, the logo sequence, the loading screen and the menu. Without a
// device none of them runs. A negative result ends start-up.
HRESULT StartScreens();
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
