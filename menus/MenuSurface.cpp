/*
 * Draws menu pictures that fade by themselves, and sliders whose knob is such a picture. Draw
 * raises a picture's alpha and marks it as drawn, while DrawFadeOut lowers the alpha of one
 * without the mark, so a picture left out of a frame fades away. A slider keeps its knob as a
 * position between two ends and converts that to and from percent.
 */
#include "menus/MenuSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/GE_Timer.h"
#include "menus/Menu.h"

MenuSurface::MenuSurface(int32_t x, int32_t y, const char* path, double speedIn, double speedOut,
                         const RECT* sourceRect, bool centred)
    : X(x), Y(y), SpeedIn(speedIn), SpeedOut(speedOut), Centred(centred ? 1 : 0) {
  if (sourceRect) SourceRect = *sourceRect;
  LoadTexture(&Sprite, path, sourceRect);
}

MenuSurface::~MenuSurface() {
  if (Sprite.Texture) Sprite.Texture->Release();
  Sprite.Texture = nullptr;
}

// Alpha has to lie within 0 to 255 here; a larger value would lose its upper bits in the shift.
void MenuSurface::RefreshColour() {
  Colour = static_cast<uint32_t>(static_cast<int32_t>(Alpha)) << 24 | static_cast<uint32_t>(Red) << 16 |
           static_cast<uint32_t>(Green) << 8 | Blue;
}

void MenuSurface::Draw(int32_t dx, int32_t dy) {
  Drawn = 1;
  Alpha = std::min(Alpha + UiStep * SpeedIn, 255.0);
  // Under the black of the menu's fade-in a picture is already fully there.
  if (MenuFade < 100.0) Alpha = 255.0;
  RefreshColour();
  const float scale[2] = {ScaleX, ScaleY};
  DrawSprite(Sprite, X + dx, Y + dy, false, Centred != 0, Colour, nullptr, SourceRect ? &*SourceRect : nullptr, scale,
             nullptr, 0.0f, Smooth != 0);
}

void MenuSurface::DrawFadeOut() {
  if (Drawn || Alpha == 0.0) return;
  Alpha = std::max(Alpha - UiStep * SpeedOut, 0.0);
  RefreshColour();
  DrawSprite(Sprite, X, Y, false, Centred != 0, Colour, nullptr, SourceRect ? &*SourceRect : nullptr);
}

void MenuRegulator::Init(int32_t x, int32_t y, int32_t minX, int32_t maxX, MenuSurface* knob, RECT hitRect) {
  X = x;
  Y = y;
  MinX = minX;
  MaxX = maxX;
  Knob = knob;
  HitRect = hitRect;
  Grabbed = 0;
  GrabOffset = 0;
}

void MenuRegulator::Draw(int32_t dx, int32_t dy) {
  if (!Knob) return;
  // The offset goes into the knob's own position because DrawFadeOut later draws it there without
  // one.
  Knob->X = X + dx;
  Knob->Y = Y + dy;
  Knob->Draw(0, 0);
}

bool MenuRegulator::Grab(RECT rect) {
  RECT knob{HitRect.left + X, HitRect.top + Y, HitRect.right + X, HitRect.bottom + Y};
  if (!GE_Physics::RectsOverlap(knob, rect)) return false;
  GrabOffset = rect.left - X;
  Grabbed = 1;
  return true;
}

int MenuRegulator::GetPercent() const {
  // A track without length (both ends at the INI default) reads as silent rather than dividing by zero.
  if (MaxX == MinX) return 0;
  // With ends at 100 and 300, X 150 gives 25; fractions are cut off.
  return static_cast<int>(std::trunc(static_cast<double>(X - MinX) * 100.0 / static_cast<double>(MaxX - MinX)));
}

void MenuRegulator::SetPercent(int percent) {
  // Values outside 0 to 100 leave the knob where it is instead of being clamped.
  if (percent < 0 || percent > 100) return;
  X = static_cast<int32_t>(std::trunc(MinX + (MaxX - MinX) * percent * 0.01));
}
