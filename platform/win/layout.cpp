// Keyboard layouts: the one installed layout is US English, which TranslateMessage types with.
#include <cctype>
#include <cstring>

#include "platform/win/win.h"

namespace {

const HKL kUs = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));
constexpr char kUsName[] = "00000409";

}  // namespace

int GetKeyboardLayoutList(int count, HKL* list) {
  if (count <= 0) return 1;
  if (!list) return 0;
  list[0] = kUs;
  return 1;
}

BOOL GetKeyboardLayoutNameA(LPSTR name) {
  if (!name) return FALSE;
  std::memcpy(name, kUsName, sizeof(kUsName));
  return TRUE;
}

HKL GetKeyboardLayout(DWORD) { return kUs; }

HKL ActivateKeyboardLayout(HKL layout, UINT) {
  // Stepping with HKL_NEXT wraps round the single layout; the answer is the layout active before.
  if (layout == HKL_NEXT || layout == kUs) return kUs;
  return nullptr;
}

HKL LoadKeyboardLayoutA(LPCSTR name, UINT) {
  // A layout that is not installed gives the system's default one, as documented.
  return name ? kUs : nullptr;
}

BOOL UnloadKeyboardLayout(HKL layout) { return layout == kUs ? TRUE : FALSE; }

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  const char* x = a ? a : "";
  const char* y = b ? b : "";
  for (;; ++x, ++y) {
    int cx = std::tolower(static_cast<unsigned char>(*x));
    int cy = std::tolower(static_cast<unsigned char>(*y));
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
  }
}
