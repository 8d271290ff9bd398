/*
 * Drives GE_Timer with a virtual clock and checks the step sizes and frame rate it derives from
 * elapsed milliseconds. FrameStep, UiStep and Paused are globals shared by all timers, while
 * LastMs and DeltaMs belong to one object. A first Update only sets the starting time, so a test
 * needs a second one to see a step.
 */
#include <gtest/gtest.h>

#include "engine/GE_Timer.h"
#include "platform/time/time.h"

namespace {

struct StepCase {
  const char* name;
  uint32_t startMs;
  uint32_t endMs;
  int32_t paused;
  double frameStep;
  double uiStep;
};

// A step is elapsed milliseconds times 0.08499997025001042, capped at 6: 100 ms would give about
// 8.5. In the wrap case 6 ms remain before the 32-bit counter returns to 0 and 6 follow, 12 in
// all.
const StepCase kStepCases[] = {
    {"hundred_ms_capped", 5000, 5100, 0, 6.0, 6.0},
    {"one_ms_exact_factor", 5000, 5001, 0, 0.08499997025001042, 0.08499997025001042},
    {"zero_ms", 5000, 5000, 0, 0.0, 0.0},
    {"paused_freezes_frame_step_only", 5000, 5010, 1, 0.0, 10 * 0.08499997025001042},
    {"paused_ui_step_capped", 5000, 5100, 7, 0.0, 6.0},
    {"counter_wrap", 4294967290u, 6, 0, 12 * 0.08499997025001042, 12 * 0.08499997025001042},
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class TimerSteps : public testing::TestWithParam<StepCase> {};

TEST_P(TimerSteps, SecondUpdateSetsBothSteps) {
  const StepCase& c = GetParam();
  GE_Timer timer;
  // No case expects 3, so a step that the second Update failed to write would show.
  FrameStep = UiStep = 3.0;
  Paused = c.paused;
  plat::SetVirtualClock(c.startMs);
  timer.Update();
  plat::SetVirtualClock(c.endMs);
  timer.Update();
  Paused = 0;
  EXPECT_EQ(FrameStep, c.frameStep);
  EXPECT_EQ(UiStep, c.uiStep);
  // DeltaMs is not capped, and the unsigned subtraction stays right across the wrap.
  EXPECT_EQ(timer.DeltaMs, static_cast<double>(static_cast<uint32_t>(c.endMs - c.startMs)));
  EXPECT_EQ(timer.LastMs, c.endMs);
}

INSTANTIATE_TEST_SUITE_P(Table, TimerSteps, testing::ValuesIn(kStepCases),
                         [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(Timer, FirstUpdateOfAFreshObjectKeepsTheStepsOfTheLastTimer) {
  GE_Timer logo;
  plat::SetVirtualClock(20000);
  logo.Update();
  plat::SetVirtualClock(20020);
  logo.Update();
  const double logoStep = 20 * 0.08499997025001042;
  ASSERT_EQ(FrameStep, logoStep);

  GE_Timer app;
  plat::SetVirtualClock(25000);
  app.Update();
  // The 5 seconds between the two timers must not turn into a step.
  EXPECT_EQ(FrameStep, logoStep);
  EXPECT_EQ(UiStep, logoStep);
  EXPECT_EQ(app.LastMs, 25000u);

  plat::SetVirtualClock(25002);
  app.Update();
  EXPECT_EQ(FrameStep, 2 * 0.08499997025001042);
}

TEST(Timer, FpsCountsCallsOverWindowsOfMoreThanOneSecond) {
  GE_Timer timer;
  const uint32_t t0 = 50000;
  plat::SetVirtualClock(t0);
  EXPECT_EQ(timer.GetFps(), 0.0);  // closes the uptime-long first window with no frames in it
  plat::SetVirtualClock(t0 + 500);
  for (int i = 0; i < 59; ++i) EXPECT_EQ(timer.GetFps(), 0.0);

  plat::SetVirtualClock(t0 + 1001);
  // This call counts itself as the 60th, after the 59 made at 500 ms.
  EXPECT_DOUBLE_EQ(timer.GetFps(), 60.0 * 1000.0 / 1001.0);

  // Exactly one second does not close the window; one millisecond more does.
  plat::SetVirtualClock(t0 + 2001);
  EXPECT_DOUBLE_EQ(timer.GetFps(), 60.0 * 1000.0 / 1001.0);
  plat::SetVirtualClock(t0 + 2002);
  EXPECT_DOUBLE_EQ(timer.GetFps(), 2.0 * 1000.0 / 1001.0);
}

}  // namespace
