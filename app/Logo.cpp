/*
 * Plays a sequence of picture screens in a blocking loop that ends after the highest screen number
 * in use. Load must come before Run: it fills parallel arrays in which one index describes one
 * picture, and pictures with the same screen number are shown together. Run fades and holds each
 * screen through DrawScreen and polls SkipPressed between frames. The textures stay loaded until
 * the destructor releases them.
 */
#include "app/Logo.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/GE_Input.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "platform/input/dinput.h"
#include "platform/time/time.h"
#include "platform/win/win.h"
#include "world/Colour.h"

namespace {

constexpr const char* kLogoIni = "data\\config\\logo.ini";

// Read as text because the integer call would drop the fraction: 2.5 would come back as 2.
double ReadDecimal(const char* section, const char* key) {
  char text[256] = {};
  GetPrivateProfileStringA(section, key, "", text, sizeof(text), kLogoIni);
  return plat::ParseDouble(text);
}

}  // namespace

// Zero is a real screen number, so a slot without a picture needs a value that Run never asks for.
CLogo::CLogo() { std::fill(std::begin(Screens), std::end(Screens), kEmptySlot); }

CLogo::~CLogo() {
  for (SpriteRecord* r : Loaded)
    if (r->Texture) {
      r->Texture->Release();
      r->Texture = nullptr;
    }
}

void CLogo::Load() {
  Centered = GetPrivateProfileIntA("COMMON", "centered", 0, kLogoIni) != 0;
  SpeedAppear = ReadDecimal("COMMON", "LogoSpeedAppear");
  SpeedDisappear = ReadDecimal("COMMON", "LogoSpeedDisappear");
  for (int i = 0; i < kSlots; ++i) {
    std::string section = "Logo_" + std::to_string(i + 1);
    char value[255] = {};
    GetPrivateProfileStringA(section.c_str(), "path", "", value, sizeof(value), kLogoIni);
    std::string path = std::string("data/") + value;
    if (path == "data/") {
      Screens[i] = kEmptySlot;
      continue;
    }
    std::replace(path.begin(), path.end(), '/', '\\');
    if (FAILED(LoadTexture(&Pictures[i], path.c_str()))) return;  // this slot and the later ones stay empty
    Loaded.push_back(&Pictures[i]);
    // The call returns an unsigned value; the cast brings back negative positions such as -20.
    Positions[i][0] = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "position_X", 0, kLogoIni));
    Positions[i][1] = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "position_Y", 0, kLogoIni));
    HoldSeconds[i] = ReadDecimal(section.c_str(), "sleep_sec");
    auto screen = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "screen", 0, kLogoIni));
    // Every screen number up to the highest costs half a second, so an absurd one would stall start-up.
    Screens[i] = screen >= 0 && screen <= 999 ? screen : kEmptySlot;
  }
}

// Returns false when no slot has this number, though a black frame is still presented. Run uses
// this to pass over gaps in the numbering.
bool CLogo::DrawScreen(int32_t screen, double alpha) {
  Clear(0xFF000000);
  BeginScene();
  const uint32_t colour = WhiteWithAlpha(alpha);
  bool drawn = false;
  for (int i = 0; i < kSlots; ++i) {
    if (Screens[i] != screen) continue;
    DrawSprite(Pictures[i], Positions[i][0], Positions[i][1], false, Centered, colour);
    drawn = true;
  }
  EndScene();
  Present();
  return drawn;
}

// The first slot with this number decides for the whole screen; hold times of later slots are
// ignored.
int32_t CLogo::GetHoldTime(int32_t screen) const {
  for (int i = 0; i < kSlots; ++i)
    if (Screens[i] == screen) {
      // The hold comes from logo.ini: a value beyond the 32-bit range holds as long as possible.
      double ms = HoldSeconds[i] * 1000.0;
      if (!(ms > 0.0)) return 0;
      return ms < 2147483647.0 ? static_cast<int32_t>(ms) : INT32_MAX;
    }
  return 0;
}

// Tests what is down now, not a new press, so a key still held skips the next screen too.
bool CLogo::SkipPressed() {
  uint8_t keys[256] = {};
  DIMOUSESTATE2 mouse{};
  if (pKeyboard) pKeyboard->GetDeviceState(sizeof(keys), keys);
  if (pMouse) pMouse->GetDeviceState(sizeof(mouse), &mouse);
  bool pressed = (mouse.rgbButtons[0] & 0x80) || (mouse.rgbButtons[1] & 0x80);
  for (uint8_t k : keys) pressed = pressed || (k & 0x80);
  if (!pressed) return false;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  return true;
}

void CLogo::Run() {
  SetBrightness(100);
  Sleep(500);
  int32_t last = -1;
  for (int32_t s : Screens) last = std::max(last, s);
  for (int32_t screen = 0;; ++screen) {
    Sleep(500);
    double alpha = 0.0;
    bool skipped = false;
    for (;;) {
      Timer.Update();
      // Clamping makes the exact test against 255 work: steps of 100 give 100, 200, 255.
      alpha = std::min(255.0, alpha + FrameStep * SpeedAppear);
      if (!DrawScreen(screen, alpha) || alpha == 255.0) break;
      if (SkipPressed()) {
        skipped = true;
        break;
      }
    }
    bool drawn = DrawScreen(screen, alpha);
    if (!skipped) {
      if (drawn) {
        // Waiting in slices of 10 ms keeps the skip responsive: 2.5 seconds become 250 polls.
        int n = GetHoldTime(screen) / 10;
        for (int i = 0; i < n && !skipped; ++i) {
          if (SkipPressed())
            skipped = true;
          else
            Sleep(10);
        }
      }
      if (!skipped) {
        for (;;) {
          Timer.Update();
          alpha = std::max(0.0, alpha - FrameStep * SpeedDisappear);
          if (!DrawScreen(screen, alpha) || alpha == 0.0 || SkipPressed()) break;
        }
      }
    }
    // Also reached after a skip, so the picture is gone before the next pause.
    DrawScreen(screen, 0);
    if (last <= screen) break;
  }
}
