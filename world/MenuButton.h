// The textured push button of the menus and the in-game panels: a three-piece frame around a caption from
// the string table, fading with its owner's screen, with hover, pressed and disabled looks. All buttons share
// one set of textures and four caption fonts, loaded by the first button and released by the last.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GE_Font.h"
#include "engine/GE_Render.h"

constexpr int kButtonTextureCount = 24;

extern int32_t MenuButtonCount;
extern SpriteRecord ButtonTextures[kButtonTextureCount];
extern GE_Font ButtonFont, ButtonFontDisabled, ButtonFontHover, ButtonFontPressed;
// Where Update reports that a button is hovered; owners point it at their own byte.
extern uint8_t* pButtonHoverFlag;

class MenuButton : public GE_Render {
 public:
  MenuButton(const char* name, const char16_t* caption, uint8_t flag, uint8_t style);
  ~MenuButton();
  MenuButton(const MenuButton&) = delete;
  MenuButton& operator=(const MenuButton&) = delete;

  void Update(RECT pointer, int32_t dx, int32_t dy, bool shown);
  void UpdateHidden();
  bool Press(RECT pointer);
  bool Release(RECT pointer);
  bool HitTest(RECT pointer) const;

  int32_t X = 0, Y = 0;
  bool Enabled = false;
  bool Shown = false;
  bool Visible = false;
  uint8_t Flag = 0;
  uint8_t Style = 0;
  double Alpha = 0.0;
  uint32_t Colour = 0x00FFFFFF;
  std::u16string Caption;
  RECT HitRect{0, 0, 0, 0};
  bool Pressed = false;
  double SpeedApear = 0.0, SpeedDisapear = 0.0;
  bool Hovered = false;

 private:
  void DrawFrame(bool hit, int32_t dx, int32_t dy);
  // The shared resources were there and this button counts itself among the live ones. A button whose
  // shared load failed draws nothing and answers no pointer.
  bool Built = false;
};
