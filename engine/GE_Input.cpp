/*
 * Creates the keyboard and mouse devices, acquires and unacquires them together, and keeps a
 * fixed-length history of typed characters. Init comes before Acquire, which skips devices that do
 * not exist; Release also undoes a partial Init. AppendTypedKey feeds the history that
 * MatchTypedWord tests.
 */
#include "engine/GE_Input.h"

#include <cstring>
#include <string_view>

// Display setting from Config.ini: full screen takes the mouse exclusively.
extern int32_t FullScreen;

IDirectInput8A* pDirectInput = nullptr;
IDirectInputDevice8A* pKeyboard = nullptr;
IDirectInputDevice8A* pMouse = nullptr;
char TypedKeys[kTypedKeysLength + 1] = "000000000000000000000000000000";

GE_Input Input;

namespace {

void ResetTypedKeys() {
  std::memset(TypedKeys, '0', kTypedKeysLength);
  TypedKeys[kTypedKeysLength] = '\0';
}

}  // namespace

// Each device gets its data format before anyone acquires it, since DirectInput cannot acquire a
// device without one. A failure leaves the objects made so far in place, for Release to free.
HRESULT GE_Input::Init(HINSTANCE, HWND hWnd) {
  HRESULT hr = DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(&pDirectInput), nullptr);
  if (FAILED(hr)) return hr;

  if (FAILED(hr = pDirectInput->CreateDevice(GUID_SysKeyboard, &pKeyboard, nullptr))) return hr;
  if (FAILED(hr = pKeyboard->SetDataFormat(&c_dfDIKeyboard))) return hr;
  if (FAILED(hr = pKeyboard->SetCooperativeLevel(hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) return hr;

  if (FAILED(hr = pDirectInput->CreateDevice(GUID_SysMouse, &pMouse, nullptr))) return hr;
  if (FAILED(hr = pMouse->SetDataFormat(&c_dfDIMouse2))) return hr;
  DWORD mouseLevel = FullScreen ? DISCL_EXCLUSIVE | DISCL_FOREGROUND : DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
  if (FAILED(hr = pMouse->SetCooperativeLevel(hWnd, mouseLevel))) return hr;
  return 0;
}

HRESULT GE_Input::Acquire(BOOL flag) {
  for (IDirectInputDevice8A* device : {pKeyboard, pMouse}) {
    if (!device) continue;
    if (flag)
      device->Acquire();
    else
      device->Unacquire();
  }
  return 0;
}

// The devices go before the DirectInput object, and the pointers are nulled so that a second call
// does nothing.
void GE_Input::Release() {
  if (!pDirectInput) return;
  for (IDirectInputDevice8A** device : {&pKeyboard, &pMouse}) {
    if (!*device) continue;  // a failed Init may have stopped before this device
    (*device)->Unacquire();
    (*device)->Release();
    *device = nullptr;
  }
  pDirectInput->Release();
  pDirectInput = nullptr;
}

void GE_Input::AppendTypedKey(char c) {
  // The ranges overlap, hence memmove: 29 characters move left and the terminator at index 30
  // stays.
  std::memmove(TypedKeys, TypedKeys + 1, kTypedKeysLength - 1);
  TypedKeys[kTypedKeysLength - 1] = c;
}

// A word of 4 characters is compared with the history from index 26. Null counts as the empty
// word, which matches and resets the history.
bool GE_Input::MatchTypedWord(const char* word) {
  size_t n = word ? std::strlen(word) : 0;
  // A word longer than the history is compared as the empty string, which only the empty word equals.
  std::string_view tail =
      n > kTypedKeysLength ? std::string_view() : std::string_view(TypedKeys + kTypedKeysLength - n, n);
  if (tail != std::string_view(word ? word : "", n)) return false;
  ResetTypedKeys();
  return true;
}
