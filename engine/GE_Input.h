// The keyboard and mouse devices, kept acquired while the window is active, and the typed-key history
// in which the window procedure finds typed words. The devices are process-wide; the class holds nothing.
#pragma once

#include <cstdint>

#include "platform/input/dinput.h"
#include "platform/win/win.h"

constexpr int kTypedKeysLength = 30;

extern IDirectInput8A* pDirectInput;
extern IDirectInputDevice8A* pKeyboard;  // c_dfDIKeyboard: 256 bytes by DIK code, 0x80 while down
extern IDirectInputDevice8A* pMouse;     // c_dfDIMouse2: relative x, y, wheel, then 8 buttons
// The last 30 typed keys, oldest first; 30 '0' characters at start and after every match.
extern char TypedKeys[kTypedKeysLength + 1];

class GE_Input {
 public:
  // 0, or the result of the first set-up call that failed. The instance is not used: DirectInput gets the
  // program's own module.
  HRESULT Init(HINSTANCE instance, HWND hWnd);
  // Acquires both devices when flag is nonzero, else unacquires them. Results are not examined: a
  // foreground device cannot be acquired while the window is in the background, and the next
  // activation tries again.
  HRESULT Acquire(BOOL flag);
  void Release();
  void AppendTypedKey(char c);
  // True when the history ends with `word` (case significant); the history is then reset.
  bool MatchTypedWord(const char* word);
};

extern GE_Input Input;
