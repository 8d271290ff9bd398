/*
 * Drives a worker as a state machine around one bar, named by Pile and BarIndex. The usual round
 * is Walk, Take, CarryBack, Drop and Walk again, with the bar's flags changed at each handover so
 * that thieves, the pile and other workers see who has it. Hit, Explode and Burn break into the
 * round; they must call DropBar before they change State, because it reads State to learn whether
 * the bar is in hand. BarCol and BarRow remember where the bar lies while the walking target is
 * used for other things, and ReturnToBar sends the worker back there from Idle.
 */
#include "world/objects/Worker.h"

#include <cmath>

#include "platform/crt/crt.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"
#include "world/objects/Treasures.h"

const WorkerSpriteTable& CurrentWorkerSprites() { return WorkerKind == kCodeWorker ? WorkerSprites : Worker2Sprites; }

int CWorker::Init(int col, int row, int) {
  const WorkerSpriteTable& t = CurrentWorkerSprites();
  if (!PlaceCharacter(col, row, t.Placement.MoveZ)) return kInitNoRoom;
  WalkSpeed = t.WalkSpeed;
  CarrySpeed = t.CarrySpeed;
  FiringSpeed = t.FiringSpeed;
  const PlacementRecord& p = t.Placement;
  // Shifted by the placement offset once here, so that Hit and Burn can compare it directly with a
  // rectangle relative to the sprite.
  HitRect = OffsetArea(t.HitRect, p.MoveX, p.MoveY);
  StunTimer = 0;

  StandAnim = t.StandAnim;
  CarryAnim = t.CarryAnim;
  WalkAnim = t.WalkAnim;
  TakeAnim = t.TakeAnim;
  FiringAnim = t.FiringAnim;
  AttentionAnim = t.AttentionAnim;
  ShellShockedAnim = t.ShellShockedAnim;
  FallAnim = t.FallAnim;
  BirdsAnim = EffectSprites.BirdCircleAnim;
  // A random first frame keeps workers placed together from moving in step.
  StandAnim.Frame = RandomAnimationFrame(StandAnim);

  WorkTimer = 1300;
  CalledIn = 0;
  State = WorkerState::Idle;
  WantsTarget = Busy = Remove = false;
  NeedsNewPath = ReturnToBar = 0;
  Pile = nullptr;
  TypeId = ObjectType::Worker;
  return kInitPlaced;
}

// Writes the cell twice on purpose: stuns and runs overwrite the target, while the bar's cell
// survives for HoldsClaim and the way back.
void CWorker::SetTarget(int col, int row) {
  TargetCol = BarCol = col;
  TargetRow = BarRow = row;
  WantsTarget = false;
  Path.clear();
}

// Standing on its target, the worker has nowhere to walk; BarCol and BarRow stay as they were.
void CWorker::TargetOwnCell() {
  TargetCol = CellCol;
  TargetRow = CellRow;
}

// Drops the old path but only reports the cell; the caller has to make it the target.
void CWorker::PickRandomTarget(POINT* out) {
  PathIndex = 0;
  Path.clear();
  *out = PickInnerCell(CurrentLevelIndex == 5 ? 200 : 0, pOccupancyGrid, POINT{CellCol, CellRow});
}

// Checked against the bar's record each time, since others can move the bar meanwhile. If it was
// claimed at 12, 7 and now lies at 15, 9, the cells differ and the claim no longer holds.
bool CWorker::HoldsClaim() {
  const TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr;
  return bar && bar->ClaimedByWorker && bar->OnMap && !bar->AtPile && bar->Col == BarCol && bar->Row == BarRow;
}

void CWorker::DropBar() {
  if (!Pile) return;
  TreasureBar* bar = Pile->Bar(BarIndex);
  if (!bar) return;
  bar->ClaimedByWorker = 0;
  // A worker still on its way to the bar stops here with its claim given up, so that another can
  // be sent.
  if (State != WorkerState::Take && State != WorkerState::CarryBack) return;
  bar->CarriedByWorker = 0;
  bar->ClaimedByWorker = 1;
  bar->OnMap = 1;
  bar->AtPile = 0;
  bar->SpriteKind = Pile->NewSpriteKind();
  // The bar takes the worker's cell before SetTarget copies it, because HoldsClaim needs the two
  // to agree.
  bar->Col = CellCol;
  bar->Row = CellRow;
  SetTarget(bar->Col, bar->Row);
  ReturnToBar = 1;
}

void CWorker::Update() {
  POINT p{TargetCol, TargetRow};

  // Only an idle or walking worker may leave, so one that is taking or carrying a bar finishes
  // first.
  if (CalledIn && (State == WorkerState::Idle || State == WorkerState::Walk) && WorkTimeOver(WorkTimer)) {
    // Nobody else would ever be sent for a bar this worker still claims.
    if (HoldsClaim()) Pile->Bar(BarIndex)->ClaimedByWorker = 0;
    State = WorkerState::Leave;
  }

  // Judged once, before the switch: a target chosen below counts as reached in the next update at
  // the earliest.
  const bool onTarget = CellCol == TargetCol && CellRow == TargetRow;
  double speed = WalkSpeed;
  // Cases that return stand still for this update; those that break go on to WalkTowardsTarget.
  // Fall breaks as well, but its target is its own cell.
  switch (State) {
    case WorkerState::Idle:
      if (ReturnToBar) {
        // Stuns, recoils and burning runs leave it aimed at its own cell, wherever the bar lies.
        TargetCol = BarCol;
        TargetRow = BarRow;
        State = WorkerState::Walk;
      } else
        WantsTarget = true;
      // Being outside the level comes before fetching a bar: the random target replaces the one
      // set above, and ReturnToBar stays set for later.
      if (!IsInLevelRect(CellCol, CellRow, true, true)) {
        TargetRandomCell();
        State = WorkerState::Walk;
      }
      break;
    case WorkerState::Walk: {
      // A one-time request left by Drop: the worker can be given a new bar while still walking to
      // its random cell.
      if (NeedsNewPath) {
        WantsTarget = true;
        NeedsNewPath = 0;
      }
      if (onTarget) {
        // Arriving is not enough: the bar may be gone, or this may be the end of a run to some
        // other cell.
        if (HoldsClaim() && CellCol == BarCol && CellRow == BarRow) {
          TreasureBar* bar = Pile->Bar(BarIndex);
          bar->CarriedByWorker = 1;
          bar->ClaimedByWorker = 0;
          bar->AtPile = 0;
          bar->OnMap = 0;
          TakeAnim.Frame = 0;
          State = WorkerState::Take;
        } else {
          State = WorkerState::Idle;
          // A run elsewhere (a recoil's) ends with its dropped bar still to fetch.
          if (!HoldsClaim()) ReturnToBar = 0;
        }
      }
      // Makes the worker clickable again after a hit that sent it running instead of recoiling.
      Busy = false;
      break;
    }
    case WorkerState::Take:
      if (AnimationEnded(TakeAnim)) {
        State = WorkerState::CarryBack;
        if (Pile) {
          TargetCol = Pile->Col;
          TargetRow = Pile->Row;
        }
      }
      return;
    case WorkerState::Drop:
      // Putting down is the Take animation backwards: CarryBack set the frame to NumFrames, and
      // the bar is down when it reaches 0.
      if (TakeAnim.Frame == 0) {
        PickRandomTarget(&p);
        SetTarget(p.x, p.y);
        State = WorkerState::Walk;
        ReturnToBar = 0;
        NeedsNewPath = 1;  // asks for the next job at once
      }
      return;
    case WorkerState::CarryBack:
      speed = CarrySpeed;
      NeedsNewPath = 0;
      if (onTarget) {
        // The bar becomes part of the pile on arrival, before the Drop animation plays, so a hit
        // during Drop cannot make the worker drop it again.
        if (TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr) {
          bar->OnMap = 1;
          bar->CarriedByWorker = 0;
          bar->AtPile = 1;
          bar->ClaimedByWorker = 0;
          bar->Col = CellCol;
          bar->Row = CellRow;
        }
        State = WorkerState::Drop;
        TakeAnim.Frame = TakeAnim.NumFrames;
        ReturnToBar = 0;
      }
      break;
    case WorkerState::Fall:
      if (AnimationEnded(FallAnim)) State = WorkerState::Stunned;
      break;
    case WorkerState::Stunned:
      TargetOwnCell();
      // Counts only once the fall animation has ended, so the worker is down for that time plus
      // 425 ticks.
      StunTimer -= SubStep;
      if (StunTimer < 0) {
        State = WorkerState::Idle;
        StunTimer = 0;
        Busy = false;
      }
      return;
    case WorkerState::Recoil:
      if (AnimationEnded(AttentionAnim)) {
        TargetOwnCell();
        Path.clear();
        // Rewound here because Hit and Explode start a recoil without resetting the frame.
        AttentionAnim.Frame = 0;
        State = WorkerState::Idle;
        Busy = false;
      }
      return;
    case WorkerState::Burning:
      speed = FiringSpeed;
      WantsTarget = false;
      // Ends the run on the worker's own cell; if it dropped a bar when it caught fire, Idle aims
      // it back there.
      if (RunBurning(BurnTimer)) {
        State = WorkerState::Idle;
        TargetOwnCell();
        Path.clear();
      }
      break;
    case WorkerState::Leave:
      Busy = false;
      if (onTarget) Remove = true;
      break;
  }

  WalkRules rules;
  rules.PlanOnCharacterGrid = true;
  rules.ClearOwnCellOnFailure = true;
  WalkTowardsTarget(speed, rules);
}

bool CWorker::Hit(int left, int top, int right, int bottom, int power) {
  if (State == WorkerState::Burning || State == WorkerState::Fall || State == WorkerState::Stunned) return false;
  if (Busy) return false;
  if (!GE_Physics::RectsOverlap(RelativeToSprite(*this, left, top, right, bottom), HitRect)) return false;
  DropBar();
  WantsTarget = false;
  // Power 40 still recoils, 41 knocks the worker down.
  if (power > 40) {
    FallAnim.Frame = 0;
    TargetOwnCell();
    StunTimer = 425;
    State = WorkerState::Fall;
    Path.clear();
    SoundEvents[kEventWorkerHitHard] = 1;
    SoundEvents[kEventWorkerFall] = 1;
  } else {
    State = WorkerState::Recoil;
    SoundEvents[kEventWorkerHitEasy] = 1;
    // One recoil in eight becomes a run to a random cell. A bar dropped above keeps its claim, so
    // the worker turns idle at the end of the run with ReturnToBar still set and walks back for
    // it.
    if (plat::rand() % 8 == 0) {
      TargetRandomCell();
      State = WorkerState::Walk;
    }
  }
  Busy = true;
  return true;
}

bool CWorker::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}

// The state is not tested, so a close blast also fells a burning or stunned worker and starts its
// 425 ticks again.
bool CWorker::Explode(int x, int y) {
  const double d = std::hypot(X - x, Y - y);
  if (d < BlastInnerRadius) {
    DropBar();
    FallAnim.Frame = 0;
    StunTimer = 425;
    State = WorkerState::Fall;
    TargetOwnCell();
    Path.clear();
  } else if (d > BlastInnerRadius && d < BlastOuterRadius) {
    DropBar();
    State = WorkerState::Recoil;
    TargetOwnCell();
    Path.clear();
  }
  return true;
}

// Only a worker already burning is refused; Busy, a fall or a stun does not protect it.
bool CWorker::Burn(int left, int top, int right, int bottom) {
  if (State == WorkerState::Burning) return false;
  if (!GE_Physics::RectsOverlap(RelativeToSprite(*this, left, top, right, bottom), HitRect)) return false;
  DropBar();
  SparkTimer = 0;
  BurnTimer = 850;
  State = WorkerState::Burning;
  TargetRandomCell();
  return true;
}

void CWorker::Render() {
  const WorkerSpriteTable& t = CurrentWorkerSprites();
  // Standing and recoiling have pictures for four directions, the moving and handling states for
  // eight; Fall and Stunned have one each.
  const CharacterSpot spot(*this, t.Placement, CellCol, CellRow);
  const int dir8 = DirectionIndex8(Direction), dir4 = DirectionIndex4(Direction);

  switch (State) {
    case WorkerState::Idle:
      spot.Draw(t.Stand[dir4], StandAnim, true);
      break;
    case WorkerState::Walk:
    case WorkerState::Leave:
      spot.Draw(t.Walk[dir8], WalkAnim, true);
      break;
    case WorkerState::Take:
      spot.Draw(t.Take[dir8], TakeAnim, false);
      break;
    case WorkerState::Drop:
      spot.Draw(t.Take[dir8], TakeAnim, false, false);
      break;
    case WorkerState::CarryBack: {
      const TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr;
      // Without a bar record the gold picture is used, so a carrying worker is drawn in any case.
      const bool gold = !bar || IsGoldBarKind(bar->SpriteKind);
      spot.Draw(gold ? t.Carry[dir8] : t.Carry2[dir8], CarryAnim, true);
      break;
    }
    case WorkerState::Fall:
      spot.Draw(t.Fall, FallAnim, false);
      break;
    case WorkerState::Stunned:
      spot.Draw(t.ShellShocked, ShellShockedAnim, true);
      break;
    case WorkerState::Recoil:
      spot.Draw(t.Attention[dir4], AttentionAnim, true);
      break;
    case WorkerState::Burning:
      spot.Draw(t.Firing[dir8], FiringAnim, true);
      break;
  }
  // Fall and Stunned share one bird animation, so the circling carries over from one to the other.
  if (State == WorkerState::Fall || State == WorkerState::Stunned) spot.DrawBirds(BirdsAnim, 35);
}
