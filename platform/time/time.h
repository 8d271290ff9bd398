// Millisecond clock, sleeping and calendar time. Headless runs use a virtual clock that moves only by
// Sleep and by the presented frames, so a run with the same input repeats exactly.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/wintypes.h"

using MMRESULT = UINT;
constexpr MMRESULT TIMERR_NOERROR = 0;

// Milliseconds since an arbitrary start, wrapping at 2^32. Never 0 at start.
DWORD timeGetTime();
// Timer resolution requests change nothing here.
MMRESULT timeBeginPeriod(UINT periodMs);
MMRESULT timeEndPeriod(UINT periodMs);
// Waits (or advances the virtual clock) and lets the window layer pump host events.
void Sleep(DWORD ms);

namespace plat {

// Calendar time in seconds; in virtual mode a fixed epoch plus the virtual time.
std::time_t time();
// Local broken-down time of t.
std::tm LocalTime(std::time_t t);

bool ClockIsVirtual();
// Adds ms to the virtual clock (the headless presenter calls this once per frame). No effect when real.
void AdvanceVirtualClock(uint32_t ms);
// Tests: switch to the virtual clock and set it to `nowMs`.
void SetVirtualClock(uint32_t nowMs);

// The window layer registers its event pump here so Sleep can keep the host responsive.
using SleepPump = void (*)();
void SetSleepPump(SleepPump pump);

}  // namespace plat
