/*
 * Serves the millisecond clock, sleeping and calendar time from one of two sources, real or
 * virtual, chosen by the first call that needs to know and then kept in g_mode. In virtual mode
 * the readings derive from g_virtualMs, which Sleep and AdvanceVirtualClock add to.
 * SetVirtualClock overrides the choice at any time. The shared state is atomic.
 */
#include "platform/time/time.h"

#include <atomic>
#include <thread>

#include "platform/env/env.h"

namespace {

constexpr uint32_t kVirtualStartMs = 0x10000;
constexpr std::time_t kVirtualEpoch = 1767225600;  // 2026-01-01 00:00:00 UTC

enum class Mode { Unknown, Real, Virtual };
std::atomic<int> g_mode{static_cast<int>(Mode::Unknown)};
std::atomic<uint32_t> g_virtualMs{kVirtualStartMs};
std::atomic<plat::SleepPump> g_pump{nullptr};

bool IsVirtual() {
  int m = g_mode.load();
  if (m == static_cast<int>(Mode::Unknown)) {
    m = static_cast<int>(plat::env::Headless() ? Mode::Virtual : Mode::Real);
    int expected = static_cast<int>(Mode::Unknown);
    // A lost race leaves the winner's mode in expected, so threads that call first together still
    // agree.
    if (!g_mode.compare_exchange_strong(expected, m)) m = expected;
  }
  return m == static_cast<int>(Mode::Virtual);
}

uint32_t RealMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  uint32_t v = static_cast<uint32_t>(ms);
  return v == 0 ? 1 : v;  // 0 means "never stepped" to the frame timer
}

}  // namespace

DWORD timeGetTime() { return IsVirtual() ? g_virtualMs.load() : RealMs(); }

MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

void Sleep(DWORD ms) {
  // The pump runs before the wait and in both modes, so even Sleep(0) pumps.
  if (plat::SleepPump pump = g_pump.load()) pump();
  if (IsVirtual()) {
    g_virtualMs.fetch_add(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace plat {

std::time_t time() {
  // With the counter at 0x10000 + 2500 this gives the epoch plus 2 seconds.
  if (IsVirtual()) return kVirtualEpoch + static_cast<std::time_t>((g_virtualMs.load() - kVirtualStartMs) / 1000u);
  return std::time(nullptr);
}

std::tm LocalTime(std::time_t t) {
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

bool ClockIsVirtual() { return IsVirtual(); }

void AdvanceVirtualClock(uint32_t ms) {
  if (IsVirtual()) g_virtualMs.fetch_add(ms);
}

void SetVirtualClock(uint32_t nowMs) {
  g_mode.store(static_cast<int>(Mode::Virtual));
  g_virtualMs.store(nowMs);
}

void SetSleepPump(SleepPump pump) { g_pump.store(pump); }

}  // namespace plat
