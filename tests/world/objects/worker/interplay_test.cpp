// Thieves, guards and workers around two piles for a long stretch of play, with clicks, blasts, torches and
// pumps at random: every bar stays in exactly one state and is held by whoever its flags say holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/GE_Render.h"
#include "tests/world/objects/thief/character_fixture.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/objects/Guard.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"
#include "world/objects/Worker.h"

namespace {

using chartest::AroundSprite;
using chartest::CharacterTest;

// Plays the part of the game loop around real piles and characters: it owns them, hands out
// targets, marks footprints, acts as the player and checks the bars after each step.
class InterplayTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    GuardSprites.HitRect = WorkerSprites.HitRect = RECT{20, 10, 70, 50};
    GuardSprites.RunSpeed = 3;
    GuardSprites.FiringSpeed = WorkerSprites.FiringSpeed = 2;
    WorkerSprites.WalkSpeed = 2;
    WorkerSprites.CarrySpeed = 1;
    // Animations of a few frames, so that takes, falls and attacks last a moment.
    for (AnimationRecord* a :
         {&ThiefSprites.TakeAnim, &ThiefSprites.FallAnim, &ThiefSprites.AttentionAnim, &ThiefSprites.PumpingAnim,
          &GuardSprites.AttackAnim, &GuardSprites.AttentionAnim, &GuardSprites.FallAnim, &WorkerSprites.TakeAnim,
          &WorkerSprites.FallAnim, &WorkerSprites.AttentionAnim}) {
      // At a quarter of a frame per tick, five frames last about 20 ticks, long enough for a click
      // or a blast to arrive in the middle of a take or a fall.
      a->NumFrames = 5;
      a->AnimSpeed = 0.25;
    }
    for (int x = 30; x < 50; ++x) level_.Occ(x, 52) = 81;  // a fence to walk around
  }
  void TearDown() override { GE_Render::ClearDrawQueue(); }

  // Owns the objects. Characters keep raw pointers to piles and thieves, which stay valid because
  // nothing is erased during the run and a growing vector moves the owners, not the objects.
  std::vector<std::unique_ptr<CGameObject>> objects_;

  // Returns null if Init refuses the cell, and the object is then destroyed. Otherwise the pointer
  // is borrowed from objects_.
  template <typename T>
  T* Add(int col, int row, int code) {
    auto o = std::make_unique<T>();
    if (o->Init(col, row, code) != kInitPlaced) return nullptr;
    T* raw = o.get();
    objects_.push_back(std::move(o));
    return raw;
  }

  // What the game loop does for a character that asks for a target.
  void GiveTarget(CGameObject* o) {
    if (o->TypeId == ObjectType::Thief) {
      auto* t = static_cast<CThief*>(o);
      std::vector<std::pair<CTreasures*, int>> bars;
      for (auto& p : objects_)
        if (p->TypeId == ObjectType::Treasures)
          for (int b = 0; b < static_cast<CTreasures*>(p.get())->BarCount; ++b) {
            const TreasureBar& bar = static_cast<CTreasures*>(p.get())->Bars[b];
            // Bars on a pile and loose bars are equally welcome, even those claimed by a worker.
            // Nothing is marked on the bar, so several thieves may head for the same one and the
            // first to arrive takes it.
            if (bar.AtPile || bar.OnMap) bars.push_back({static_cast<CTreasures*>(p.get()), b});
          }
      if (!bars.empty()) {
        auto [pile, b] = bars[plat::rand() % bars.size()];
        t->Pile = pile;
        t->BarIndex = b;
        t->SetTarget(pile->Bars[b].Col, pile->Bars[b].Row);
      } else {
        // With no bar left to take, the thief just wanders. Pile and BarIndex keep their old
        // values, which is why CheckBars looks at the state as well.
        POINT p{};
        t->PickRandomTarget(&p);
        t->SetTarget(p.x, p.y);
      }
    } else if (o->TypeId == ObjectType::Worker && plat::rand() % 2 == 0) {
      // Half of the requests end without a job here, so loose bars also lie around for a while and
      // thieves get a chance at them.
      auto* w = static_cast<CWorker*>(o);
      for (auto& p : objects_) {
        if (p->TypeId != ObjectType::Treasures) continue;
        auto* pile = static_cast<CTreasures*>(p.get());
        for (int b = 0; b < pile->BarCount; ++b) {
          TreasureBar& bar = pile->Bars[b];
          // Skipping claimed bars keeps two workers from being sent for the same one.
          if (!bar.OnMap || bar.AtPile || bar.ClaimedByWorker) continue;
          w->Pile = pile;
          w->BarIndex = b;
          w->SetTarget(bar.Col, bar.Row);
          // The claim goes with the pile, index and target set above. It must be given up or used
          // up by the worker later, or the bar would be passed over from then on.
          bar.ClaimedByWorker = 1;
          w->WantsTarget = false;
          w->State = WorkerState::Walk;
          return;
        }
      }
    } else if (o->TypeId == ObjectType::Guard) {
      auto* g = static_cast<CGuard*>(o);
      for (auto& p : objects_) {
        if (p->TypeId != ObjectType::Thief) continue;
        auto* t = static_cast<CThief*>(p.get());
        if (!IsInLevelRect(t->CellCol, t->CellRow, true, true)) continue;
        if (std::hypot(t->X - g->X, t->Y - g->Y) > 400) continue;
        // A guard is set on a thief that is taking or carrying a bar, no further than 400 away.
        // The first match in the list wins, not the nearest.
        if (t->State != ThiefState::Take && t->State != ThiefState::Carry) continue;
        g->ChasingThief = 1;
        g->TargetCol = t->CellCol;
        g->TargetRow = t->CellRow;
        g->State = GuardState::Chase;
        g->ChasedThief = t;
        g->WantsTarget = false;
        return;
      }
    }
  }

  void MarkOthers(const CGameObject* self) {
    for (auto& p : objects_) {
      const CGameObject* o = p.get();
      // A character's own footprint must stay out of the grid, or it would stand in its own way.
      if (o == self) continue;
      if (o->TypeId == ObjectType::Thief) {
        auto* t = static_cast<const CThief*>(o);
        MarkCharacterFootprint(131, t->CellCol, t->CellRow, ThiefSprites.Placement);
      } else if (o->TypeId == ObjectType::Guard) {
        auto* g = static_cast<const CGuard*>(o);
        MarkCharacterFootprint(151, g->CellCol, g->CellRow, GuardSprites.Placement);
      } else if (o->TypeId == ObjectType::Worker) {
        auto* w = static_cast<const CWorker*>(o);
        MarkCharacterFootprint(141, w->CellCol, w->CellRow, WorkerSprites.Placement);
      }
    }
  }

  // One of the player's actions on a random character, half of the time one that holds a bar.
  void Interfere() {
    std::vector<CGameObject*> holders;
    for (auto& p : objects_) {
      const CGameObject* o = p.get();
      if ((o->TypeId == ObjectType::Thief && (static_cast<const CThief*>(o)->State == ThiefState::Take ||
                                              static_cast<const CThief*>(o)->State == ThiefState::Carry)) ||
          (o->TypeId == ObjectType::Worker && (static_cast<const CWorker*>(o)->State == WorkerState::Take ||
                                               static_cast<const CWorker*>(o)->State == WorkerState::CarryBack)))
        holders.push_back(p.get());
    }
    // The list is tested for emptiness before the modulo, since a remainder by zero is undefined.
    // The other branch picks from all objects, so it can also hit a holder.
    CGameObject* o = !holders.empty() && plat::rand() % 2 == 0 ? holders[plat::rand() % holders.size()]
                                                               : objects_[plat::rand() % objects_.size()].get();
    // The draw may fall on a pile, and then this turn passes without any action.
    if (o->TypeId == ObjectType::Treasures) return;
    // The click is one pixel at (40, 20), inside the hit rectangle of 20..70 by 10..50 set for
    // guards and workers. It is worked out from where the character stands now.
    const RECT r = AroundSprite(*o, 40, 20, 41, 21);
    switch (plat::rand() % 5) {
      case 0:
      case 1:
        o->Hit(r.left, r.top, r.right, r.bottom, plat::rand() % 64);
        break;
      case 2:
        // The blast reaches every object, piles included. Its X offset runs from -100 to 99 and is
        // drawn anew for each of them.
        for (auto& p : objects_) p->Explode(static_cast<int>(o->X) + plat::rand() % 200 - 100, static_cast<int>(o->Y));
        break;
      case 3:
        o->Burn(r.left, r.top, r.right, r.bottom);
        break;
      default:
        if (o->TypeId == ObjectType::Thief) static_cast<CThief*>(o)->Pump(r.left, r.top);
        break;
    }
  }

  void CheckBars() {
    for (auto& p : objects_) {
      if (p->TypeId != ObjectType::Treasures) continue;
      auto* pile = static_cast<CTreasures*>(p.get());
      for (int b = 0; b < pile->BarCount; ++b) {
        const TreasureBar& bar = pile->Bars[b];
        // The five states are on the pile, loose, with a thief, with a worker, and stolen. A claim
        // is not a state of its own but an addition to loose.
        const int states = (bar.OnMap && bar.AtPile) + (bar.OnMap && !bar.AtPile) + bar.CarriedByThief +
                           bar.CarriedByWorker + bar.Stolen;
        ASSERT_EQ(states, 1) << "bar " << b;
        // The sum misses this mix: a stolen bar with AtPile still set and OnMap clear would also
        // add up to 1.
        ASSERT_FALSE(bar.AtPile && !bar.OnMap);
        ASSERT_FALSE(bar.ClaimedByWorker && (!bar.OnMap || bar.AtPile)) << "only loose bars are claimed";
        // Counts the characters whose own state says that they hold this bar. The sum above allows
        // at most one carried flag, so two holders, or a flag whose holder has gone, break the
        // equality below.
        int holders = 0;
        for (auto& q : objects_) {
          if (q->TypeId == ObjectType::Thief) {
            auto* t = static_cast<CThief*>(q.get());
            holders +=
                t->Pile == pile && t->BarIndex == b && (t->State == ThiefState::Take || t->State == ThiefState::Carry);
          } else if (q->TypeId == ObjectType::Worker) {
            auto* w = static_cast<CWorker*>(q.get());
            holders += w->Pile == pile && w->BarIndex == b &&
                       (w->State == WorkerState::Take || w->State == WorkerState::CarryBack);
          }
        }
        ASSERT_EQ(holders, bar.CarriedByThief + bar.CarriedByWorker) << "bar " << b;
      }
    }
  }
};

TEST_F(InterplayTest, EveryBarKeepsExactlyOneStateAndOneHolder) {
  PlaceTreasure(0, 40, 40, 4, 101);
  PlaceTreasure(1, 46, 34, 3, 102);
  ASSERT_NE(Add<CTreasures>(40, 40, 101), nullptr);
  ASSERT_NE(Add<CTreasures>(46, 34, 102), nullptr);
  // The global itself is the loop variable, so the four thieves are initialised under the serials
  // 0 to 3.
  for (ThiefSerial = 0; ThiefSerial < 4; ++ThiefSerial) ASSERT_NE(Add<CThief>(0, 0, 131), nullptr);
  ASSERT_NE(Add<CGuard>(36, 44, 151), nullptr);
  ASSERT_NE(Add<CGuard>(50, 30, 151), nullptr);
  ASSERT_NE(Add<CWorker>(44, 46, 141), nullptr);
  ASSERT_NE(Add<CWorker>(34, 36, 141), nullptr);
  const size_t cells = static_cast<size_t>(ObjectGridSize) * ObjectGridSize;

  int stolen = 0;
  for (int step = 0; step < 30000; ++step) {
    // A half step now and then gives timers and positions fractions, which whole ticks alone would
    // not produce.
    SubStep = step % 7 == 0 ? 0.5 : 1.0;
    // The piles count afresh in each step. Without the reset, stolen would add up over the steps
    // instead of giving the bars stolen by now.
    GoldCarried = GoldStolen = SilverCarried = SilverStolen = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
      CGameObject* o = objects_[i].get();
      // Each object starts from a clean copy of the occupancy grid, which wipes the marks made for
      // the one before. Workers get no marks, so other characters do not block them.
      std::memcpy(pCharacterGrid, pOccupancyGrid, cells);
      if (o->TypeId == ObjectType::Thief || o->TypeId == ObjectType::Guard) MarkOthers(o);
      o->Update();
      // Update raises the request, so it is answered afterwards, within the same step.
      if (o->WantsTarget) GiveTarget(o);
      RenderPass = 0;
      o->Render();
      if (o->TypeId != ObjectType::Treasures) {
        ASSERT_GE(o->Col, 0);
        ASSERT_LT(o->Col, ObjectGridSize);
        ASSERT_GE(o->Row, 0);
        ASSERT_LT(o->Row, ObjectGridSize);
      }
    }
    // Comes right before CheckBars, so the bars are checked straight after a click or blast,
    // before another Update could put them right. Over the run this makes 300 calls.
    if (step % 100 == 0) Interfere();
    CheckBars();
    // A failed ASSERT in CheckBars leaves that method alone, so the loop has to stop itself.
    if (HasFatalFailure()) return;
    stolen = GoldStolen + SilverStolen;
  }
  // Without a theft the checks above could pass simply because no bar was ever moved.
  EXPECT_GT(stolen, 0) << "the thieves got somewhere";
}

}  // namespace
