// Frame timer: turns the time between frames into the process-wide frame steps, counted in ticks of
// 1/85 s, and counts frames per second for the frame-rate text.
#pragma once

#include <cstdint>

// Milliseconds to ticks: 1 / 11.76471, kept at this exact value rather than 0.085.
constexpr double kTicksPerMs = 0.08499997025001042;
// No frame step grows beyond this, so a long stall does not throw objects across the map.
constexpr double kMaxFrameStep = 6.0;

class GE_Timer {
 public:
  constexpr GE_Timer() {}
  ~GE_Timer() = default;

  // Steps this timer and writes FrameStep and UiStep. The first step of an object only starts its clock.
  void Update();
  // The rate of the last finished window of more than one second; each call counts as one frame.
  double GetFps();

  uint32_t NowMs = 0;
  uint32_t LastMs = 0;  // 0: never stepped
  double DeltaMs = 0.0;
  uint32_t FpsWindowStart = 0;
  uint32_t FpsFrames = 0;
  double Fps = 0.0;
};

// Length of the last frame in ticks; 0 while Paused.
extern double FrameStep;
// Length of the last frame in ticks, paused or not: menus, panels and fades run on it.
extern double UiStep;
// Nonzero freezes FrameStep.
extern int32_t Paused;
// The timer the shell steps once per frame.
extern GE_Timer AppTimer;
