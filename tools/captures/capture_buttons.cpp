// Draws four buttons (normal, hover, pressed, disabled) over a panel colour and presents a few frames, so
// that a headless run with BRINDLEMOOR_CAPTURE writes the row as a picture. Run with BRINDLEMOOR_ROOT set to
// a game folder and BRINDLEMOOR_HEADLESS=1.
#include <cstdio>
#include <memory>

#include "world/MenuButton.h"
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Timer.h"

int main() {
  FullScreen = 0;
  D3DManaged = 1;
  if (!Window.Create("Brindlemoor", GetModuleHandleA(nullptr), DefWindowProcA, 0, 0, 800, 600, 101) ||
      InitD3D(800, 600, 32, 0) != 0) {
    std::fprintf(stderr, "bm_capture_buttons: no device\n");
    return 1;
  }
  uint8_t hover = 0;
  pButtonHoverFlag = &hover;
  const char16_t* captions[4] = {u"Play", u"Options", u"High Scores", u"Exit"};
  std::unique_ptr<MenuButton> buttons[4];
  for (int i = 0; i < 4; ++i) buttons[i] = std::make_unique<MenuButton>("CaptureRow", captions[i], 0, 0);
  if (MenuButtonCount != 4) {
    std::fprintf(stderr, "bm_capture_buttons: the button textures did not load\n");
    return 1;
  }
  buttons[2]->Press(buttons[2]->HitRect);
  buttons[3]->Enabled = false;
  UiStep = 6.0;  // fade in within a few frames
  const RECT away{-100, -100, -99, -99};
  for (int frame = 0; frame < 8; ++frame) {
    MainRender.Clear(0xFF23305C);
    MainRender.BeginScene();
    for (int i = 0; i < 4; ++i) {
      // Every button stands at its default place; each is drawn in its own row by the owner's offset.
      RECT pointer = i == 1 ? buttons[i]->HitRect : away;
      buttons[i]->Update(pointer, 400 - buttons[i]->X, 150 + 100 * i - buttons[i]->Y, true);
    }
    MainRender.EndScene();
    MainRender.Present();
  }
  for (auto& b : buttons) b.reset();
  Cleanup();
  DestroyWindow(hWnd);
  return 0;
}
