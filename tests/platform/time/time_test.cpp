/*
 * Checks the time functions on the virtual clock. The clock and the sleep pump are shared across
 * the process, so each test sets its own start value.
 */
#include "platform/time/time.h"

#include <gtest/gtest.h>

TEST(VirtualClock, MovesOnlyBySleepAndFrames) {
  plat::SetVirtualClock(1000);
  EXPECT_TRUE(plat::ClockIsVirtual());
  EXPECT_EQ(timeGetTime(), 1000u);
  EXPECT_EQ(timeGetTime(), 1000u);
  Sleep(25);
  EXPECT_EQ(timeGetTime(), 1025u);
  plat::AdvanceVirtualClock(16);
  EXPECT_EQ(timeGetTime(), 1041u);
}

TEST(VirtualClock, WrapsAt32Bits) {
  plat::SetVirtualClock(4294967290u);
  // Six milliseconds reach 2^32 and the other six remain, so the reading is 6.
  Sleep(12);
  EXPECT_EQ(timeGetTime(), 6u);
}

namespace {
int g_pumped = 0;
void Pump() { ++g_pumped; }
}  // namespace

TEST(VirtualClock, SleepPumpsHostEvents) {
  plat::SetVirtualClock(5);
  plat::SetSleepPump(&Pump);
  Sleep(1);
  // A zero sleep must pump too.
  Sleep(0);
  plat::SetSleepPump(nullptr);
  EXPECT_EQ(g_pumped, 2);
}

TEST(CalendarTime, VirtualTimeIsAFixedEpochPlusElapsed) {
  plat::SetVirtualClock(0x10000);
  std::time_t t0 = plat::time();
  Sleep(2500);
  EXPECT_EQ(plat::time(), t0 + 2);
  std::tm tm = plat::LocalTime(t0);
  EXPECT_GE(tm.tm_year, 125);
}
