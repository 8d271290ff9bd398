/*
 * Loads, draws and fades the textured menu buttons and turns pointer events into clicks. The
 * constructor takes a share in the common textures and fonts, then works out the caption, position
 * and hit rectangle once. Update is called repeatedly: it moves the fade, draws the frame and then
 * the caption over it, and tracks hovering. Press latches a button and Release reports the click,
 * both through HitTest. MenuButtonCount decides when the shared resources are loaded and released.
 */
#include "world/MenuButton.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GE_String.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/Colour.h"
#include "world/DefinitionNumbers.h"
#include "world/SoundBank.h"

int32_t MenuButtonCount = 0;
SpriteRecord ButtonTextures[kButtonTextureCount];
GE_Font ButtonFont, ButtonFontDisabled, ButtonFontHover, ButtonFontPressed;
uint8_t* pButtonHoverFlag = nullptr;

namespace {

constexpr const char* kButtonsIni = "Data\\Config\\MenuButtons.ini";

// Load order; the index of set + piece + look is set * 12 + piece * 4 + look.
const char* const kTextureStems[kButtonTextureCount] = {
    "button",        "button_a",    "button_dis",  "button_p",    "button_l",      "button_l_a",
    "button_l_dis",  "button_l_p",  "button_r",    "button_r_a",  "button_r_dis",  "button_r_p",
    "button2",       "button2_a",   "button2_dis", "button2_p",   "button2_l",     "button2_l_a",
    "button2_l_dis", "button2_l_p", "button2_r",   "button2_r_a", "button2_r_dis", "button2_r_p"};

// The values of Piece and Look are parts of an array index, so they have to stay in step with the
// order of kTextureStems.
enum Piece { kMiddle = 0, kLeft = 1, kRight = 2 };
enum Look { kNormal = 0, kHover = 1, kDisabled = 2, kPressedLook = 3 };

// Any nonzero style selects the second set. Style 1, kRight and kDisabled give 12 + 2 * 4 + 2 =
// 22, which is button2_r_dis.
const SpriteRecord& Texture(uint8_t style, Piece piece, Look look) {
  return ButtonTextures[(style ? 12 : 0) + piece * 4 + look];
}

// Clearing the record after the release makes a second call harmless and lets LoadShared's failure
// path pass over records that were never filled.
void ReleaseRecord(SpriteRecord& r) {
  if (r.Texture) r.Texture->Release();
  r = SpriteRecord{};
}

void ReleaseShared() {
  for (GE_Font* f : {&ButtonFont, &ButtonFontDisabled, &ButtonFontHover, &ButtonFontPressed}) ReleaseRecord(f->Page);
  for (SpriteRecord& r : ButtonTextures) ReleaseRecord(r);
}

// All or nothing: on a failure whatever was loaded goes again, so the next button tries afresh.
bool LoadShared() {
  // All four fonts use one glyph table, so a width measured with ButtonFont also holds for the
  // other looks.
  const char* table = "data\\menu\\fonts\\button_font.ufpt";
  ButtonFont.Load("data\\menu\\fonts\\button_font.dds", table);
  ButtonFontDisabled.Load("data\\menu\\fonts\\button_font_dis.dds", table);
  ButtonFontHover.Load("data\\menu\\fonts\\button_font_hover.dds", table);
  ButtonFontPressed.Load("data\\menu\\fonts\\button_font_pressed.dds", table);
  for (int i = 0; i < kButtonTextureCount; ++i) {
    std::string path = std::string("data\\menu\\buttons\\") + kTextureStems[i] + ".dds";
    if (FAILED(GE_BitmapLoader::LoadTexture(&ButtonTextures[i], path.c_str()))) {
      ReleaseShared();
      return false;
    }
  }
  return true;
}

// The speeds come from one common section, not from the button's own, so all buttons fade alike. A
// missing key reads as 1.
double ReadSpeed(const char* key) {
  char text[20] = {};
  GetPrivateProfileStringA("SpeedApDis", key, "1", text, sizeof(text), kButtonsIni);
  return BoundDefinitionSpeed(plat::ParseDouble(text), "SpeedApDis", key, kButtonsIni);
}

}  // namespace

MenuButton::MenuButton(const char* name, const char16_t* caption, uint8_t flag, uint8_t style) {
  // The count goes up only after a successful load. A failed button keeps its default members and
  // leaves the count at 0, so the next constructor loads again.
  if (MenuButtonCount == 0 && !LoadShared()) return;
  ++MenuButtonCount;
  Built = true;
  if (caption) {
    Caption = caption;
  } else {
    char16_t buffer[255] = {};
    ReadUiniString("Buttons", name, u"PLAY", buffer, 255, "data\\config\\unistring.uini");
    Caption = buffer;
  }
  X = ReadDefinitionInt(name, "Xpos", 600, kButtonsIni);
  Y = ReadDefinitionInt(name, "Ypos", 600, kButtonsIni);
  Alpha = 0.0;
  Flag = flag;
  Enabled = Shown = Visible = true;
  Style = style;
  Colour = 0x00FFFFFF;
  Pressed = Hovered = false;
  // X and Y are the centre of the caption. With X 600 and a width of 101 the rectangle runs from
  // 549 to 650, as both edges are cut toward zero. It is not recalculated later, so changing X, Y
  // or Caption does not move it.
  double w = ButtonFont.TextWidth(1.0, Caption.c_str());
  int32_t h = ButtonFont.CellHeight;
  HitRect.left = static_cast<LONG>(std::trunc(X - w / 2));
  HitRect.right = static_cast<LONG>(std::trunc(w / 2 + X));
  HitRect.top = Y - h / 2;
  HitRect.bottom = Y + h / 2;
  SpeedApear = ReadSpeed("SpeedApear");
  SpeedDisapear = ReadSpeed("SpeedDisapear");
}

MenuButton::~MenuButton() {
  // A button that never counted itself must not lower the count, or the textures would go while
  // others still use them.
  if (!Built) return;
  if (--MenuButtonCount == 0) ReleaseShared();
}

bool MenuButton::HitTest(RECT pointer) const { return Built && GE_Physics::RectsOverlap(pointer, HitRect); }

void MenuButton::DrawFrame(bool hit, int32_t dx, int32_t dy) {
  // Disabled wins over pressed, and pressed over hover. Update picks the caption font in the same
  // order, so the two choices must change together.
  Look look = kNormal;
  if (!Enabled)
    look = kDisabled;
  else if (Pressed)
    look = kPressedLook;
  else if (Visible && hit)
    look = kHover;
  DrawSprite(Texture(Style, kLeft, look), HitRect.left + dx - 1, Y + dy + 5, false, true, Colour);
  const SpriteRecord& middle = Texture(Style, kMiddle, look);
  // The middle is tiled from 64-pixel pieces with a last one cut to fit. A width of 230 leaves h =
  // 200, so l = 263 / 64 - 1 = 3 full tiles and a rest of 8. The rest is 1 to 64 wide, so an exact
  // multiple ends in a whole tile.
  int32_t h = HitRect.right - HitRect.left - 30;
  if (h > 0) {
    int32_t l = (h + 63) / 64 - 1;
    int32_t left = HitRect.left + dx + 15, top = HitRect.top + dy - 8;
    for (int32_t k = 0; k < l; ++k) DrawSprite(middle, left + 64 * k, top, false, false, Colour);
    RECT rest{0, 0, h - 64 * l, 64};
    DrawSprite(middle, left + 64 * l, top, false, false, Colour, nullptr, &rest);
  }
  DrawSprite(Texture(Style, kRight, look), HitRect.right + dx + 1, Y + dy + 5, false, true, Colour);
}

// dx and dy shift only the drawing; the pointer is compared with the unshifted HitRect.
void MenuButton::Update(RECT pointer, int32_t dx, int32_t dy, bool shown) {
  if (!Built) return;
  Shown = shown;
  const double twoThirds = 0.6666666666666666;
  // With UiStep and speed both 1 a call adds two thirds, so a full fade takes 383 calls. The
  // clamps keep Alpha within 0 to 255 for the colour made from it.
  if (shown && Alpha < 255.0) {
    Alpha = std::min(255.0, Alpha + UiStep * SpeedApear * twoThirds);
  } else if (!shown && Alpha > 0.0) {
    Alpha = std::max(0.0, Alpha - UiStep * SpeedDisapear * twoThirds);
  }
  Colour = WhiteWithAlpha(Alpha);
  bool hit = HitTest(pointer);
  DrawFrame(hit, dx, dy);
  if (Enabled) {
    if (Visible && hit) {
      // The flag is only ever raised here; clearing it is left to its owner.
      if (pButtonHoverFlag) *pButtonHoverFlag = 1;
      // Hovered still holds the state of the previous call, so the sound plays once on entering
      // and not on each call.
      if (!Hovered) PlayEffect(pSoundActivatebutton);
      Hovered = true;
    } else {
      Hovered = false;
    }
  }
  GE_Font* font = &ButtonFont;
  if (!Enabled)
    font = &ButtonFontDisabled;
  else if (Pressed)
    font = &ButtonFontPressed;
  else if (Visible && hit)
    font = &ButtonFontHover;
  font->DrawText(Caption.c_str(), X + dx, Y + dy, 1.0, false, true, Colour);
}

void MenuButton::UpdateHidden() {
  // Lets a fade-out run on with a pointer rectangle placed off the screen, so that the fading
  // button does not react to the mouse.
  if (!Shown) Update(RECT{-100, -100, -99, -99}, 0, 0, false);
}

bool MenuButton::Press(RECT pointer) {
  if (Enabled && Visible && HitTest(pointer)) {
    Pressed = true;
    return true;
  }
  // A press elsewhere also drops an old latch, so a later release over this button is no click.
  Pressed = false;
  return false;
}

bool MenuButton::Release(RECT pointer) {
  // A click needs both the press and the release on the button. Dragging off and letting go clears
  // the latch and returns false.
  if (Pressed && HitTest(pointer)) {
    Pressed = false;
    return true;
  }
  Pressed = false;
  return false;
}
