/*
 * Measures the milliseconds between Update calls and scales them to ticks. FrameStep and UiStep
 * are globals, so they hold the result of whichever timer stepped last.
 */
#include "engine/GE_Timer.h"

#include <algorithm>

#include "platform/time/time.h"

double FrameStep = 0.0;
double UiStep = 0.0;
int32_t Paused = 0;
GE_Timer AppTimer;

void GE_Timer::Update() {
  timeBeginPeriod(1);
  NowMs = timeGetTime();
  if (LastMs != 0) {
    // Unsigned subtraction, so a wrap of the millisecond counter still gives the small true difference.
    DeltaMs = static_cast<double>(static_cast<uint32_t>(NowMs - LastMs));
    UiStep = DeltaMs * kTicksPerMs;
    FrameStep = Paused ? 0.0 : DeltaMs * kTicksPerMs;
  }
  // A 100 ms frame would be about 8.5 ticks and is cut to 6; the cap takes effect from about 71
  // ms.
  FrameStep = std::min(FrameStep, kMaxFrameStep);
  UiStep = std::min(UiStep, kMaxFrameStep);
  LastMs = NowMs;
}

double GE_Timer::GetFps() {
  timeBeginPeriod(1);
  uint32_t now = timeGetTime();
  uint32_t elapsed = now - FpsWindowStart;
  if (elapsed > 1000) {
    Fps = static_cast<double>(FpsFrames) * 1000.0 / static_cast<double>(elapsed);
    FpsWindowStart = now;
    FpsFrames = 0;
  }
  double result = Fps;
  ++FpsFrames;
  return result;
}
