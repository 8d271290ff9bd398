// Shared by the map-object tests: a headless game folder (for objects.ini and drawing), a small level of
// zeroed grids, and the globals the objects read put back to a known state before every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GE_Render.h"
#include "engine/GE_Timer.h"
#include "platform/crt/crt.h"
#include "tests/support/draw_queue.h"
#include "tests/support/headless.h"
#include "tests/world/world_grids.h"
#include "world/GameObject.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"

class MapObjectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = std::make_unique<testsupport::HeadlessGame>(
        std::string("objects_") + ::testing::UnitTest::GetInstance()->current_test_suite()->name());
  }
  static void TearDownTestSuite() { game_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(game_->Ok());
    grids_ = std::make_unique<WorldGrids>(20);  // W = 80
    plat::srand(7);
    ClearSoundEvents();
    BonusRequest = 0;
    BonusRequestKind = 0;
    BonusesPerObject = 3;
    CurrentLevelIndex = 0;
    GameScore = 0;
    LevelTimeUp = 0;
    SubStep = 1.0;
    FrameStep = 1.0;
    RenderPass = 0;
    GE_Render::ClearDrawQueue();
  }
  void TearDown() override {
    GE_Render::ClearDrawQueue();
    grids_.reset();
  }

  static void WriteObjectsIni(const std::string& text) {
    ASSERT_TRUE(testsupport::HeadlessGame::WriteText("data\\config\\objects.ini", text));
  }

  // One sub-step as the game loop runs it: the update, then the render call that only advances animations.
  static void Step(CGameObject& o, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      o.Update();
      RenderPass = 0;
      o.Render();
    }
  }
  // Sub-steps until done() or the limit; answers the sub-steps taken.
  template <class Done>
  static int StepUntil(CGameObject& o, Done done, int limit = 5000) {
    int n = 0;
    while (!done() && n < limit) {
      Step(o);
      ++n;
    }
    return n;
  }

  static std::vector<QueuedDraw> Queued(CGameObject& o) { return testsupport::Queued(o); }
  static IDirect3DTexture8* Picture(int n) { return testsupport::Picture(n); }
  static uint32_t Alpha(const QueuedDraw& d) { return testsupport::Alpha(d); }

  // A one-pixel click at the object's drawing point, where its centred hit rectangles are.
  static RECT ClickAt(const CGameObject& o, int dx = 0, int dy = 0) {
    int x = static_cast<int>(CameraX + o.X - 48) + dx, y = static_cast<int>(CameraY + o.Y - 24) + dy;
    return RECT{x, y, x + 1, y + 1};
  }

  static inline std::unique_ptr<testsupport::HeadlessGame> game_;
  std::unique_ptr<WorldGrids> grids_;
};
