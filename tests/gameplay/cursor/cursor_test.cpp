#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Input.h"
#include "engine/GE_Timer.h"
#include "gameplay/GameCursor.h"
#include "platform/env/env.h"
#include "platform/win/host.h"
#include "tests/support/headless.h"
#include "world/AppState.h"
#include "world/DefinitionNumbers.h"
#include "world/GameShared.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

// A mouse whose immediate state the test sets; a failing read can be asked for.
struct FakeMouse : IDirectInputDevice8A {
  DIMOUSESTATE2 State{};
  bool Fail = false;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetDataFormat(const DIDATAFORMAT*) override { return S_OK; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT Acquire() override { return S_OK; }
  HRESULT Unacquire() override { return S_OK; }
  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (Fail) {
      std::memset(data, 0x55, size);  // a failed read must not leave anything behind
      return E_FAIL;
    }
    std::memcpy(data, &State, size);
    return S_OK;
  }
};

struct MenuCalls {
  std::vector<std::string> Log;
  RECT Last{};
};
MenuCalls Calls;

// The system pointer to (x, y) of the client area (the screen when there is no window).
void PointTo(int x, int y) {
  plat::win::HostEvent to;
  to.kind = plat::win::HostEvent::Kind::MouseTo;
  to.x = x;
  to.y = y;
  plat::win::InjectHostEvent(to);
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer lives on the headless virtual screen.
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    PointTo(400, 300);
    pMouse = &mouse_;
    FullScreen = 1;
    ScreenWidth = 800;
    ScreenHeight = 600;
    GameState = AppState::Game;
    LevelTimeUp = GameOver = 0;
    HoverFlag = 0;
    HitPower = -1;
    RenderPass = 0;
    std::memset(ItemSlotHover, 0, sizeof ItemSlotHover);
    std::memset(InventoryCounts, 0, sizeof InventoryCounts);
    // Every strip: frames 0..9 at one frame per tick, the hit strip 0..20.
    for (AnimationRecord& a : CursorSprites.Anims) a = AnimationRecord{9, 4, 0.0, 8, 8, 1.0};
    CursorSprites.Anims[CursorHit].NumFrames = 20;
    MenuMouseHooks = {};
    Calls = {};
    cursor_.Init(400, 300, 0);
  }
  void TearDown() override { pMouse = nullptr; }

  // One game frame as the game loop runs it: the cursor's update, then its animation pass. A motion moves
  // the system pointer and is what the mouse reports.
  void Frame(bool down, double step = 1.0, int dx = 0, int dy = 0) {
    FrameStep = UiStep = step;
    if (dx || dy) {
      plat::win::HostEvent move;
      move.kind = plat::win::HostEvent::Kind::MouseMove;
      move.x = dx;
      move.y = dy;
      plat::win::InjectHostEvent(move);
    }
    mouse_.State.lX = dx;
    mouse_.State.lY = dy;
    mouse_.State.rgbButtons[0] = down ? 0x80 : 0;
    cursor_.Update();
    RenderPass = 0;
    cursor_.Render();
  }
  void Click() {
    Frame(true);
    Frame(false);
  }

  FakeMouse mouse_;
  CGameCursor cursor_;
};

TEST_F(CursorTest, PointerFollowsTheSystemPointerClampedToTheScreenInFullScreenOnly) {
  // A screen smaller than the pointer's reach shows the clamp, both ends included.
  ScreenWidth = 500;
  ScreenHeight = 400;
  struct Case {
    int full, x, y, wantX, wantY;
  } cases[] = {{1, 410, 294, 410, 294}, {1, 650, 300, 500, 300}, {1, 500, 400, 500, 400},
               {1, 10, 450, 10, 400},   {0, 650, 450, 650, 450}, {1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    FullScreen = c.full;
    PointTo(c.x, c.y);
    Frame(false);
    EXPECT_EQ(CursorX, c.wantX) << c.full << ": " << c.x << "," << c.y;
    EXPECT_EQ(CursorY, c.wantY) << c.full << ": " << c.x << "," << c.y;
  }
}

TEST_F(CursorTest, HitPowerGrowsByHalfTheFrameStepUpToSixtyThree) {
  struct Case {
    std::vector<double> steps;
    int want;
  } cases[] = {{{1.0, 2.5, 6.0, 6.0, 6.0, 6.0, 6.0, 6.0, 6.0, 6.0, 6.0, 2.5}, 30}, {std::vector<double>(40, 5.0), 63}};
  for (const Case& c : cases) {
    cursor_.Reset();
    HitPower = -1;
    Frame(true, 0.0);  // the press itself charges nothing
    EXPECT_EQ(cursor_.ChargePower, 0.0);
    for (double s : c.steps) Frame(true, s);
    EXPECT_EQ(HitPower, -1) << "nothing is released while the button is held";
    Frame(false, 1.0);
    EXPECT_EQ(HitPower, c.want);
    EXPECT_EQ(cursor_.HitReleased, 1);
    EXPECT_EQ(cursor_.ChargePower, 0.0);
    // The hit animation runs back, then the cursor can charge again.
    for (int i = 0; i < 30 && cursor_.HitReleased; ++i) Frame(false);
    EXPECT_EQ(cursor_.HitReleased, 0);
  }
}

TEST_F(CursorTest, AFailedReadIsAStillMouseWithNoButton) {
  Frame(true);
  Frame(true, 4.0);
  mouse_.Fail = true;
  Frame(true, 0.0, 7, 7);
  EXPECT_EQ(HitPower, 2) << "the held button reads as released";
  EXPECT_EQ(cursor_.Mouse.lX, 0);
  EXPECT_EQ(cursor_.Mouse.rgbButtons[0], 0);
  EXPECT_EQ(CursorX, 407) << "the pointer is the system pointer's, not the failed read's";
}

TEST_F(CursorTest, HitRectanglesComeFromCursorIniWithDefaults) {
  auto root = std::filesystem::temp_directory_path() / ("bm_cursor_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "data" / "config");
  std::ofstream(root / "data" / "config" / "cursor.ini")
      << "[CURSOR]\nHit_AnimSpeed=2.5\nHit_BackAnimSpeed=1e999\n"
         "[CursorRects]\nGeneral_left=-5\nGeneral_top=-6\nGeneral_right=7\nGeneral_bottom=8\n"
         "TakeItemInMenu_left=-20\nTakeItemInMenu_top=-20\nTakeItemInMenu_right=20\nTakeItemInMenu_bottom=20\n"
         "Interface_left=0\nInterface_top=0\nInterface_right=2\n"
         "WithBomb_left=-2147483649\nWithBomb_top=-1\nWithBomb_right=2147483647\nWithBomb_bottom=1\n";
  setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
  plat::env::ResetForTests();
  CGameCursor c;
  c.Init(100, 100, 7);
  unsetenv("BRINDLEMOOR_ROOT");
  plat::env::ResetForTests();
  std::filesystem::remove_all(root);

  EXPECT_EQ(c.HitAnimSpeed, 2.5);
  EXPECT_EQ(c.HitBackAnimSpeed, 1.0) << "a speed that is not a finite number takes the default";
  struct Case {
    int32_t kind;
    RECT want;
  } cases[] = {
      {kCursorGeneral, {95, 94, 107, 108}},
      {kCursorInMenuBomb, {80, 80, 120, 120}},
      {kCursorInMenuTorch, {80, 80, 120, 120}},
      {kCursorInMenuBox, {95, 94, 107, 108}},  // slots from the box on take the General rectangle
      {kCursorWithPump, {99, 99, 101, 101}},   // missing keys: (-1, -1, 1, 1)
      {kCursorInterface, {100, 100, 102, 101}},
      // Sides past any screen are held at the bound, so the rectangle stays one around the pointer.
      {kCursorWithBomb, {100 - kDefinitionBound, 99, 100 + kDefinitionBound, 101}},
      {99, {95, 94, 107, 108}},
  };
  for (const Case& k : cases) {
    c.Kind = k.kind;
    c.UpdateHitRect();
    EXPECT_EQ(CursorHitRect.left, k.want.left) << k.kind;
    EXPECT_EQ(CursorHitRect.top, k.want.top) << k.kind;
    EXPECT_EQ(CursorHitRect.right, k.want.right) << k.kind;
    EXPECT_EQ(CursorHitRect.bottom, k.want.bottom) << k.kind;
  }
}

TEST_F(CursorTest, TakingThePumpFromTheMenuGivesThePumpKindForFiveHundredTenTicks) {
  InventoryCounts[kSlotPump] = 2;
  ItemSlotHover[kSlotPump] = 1;
  cursor_.PumpComboCount = 4;
  cursor_.StrongClickCount = 3;
  Frame(false, 1.0, 1, 0);
  EXPECT_EQ(cursor_.Kind, kCursorInMenuPump);
  Frame(true);
  EXPECT_EQ(InventoryCounts[kSlotPump], 1);
  EXPECT_EQ(cursor_.TakingFromMenu, 1);
  EXPECT_EQ(cursor_.PumpComboCount, 0);
  EXPECT_EQ(cursor_.StrongClickCount, 0);
  EXPECT_EQ(cursor_.ItemTimer, 510.0);
  // A second press while the item is on its way is ignored and costs nothing.
  Frame(false);
  Frame(true);
  EXPECT_EQ(InventoryCounts[kSlotPump], 1);
  ItemSlotHover[kSlotPump] = 0;
  for (int i = 0; i < 12 && cursor_.TakingFromMenu; ++i) Frame(false);
  ASSERT_EQ(cursor_.Kind, kCursorWithPump) << "the pump slot gives the pump, not the torch";
  EXPECT_EQ(cursor_.TakingFromMenu, 0);

  // Count the ticks until the kind falls back, and when blinking begins.
  double ticks = 510.0 - cursor_.ItemTimer;
  double blinkAt = -1;
  while (cursor_.Kind == kCursorWithPump && ticks < 600) {
    Frame(false, 0.5);
    ticks += 0.5;
    if (blinkAt < 0 && cursor_.CursorAlpha < 255) blinkAt = ticks;
  }
  EXPECT_EQ(cursor_.Kind, kCursorGeneral);
  EXPECT_DOUBLE_EQ(ticks, 510.5);
  EXPECT_GT(blinkAt, 382.5);
  EXPECT_LE(blinkAt, 383.5);
  Frame(false);
  EXPECT_EQ(cursor_.CursorAlpha, 255.0);
}

TEST_F(CursorTest, TimedItemsActAtEveryPressWhileTheirTimeRuns) {
  cursor_.Kind = kCursorWithHammer;
  cursor_.ItemTimer = 510;
  for (int i = 0; i < 3; ++i) {
    Frame(true);
    EXPECT_EQ(cursor_.HammerRequest, 1);
    EXPECT_EQ(cursor_.HammerStartPlaying, 1);
    cursor_.HammerRequest = 0;
    Frame(false);
  }
  EXPECT_EQ(cursor_.Kind, kCursorWithHammer);
  for (int i = 0; i < 12; ++i) Frame(false);
  EXPECT_EQ(cursor_.HammerStartPlaying, 0) << "the use animation ends";
  EXPECT_EQ(cursor_.Kind, kCursorWithHammer);
}

TEST_F(CursorTest, OneShotItemsActOnceAndReturnToGeneral) {
  struct Case {
    int32_t kind;
    uint8_t CGameCursor::*request;
    int runs;  // plays of the use animation; 0: back to General at once
  } cases[] = {{kCursorWithBomb, &CGameCursor::BombRequest, 0},
               {kCursorWithTornado, &CGameCursor::TornadoRequest, 0},
               {kCursorWithBell, &CGameCursor::BellRequest, 1},
               {kCursorWithWhistle, &CGameCursor::WhistleRequest, 3},
               {kCursorWithFlute, &CGameCursor::FluteRequest, 3}};
  for (const Case& c : cases) {
    cursor_.Reset();
    Frame(false, 0.0);
    cursor_.Kind = c.kind;
    Frame(true, 0.0);
    EXPECT_EQ(cursor_.*c.request, 1) << c.kind;
    if (c.runs == 0) {
      EXPECT_EQ(cursor_.Kind, kCursorGeneral) << c.kind;
      continue;
    }
    cursor_.*c.request = 0;
    Frame(false, 0.0);
    Frame(true, 0.0);
    EXPECT_EQ(cursor_.*c.request, 0) << "a second press sends nothing: " << c.kind;
    // Frames 0..9 at one tick per frame: a run ends as its frame reaches the last one.
    int frames = 0;
    while (cursor_.Kind == c.kind && frames < 100) {
      Frame(false);
      ++frames;
    }
    EXPECT_EQ(cursor_.Kind, kCursorGeneral) << c.kind;
    EXPECT_EQ(frames, 9 * c.runs) << c.kind;
  }
}

TEST_F(CursorTest, TakingFromTheMapAndHoldingOnStartsAHit) {
  cursor_.CanTake = 1;
  Frame(false, 1.0, 1, 0);
  ASSERT_EQ(cursor_.Kind, kCursorTakeItemInMap);
  Frame(true);
  EXPECT_EQ(cursor_.TakeClick, 1);
  Frame(true);
  EXPECT_EQ(cursor_.TakeClick, 0) << "one take per press";
  cursor_.CanTake = 0;  // the game loop took the item
  for (int i = 0; i < 12 && cursor_.Kind == kCursorTakeItemInMap; ++i) Frame(true);
  EXPECT_EQ(cursor_.Kind, kCursorGeneral);
  EXPECT_EQ(cursor_.ButtonHeld, 1);
  for (int i = 0; i < 20; ++i) Frame(true);
  Frame(false);
  EXPECT_EQ(HitPower, 10);
}

TEST_F(CursorTest, ASlotHoverLeftFromBeforeSpendsNothing) {
  // The last level ended with the pointer on the bomb slot; the next one starts with a press.
  ItemSlotHover[kSlotBomb] = 1;
  cursor_.Reset();
  Frame(false, 1.0, 1, 0);
  Frame(true);
  EXPECT_EQ(InventoryCounts[kSlotBomb], 0);
  EXPECT_EQ(cursor_.TakingFromMenu, 0);
  // A hover flag over a slot that holds nothing is refused at the press as well.
  Frame(false);
  ItemSlotHover[kSlotBomb] = 1;
  Frame(false, 1.0, 1, 0);
  ASSERT_EQ(cursor_.Kind, kCursorInMenuBomb);
  Frame(true);
  EXPECT_EQ(InventoryCounts[kSlotBomb], 0);
  EXPECT_EQ(cursor_.TakingFromMenu, 0);
  ItemSlotHover[kSlotBomb] = 0;  // as the item menu draws no empty slot
  for (int i = 0; i < 12; ++i) Frame(false);
  EXPECT_EQ(cursor_.Kind, kCursorGeneral) << "no bomb in hand";
}

TEST_F(CursorTest, TheHighestHoveredSlotChoosesTheKind) {
  ItemSlotHover[kSlotBomb] = ItemSlotHover[kSlotBell] = 1;
  cursor_.CanTake = 1;
  Frame(false, 1.0, 0, 1);
  EXPECT_EQ(cursor_.Kind, kCursorInMenuBell);
  // Without motion or a press the kind stays as it is.
  ItemSlotHover[kSlotBell] = 0;
  Frame(false);
  EXPECT_EQ(cursor_.Kind, kCursorInMenuBell);
}

TEST_F(CursorTest, PanelsForceTheInterfaceKindAndGiveTheOldKindBack) {
  cursor_.Kind = kCursorWithBox;
  cursor_.ItemTimer = 300;
  Frame(false);
  cursor_.PausePanelOpen = 1;
  Frame(false, 0.0);
  EXPECT_EQ(cursor_.Kind, kCursorInterface);
  Frame(true, 0.0);
  EXPECT_EQ(cursor_.BoxRequest, 0) << "a press over the panel uses no item";
  Frame(false, 0.0);
  cursor_.PausePanelOpen = 0;
  Frame(false, 0.0);
  EXPECT_EQ(cursor_.Kind, kCursorWithBox);
  EXPECT_EQ(cursor_.ItemTimer, 299.0);

  // The level's end has no way back until the next reset.
  LevelTimeUp = 1;
  cursor_.HelpPanelOpen = 1;
  Frame(false, 0.0);
  cursor_.HelpPanelOpen = 0;
  Frame(false, 0.0);
  EXPECT_EQ(cursor_.Kind, kCursorInterface);
  cursor_.Reset();
  EXPECT_EQ(cursor_.Kind, kCursorGeneral);
}

TEST_F(CursorTest, TheInterfacePointerPlaysForwardWhileOverAButtonAndNotHeldOnTheInterfaceClock) {
  cursor_.Kind = kCursorInterface;
  AnimationRecord& anim = CursorSprites.Anims[CursorInterface];
  auto frame = [&](bool hover, bool down) {
    HoverFlag = hover ? 1 : 0;
    FrameStep = 0.0;  // paused: only the interface clock runs
    UiStep = 2.0;
    mouse_.State.rgbButtons[0] = down ? 0x80 : 0;
    cursor_.Update();
    RenderPass = 0;
    cursor_.Render();
  };
  frame(true, false);
  EXPECT_EQ(anim.Frame, 2.0);
  for (int i = 0; i < 10; ++i) frame(true, false);
  EXPECT_EQ(anim.Frame, 9.0) << "held on its last frame";
  frame(true, true);  // pressed over the button
  EXPECT_EQ(anim.Frame, 7.0);
  frame(false, false);
  EXPECT_EQ(anim.Frame, 5.0);
  for (int i = 0; i < 10; ++i) frame(false, false);
  EXPECT_EQ(anim.Frame, 0.0);
}

TEST_F(CursorTest, TheMenuGetsMovesPressesAndReleasesThroughItsHooks) {
  MenuMouseHooks.OnMouseMove = [](CMenu*, RECT r) {
    Calls.Log.push_back("move");
    Calls.Last = r;
  };
  MenuMouseHooks.OnMouseDown = [](CMenu*, RECT, int button) { Calls.Log.push_back("down" + std::to_string(button)); };
  MenuMouseHooks.OnMouseUp = [](CMenu*, RECT) { Calls.Log.push_back("up"); };
  GameState = AppState::Menu;
  Frame(false, 1.0, 3, 0);
  EXPECT_TRUE(Calls.Log.empty()) << "no menu is set yet";

  cursor_.Menu = reinterpret_cast<CMenu*>(&Calls);
  Frame(false, 1.0, 3, 0);
  Frame(true);
  Frame(false);
  EXPECT_EQ(cursor_.Kind, kCursorInterface);
  EXPECT_EQ(Calls.Log, (std::vector<std::string>{"move", "move", "down0", "up"}));
  EXPECT_EQ(Calls.Last.left, 405);  // the moved pointer with the default (-1, -1, 1, 1)
  EXPECT_EQ(HitPower, -1);

  // In the game, presses over a panel go to the interface, which is not set here: nothing happens.
  GameState = AppState::Game;
  cursor_.PausePanelOpen = 1;
  Calls = {};
  Frame(false, 1.0, 1, 0);
  Click();
  EXPECT_TRUE(Calls.Log.empty());
}

}  // namespace

// The power bars on the headless device: a red full bar cut to the power, over a blue empty bar.
class CursorDrawTest : public CursorTest {
 protected:
  static std::unique_ptr<testsupport::HeadlessGame> game;
  static void SetUpTestSuite() {
    game = std::make_unique<testsupport::HeadlessGame>("cursordraw");
    ASSERT_TRUE(game->Ok());
    ASSERT_TRUE(game->Write("data\\game\\cursors\\power.dds", testsupport::SolidDds(64, 64, 0xFFFF0000)));
    ASSERT_TRUE(game->Write("data\\game\\cursors\\power_empty.dds", testsupport::SolidDds(64, 64, 0xFF0000FF)));
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&CursorSprites.Power, "data\\game\\cursors\\power.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&CursorSprites.PowerEmpty, "data\\game\\cursors\\power_empty.dds"), 0);
  }
  static void TearDownTestSuite() {
    for (SpriteRecord* s : {&CursorSprites.Power, &CursorSprites.PowerEmpty}) {
      if (s->Texture) s->Texture->Release();
      *s = SpriteRecord{};
    }
    game.reset();
  }
  void Draw() {
    MainRender.Clear(0xFF000000);
    MainRender.BeginScene();
    RenderPass = 1;
    cursor_.Render();
    MainRender.EndScene();
  }
};
std::unique_ptr<testsupport::HeadlessGame> CursorDrawTest::game;

TEST_F(CursorDrawTest, InAWindowThePointerIsTheSystemCursorLessTheClientOrigin) {
  FullScreen = 0;
  MoveWindow(hWnd, 120, 70, 800, 600, TRUE);
  Frame(false, 1.0, 5, -3);
  POINT screen{};
  GetCursorPos(&screen);
  EXPECT_EQ(CursorX, screen.x - 120);
  EXPECT_EQ(CursorY, screen.y - 70);
  MoveWindow(hWnd, 0, 0, 800, 600, TRUE);
  FullScreen = 1;
}

TEST_F(CursorDrawTest, ThePowerBarShowsThePowerOverTheFadedInEmptyBar) {
  CursorX = 400;
  CursorY = 300;
  Frame(true, 0.0);
  for (int i = 0; i < 40; ++i) Frame(true, 1.0);  // power 20; the empty bar is fully in after 5
  ASSERT_EQ(cursor_.ChargePower, 20.0);
  const double before = cursor_.PowerBackAlpha;
  Draw();
  EXPECT_EQ(cursor_.PowerBackAlpha, before) << "the drawing pass moves nothing";
  const int x0 = 400 - 24, y0 = 300 - 22;
  using testsupport::HeadlessGame;
  EXPECT_EQ(HeadlessGame::At(x0, y0), 0xFFFF0000u);
  EXPECT_EQ(HeadlessGame::At(x0 + 19, y0 + 40), 0xFFFF0000u);
  EXPECT_EQ(HeadlessGame::At(x0 + 20, y0 + 40), 0xFF0000FFu);
  EXPECT_EQ(HeadlessGame::At(x0 + 63, y0 + 63), 0xFF0000FFu);
  EXPECT_EQ(HeadlessGame::At(x0 - 1, y0), 0xFF000000u);
  EXPECT_EQ(HeadlessGame::At(x0, y0 - 1), 0xFF000000u);

  // Released, the bars are gone.
  Frame(false);
  Draw();
  EXPECT_EQ(HeadlessGame::At(x0, y0), 0xFF000000u);
}
