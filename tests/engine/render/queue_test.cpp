/*
 * Tests the queue that holds animated sprites until their layers are drawn. A visible sprite is
 * stored with a pointer to its record, and the record advances when DrawQueuedLayers reaches it;
 * an invisible one advances at once and is not stored. The queue is shared and survives drawing,
 * so the fixture empties it before and after each test, and a record must outlive its entry.
 */
#include <gtest/gtest.h>

#include "engine/GE_Render.h"

namespace {

class QueueTest : public ::testing::Test {
 protected:
  GE_Render r;
  SpriteSheet sheet;
  void SetUp() override {
    GE_Render::ClearDrawQueue();
    sheet.PageWidth = sheet.PageHeight = 64;
    sheet.Pages.push_back(nullptr);
  }
  void TearDown() override { GE_Render::ClearDrawQueue(); }
};

TEST_F(QueueTest, InvisibleAdvancesAtOnceVisibleWhenDrawn) {
  AnimationRecord a{7, 4, 0.0, 16, 16, 1.0};
  r.QueueAnimatedSprite(sheet, &a, 5, 0, 0, 0.5, false, true, 1.0, false, true, false);
  EXPECT_DOUBLE_EQ(a.Frame, 0.5);
  EXPECT_EQ(DrawQueueSize(), 0u);
  r.QueueAnimatedSprite(sheet, &a, 5, 0, 0, 0.5, true, true, 1.0, false, true, false);
  r.QueueAnimatedSprite(sheet, &a, 5, 0, 0, 0.5, true, true, 1.0, false, true, false);
  EXPECT_DOUBLE_EQ(a.Frame, 0.5);
  r.DrawQueuedLayers(0, 10);
  EXPECT_DOUBLE_EQ(a.Frame, 1.5);  // queued twice: advanced twice
  r.DrawQueuedLayers(0, 10);       // drawing does not consume the queue
  EXPECT_DOUBLE_EQ(a.Frame, 2.5);
}

TEST_F(QueueTest, LayersOutsideTheRangeAreNotDrawn) {
  AnimationRecord below{7, 4, 0.0, 16, 16, 1.0}, above = below, inside = below;
  r.QueueAnimatedSprite(sheet, &below, -61, 0, 0, 1.0, true, true, 1.0, false, true, false);
  r.QueueAnimatedSprite(sheet, &above, 30, 0, 0, 1.0, true, true, 1.0, false, true, false);
  r.QueueAnimatedSprite(sheet, &inside, -60, 0, 0, 1.0, true, true, 1.0, false, true, false);
  // The range takes in its lower bound and leaves out its upper one: -60 is drawn, while -61 and
  // 30 are not.
  r.DrawQueuedLayers(-60, 30);
  EXPECT_DOUBLE_EQ(below.Frame, 0.0);
  EXPECT_DOUBLE_EQ(above.Frame, 0.0);
  EXPECT_DOUBLE_EQ(inside.Frame, 1.0);
}

TEST_F(QueueTest, FrameTimeMinusOneResolvesAtDrawTime) {
  AnimationRecord a{7, 4, 0.0, 16, 16, 1.0};
  FrameStep = 1.0;
  r.QueueAnimatedSprite(sheet, &a, 0, 0, 0, -1.0, true, true, -1.0, false, true, false);
  // Changed after queuing: the entry keeps the -1 and reads FrameStep when drawn, so the record
  // moves by 3 and not by 1.
  FrameStep = 3.0;
  r.DrawQueuedLayers(0, 1);
  EXPECT_DOUBLE_EQ(a.Frame, 3.0);
  GE_Render::ClearDrawQueue();
  EXPECT_EQ(DrawQueueSize(), 0u);
}

}  // namespace
