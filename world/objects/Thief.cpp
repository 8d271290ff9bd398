/*
 * Drives a thief as a state machine that enters at the map's edge, fetches a bar and carries it
 * off. Update advances the state and, for the walking states, ends in WalkTowardsTarget; Hit,
 * Explode, Pump and Burn break in from outside and switch the state themselves. WantsTarget asks
 * for a bar, and SetTarget answers it. Any change that takes a thief out of Take or Carry by force
 * must call DropBar first, because DropBar looks at the old state. Leaving the map leads to Reset,
 * which starts the round again with the same object.
 */
#include "world/objects/Thief.h"

#include <cmath>
#include <string>

#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/AppState.h"
#include "world/DefinitionNumbers.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"
#include "world/objects/Treasures.h"

namespace {

constexpr const char* kCharactersIni = "data\\config\\characters.ini";

std::string ReadString(const char* section, const char* key, const char* def) {
  // Holds 20 characters and the terminator; a longer value is cut off.
  char text[21] = {};
  GetPrivateProfileStringA(section, key, def, text, sizeof(text), kCharactersIni);
  return text;
}

double ReadSpeed(const char* key) {
  return BoundDefinitionSpeed(plat::ParseDouble(ReadString("THIEF", key, "1")), "THIEF", key, kCharactersIni);
}

LONG ReadRectValue(const std::string& key, const char* def) {
  return BoundDefinitionInt(plat::ParseDouble(ReadString("THIEF", key.c_str(), def)), "THIEF", key.c_str(),
                            kCharactersIni);
}

}  // namespace

int CThief::InstanceCount = 0;
double CThief::VWalk = 0, CThief::VRun = 0, CThief::VCarry = 0, CThief::VFiring = 0, CThief::VFalling = 0,
       CThief::VFlyOut = 0;
std::vector<RECT> CThief::ThiefRects;

CThief::CThief() {
  // The sprite placement must be loaded before the first thief is made, because its offset is
  // built into the shared rectangles here. If the count falls back to 0, the next thief reads
  // everything anew.
  if (InstanceCount == 0) {
    VWalk = ReadSpeed("vwalk");
    VRun = ReadSpeed("vrun");
    VCarry = ReadSpeed("vcarry");
    VFiring = ReadSpeed("vfiring");
    VFalling = ReadSpeed("vfalling");
    VFlyOut = ReadSpeed("vflyout");
    ThiefRects.clear();
    const PlacementRecord& p = ThiefSprites.Placement;
    for (int n = 1;; ++n) {
      const std::string base = "Rect" + std::to_string(n);
      const LONG left = ReadRectValue(base + "_Left", "-10000");
      if (left == -10000) break;
      const LONG right = ReadRectValue(base + "_Right", "");
      const LONG top = ReadRectValue(base + "_Top", "");
      const LONG bottom = ReadRectValue(base + "_Bottom", "");
      ThiefRects.push_back(OffsetArea(RECT{left, top, right, bottom}, p.MoveX, p.MoveY));
    }
  }
  ++InstanceCount;
}

CThief::~CThief() {
  if (--InstanceCount == 0) {
    ThiefRects.clear();
    ThiefRects.shrink_to_fit();
  }
}

// The roll runs from 1 to 100. With ThiefReturnChance 3 it must reach 70, so 31 of the 100 values
// pass; with 0 just the value 100 does, and with 10 every roll does. It is made once per entry, so
// the answer holds for each stun until the next Reset.
void CThief::RollComesBack() { ComesBack = (plat::rand() % 100 + 1) >= (10 - ThiefReturnChance) * 10; }

int CThief::Init(int, int, int code) {
  POINT entry{0, 0};
  // This comes before any field is set, so a failed Init leaves the thief as it was.
  if (PickEdgeEntryPoint(&entry, -1) < 0) return kInitNoRoom;
  CellCol = TargetCol = Col = entry.x;
  CellRow = TargetRow = Row = entry.y;
  X = CellToWorldX(entry.x, entry.y);
  Y = CellToWorldY(entry.x, entry.y);

  // Each thief keeps its own animation records, so that its frames run apart from those of the
  // others. The random start frames for running and walking keep several thieves from moving in
  // step.
  RunAnim = ThiefSprites.RunAnim;
  AttentionAnim = ThiefSprites.AttentionAnim;
  CarryAnim = ThiefSprites.CarryAnim;
  WalkAnim = ThiefSprites.WalkAnim;
  TakeAnim = ThiefSprites.TakeAnim;
  PumpingAnim = ThiefSprites.PumpingAnim;
  ShellShockedAnim = ThiefSprites.ShellShockedAnim;
  FlyAnim = ThiefSprites.FlyAnim;
  FallAnim = ThiefSprites.FallAnim;
  BirdsAnim = EffectSprites.BirdCircleAnim;
  RunAnim.Frame = RandomAnimationFrame(RunAnim);
  WalkAnim.Frame = RandomAnimationFrame(WalkAnim);

  State = ThiefState::WaitToEnter;
  // The serial number spreads the entries out: a draw of 2 gives serial 0 a wait of 170 and serial
  // 2 a wait of 510.
  EnterTimer = static_cast<double>(RandomInt(2, 3)) * (ThiefSerial + 1) * 85;
  ObjectCode = code;
  Direction = 0;
  PathIndex = 0;
  StunTimer = 0;
  Speed = 0;
  ExitSide = -1;
  Pile = nullptr;
  WantsTarget = Busy = Remove = false;
  NeedsNewPath = Rising = Flying = 0;
  TakeSoundArmed = 1;
  RollComesBack();
  TypeId = ObjectType::Thief;
  return kInitPlaced;
}

// Unlike Init, this leaves Pile and BarIndex alone and draws a wait of 0 to 340 that does not
// depend on the serial number. The target becomes the entry cell itself, so the thief has nowhere
// to go until a new target is set.
void CThief::Reset() {
  RunAnim.Frame = RandomAnimationFrame(RunAnim);
  WalkAnim.Frame = RandomAnimationFrame(WalkAnim);
  POINT entry{CellCol, CellRow};  // kept when every edge cell is taken
  PickEdgeEntryPoint(&entry, -1);
  CellCol = TargetCol = Col = entry.x;
  CellRow = TargetRow = Row = entry.y;
  X = CellToWorldX(entry.x, entry.y);
  Y = CellToWorldY(entry.x, entry.y);
  Path.clear();
  State = ThiefState::WaitToEnter;
  EnterTimer = (plat::rand() % 5) * 85.0;
  Direction = 0;
  PathIndex = 0;
  StunTimer = 0;
  Speed = 0;
  ExitSide = -1;
  WantsTarget = Busy = Remove = false;
  NeedsNewPath = Rising = Flying = 0;
  TakeSoundArmed = 1;
  RollComesBack();
}

void CThief::SetTarget(int col, int row) {
  // The bar's cell is stored apart from the target because TargetEdge and a fall overwrite the
  // target, while Update compares the bar's position with BarCol and BarRow when the thief
  // arrives.
  TargetCol = BarCol = col;
  TargetRow = BarRow = row;
  WantsTarget = false;
}

void CThief::TargetEdge(int side) {
  POINT exit{TargetCol, TargetRow};
  const int used = PickEdgeEntryPoint(&exit, side);
  if (used < 0) {
    // Target and ExitSide stay as they were. While carrying or running away, ReachedExit makes the
    // next attempt, with any side allowed; in WalkToBar the same flag instead makes the thief ask
    // for a new bar.
    NeedsNewPath = 1;
    return;
  }
  TargetCol = exit.x;
  TargetRow = exit.y;
  ExitSide = used;
}

void CThief::RunOff(bool keepExitSide) {
  // The order matters: DropBar works only while State is still Take or Carry, and TargetEdge
  // overwrites ExitSide, so the old side is saved before it.
  DropBar();
  const int32_t side = ExitSide;
  TargetEdge(-1);
  if (keepExitSide) ExitSide = side;
  State = ThiefState::RunAway;
}

bool CThief::ReachedExit() {
  if (NeedsNewPath) {
    NeedsNewPath = 0;
    // TargetEdge raises NeedsNewPath again if it fails. The test below then refuses the thief's
    // own cell as an exit, and the search is repeated at the next update.
    TargetEdge(-1);
  }
  // A target left on its own cell by a full edge band is no exit.
  return !IsInLevelRect(CellCol, CellRow, true, false) ||
         (!NeedsNewPath && CellCol == TargetCol && CellRow == TargetRow);
}

void CThief::PickRandomTarget(POINT* out) {
  PathIndex = 0;
  Path.clear();
  *out = PickInnerCell(0, pCharacterGrid, POINT{CellCol, CellRow});
}

void CThief::DropBar() {
  // In any other state the bar is not in the thief's hands, even though Pile and BarIndex may
  // still name one, so it must not be moved.
  if (!Pile || (State != ThiefState::Take && State != ThiefState::Carry)) return;
  TreasureBar* bar = Pile->Bar(BarIndex);
  if (!bar) return;
  bar->CarriedByThief = 0;
  bar->OnMap = 1;
  bar->AtPile = 0;
  bar->SpriteKind = Pile->NewSpriteKind();
  bar->Col = CellCol;
  bar->Row = CellRow;
}

void CThief::PlayTakeSound() {
  if (!pSoundCatTake) return;
  const double x = CameraX + X - 48 + ThiefSprites.Placement.MoveX;
  if (x < 0)
    PlayEffect(pSoundCatTake, false, -100);
  else if (x > 800)
    PlayEffect(pSoundCatTake, false, 100);
  else
    PlayEffect(pSoundCatTake);
}

void CThief::Update() {
  // Cases that return leave the thief where it is or move it themselves; those that break have set
  // Speed and go on to the common walk at the end.
  const bool onTarget = CellCol == TargetCol && CellRow == TargetRow;
  switch (State) {
    case ThiefState::Attention:
      if (AnimationEnded(AttentionAnim)) {
        // Busy has kept further clicks away during the startled pause and ends together with it.
        State = ThiefState::WalkToBar;
        AttentionAnim.Frame = 0;
        Busy = false;
      }
      return;
    case ThiefState::WaitToEnter:
      EnterTimer -= SubStep;
      if (EnterTimer < 0) {
        EnterTimer = 0;
        Busy = false;
        State = ThiefState::WalkToBar;
        WantsTarget = true;
      }
      return;
    case ThiefState::WalkToBar: {
      Speed = VWalk;
      if (NeedsNewPath) {
        WantsTarget = true;
        NeedsNewPath = 0;
      }
      if (onTarget) {
        TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr;
        // The bar may have been taken or moved since the target was set. It is picked up only if
        // it still lies on the map or at its pile, and on the remembered cell; otherwise the thief
        // asks for another target.
        if (bar && (bar->OnMap || bar->AtPile) && bar->Col == BarCol && bar->Row == BarRow) {
          bar->CarriedByThief = 1;
          bar->ClaimedByWorker = 0;
          bar->AtPile = 0;
          bar->OnMap = 0;
          TakeAnim.Frame = 0;
          State = ThiefState::Take;
          if (TakeSoundArmed && GameState == Game) PlayTakeSound();
        } else {
          WantsTarget = true;
        }
      }
      break;
    }
    case ThiefState::Take:
      if (AnimationEnded(TakeAnim)) {
        State = ThiefState::Carry;
        // ExitSide is -1 on the first carry after an entry, which leaves the choice of side open.
        // After a dropped bar it still holds the earlier side, so the thief makes for the same
        // edge again.
        TargetEdge(ExitSide);
        TakeSoundArmed = 1;
      }
      return;
    case ThiefState::Carry:
      Speed = VCarry;
      if (ReachedExit()) {
        // With OnMap and AtPile both cleared, the pick-up test in WalkToBar rejects this bar,
        // although Pile and BarIndex still name it after Reset.
        if (TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr) {
          bar->Stolen = 1;
          bar->CarriedByThief = 0;
          bar->OnMap = 0;
          bar->AtPile = 0;
        }
        Reset();
        return;
      }
      break;
    case ThiefState::RunAway:
      Speed = VRun;
      if (ReachedExit()) {
        Reset();
        return;
      }
      Busy = false;
      break;
    case ThiefState::FlyOut:
      // The throw moves at VFalling, while VFlyOut is the rising speed of a pumped thief. These
      // tests pass world positions to IsInLevelRect, where ReachedExit passes cells.
      X += std::cos(FlyAngle) * VFalling * SubStep;
      Y += std::sin(FlyAngle) * VFalling * SubStep;
      if (!IsInLevelRect(static_cast<int>(X), static_cast<int>(Y), false, false) || Y < 0) Reset();
      return;
    case ThiefState::Fall:
      if (AnimationEnded(FallAnim)) State = ThiefState::Stunned;
      return;
    case ThiefState::Stunned:
      // Pinning the target to its own cell on each update holds the thief in place, whatever
      // target was set meanwhile.
      TargetCol = CellCol;
      TargetRow = CellRow;
      StunTimer -= SubStep;
      if (StunTimer < 0) {
        StunTimer = 0;
        if (ComesBack) {
          State = ThiefState::WalkToBar;
          WantsTarget = true;
        } else {
          State = ThiefState::RunAway;
          TargetEdge(-1);
        }
      }
      Busy = false;
      return;
    case ThiefState::Pumped:
      // Rising is a latch: once the last frame has been reached, the climb goes on without looking
      // at the frame again.
      if (PumpingAnim.Frame == PumpingAnim.NumFrames) Rising = 1;
      if (Rising) {
        Y -= VFlyOut * SubStep;
        if (!IsInLevelRect(static_cast<int>(X), static_cast<int>(Y), false, false) || Y < 0) Reset();
      }
      return;
    case ThiefState::Burning: {
      Speed = VFiring;
      if (RunBurning(BurnTimer)) {
        State = ThiefState::RunAway;
        TargetEdge(-1);
      }
      break;
    }
  }
  WalkTowardsTarget(Speed, WalkRules{});
}

bool CThief::RectOnThief(int left, int top, int right, int bottom) const {
  const RECT r = RelativeToSprite(*this, left, top, right, bottom);
  for (const RECT& area : ThiefRects)
    if (GE_Physics::RectsOverlap(r, area)) return true;
  return false;
}

void CThief::FlyOff() {
  Flying = 1;
  // In radians, with Y growing downwards: the cosine is about -0.4 and the sine about -0.92, so
  // the thief goes up and somewhat to the left.
  FlyAngle = 4.3;
  State = ThiefState::FlyOut;
  FlyAnim.Frame = 0;
  SoundEvents[kEventThiefHitHard] = 1;
}

// Power decides the outcome: up to 15 startles, up to 45 knocks down and more throws the thief
// off. One that is already running, flying, down, pumped or burning ignores anything below 45.
// Busy blocks a second blow until Update or Reset clears it.
bool CThief::Hit(int left, int top, int right, int bottom, int power) {
  switch (State) {
    case ThiefState::RunAway:
    case ThiefState::FlyOut:
    case ThiefState::Fall:
    case ThiefState::Stunned:
    case ThiefState::Pumped:
    case ThiefState::Burning:
      if (power < 45) return false;
      break;
    default:
      break;
  }
  if (Busy) return false;
  if (!RectOnThief(left, top, right, bottom)) return false;
  DropBar();
  if (State == ThiefState::Stunned || State == ThiefState::RunAway) {
    if (power > 45) FlyOff();
  } else {
    Flying = 0;
    if (power <= 15) {
      if (State != ThiefState::Attention) {
        SoundEvents[kEventThiefHitEasy] = 1;
        State = ThiefState::Attention;
        POINT target{TargetCol, TargetRow};
        const TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr;
        if (bar) {
          // DropBar has just put a held bar on the thief's own cell, so the thief picks it up
          // again after the pause. Disarming the sound keeps that second take silent; the end of
          // the take arms it again.
          target = POINT{bar->Col, bar->Row};
          TakeSoundArmed = 0;
        } else {
          TakeSoundArmed = 1;
        }
        SetTarget(target.x, target.y);
      }
    } else if (power <= 45) {
      TakeSoundArmed = 1;
      TargetCol = CellCol;
      TargetRow = CellRow;
      Path.clear();
      State = ThiefState::Fall;
      FallAnim.Frame = 0;
      // The fall does not use up this time: the timer runs only in Stunned, after the fall
      // animation has ended.
      StunTimer = 255;
      SoundEvents[kEventThiefHitNormal] = 1;
      SoundEvents[kEventThiefFall] = 1;
    } else {
      TakeSoundArmed = 1;
      FlyOff();
    }
  }
  Busy = true;
  return true;
}

bool CThief::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}

bool CThief::Explode(int x, int y) {
  if (State == ThiefState::FlyOut || State == ThiefState::Pumped) return false;
  const double d = std::hypot(X - x, Y - y);
  if (d < BlastInnerRadius) {
    DropBar();
    // Away from the blast; one right on the thief sends it straight up.
    double angle = 4.71225;
    // At distance 0 there is no direction and the division would fail, so the preset upward angle
    // stays. Otherwise the arcsine gives an angle from 0 to a quarter turn, and the signs choose
    // the quadrant. A thief 30 right of and 40 below the blast has d = 50 and a = 0.927, which
    // moves it by 0.6 and 0.8 per unit; one 30 left and 40 above gets a + 3.1415, the opposite
    // way.
    if (d > 0) {
      const double a = std::asin(std::fabs(Y - y) / d);
      if (X > x && Y > y)
        angle = a;
      else if (X < x && Y > y)
        angle = 3.1415 - a;
      else if (X < x && Y < y)
        angle = a + 3.1415;
      else if (X > x && Y < y)
        angle = 6.2831 - a;
      else if (X == x && Y < y)
        angle = 4.71225;
      else if (X == x && Y > y)
        angle = 1.57075;
      else if (X < x)
        angle = 3.1415;
      else
        angle = 0;
    }
    FlyAngle = angle;
    Flying = 1;
    State = ThiefState::FlyOut;
    FlyAnim.Frame = 0;
  } else if (d > BlastInnerRadius && d < BlastOuterRadius) {
    RunOff(false);
  }
  return true;
}

bool CThief::BeyondPumpAndTorch() const {
  switch (State) {
    case ThiefState::Burning:
    case ThiefState::RunAway:
    case ThiefState::Pumped:
    case ThiefState::Fall:
    case ThiefState::Stunned:
      return true;
    default:
      return false;
  }
}

bool CThief::Pump(int x, int y) {
  if (BeyondPumpAndTorch()) return false;
  // The point is passed as an empty rectangle to reuse the conversion, so left and top hold the
  // result.
  const RECT p = RelativeToSprite(*this, x, y, x, y);
  bool inside = false;
  for (const RECT& area : ThiefRects) inside = inside || GE_Physics::PointInRect(area, p.left, p.top);
  if (!inside) return false;
  DropBar();
  State = ThiefState::Pumped;
  PlayEffect(pSoundCatPump);
  PumpingAnim.Frame = 0;
  return true;
}

bool CThief::Burn(int left, int top, int right, int bottom) {
  if (BeyondPumpAndTorch()) return false;
  if (!RectOnThief(left, top, right, bottom)) return false;
  DropBar();
  SparkTimer = 0;
  BurnTimer = 850;
  State = ThiefState::Burning;
  TargetRandomCell();
  return true;
}

void CThief::Render() {
  const CharacterSpot spot(*this, ThiefSprites.Placement, CellCol, CellRow);
  const int dir = DirectionIndex8(Direction);
  // Stays true when the bar cannot be found, so the gold pictures are the default.
  bool gold = true;
  if (State == ThiefState::Take || State == ThiefState::Carry)
    if (const TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr) gold = IsGoldBarKind(bar->SpriteKind);

  switch (State) {
    case ThiefState::Attention:
      spot.Draw(ThiefSprites.Attention[dir], AttentionAnim, true);
      break;
    case ThiefState::WaitToEnter:
      break;
    case ThiefState::WalkToBar:
      spot.Draw(ThiefSprites.Walk[dir], WalkAnim, true);
      break;
    case ThiefState::Take:
      spot.Draw(gold ? ThiefSprites.Take[dir] : ThiefSprites.Take2[dir], TakeAnim, false);
      break;
    case ThiefState::Carry:
      spot.Draw(gold ? ThiefSprites.Carry[dir] : ThiefSprites.Carry2[dir], CarryAnim, true);
      break;
    case ThiefState::RunAway:
    case ThiefState::Burning:
      spot.Draw(ThiefSprites.Run[dir], RunAnim, true);
      break;
    case ThiefState::FlyOut:
      // The raised layer draws a flying thief over objects up to 50 layers in front of its cell.
      spot.DrawOnLayer(spot.Layer + 50, ThiefSprites.Fly, FlyAnim, true);
      break;
    case ThiefState::Fall:
      spot.Draw(ThiefSprites.Fall, FallAnim, false);
      break;
    case ThiefState::Stunned:
      spot.Draw(ThiefSprites.ShellShocked, ShellShockedAnim, true);
      break;
    case ThiefState::Pumped:
      spot.Draw(ThiefSprites.Pumping, PumpingAnim, false);
      break;
  }
  if (State == ThiefState::Fall || State == ThiefState::Stunned) spot.DrawBirds(BirdsAnim, 20);
}
