// The frame: the player's actions in their fixed order, the sub-steps of every map object, the characters'
// targets, the edge arrows, the last-bar warnings, game over and removal; then the drawing.
#include <algorithm>
#include <cmath>

#include "engine/GE_Render.h"
#include "engine/GE_Timer.h"
#include "gameplay/Effects.h"
#include "gameplay/FlyScore.h"
#include "gameplay/GameLoop.h"
#include "gameplay/Messages.h"
#include "gameplay/SoundEvents.h"
#include "platform/crt/crt.h"
#include "world/AppState.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"
#include "world/objects/Bonus.h"
#include "world/objects/Guard.h"
#include "world/objects/Items.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"
#include "world/objects/Worker.h"

namespace {

double Distance(const CGameObject& a, const CGameObject& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Counts down an effect timer; true when it fell below 0 (and it was re-armed).
bool TimerFires(double* timer, double rearm) {
  *timer -= SubStep;
  // A timer at exactly 0 does not fire yet. Re-arming sets the value instead of adding to it, so
  // the overshoot is dropped: -0.3 with rearm 4 gives a next wait of 4, not 3.7. One call fires at
  // most once, however long the sub-step was.
  if (*timer >= 0) return false;
  *timer = rearm;
  return true;
}

}  // namespace

void CGameLoop::Update() {
  // Set again on each frame while either flag holds, so clearing Paused elsewhere lasts no longer
  // than the next Update.
  if (LevelTimeUp || GameOver) Paused = 1;
  PickUnderCursor();
  ApplyMovingItems();
  ApplyItemRequests();
  ClearSoundEvents();
  ExplodeBomb();
  PlayPrioritySound();
  ProcessClick(CursorHitRect);
  // RenderPass is 0 for the Render calls made from the update and 1 for those made from
  // CGameLoop::Render, so one Render method can tell the two passes apart. It must be set before
  // the call.
  RenderPass = 0;
  Cursor.Render();

  // The frame step is cut once and the whole chain of particles, fly scores and objects then runs
  // per piece. The callees read the length from the shared SubStep, which is why it is assigned
  // before they are called.
  subSteps_ = CutIntoSubSteps(FrameStep);
  UpdateMessageLetters(MessageLetters, MessageQueue, LettersShown);
  for (double s : subSteps_) {
    SubStep = s;
    if (Particles) Particles->Update();
    UpdateFlyScores();
    UpdateObjects();
  }
  subSteps_.clear();
}

// The list owns its scores: a dead one is deleted here and its slot erased. The index stays put
// after an erase because the next score has moved into that slot; advancing would skip it for this
// sub-step.
void CGameLoop::UpdateFlyScores() {
  for (size_t i = 0; i < FlyScores.size();) {
    CFlyScore* score = FlyScores[i];
    score->Update();
    RenderPass = 0;
    score->Render();
    if (score->Dead) {
      delete score;
      FlyScores.erase(FlyScores.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Stamps the other thieves, guards and workers into the grid at their current cells, leaving out
// self so that it does not meet its own footprint. Nothing is cleared here, so the caller has to
// reset the grid first or the marks made for the previous object would remain.
void CGameLoop::MarkOtherCharacters(const CGameObject* self) {
  for (const CGameObject* other : Objects) {
    if (other == self) continue;
    // TypeId takes the place of a runtime type check: the static_casts below hold only as long as
    // the tag matches the object's real class.
    switch (other->TypeId) {
      case ObjectType::Thief: {
        auto* t = static_cast<const CThief*>(other);
        MarkCharacterFootprint(kCodeThief, t->CellCol, t->CellRow, ThiefSprites.Placement);
        break;
      }
      case ObjectType::Guard: {
        auto* g = static_cast<const CGuard*>(other);
        MarkCharacterFootprint(kCodeGuard, g->CellCol, g->CellRow, GuardSprites.Placement);
        break;
      }
      case ObjectType::Worker: {
        auto* w = static_cast<const CWorker*>(other);
        MarkCharacterFootprint(kCodeWorker, w->CellCol, w->CellRow, WorkerSprites.Placement);
        break;
      }
      default:
        break;
    }
  }
}

// Called after the object's own Update, so it sees the new state and position. A timer is counted
// down here only while its state holds; on leaving the state it stops, and the remainder carries
// over to the next time.
void CGameLoop::RunEffectTimers(CGameObject* object) {
  // Sparkles go 50 layers beyond the object's depth, fire sparks on the depth itself. floor
  // matters for negative depths: -0.5 becomes layer -1, where a bare cast would give 0.
  const int layer50 = static_cast<int>(std::floor(object->Depth + 50));
  const int layer = static_cast<int>(std::floor(object->Depth));
  switch (object->TypeId) {
    case ObjectType::Bonus: {
      auto* bonus = static_cast<CBonus*>(object);
      if (bonus->State == BonusJumping) {
        // During a jump the trail starts from the point on the arc, the apex shifted by ArcU and
        // ArcDrop, not from X and Y as the idle sparkles do.
        if (TimerFires(&bonus->TrailTimer, 4))
          Spawn(kEffectTrailSparkles, HitPower, bonus->ApexX + bonus->ArcU, bonus->ApexY - bonus->ArcDrop, layer50,
                nullptr);
      } else if (bonus->State == 0 || bonus->State == BonusWaiting) {
        if (TimerFires(&bonus->SparkleTimer, 18))
          Spawn(kEffectIdleSparkles, HitPower, bonus->X, bonus->Y, layer50, nullptr);
      }
      break;
    }
    case ObjectType::Item: {
      auto* item = static_cast<CItems*>(object);
      if (item->State == ItemJumping && TimerFires(&item->TrailTimer, 4))
        Spawn(kEffectTrailSparkles, HitPower, item->ApexX + item->ArcU, item->ApexY - item->ArcDrop, layer50, nullptr);
      break;
    }
    case ObjectType::Thief: {
      auto* thief = static_cast<CThief*>(object);
      // The timer is tested before Particles, so it keeps running and re-arming even when there is
      // no particle system. Swapping the two operands would freeze it.
      if (thief->State == ThiefState::Burning && TimerFires(&thief->SparkTimer, 5) && Particles)
        Particles->Spawn(kEffectFireSparks, HitPower, thief->X, thief->Y, layer, &ThiefSprites.Placement, nullptr);
      break;
    }
    case ObjectType::Worker: {
      auto* worker = static_cast<CWorker*>(object);
      if (worker->State == WorkerState::Burning && TimerFires(&worker->SparkTimer, 5) && Particles)
        Particles->Spawn(kEffectFireSparks, HitPower, worker->X, worker->Y, layer, &WorkerSprites.Placement, nullptr);
      break;
    }
    case ObjectType::Guard: {
      auto* guard = static_cast<CGuard*>(object);
      if (guard->State == GuardState::Burning && TimerFires(&guard->SparkTimer, 5) && Particles)
        Particles->Spawn(kEffectFireSparks, HitPower, guard->X, guard->Y, layer, &GuardSprites.Placement, nullptr);
      break;
    }
    default:
      break;
  }
}

void CGameLoop::UpdateObjects() {
  // The tallies are rebuilt from zero in each sub-step and read after the object loop, so bars
  // have to be counted during that loop.
  GoldCarried = GoldStolen = SilverCarried = SilverStolen = 0;

  // The length is read anew each time: objects created during the pass are updated in it too. Each object
  // sees the occupancy plus the other characters only; the first reset of a pass copies the whole grid, as
  // anything may have written the occupancy between frames.
  for (size_t i = 0; i < Objects.size(); ++i) {
    // The pointer is copied out because an Update that adds objects can reallocate the vector; a
    // reference to the slot would then dangle.
    CGameObject* object = Objects[i];
    ResetCharacterGrid(i == 0);
    // Done before the thief's Update, so the arrows go by its position before this sub-step's
    // move.
    if (object->TypeId == ObjectType::Thief) UpdateEdgeIndicators(static_cast<CThief*>(object));
    // A worker's update sees only the static occupancy.
    if (object->TypeId == ObjectType::Thief || object->TypeId == ObjectType::Guard) MarkOtherCharacters(object);
    object->Update();
    RunEffectTimers(object);
    if (object->WantsTarget) {
      switch (object->TypeId) {
        case ObjectType::Thief:
          ChooseThiefTarget(static_cast<CThief*>(object));
          break;
        case ObjectType::Worker:
          // The coin toss lets a waiting worker search in about half of the sub-steps. If no bar
          // is free, its flag and state are left alone here and the request stays open.
          if (plat::rand() % 2 == 0) {
            auto* worker = static_cast<CWorker*>(object);
            if (ChooseWorkerTarget(worker)) {
              worker->WantsTarget = false;
              worker->State = WorkerState::Walk;
            }
          }
          break;
        case ObjectType::Guard:
          ChooseGuardTarget(static_cast<CGuard*>(object));
          break;
        default:
          break;
      }
    }
    RenderPass = 0;
    object->Render();
  }

  // No thief was beyond this side during the pass, so the arrow fades out; UpdateEdgeIndicators
  // does the fading in. From 255 to 0 takes 25.5 units of SubStep. The counts are cleared only
  // after both tests, ready for the next pass.
  if (leftThieves_ == 0) LeftArrowAlpha = std::max(0.0, LeftArrowAlpha - 10 * SubStep);
  if (rightThieves_ == 0) RightArrowAlpha = std::max(0.0, RightArrowAlpha - 10 * SubStep);
  leftThieves_ = rightThieves_ = 0;

  UpdateLastBarWarnings();

  // Losing all of one metal is enough, even if the other is untouched. The test for a total above
  // 0 keeps out a metal the level does not have, for which 0 == 0 would end the game at once.
  const bool goldGone = GoldTotal > 0 && GoldStolen == GoldTotal;
  const bool silverGone = SilverTotal > 0 && SilverStolen == SilverTotal;
  if (!GameOver && GameState != Menu && (goldGone || silverGone)) {
    PlaySoundOnce(kSoundGameover);
    GameOver = 1;
  }

  if (ShowHints) Hints.Update();

  // Removal waits until the pass and the checks are over, so the object loop never loses an entry
  // to it. The index is not advanced after a removal, which relies on DestroyObjectAt taking the
  // entry out of Objects.
  for (size_t i = 0; i < Objects.size();) {
    if (Objects[i]->Remove)
      DestroyObjectAt(i);
    else
      ++i;
  }
}

// A warning is raised when all bars not yet stolen are being carried, and its counter stops it
// from repeating. With 5 gold bars, 3 stolen and 2 carried, 2 == 5 - 3 raises message 8. If one is
// dropped, 3 + 1 < 5 clears the counter and the warning can come again. Needs the finished tallies
// of the object pass.
void CGameLoop::UpdateLastBarWarnings() {
  const bool goldAllGoing = GoldCarried == GoldTotal - GoldStolen;
  const bool silverAllGoing = SilverCarried == SilverTotal - SilverStolen;
  const bool goldLeft = GoldTotal > 0 && GoldStolen + GoldCarried < GoldTotal;
  const bool silverLeft = SilverTotal > 0 && SilverStolen + SilverCarried < SilverTotal;

  if (Cursor.LastGoldFishShown == 0 && GoldTotal > 0 && goldAllGoing) {
    ShowMessage(8);
    ++Cursor.LastGoldFishShown;
  }
  if (goldLeft) Cursor.LastGoldFishShown = 0;

  if (Cursor.LastSilverFishShown == 0 && SilverTotal > 0 && silverAllGoing) {
    ShowMessage(9);
    ++Cursor.LastSilverFishShown;
  }
  if (silverLeft) Cursor.LastSilverFishShown = 0;

  // A metal with a total of 0 counts as going, so in a level with gold alone messages 8 and 3 can
  // both be raised in the same pass.
  if (Cursor.LastFishBothShown == 0 && (GoldTotal == 0 || goldAllGoing) && (SilverTotal == 0 || silverAllGoing)) {
    ShowMessage(3);
    ++Cursor.LastFishBothShown;
  }
  if (goldLeft || silverLeft) Cursor.LastFishBothShown = 0;
}

// Finds thieves with a bar in hand or being taken that are off screen yet still inside the level.
// The screen edge is converted to world X at half height: with the left edge at 200 and the level
// starting at 0, a thief at 150 counts as left.
void CGameLoop::UpdateEdgeIndicators(CThief* thief) {
  if (thief->State != ThiefState::Take && thief->State != ThiefState::Carry) return;
  const int leftEdge = CellToWorldX(ScreenToCellCol(0, 300), ScreenToCellRow(0, 300));
  if (leftEdge > thief->X && LevelRect.left < thief->X) {
    // Only the first thief found on a side raises the alpha, so several of them do not make the
    // arrow appear faster.
    if (leftThieves_ == 0) LeftArrowAlpha = std::min(255.0, LeftArrowAlpha + 10 * SubStep);
    ++leftThieves_;
  }
  const int rightEdge = CellToWorldX(ScreenToCellCol(800, 300), ScreenToCellRow(800, 300));
  if (rightEdge < thief->X && LevelRect.right > thief->X) {
    if (rightThieves_ == 0) RightArrowAlpha = std::min(255.0, RightArrowAlpha + 10 * SubStep);
    ++rightThieves_;
  }
}

namespace {

// One candidate for a random draw. Pile and index are kept because thieves and workers store their
// bar in that form.
struct BarPick {
  CTreasures* Pile;
  int32_t Index;
};

}  // namespace

// Draws among single bars, not piles, so a pile with 4 of the 5 available bars gets about four
// fifths of the picks. The bar is not claimed, and several thieves may head for the same one.
// Returns false when the thief was sent to a random cell instead.
bool CGameLoop::ChooseThiefTarget(CThief* thief) {
  std::vector<BarPick> bars;
  for (CGameObject* object : Objects) {
    if (object->TypeId != ObjectType::Treasures) continue;
    auto* pile = static_cast<CTreasures*>(object);
    for (int32_t b = 0; b < pile->BarCount && b < static_cast<int32_t>(pile->Bars.size()); ++b)
      if (pile->Bars[b].AtPile || pile->Bars[b].OnMap) bars.push_back({pile, b});
  }
  if (!bars.empty()) {
    const BarPick& pick = bars[plat::rand() % static_cast<int>(bars.size())];
    thief->Pile = pick.Pile;
    thief->BarIndex = pick.Index;
    const TreasureBar& bar = pick.Pile->Bars[pick.Index];
    thief->SetTarget(bar.Col, bar.Row);
    return true;
  }
  // The cell starts out as the current target, and PickRandomTarget gets a pointer to it so that
  // it can change it.
  POINT cell = {thief->TargetCol, thief->TargetRow};
  thief->PickRandomTarget(&cell);
  thief->SetTarget(cell.x, cell.y);
  return false;
}

bool CGameLoop::ChooseWorkerTarget(CWorker* worker) {
  std::vector<BarPick> bars;
  for (CGameObject* object : Objects) {
    if (object->TypeId != ObjectType::Treasures) continue;
    auto* pile = static_cast<CTreasures*>(object);
    for (int32_t b = 0; b < pile->BarCount && b < static_cast<int32_t>(pile->Bars.size()); ++b) {
      const TreasureBar& bar = pile->Bars[b];
      // Workers take bars lying loose on the map that no other worker has claimed; bars still at
      // the pile are left there.
      if (bar.OnMap && !bar.AtPile && !bar.ClaimedByWorker) bars.push_back({pile, b});
    }
  }
  // Leaving here also protects the modulo below, which would divide by zero on an empty list.
  if (bars.empty()) return false;
  const BarPick& pick = bars[plat::rand() % static_cast<int>(bars.size())];
  worker->Pile = pick.Pile;
  worker->BarIndex = pick.Index;
  TreasureBar& bar = pick.Pile->Bars[pick.Index];
  worker->SetTarget(bar.Col, bar.Row);
  // Claimed at once, so a worker handled later in the same pass cannot pick this bar too.
  bar.ClaimedByWorker = 1;
  return true;
}

// An alert guard sees twice as far and also goes after thieves still walking to a bar. With a
// SightRadius of 100, a carrying thief at distance 150 is wanted by an alert guard only, and a
// thief in WalkToBar at 50 is ignored unless the guard is alert.
void CGameLoop::ChooseGuardTarget(CGuard* guard) {
  std::vector<CThief*> candidates;
  for (CGameObject* object : Objects) {
    if (object->TypeId != ObjectType::Thief) continue;
    auto* thief = static_cast<CThief*>(object);
    if (!IsInLevelRect(thief->CellCol, thief->CellRow, true, true)) continue;
    const double d = Distance(*guard, *thief);
    const ThiefState s = thief->State;
    const bool wanted = guard->Alert ? d <= 2 * guard->SightRadius && (s == ThiefState::WalkToBar ||
                                                                       s == ThiefState::Take || s == ThiefState::Carry)
                                     : d <= guard->SightRadius && (s == ThiefState::Take || s == ThiefState::Carry);
    if (wanted) candidates.push_back(thief);
  }
  // WantsTarget stays as it was, so the guard can look again in a later sub-step.
  if (candidates.empty()) return;
  CThief* thief = candidates[plat::rand() % static_cast<int>(candidates.size())];
  guard->ChasingThief = 1;
  // The cell is a snapshot of where the thief is now, while ChasedThief names the thief itself.
  // The guard does not own that pointer.
  guard->TargetCol = thief->CellCol;
  guard->TargetRow = thief->CellRow;
  guard->State = GuardState::Chase;
  guard->ChasedThief = thief;
  guard->WantsTarget = false;
}

// The queue is emptied, filled by objects and particles, and then drawn by layer. Letters, scores,
// hints and arrows come after that, so they lie over the map whatever its depths are.
void CGameLoop::Render() {
  RenderPass = 1;
  GE_Render::ClearDrawQueue();
  for (CGameObject* object : Objects) object->Render();
  if (Particles) Particles->Render();
  DrawQueuedLayers(-60, 3 * ObjectGridSize - 1);
  DrawMessageLetters(MessageLetters);  // only in the game itself, never over the menu's level
  for (CFlyScore* score : FlyScores) score->Render();
  if (ShowHints) Hints.Render();
  if (LeftArrowAlpha != 0) {
    const uint32_t colour = WhiteWithAlpha(LeftArrowAlpha);
    // 36 here and 764 below are equally far from the two sides of the 800-wide screen that
    // UpdateEdgeIndicators tests.
    DrawAnimatedSprite(HintSprites.ThiefArrowLeft, &HintSprites.ThiefArrowLeftAnim, 36, 300, -1, true, true, -1, false,
                       true, true, colour);
  }
  if (RightArrowAlpha != 0) {
    const uint32_t colour = WhiteWithAlpha(RightArrowAlpha);
    DrawAnimatedSprite(HintSprites.ThiefArrowRight, &HintSprites.ThiefArrowRightAnim, 764, 300, -1, true, true, -1,
                       false, true, true, colour);
  }
}
