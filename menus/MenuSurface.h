// The pictures of the menu screens and the two volume sliders. A picture fades in while its screen draws it
// and fades out by itself once no screen does, so switching screens needs nothing but a new screen value.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/GE_Render.h"

class MenuSurface : public GE_Render {
 public:
  // A file that cannot be loaded is reported by the loader and leaves the sprite empty.
  MenuSurface(int32_t x, int32_t y, const char* path, double speedIn, double speedOut, const RECT* sourceRect,
              bool centred);
  ~MenuSurface();
  MenuSurface(const MenuSurface&) = delete;
  MenuSurface& operator=(const MenuSurface&) = delete;

  // One frame of being shown, offset by (dx, dy).
  void Draw(int32_t dx, int32_t dy);
  // One frame of not being shown: the picture loses alpha until it is gone.
  void DrawFadeOut();
  // Colour from the current alpha and the tint.
  void RefreshColour();

  double X = 0.0, Y = 0.0;  // centre when Centred, else top-left corner
  uint8_t Drawn = 0;
  uint32_t Colour = 0xFFFFFFFF;
  uint8_t Red = 255, Green = 255, Blue = 255;
  double SpeedIn = 0.0;   // alpha per tick while drawn
  double SpeedOut = 0.0;  // alpha per tick while not drawn
  double Alpha = 255.0;
  float ScaleX = 1.0f, ScaleY = 1.0f;
  uint8_t Centred = 0;
  uint8_t Smooth = 0;
  std::optional<RECT> SourceRect;  // none: the whole image
  SpriteRecord Sprite;
};

// A volume slider: a knob dragged along a horizontal track, read as a percentage of the track.
class MenuRegulator {
 public:
  void Init(int32_t x, int32_t y, int32_t minX, int32_t maxX, MenuSurface* knob, RECT hitRect);
  // Moves the shared knob picture to this slider and draws it.
  void Draw(int32_t dx, int32_t dy);
  // Starts a drag when the pointer rectangle touches the knob.
  bool Grab(RECT rect);
  int GetPercent() const;
  // Percentages outside 0..100 are ignored.
  void SetPercent(int percent);

  uint8_t Grabbed = 0;
  MenuSurface* Knob = nullptr;  // shared by both sliders, owned by the menu
  int32_t GrabOffset = 0;       // pointer x minus X when the drag began
  RECT HitRect{0, 0, 0, 0};     // relative to (X, Y)
  int32_t X = 0;
  int32_t Y = 0;
  int32_t MinX = 0, MaxX = 0;
};
