// The records through which everything on screen is drawn: a picture in a texture, a strip cut into square
// pages, and an animation's frame layout. Callers keep them in their sprite tables and pass them by value.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/d3d8.h"

struct SpriteRecord {
  IDirect3DTexture8* Texture = nullptr;  // square, power-of-two side, picture in the top-left corner
  int32_t Width = 0;
  int32_t Height = 0;
  float ScaleU = 0.0f;  // Width / side
  float ScaleV = 0.0f;  // Height / side
  RECT Source{0, 0, 0, 0};
};

struct SpriteSheet {
  std::vector<IDirect3DTexture8*> Pages;  // first page = top of the strip
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
};

struct AnimationRecord {
  int32_t NumFrames = 0;  // index of the last frame
  int32_t FramesInLine = 0;
  double Frame = 0.0;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  double AnimSpeed = 0.0;  // frames per tick when a draw passes speed -1
};
