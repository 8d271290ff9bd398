// The start-up logo sequence of "data\config\logo.ini": up to 30 pictures grouped into numbered screens,
// each fading in, holding and fading out; a key or a mouse button skips the current screen. It draws and
// presents its own frames before the message loop runs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GE_Render.h"

class CLogo : public GE_Render {
 public:
  static constexpr int kSlots = 30;
  static constexpr int32_t kEmptySlot = -10000;

  CLogo();
  ~CLogo();
  CLogo(const CLogo&) = delete;
  CLogo& operator=(const CLogo&) = delete;

  void Load();
  void Run();
  bool DrawScreen(int32_t screen, double alpha);
  int32_t GetHoldTime(int32_t screen) const;
  bool SkipPressed();

  SpriteRecord Pictures[kSlots];
  bool Centered = false;
  int32_t Positions[kSlots][2] = {};
  int32_t Screens[kSlots];
  double HoldSeconds[kSlots] = {};
  double SpeedAppear = 0.0;
  double SpeedDisappear = 0.0;
  GE_Timer Timer;
  std::vector<SpriteRecord*> Loaded;
};
