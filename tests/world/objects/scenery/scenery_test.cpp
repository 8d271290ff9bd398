/*
 * Checks that hit rectangles are read from numbered entries into an emptied list, held within
 * bounds, and then moved so that they lie around the picture's middle.
 */
#include "world/objects/Scenery.h"

#include <vector>

#include "tests/world/objects/scenery_fixture.h"
#include "world/DefinitionNumbers.h"

namespace {

class SceneryTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    // Rect2 has no right side and Rect3 is missing, which ends the list after two.
    WriteObjectsIni(
        "[Tree1]\nRect1_Left=0\nRect1_Right=64\nRect1_Top=0\nRect1_Bottom=96\n"
        "Rect2_Left=10\nRect2_Top=5\nRect2_Bottom=7\n");
  }
};

TEST_F(SceneryTest, HitRectanglesAreReadUntilTheEndMarkAndCentredOnThePicture) {
  std::vector<RECT> rects(5);
  ReadSceneryHitRects("Tree1", &rects);
  ASSERT_EQ(rects.size(), 2u);  // emptied first, two rectangles before the missing Rect3_Left
  EXPECT_EQ(rects[1].left, 10);
  EXPECT_EQ(rects[1].right, 0);  // a missing right reads 0
  EXPECT_EQ(rects[1].bottom, 7);
  // Half of 64 is 32 and half of 97 is cut to 48, so 0 to 64 becomes -32 to 32 and 0 to 96 becomes
  // -48 to 48.
  CentreHitRects(&rects, 64, 97);  // half of an odd height is truncated
  EXPECT_EQ(rects[0].left, -32);
  EXPECT_EQ(rects[0].right, 32);
  EXPECT_EQ(rects[0].top, -48);
  EXPECT_EQ(rects[0].bottom, 48);
  ReadSceneryHitRects("NoSuchSection", &rects);
  EXPECT_TRUE(rects.empty());
}

TEST_F(SceneryTest, HitRectangleValuesBeyondAnyMapAreHeldAtTheBound) {
  // The values are far too large, one below the 32-bit minimum, and no number at all, which reads
  // as 0.
  WriteObjectsIni("[Tree1]\nRect1_Left=-1e30\nRect1_Right=1e30\nRect1_Top=-2147483649\nRect1_Bottom=nan\n");
  std::vector<RECT> rects;
  ReadSceneryHitRects("Tree1", &rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, -kDefinitionBound);
  EXPECT_EQ(rects[0].right, kDefinitionBound);
  EXPECT_EQ(rects[0].top, -kDefinitionBound);
  EXPECT_EQ(rects[0].bottom, 0);
  CentreHitRects(&rects, 64, 97);
  // Only reading applies the bound; centring may pass it by half the picture.
  EXPECT_EQ(rects[0].left, -kDefinitionBound - 32);
  EXPECT_EQ(rects[0].right, kDefinitionBound - 32);
}

}  // namespace
