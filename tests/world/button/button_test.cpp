// MenuButton on the headless software device, with shared textures whose looks have distinct colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_test.h"
#include "tests/support/headless.h"
#include "world/DefinitionNumbers.h"
#include "world/MenuButton.h"

namespace {

using testsupport::HeadlessGame;
using testsupport::SolidDds;

// Look colours: normal, hover (_a), disabled (_dis), pressed (_p).
const uint32_t kLookColour[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
// Same order as kLookColour, because one index picks both the suffix and the colour when the
// pictures are written.
const char* const kLooks[4] = {"", "_a", "_dis", "_p"};

class ButtonTest : public ::testing::Test {
 protected:
  // Shared by all tests of the suite, so files changed on its disk by one test stay changed for
  // the next.
  static std::unique_ptr<HeadlessGame> game;
  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("button");
    ASSERT_TRUE(game->Ok());
    for (const char* set : {"button", "button2"})
      for (const char* piece : {"", "_l", "_r"})
        for (int look = 0; look < 4; ++look) {
          // Two sets of three pieces in four looks make 24 pictures. The end pieces are 32 pixels
          // wide, the middle 64.
          std::string name = std::string("data\\menu\\buttons\\") + set + piece + kLooks[look] + ".dds";
          Write(name, SolidDds(*piece ? 32 : 64, 64, kLookColour[look]));
        }
    // A font of 10-pixel cells, 20 high; 'A' advances 10, 'W' 40.
    std::vector<uint8_t> table = BuildGlyphTable(10, 20, 4, {{0, u'A', 10}, {1, u'W', 40}});
    Write("data\\menu\\fonts\\button_font.ufpt", table);
    for (const char* page : {"button_font", "button_font_dis", "button_font_hover", "button_font_pressed"})
      Write(std::string("data\\menu\\fonts\\") + page + ".dds", SolidDds(64, 64, 0xFFFFFFFF));
    // The [Far] numbers are the largest 32-bit int and one below the smallest, so the second does
    // not even fit an int.
    std::string ini =
        "[SpeedApDis]\r\nSpeedApear=15\r\nSpeedDisapear=15\r\n[Play]\r\nXpos=400\r\nYpos=300\r\n"
        "[Far]\r\nXpos=2147483647\r\nYpos=-2147483649\r\n";
    Write("Data\\Config\\MenuButtons.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
  }
  static void TearDownTestSuite() { game.reset(); }
  static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(HeadlessGame::Write(name, bytes));
  }
  static uint32_t At(int x, int y) { return HeadlessGame::At(x, y); }
  // Draws one frame and moves the fade on by one step. Clearing to black first means that any
  // other colour read through At comes from this frame.
  static void Draw(MenuButton& b, RECT pointer) {
    MainRender.Clear(0xFF000000);
    MainRender.BeginScene();
    b.Update(pointer, 0, 0, true);
    MainRender.EndScene();
  }
  uint8_t hover = 0;
  void SetUp() override {
    hover = 0;
    // Every test runs on a new fixture object, so the global pointer must be aimed at this
    // object's member before a button updates.
    pButtonHoverFlag = &hover;
    // With this step and the speed of 15 from the ini, five drawn frames bring Alpha to 255; the
    // loops of five Draw calls count on it.
    UiStep = 6.0;
  }
};
std::unique_ptr<HeadlessGame> ButtonTest::game;

const RECT kAway{0, 0, 1, 1};

// The hit rectangle is the caption's size centred on the position: 160 x 20 around (400, 300)
// gives 320 to 480 and 290 to 310. The middle pieces start 15 pixels inside it, and 160 - 2 * 15
// leaves the 130 to fill.
TEST_F(ButtonTest, HitRectAndMiddlePieces) {
  // Four 'W's: 160 wide, so H = 130 (two whole middles and a 2-pixel rest).
  MenuButton b("Play", u"WWWW", 0, 0);
  EXPECT_EQ(b.X, 400);
  EXPECT_EQ(b.HitRect.left, 320);
  EXPECT_EQ(b.HitRect.right, 480);
  EXPECT_EQ(b.HitRect.top, 290);
  EXPECT_EQ(b.HitRect.bottom, 310);
  EXPECT_EQ(b.SpeedApear, 15);
  for (int i = 0; i < 5; ++i) Draw(b, kAway);  // fully faded in
  EXPECT_EQ(b.Alpha, 255);
  // Middle pieces start 8 pixels above the hit rectangle; sample above the caption.
  EXPECT_EQ(At(320 + 15 + 64 + 10, 284), kLookColour[0]);  // second whole middle piece
  EXPECT_EQ(At(320 + 15 + 128 + 1, 284), kLookColour[0]);  // the 2-pixel rest
  // A caption narrower than 30 pixels gets no middle: nothing beyond the caps.
  MenuButton narrow("Play", u"AA", 0, 0);
  for (int i = 0; i < 5; ++i) Draw(narrow, kAway);
  EXPECT_EQ(At(narrow.HitRect.right + 1, 284), kLookColour[0]);  // the right cap
  // The caption is 20 wide, so the hit rectangle ends at 410 and this samples x = 430, which must
  // still be the black of the clear.
  EXPECT_EQ(At(narrow.HitRect.right + 20, 284), 0xFF000000u);
}

TEST_F(ButtonTest, APositionPastAnyScreenIsHeldAtTheBound) {
  MenuButton b("Far", u"WWWW", 0, 0);
  EXPECT_EQ(b.X, kDefinitionBound);
  EXPECT_EQ(b.Y, -kDefinitionBound);
  // The bound applies to the position, not to the rectangle: half the caption's width (80) and
  // height (10) still go on top, so the bound has to leave room for them within an int.
  EXPECT_EQ(b.HitRect.left, kDefinitionBound - 80);
  EXPECT_EQ(b.HitRect.right, kDefinitionBound + 80);
  EXPECT_EQ(b.HitRect.top, -kDefinitionBound - 10);
  Draw(b, kAway);
  EXPECT_FALSE(b.HitTest(RECT{0, 0, 800, 600})) << "far off the screen";
}

TEST_F(ButtonTest, FourLooks) {
  MenuButton b("Play", u"WWWW", 0, 0);
  RECT over{400, 300, 401, 301};
  // Samples 11 pixels left of the hit rectangle, at (309, 305), where the caption's white glyphs
  // cannot cover the cap's colour.
  auto capColour = [&]() { return At(b.HitRect.left - 1 - 10, 300 + 5); };
  for (int i = 0; i < 5; ++i) Draw(b, kAway);
  EXPECT_EQ(capColour(), kLookColour[0]);
  Draw(b, over);
  EXPECT_EQ(capColour(), kLookColour[1]);
  EXPECT_EQ(hover, 1);
  EXPECT_TRUE(b.Hovered);
  ASSERT_TRUE(b.Press(over));
  // The pointer has left, yet the pressed look stays until a Release ends the press.
  Draw(b, kAway);
  EXPECT_EQ(capColour(), kLookColour[3]);
  // No Release came in between, so the button is still pressed and the pointer is over it again;
  // the disabled look must win over both.
  b.Enabled = false;
  Draw(b, over);
  EXPECT_EQ(capColour(), kLookColour[2]);
}

// A click needs a Press that was accepted and a Release over the button. Disabled or hidden
// buttons refuse the Press, and any Release ends it, wherever the pointer is.
TEST_F(ButtonTest, PressReleaseAndHiddenFade) {
  MenuButton b("Play", u"WWWW", 0, 0);
  RECT over{400, 300, 401, 301};
  EXPECT_FALSE(b.Release(over));  // no press before
  b.Enabled = false;
  EXPECT_FALSE(b.Press(over));
  b.Enabled = true;
  b.Visible = false;
  EXPECT_FALSE(b.Press(over));
  b.Visible = true;
  EXPECT_TRUE(b.Press(over));
  EXPECT_FALSE(b.Release(kAway));  // released elsewhere: no click, and the press is over
  EXPECT_FALSE(b.Release(over));
  EXPECT_TRUE(b.Press(over));
  EXPECT_TRUE(b.Release(over));
  for (int i = 0; i < 5; ++i) Draw(b, kAway);
  // False as the last argument turns the fade round: a single call already takes Alpha below 255.
  b.Update(kAway, 0, 0, false);
  double a = b.Alpha;
  EXPECT_LT(a, 255);
  // UpdateHidden carries the fade on from there. Alpha has to stop at exactly 0 and not run below
  // it.
  for (int i = 0; i < 10; ++i) b.UpdateHidden();
  EXPECT_EQ(b.Alpha, 0);
}

// The inner blocks matter: they destroy the buttons before the checks that follow, since the
// textures and the font page are released only when the count is back at 0.
TEST_F(ButtonTest, SharedTexturesFollowTheButtonCount) {
  {
    MenuButton a("Play", u"A", 0, 0);
    MenuButton b("Play", u"A", 0, 1);
    EXPECT_EQ(MenuButtonCount, 2);
    EXPECT_NE(ButtonTextures[0].Texture, nullptr);
  }
  EXPECT_EQ(MenuButtonCount, 0);
  EXPECT_EQ(ButtonTextures[0].Texture, nullptr);
  EXPECT_EQ(ButtonFont.Page.Texture, nullptr);
  // A missing texture: the load is undone, the button is inert and counts nothing.
  std::filesystem::rename(game->Root() / "data/menu/buttons/button2_r_p.dds",
                          game->Root() / "data/menu/buttons/gone.dds");
  {
    MenuButton broken("Play", u"WWWW", 0, 0);
    EXPECT_EQ(MenuButtonCount, 0);
    EXPECT_EQ(ButtonTextures[0].Texture, nullptr);
    EXPECT_FALSE(broken.Press(RECT{400, 300, 401, 301}));
    // The pointer lies on the spot where a working button would set the hover flag, so a flag
    // still at 0 shows that the update did nothing.
    broken.Update(RECT{400, 300, 401, 301}, 0, 0, true);
    EXPECT_EQ(hover, 0);
  }
  // Destroying the button that failed to load must not lower the count either, or it would stand
  // at -1 here.
  EXPECT_EQ(MenuButtonCount, 0);
  std::filesystem::rename(game->Root() / "data/menu/buttons/gone.dds",
                          game->Root() / "data/menu/buttons/button2_r_p.dds");
  MenuButton again("Play", u"A", 0, 0);
  EXPECT_EQ(MenuButtonCount, 1);
  // With the file back, a new button loads the whole set again; index 23 is the last of the 24
  // pictures.
  EXPECT_NE(ButtonTextures[23].Texture, nullptr);
}

}  // namespace
