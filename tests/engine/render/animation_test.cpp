/*
 * Tests the frame counter of animated sprites, the rectangle checks and the sprite transform, none
 * of which needs a device here. DrawAnimatedSprite writes the new position back into the record's
 * Frame, and the tests read it from there. The step is the frame time multiplied by the speed, and
 * it is applied even when nothing can be drawn.
 */
#include <gtest/gtest.h>

#include "engine/GE_Render.h"

namespace {

struct AdvanceCase {
  int numFrames;
  double frame, step;
  bool loop, forward;
  double expected;
};

TEST(AnimatedSprite, AdvanceTable) {
  const AdvanceCase cases[] = {
      {7, 7.9, 0.3, true, true, 0.2},   {7, 7.9, 0.3, false, true, 7.0}, {7, 0.1, 0.3, true, false, 7.8},
      {7, 0.1, 0.3, false, false, 0.0}, {0, 0.0, 0.5, true, true, 0.5},  {0, 0.5, 0.6, true, true, 0.1},
      {0, 0.0, 0.5, false, true, 0.0},  {7, 3.0, 0.0, true, true, 3.0},
  };
  GE_Render r;
  SpriteSheet sheet;
  for (const auto& c : cases) {
    AnimationRecord a{c.numFrames, 4, c.frame, 16, 16, 1.0};
    r.DrawAnimatedSprite(sheet, &a, 0, 0, 1.0, false, c.loop, c.step, false, c.forward, false);
    EXPECT_NEAR(a.Frame, c.expected, 1e-9) << c.numFrames << " " << c.frame << " " << c.step;
  }
}

TEST(AnimatedSprite, MinusOneMeansFrameStepAndRecordSpeed) {
  GE_Render r;
  SpriteSheet sheet;
  AnimationRecord a{7, 4, 1.0, 16, 16, 0.5};
  FrameStep = 2.0;
  // Frame time -1 takes FrameStep and speed -1 takes the record's 0.5: 1.0 + 2.0 * 0.5 = 2.0.
  r.DrawAnimatedSprite(sheet, &a, 0, 0, -1.0, false, true, -1.0, false, true, false);
  EXPECT_DOUBLE_EQ(a.Frame, 2.0);
  FrameStep = 0.0;  // paused: frozen
  r.DrawAnimatedSprite(sheet, &a, 0, 0, -1.0, false, true, -1.0, false, true, false);
  EXPECT_DOUBLE_EQ(a.Frame, 2.0);
}

TEST(AnimatedSprite, BadDefinitionsSkipTheDrawButStillAdvance) {
  GE_Render r;
  SpriteSheet sheet;
  sheet.PageWidth = sheet.PageHeight = 64;
  // A 64 x 64 page holds 16 cells of 16 x 16, so frame 30 belongs on a second page and the sheet
  // has one.
  sheet.Pages.push_back(nullptr);
  const AnimationRecord bad[] = {
      {7, 0, 1.0, 16, 16, 1.0},   // no frames in a line
      {7, 4, 1.0, 0, 16, 1.0},    // zero-width cell
      {7, 4, 1.0, 128, 16, 1.0},  // cell wider than the page
      {40, 4, 30.0, 16, 16, 1.0}, // frame on a page the sheet does not have
  };
  for (AnimationRecord a : bad) {
    double before = a.Frame;
    r.DrawAnimatedSprite(sheet, &a, 0, 0, 1.0, true, true, 1.0, false, true, false);
    EXPECT_DOUBLE_EQ(a.Frame, before + 1.0);
  }
}

// Rectangles that share just a corner overlap, while a point on an edge is not inside.
TEST(Physics, RectangleTests) {
  EXPECT_TRUE(GE_Physics::RectsOverlap({0, 0, 10, 10}, {10, 10, 20, 20}));
  EXPECT_FALSE(GE_Physics::RectsOverlap({0, 0, 10, 10}, {11, 0, 20, 10}));
  EXPECT_FALSE(GE_Physics::PointInRect({0, 0, 10, 10}, 10, 5));
  EXPECT_FALSE(GE_Physics::PointInRect({0, 0, 10, 10}, 0, 5));
  EXPECT_TRUE(GE_Physics::PointInRect({0, 0, 10, 10}, 9, 1));
}

TEST(Transform, ScaleAndTurnAboutTheCentre) {
  // Points are row vectors, so the translation sits in the matrix's fourth row.
  Matrix4 m;
  float c[2] = {10, 20}, s[2] = {2, 1};
  GE_Render::BuildTransform(&m, c, s, 0.0f);
  // (12, 20) is 2 right of the centre: scaled to 4 right.
  float x = 12 * m.m[0][0] + 20 * m.m[1][0] + m.m[3][0];
  float y = 12 * m.m[0][1] + 20 * m.m[1][1] + m.m[3][1];
  EXPECT_FLOAT_EQ(x, 14);
  EXPECT_FLOAT_EQ(y, 20);
  float one[2] = {1, 1};
  GE_Render::BuildTransform(&m, c, one, 1.5707963f);
  // A quarter turn counter-clockwise (y up) takes (11, 20) to (10, 21).
  x = 11 * m.m[0][0] + 20 * m.m[1][0] + m.m[3][0];
  y = 11 * m.m[0][1] + 20 * m.m[1][1] + m.m[3][1];
  EXPECT_NEAR(x, 10, 1e-5);
  EXPECT_NEAR(y, 21, 1e-5);
}

}  // namespace
