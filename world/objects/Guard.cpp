/*
 * Drives a guard through standing, chasing, attacking, sleeping, being hurt and leaving. Update
 * first runs the current state, which may change the state or the target, and then walks one
 * sub-step towards the target; states that return early stand still. Hit, Explode and Burn force a
 * state from outside, and Stop brings the guard back to standing. Several states end when their
 * animation does, and Render advances those animations, so Update depends on Render being called
 * as well.
 */
#include "world/objects/Guard.h"

#include <cmath>

#include "platform/crt/crt.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"
#include "world/objects/Thief.h"

namespace {

// Levels 6 and 7 keep their guards awake longer, on the move and away from the top of the map.
bool RestlessLevel() { return CurrentLevelIndex == 6 || CurrentLevelIndex == 7; }

}  // namespace

// A draw of 5 gives 5 * 85 = 425 ticks.
void CGuard::ResetSleepTimer() { SleepTimer = RandomInt(3, 7) * 85.0; }

int CGuard::Init(int col, int row, int) {
  // Goes first so that a cell outside the grid leaves the guard unchanged.
  if (!PlaceCharacter(col, row, GuardSprites.Placement.MoveZ)) return kInitNoRoom;
  ChaseSpeed = GuardSprites.RunSpeed;
  FiringSpeed = GuardSprites.FiringSpeed;
  const PlacementRecord& p = GuardSprites.Placement;
  // RelativeToSprite leaves the placement out of its origin, so the offsets are added to the hit
  // area once here.
  HitRect = OffsetArea(GuardSprites.HitRect, p.MoveX, p.MoveY);

  // Each guard advances and rewinds its own copies, so guards do not disturb each other's frames.
  AttackAnim = GuardSprites.AttackAnim;
  AttentionAnim = GuardSprites.AttentionAnim;
  FiringAnim = GuardSprites.FiringAnim;
  RunAnim = GuardSprites.RunAnim;
  ShellShockedAnim = GuardSprites.ShellShockedAnim;
  StandAnim = GuardSprites.StandAnim;
  SleepAnim = GuardSprites.SleepAnim;
  ToSleepAnim = GuardSprites.ToSleepAnim;
  FallAnim = GuardSprites.FallAnim;
  ZzzAnim = GuardSprites.ZzzAnim;
  BirdsAnim = EffectSprites.BirdCircleAnim;
  RunAnim.Frame = RandomAnimationFrame(RunAnim);
  StandAnim.Frame = RandomAnimationFrame(StandAnim);

  WorkTimer = 1300;
  StunTimer = 0;
  State = GuardState::Stand;
  WantsTarget = Busy = false;
  NeedsNewPath = CalledIn = ChasingThief = Alert = 0;
  AlertAttacksLeft = 0;
  AlertTimer = 0;
  ChasedThief = nullptr;
  // The longer time holds for the first sleep only; ResetSleepTimer later draws from the usual
  // range on these levels too.
  if (RestlessLevel())
    SleepTimer = 850;
  else
    ResetSleepTimer();
  SightRadius = GameState == Menu ? 2000000 : 200;
  Remove = false;
  TypeId = ObjectType::Guard;
  return kInitPlaced;
}

// Emptying the path forces a new search on the next walk. If no free cell is found, the guard's
// own cell is returned and it stays where it is.
void CGuard::PickRandomTarget(POINT* out) {
  PathIndex = 0;
  Path.clear();
  *out = PickInnerCell(RestlessLevel() ? 200 : 0, pCharacterGrid, POINT{CellCol, CellRow});
}

void CGuard::TargetOwnCell() {
  TargetCol = CellCol;
  TargetRow = CellRow;
}

// Leaves Busy alone: callers whose state had kept it set must clear it themselves.
void CGuard::Stop() {
  ResetSleepTimer();
  TargetOwnCell();
  State = GuardState::Stand;
  Path.clear();
}

void CGuard::Startle() {
  ResetSleepTimer();
  RestTimer = 0;
  State = GuardState::Startled;
  StartAlert();
}

// While Alert is set, a chase also goes on against a thief who is still walking to the bar. The
// alert ends after the drawn number of attacks or when AlertTimer, which runs only while standing,
// is used up.
void CGuard::StartAlert() {
  Alert = 1;
  AlertAttacksLeft = RandomInt(1, 3);
  AlertTimer = RandomInt(1, 4) * 85.0;
}

// Chase serves for any run, not just for pursuit; ChasingThief tells the two apart. Here it only
// brings the guard back into the level.
void CGuard::EdgeCheck() {
  if (IsInLevelRect(CellCol, CellRow, true, true)) return;
  TargetRandomCell();
  State = GuardState::Chase;
}

void CGuard::Update() {
  // Checked before the switch so that Leave takes effect in this same call. ChasingThief is
  // cleared because the walk rules below would otherwise pull the target from the exit back to the
  // thief.
  if (CalledIn && (State == GuardState::Stand || State == GuardState::Chase) && WorkTimeOver(WorkTimer)) {
    ChasingThief = 0;
    State = GuardState::Leave;
  }

  double speed = ChaseSpeed;
  switch (State) {
    case GuardState::Attack: {
      Busy = false;
      if (AnimationEnded(AttackAnim)) {
        AttackAnim.Frame = 0;
        int r = plat::rand() % 2;
        if (RestlessLevel()) r = 0;
        if (!IsInLevelRect(CellCol, CellRow, true, true) && r == 1) {
          Stop();
        } else {
          TargetRandomCell();
          State = GuardState::Chase;
        }
        ChasingThief = 0;
        // Without an alert the count is already 0, so the decrement lands here too and the reset
        // does no harm.
        if (--AlertAttacksLeft <= 0) {
          AlertTimer = RandomInt(1, 2) * 85.0;
          AlertAttacksLeft = 0;
          Alert = 0;
        }
        if (plat::rand() % 2 == 0) RestTimer = RandomInt(1, 3) * 85.0;
        ResetSleepTimer();
        if (CThief* thief = ChasedThief) thief->RunOff(true);
      }
      // No step is taken during an attack; a target chosen above is first walked to on the next
      // update.
      return;
    }
    case GuardState::Startled:
      WantsTarget = false;
      if (AnimationEnded(AttentionAnim)) {
        AttentionAnim.Frame = 0;
        Stop();
        Busy = false;
      }
      return;
    case GuardState::Burning:
      speed = FiringSpeed;
      Busy = WantsTarget = false;
      ChasingThief = 0;
      // Stop sets the target to the guard's own cell, so the walk below does nothing once the fire
      // is out.
      if (RunBurning(BurnTimer)) Stop();
      break;
    case GuardState::Chase:
      Busy = false;
      // The last search failed, so the guard asks for a new target instead of repeating it.
      if (NeedsNewPath) {
        WantsTarget = true;
        NeedsNewPath = 0;
      }
      if (ChasingThief && ChasedThief) {
        const CThief& t = *ChasedThief;
        // The thief is fair game only while taking or carrying; an alert guard also goes on while
        // he walks to the bar.
        const bool seen =
            t.State == ThiefState::Take || t.State == ThiefState::Carry || (Alert && t.State == ThiefState::WalkToBar);
        if (!IsInLevelRect(t.CellCol, t.CellRow, true, false) || !seen) {
          Stop();
          ChasingThief = 0;
          Alert = 0;
        }
      }
      // Must follow the check above: a pursuit just given up has its target on the guard's own
      // cell, and with ChasingThief cleared it ends in Stop instead of an attack.
      if (CellCol == TargetCol && CellRow == TargetRow) {
        if (ChasingThief) {
          State = GuardState::Attack;
          if (GameState == Game) PlayEffect(pSoundDogAttack);
        } else {
          Stop();
        }
      }
      break;
    case GuardState::Stunned:
      ChasingThief = 0;
      ResetSleepTimer();
      TargetOwnCell();
      // The stun starts to count after the fall animation has ended, so the 425 ticks come on top
      // of the fall.
      StunTimer -= SubStep;
      if (StunTimer < 0) {
        StunTimer = 0;
        Stop();
        Busy = false;
      }
      return;
    case GuardState::Stand:
      Busy = false;
      // After a rest drawn in Attack the guard takes no new target until RestTimer has run out.
      WantsTarget = RestTimer <= 0;
      if (GameState == Game && !CalledIn) {
        SleepTimer -= SubStep;
        if (SleepTimer <= 0) {
          State = GuardState::FallAsleep;
          SleepTimer = 0;
          Alert = 0;
        }
      }
      RestTimer = std::max(0.0, RestTimer - SubStep);
      if (Alert) {
        AlertTimer -= SubStep;
        if (AlertTimer <= 0) {
          AlertAttacksLeft = 0;
          AlertTimer = 0;
          Alert = 0;
        }
      }
      // Comes last so that a guard outside the level walks back in even if it was about to fall
      // asleep in this call.
      EdgeCheck();
      break;
    case GuardState::Asleep:
      // No timer ends the sleep; in this state only standing outside the level makes the guard
      // move by itself.
      Busy = WantsTarget = false;
      EdgeCheck();
      break;
    case GuardState::FallAsleep:
      Busy = WantsTarget = false;
      if (AnimationEnded(ToSleepAnim)) {
        State = GuardState::Asleep;
        ToSleepAnim.Frame = 0;
      }
      break;
    case GuardState::Fall:
      if (AnimationEnded(FallAnim)) State = GuardState::Stunned;
      break;
    case GuardState::Leave:
      Busy = false;
      if (CellCol == TargetCol && CellRow == TargetRow) Remove = true;
      break;
  }

  WalkRules rules;
  rules.ClearOwnCellOnFailure = true;
  // The pointers let the walk read the thief's current cell at each node; they are used within
  // this call only.
  if (ChasingThief && ChasedThief) {
    rules.FollowCol = &ChasedThief->CellCol;
    rules.FollowRow = &ChasedThief->CellRow;
  }
  WalkTowardsTarget(speed, rules);
}

bool CGuard::Hit(int left, int top, int right, int bottom, int power) {
  if (State == GuardState::Burning || State == GuardState::Fall || State == GuardState::Stunned) return false;
  // Set by an earlier hit and cleared once the guard recovers, so one blow is not counted again on
  // following ticks.
  if (Busy) return false;
  if (!GE_Physics::RectsOverlap(RelativeToSprite(*this, left, top, right, bottom), HitRect)) return false;
  WantsTarget = false;
  // Three strengths: up to 30 startles, with one chance in eight of running off instead; 35 only
  // startles; anything above 40 knocks the guard down.
  if (power <= 40) {
    Startle();
    if (power <= 30) {
      SoundEvents[kEventGuardHitEasy] = 1;
      if (plat::rand() % 8 == 0) {
        TargetRandomCell();
        State = GuardState::Chase;
      }
    } else {
      SoundEvents[kEventGuardHitNormal] = 1;
    }
  } else {
    FallAnim.Frame = 0;
    State = GuardState::Fall;
    StunTimer = 425;
    SoundEvents[kEventGuardHitHard] = 1;
    SoundEvents[kEventGuardFall] = 1;
  }
  Busy = true;
  return true;
}

bool CGuard::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}

// Inside the inner radius the guard is knocked down, in the ring around it startled, without the
// alert that Startle would raise. The result is true at any distance.
bool CGuard::Explode(int x, int y) {
  const double d = std::hypot(X - x, Y - y);
  if (d < BlastInnerRadius) {
    FallAnim.Frame = 0;
    StunTimer = 425;
    State = GuardState::Fall;
    TargetOwnCell();
    Path.clear();
  } else if (d > BlastInnerRadius && d < BlastOuterRadius) {
    State = GuardState::Startled;
    TargetOwnCell();
    Path.clear();
  }
  return true;
}

bool CGuard::Burn(int left, int top, int right, int bottom) {
  // A burning guard cannot be lit again, so BurnTimer is not refilled by staying in the flames.
  if (State == GuardState::Burning) return false;
  if (!GE_Physics::RectsOverlap(RelativeToSprite(*this, left, top, right, bottom), HitRect)) return false;
  SparkTimer = 0;
  BurnTimer = 850;
  State = GuardState::Burning;
  TargetRandomCell();
  return true;
}

// Building the spot also updates Depth. One-shot animations are drawn without looping, because
// Update waits for them to pass their last frame.
void CGuard::Render() {
  const CharacterSpot spot(*this, GuardSprites.Placement, CellCol, CellRow);
  const int dir8 = DirectionIndex8(Direction), dir4 = DirectionIndex4(Direction);

  switch (State) {
    case GuardState::Attack:
      spot.Draw(GuardSprites.Attack[dir8], AttackAnim, false);
      break;
    case GuardState::Startled:
      spot.Draw(GuardSprites.Attention[dir4], AttentionAnim, false);
      break;
    case GuardState::Burning:
      spot.Draw(GuardSprites.Firing[dir8], FiringAnim, true);
      break;
    case GuardState::Chase:
    case GuardState::Leave:
      spot.Draw(GuardSprites.Run[dir8], RunAnim, true);
      break;
    case GuardState::Stunned:
      spot.Draw(GuardSprites.ShellShocked, ShellShockedAnim, true);
      break;
    case GuardState::Stand:
      spot.Draw(GuardSprites.Stand[dir4], StandAnim, true);
      break;
    case GuardState::Asleep: {
      spot.Draw(GuardSprites.Sleep[dir4], SleepAnim, true);
      // The zzz rises from the head, which sits toward the facing.
      static constexpr int kZzzOffset[4][2] = {{-25, -30}, {25, -30}, {-25, -65}, {25, -65}};  // dl, dr, ul, ur
      // Drawn 55 layers above the guard; facing down-left (index 0) moves it 25 left and 30 up.
      QueueAnimatedSprite(GuardSprites.Zzz, &ZzzAnim, spot.Layer + 55, spot.X + kZzzOffset[dir4][0],
                          spot.Y + kZzzOffset[dir4][1], spot.FrameTime, spot.Visible, true, -1, false, true, true);
      break;
    }
    case GuardState::FallAsleep:
      spot.Draw(GuardSprites.ToSleep[dir4], ToSleepAnim, false);
      break;
    case GuardState::Fall:
      spot.Draw(GuardSprites.Fall, FallAnim, false);
      break;
  }
  if (State == GuardState::Fall || State == GuardState::Stunned) spot.DrawBirds(BirdsAnim, 35);
}
