/*
 * Checks how sprite trails gain points, fade and disappear, using quads captured from GE_Render
 * instead of pixels. DrawTrail adds a point when the sprite has moved far enough, draws and ages
 * the stored ones, and registers the record in a global registry. ResetTrailMarks then clears the
 * refreshed marks, and UpdateTrails carries on fading trails that were not drawn again, dropping
 * entries with no points left. Quads hands over what was captured and starts afresh, so a bare
 * call discards earlier drawing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/GE_Render.h"
#include "engine/GE_Trails.h"
#include "tests/engine/font/sprite_capture.h"

namespace {

// The registry and FrameStep are global, so SetUp resets both; one test leaves other values behind
// while it runs. The registry is emptied again before the capture is taken down.
class TrailTest : public SpriteCapture {
 protected:
  GE_Render r;
  SpriteRecord sprite;
  void SetUp() override {
    SpriteCapture::SetUp();
    sprite.Width = sprite.Height = 16;
    sprite.ScaleU = sprite.ScaleV = 1.0f;
    TrailRegistry::Entries().clear();
    FrameStep = 1.0;
  }
  void TearDown() override {
    TrailRegistry::Entries().clear();
    SpriteCapture::TearDown();
  }
  // The message letters' values.
  static void Letters(TrailRecord& t) {
    // With these values a point's alpha is 74 - Age / 0.9 * 3.5, so it reaches zero shortly after
    // age 19.
    t.StartAlpha = 74.0;
    t.AgeLimit = 0.9;
    t.AlphaScale = 3.5;
    t.MaxPoints = 9;
    t.Spacing = 15.0;
  }
};

TEST_F(TrailTest, AlphaIsTruncatedAndNegativePointsGo) {
  struct Case {
    double age;
    bool drawn;
    uint32_t alpha;
  } cases[] = {{0, true, 74}, {9, true, 39}, {19.03, true, 0}, {20, false, 0}};
  // Age 9 gives 74 - 35 = 39. At 19.03 the result is about -0.006, which truncates to 0 and is
  // still drawn; at 20 it is about -3.8, so the point is removed.
  for (const Case& k : cases) {
    TrailRecord t;
    Letters(t);
    r.DrawTrail(sprite, &t, 50, 60, 0.0);
    Quads();
    t.Points[0].Age = k.age;
    r.DrawTrail(sprite, &t, 50, 60, 0.0);  // not moved: no new point
    auto q = Quads();
    ASSERT_EQ(q.size(), k.drawn ? 1u : 0u) << k.age;
    EXPECT_EQ(t.Points.size(), k.drawn ? 1u : 0u) << k.age;
    if (k.drawn) {
      EXPECT_EQ(q[0].Alpha(), k.alpha) << k.age;
      EXPECT_EQ(q[0].v[0].colour & 0xFFFFFF, 0xFFFFFFu);
    }
  }
}

TEST_F(TrailTest, PointsNeedAMoveFartherThanSpacing) {
  TrailRecord t;
  Letters(t);
  r.DrawTrail(sprite, &t, 100.9, 100, 1.0);
  EXPECT_EQ(t.Points.back().X, 100);       // truncated
  r.DrawTrail(sprite, &t, 115, 100, 1.0);  // exactly Spacing from (100, 100)
  EXPECT_EQ(t.Points.size(), 1u);
  r.DrawTrail(sprite, &t, 109, 112, 1.0);  // 9, 12: exactly 15 again
  EXPECT_EQ(t.Points.size(), 1u);
  // The stored point is truncated but the new position is not: 115.01 lies 15.01 from 100 and
  // passes, while a truncated 115 would be exactly 15 and add nothing.
  r.DrawTrail(sprite, &t, 115.01, 100, 1.0);
  ASSERT_EQ(t.Points.size(), 2u);
  // Four draws of step 1 age the first point to 4. The new point is already aged once by the call
  // that added it.
  EXPECT_DOUBLE_EQ(t.Points[0].Age, 4.0);
  EXPECT_DOUBLE_EQ(t.Points[1].Age, 1.0);
}

TEST_F(TrailTest, FullTrailDrawsNewestFirstTheOldestOnceMoreAndTheHeadLast) {
  TrailRecord t;
  Letters(t);
  t.MaxPoints = 2;
  t.DrawHead = true;
  for (int i = 0; i < 2; ++i) r.DrawTrail(sprite, &t, 100 + 20 * i, 100, 1.0, false, true);
  Quads();
  // Moves of 20 exceed the spacing, so this third point goes over the limit of 2. The stored
  // points at 120 and 100 are still drawn, and only then is the one at 100 dropped.
  r.DrawTrail(sprite, &t, 140, 100, 1.0, false, true, 0xFF00FF00);
  auto q = Quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_DOUBLE_EQ(q[0].CentreX(), 120);  // the two oldest, newest of them first
  EXPECT_DOUBLE_EQ(q[1].CentreX(), 100);
  EXPECT_DOUBLE_EQ(q[2].CentreX(), 140);  // the head, in the call's colour
  EXPECT_EQ(q[2].v[0].colour, 0xFF00FF00u);
  ASSERT_EQ(t.Points.size(), 2u);
  EXPECT_EQ(t.Points[0].X, 120);

  TrailRecord none;
  Letters(none);
  // With no points allowed the head is still drawn and the record still registered, but the next
  // UpdateTrails drops the empty entry even though it was just refreshed.
  none.MaxPoints = 0;
  none.DrawHead = true;
  r.DrawTrail(sprite, &none, 10, 10, 1.0);
  EXPECT_EQ(Quads().size(), 1u);
  EXPECT_TRUE(none.Points.empty());
  EXPECT_EQ(TrailRegistry::Entries().size(), 2u);
  r.UpdateTrails();
  EXPECT_EQ(TrailRegistry::Entries().size(), 1u);  // forgotten at once, made again at the next draw
}

TEST_F(TrailTest, AnOrphanFadesByFrameStepWithoutItsHeadUntilEmpty) {
  TrailRecord t;
  t.StartAlpha = 10;
  t.AgeLimit = 1;
  t.AlphaScale = 5;
  t.MaxPoints = 4;
  t.DrawHead = true;
  t.Spacing = 1;
  RECT source{0, 0, 8, 8};
  r.DrawTrail(sprite, &t, 30, 30, 0.0, false, true, 0xFFFFFFFF, nullptr, &source);
  Quads();
  EXPECT_EQ(TrailRegistry::Entries().size(), 1u);
  GE_Render::ResetTrailMarks();
  FrameStep = 0.0;  // paused: frozen
  r.UpdateTrails();
  auto q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_DOUBLE_EQ(q[0].Width(), 8);  // the point keeps its own options
  EXPECT_EQ(q[0].Alpha(), 10u);
  EXPECT_DOUBLE_EQ(t.Points[0].Age, 0.0);
  EXPECT_TRUE(t.DrawHead);
  FrameStep = 1.0;
  uint32_t alphas[] = {10, 5, 0};
  // Each pass draws first and ages by FrameStep afterwards, so ages 0, 1 and 2 give 10, 5 and 0.
  // At age 3 the alpha would be -5, so the following update removes the point and the entry with
  // it.
  for (uint32_t a : alphas) {
    GE_Render::ResetTrailMarks();
    r.UpdateTrails();
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Alpha(), a);
  }
  GE_Render::ResetTrailMarks();
  r.UpdateTrails();
  EXPECT_TRUE(Quads().empty());
  EXPECT_TRUE(TrailRegistry::Entries().empty());
}

TEST_F(TrailTest, RegistryHoldsOneEntryPerRecordAndForgetsDestroyedRecords) {
  auto a = std::make_unique<TrailRecord>();
  TrailRecord b;
  Letters(*a);
  Letters(b);
  SpriteRecord other = sprite;
  other.Width = 32;
  r.DrawTrail(sprite, a.get(), 0, 0, 1.0);
  r.DrawTrail(sprite, a.get(), 0, 0, 1.0);
  r.DrawTrail(sprite, &b, 0, 0, 1.0);
  // A reference to the live list, so the checks below see marks change and entries vanish without
  // fetching it again.
  auto& e = TrailRegistry::Entries();
  ASSERT_EQ(e.size(), 2u);  // same sprite, two records
  EXPECT_EQ(e[0].Trail, a.get());
  EXPECT_TRUE(e[0].Refreshed);
  GE_Render::ResetTrailMarks();
  EXPECT_FALSE(e[0].Refreshed);
  r.DrawTrail(other, a.get(), 0, 0, 1.0);
  EXPECT_TRUE(e[0].Refreshed);
  EXPECT_EQ(e[0].Sprite.Width, 16);  // kept from the first registration
  EXPECT_FALSE(e[1].Refreshed);

  // Destroying a record takes its entry out of the registry, which would otherwise keep a dangling
  // pointer; b's entry moves to index 0.
  a.reset();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Trail, &b);
  GE_Render::ResetTrailMarks();
  Quads();
  r.UpdateTrails();
  EXPECT_EQ(Quads().size(), 1u);  // only b's point
}

}  // namespace
