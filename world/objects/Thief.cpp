#include "world/objects/Thief.h"

#include <algorithm>
#include <climits>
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

// ---- Shared by the walking characters ----

int RandomAnimationFrame(const AnimationRecord& anim) { return anim.NumFrames > 0 ? plat::rand() % anim.NumFrames : 0; }

bool AnimationEnded(const AnimationRecord& anim) { return anim.Frame >= anim.NumFrames; }

RECT RelativeToSprite(const CGameObject& o, int left, int top, int right, int bottom) {
  const double ox = CameraX + o.X - 48, oy = CameraY + o.Y - 24;
  auto rel = [](double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return LONG{0};
    return static_cast<LONG>(v);
  };
  return RECT{rel(left - ox), rel(top - oy), rel(right - ox), rel(bottom - oy)};
}

RECT OffsetArea(RECT area, int32_t dx, int32_t dy) {
  auto add = [](LONG v, int32_t d) {
    const int64_t sum = int64_t{v} + d;
    return static_cast<LONG>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  };
  return RECT{add(area.left, dx), add(area.top, dy), add(area.right, dx), add(area.bottom, dy)};
}

int DirectionIndex8(int degrees) {
  // 0 up, 45 up-right, ... 315 up-left, into left, right, up, down, dl, dr, ul, ur.
  static constexpr int kIndex[8] = {2, 7, 1, 5, 3, 4, 0, 6};
  return kIndex[(degrees / 45) & 7];
}

bool RunBurning(const CharacterWalk& walk, double& burnTimer, const std::function<void()>& retarget) {
  if (walk.NeedsNewPath) {
    retarget();
    walk.NeedsNewPath = 0;
  }
  burnTimer -= SubStep;
  if (burnTimer < 0) return true;
  if (walk.CellCol == walk.TargetCol || walk.CellRow == walk.TargetRow) retarget();
  return false;
}

bool PlaceCharacter(const CharacterWalk& walk, int col, int row, int32_t moveZ) {
  const int w = ObjectGridSize;
  if (col < 0 || row < 0 || col >= w || row >= w) return false;
  walk.Direction = (plat::rand() % 8) * 45;
  walk.PathIndex = 0;
  walk.CellCol = walk.TargetCol = walk.Self.Col = col;
  walk.CellRow = walk.TargetRow = walk.Self.Row = row;
  walk.Self.X = CellToWorldX(col, row);
  walk.Self.Y = CellToWorldY(col, row);
  walk.Self.Depth = static_cast<double>(w) + row - col + moveZ;
  return true;
}

bool WorkTimeOver(const CharacterWalk& walk, double& workTimer) {
  workTimer -= SubStep;
  if (workTimer > 0) return false;
  if (IsInLevelRect(walk.CellCol, walk.CellRow, true, true)) {
    POINT exit{walk.TargetCol, walk.TargetRow};
    // With the edge band full it would leave from wherever it stands: it works on and asks again.
    if (PickEdgeEntryPoint(&exit, -1) < 0) return false;
    walk.TargetCol = exit.x;
    walk.TargetRow = exit.y;
  }
  walk.Self.WantsTarget = false;
  walk.NeedsNewPath = 0;
  return true;
}

CharacterSpot::CharacterSpot(CGameObject& self, const PlacementRecord& place, int32_t cellCol, int32_t cellRow)
    : Self(self),
      FrameTime(RenderPass ? 0.0 : SubStep),
      Visible(RenderPass != 0),
      X(CameraX + self.X - 48 + place.MoveX),
      Y(CameraY + self.Y - 24 + place.MoveY),
      Layer(ObjectGridSize + cellRow - cellCol + place.MoveZ) {
  self.Depth = Layer;
}

void CharacterSpot::DrawOnLayer(int layer, const SpriteSheet& sheet, AnimationRecord& anim, bool loop,
                                bool forward) const {
  Self.QueueAnimatedSprite(sheet, &anim, layer, X, Y, FrameTime, Visible, loop, -1, false, forward, true);
}

void CharacterSpot::DrawBirds(AnimationRecord& birds, double rise) const {
  Self.QueueAnimatedSprite(EffectSprites.BirdCircle, &birds, Layer, X + 10, Y - rise, FrameTime, Visible, true, -1,
                           false, true, true);
}

int DirectionIndex4(int degrees) {
  // 0 and 45 ur, 90 and 135 dr, 180 and 225 dl, 270 and 315 ul, into dl, dr, ul, ur.
  static constexpr int kIndex[8] = {3, 3, 1, 1, 0, 0, 2, 2};
  return kIndex[(degrees / 45) & 7];
}

namespace {

bool Plan(const CharacterWalk& walk, bool onCharacterGrid) {
  if (!walk.Self.FindPath(&walk.Path, walk.CellCol, walk.CellRow, walk.TargetCol, walk.TargetRow, onCharacterGrid,
                          true))
    return false;
  walk.Path.erase(walk.Path.begin());
  walk.PathIndex = 0;
  if (!walk.Path.empty())
    walk.Direction = DirectionBetweenCells(walk.CellCol, walk.CellRow, walk.Path[0].x, walk.Path[0].y);
  walk.PathGoalCol = walk.TargetCol;
  walk.PathGoalRow = walk.TargetRow;
  return true;
}

}  // namespace

void WalkTowardsTarget(const CharacterWalk& walk, double speed, const WalkRules& rules) {
  CGameObject& self = walk.Self;
  if (walk.CellCol == walk.TargetCol && walk.CellRow == walk.TargetRow) return;
  const bool stale = walk.Path.empty() || walk.PathGoalCol != walk.TargetCol || walk.PathGoalRow != walk.TargetRow ||
                     walk.PathIndex < 0 || static_cast<size_t>(walk.PathIndex) >= walk.Path.size();
  if (stale) {
    walk.PathIndex = 0;
    if (!Plan(walk, rules.PlanOnCharacterGrid)) {
      walk.NeedsNewPath = 1;
      // A walker standing on a blocked cell could never plan again.
      const int w = ObjectGridSize;
      if (rules.ClearOwnCellOnFailure && pOccupancyGrid && walk.CellCol >= 0 && walk.CellRow >= 0 && walk.CellCol < w &&
          walk.CellRow < w)
        pOccupancyGrid[static_cast<size_t>(walk.CellRow) * w + walk.CellCol] = 0;
      return;
    }
    if (walk.Path.empty()) return;
  }

  const POINT node = walk.Path[static_cast<size_t>(walk.PathIndex)];
  const double nx = CellToWorldX(node.x, node.y), ny = CellToWorldY(node.x, node.y);
  const bool leftOfNode = self.X < nx, aboveNode = self.Y < ny;
  const double d = std::max(std::hypot(nx - self.X, ny - self.Y), 0.01);
  self.X += (nx - self.X) / d * speed * SubStep;
  self.Y += (ny - self.Y) / d * speed * SubStep;
  if (leftOfNode ? self.X > nx : self.X < nx) self.X = nx;
  if (aboveNode ? self.Y > ny : self.Y < ny) self.Y = ny;

  if (self.X == nx && self.Y == ny) {
    walk.CellCol = WorldToCellCol(self.X, self.Y);
    walk.CellRow = WorldToCellRow(self.X, self.Y);
    ++walk.PathIndex;
    if (static_cast<size_t>(walk.PathIndex) < walk.Path.size()) {
      const POINT next = walk.Path[static_cast<size_t>(walk.PathIndex)];
      walk.Direction = DirectionBetweenCells(node.x, node.y, next.x, next.y);
      if (rules.FollowCol && rules.FollowRow) {
        walk.TargetCol = *rules.FollowCol;
        walk.TargetRow = *rules.FollowRow;
      }
      const int w = ObjectGridSize;
      if (pCharacterGrid && next.x >= 0 && next.y >= 0 && next.x < w && next.y < w &&
          pCharacterGrid[static_cast<size_t>(next.y) * w + next.x] != 0)
        Plan(walk, true);  // on failure it goes on along the old path
    }
  }
  self.Col = walk.CellCol;
  self.Row = walk.CellRow;
}

POINT PickInnerCell(int topMargin, const uint8_t* grid, POINT fallback) {
  const int w = ObjectGridSize;
  const double left = LevelRect.left, right = LevelRect.right, top = LevelRect.top, bottom = LevelRect.bottom;
  const double width = right - left, height = bottom - top - topMargin;
  const double minX = left + 0.15 * width, maxX = right - 0.15 * width;
  const double minY = top + topMargin + 0.15 * height, maxY = bottom - 0.15 * height;
  // The inner area is most of the map, so a draw nearly always lands; a level filled with objects must not
  // hang the game.
  constexpr int kAttempts = 1000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int col = RandomInt(static_cast<int>(0.15 * w), static_cast<int>(w - 0.15 * w));
    int lowest = -1, highest = -1;
    for (int row = 0; row <= w - 2; ++row) {
      const double x = CellToWorldX(col, row), y = CellToWorldY(col, row);
      if (lowest < 0) {
        if (x > minX && y > minY) lowest = row;
      } else if (x <= maxX && y <= maxY) {
        highest = row;
      } else {
        break;
      }
    }
    if (lowest < 0 || highest < 0) continue;
    const int row = RandomInt(lowest, highest);
    if (col < 0 || col >= w || row < 0 || row >= w) continue;
    if (grid && grid[static_cast<size_t>(row) * w + col] != 0) continue;
    return POINT{col, row};
  }
  return fallback;
}

// ---- The thief ----

int CThief::InstanceCount = 0;
double CThief::VWalk = 0, CThief::VRun = 0, CThief::VCarry = 0, CThief::VFiring = 0, CThief::VFalling = 0,
       CThief::VFlyOut = 0;
std::vector<RECT> CThief::ThiefRects;

CThief::CThief() {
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

void CThief::RollComesBack() { ComesBack = (plat::rand() % 100 + 1) >= (10 - ThiefReturnChance) * 10; }

int CThief::Init(int, int, int code) {
  POINT entry{0, 0};
  if (PickEdgeEntryPoint(&entry, -1) < 0) return kInitNoRoom;
  CellCol = TargetCol = Col = entry.x;
  CellRow = TargetRow = Row = entry.y;
  X = CellToWorldX(entry.x, entry.y);
  Y = CellToWorldY(entry.x, entry.y);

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
  TargetCol = BarCol = col;
  TargetRow = BarRow = row;
  WantsTarget = false;
}

void CThief::TargetEdge(int side) {
  POINT exit{TargetCol, TargetRow};
  const int used = PickEdgeEntryPoint(&exit, side);
  if (used < 0) {
    NeedsNewPath = 1;
    return;
  }
  TargetCol = exit.x;
  TargetRow = exit.y;
  ExitSide = used;
}

bool CThief::ReachedExit() {
  if (NeedsNewPath) {
    NeedsNewPath = 0;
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
    pSoundCatTake->Play(false, -100, 1, true);
  else if (x > 800)
    pSoundCatTake->Play(false, 100, 1, true);
  else
    pSoundCatTake->Play(false, 0, 10, true);
}

void CThief::Update() {
  const bool onTarget = CellCol == TargetCol && CellRow == TargetRow;
  switch (State) {
    case ThiefState::Attention:
      if (AnimationEnded(AttentionAnim)) {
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
        TargetEdge(ExitSide);
        TakeSoundArmed = 1;
      }
      return;
    case ThiefState::Carry:
      Speed = VCarry;
      if (ReachedExit()) {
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
      X += std::cos(FlyAngle) * VFalling * SubStep;
      Y += std::sin(FlyAngle) * VFalling * SubStep;
      if (!IsInLevelRect(static_cast<int>(X), static_cast<int>(Y), false, false) || Y < 0) Reset();
      return;
    case ThiefState::Fall:
      if (AnimationEnded(FallAnim)) State = ThiefState::Stunned;
      return;
    case ThiefState::Stunned:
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
      if (PumpingAnim.Frame == PumpingAnim.NumFrames) Rising = 1;
      if (Rising) {
        Y -= VFlyOut * SubStep;
        if (!IsInLevelRect(static_cast<int>(X), static_cast<int>(Y), false, false) || Y < 0) Reset();
      }
      return;
    case ThiefState::Burning: {
      Speed = VFiring;
      auto randomTarget = [&] { TargetRandomCell(*this); };
      if (RunBurning(Walk(*this), BurnTimer, randomTarget)) {
        State = ThiefState::RunAway;
        TargetEdge(-1);
      }
      break;
    }
  }
  WalkTowardsTarget(Walk(*this), Speed, WalkRules{});
}

bool CThief::RectOnThief(int left, int top, int right, int bottom) const {
  const RECT r = RelativeToSprite(*this, left, top, right, bottom);
  for (const RECT& area : ThiefRects)
    if (GE_Physics::RectsOverlap(r, area)) return true;
  return false;
}

void CThief::FlyOff() {
  Flying = 1;
  FlyAngle = 4.3;
  State = ThiefState::FlyOut;
  FlyAnim.Frame = 0;
  SoundEvents[21] = 1;
}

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
        SoundEvents[19] = 1;
        State = ThiefState::Attention;
        POINT target{TargetCol, TargetRow};
        const TreasureBar* bar = Pile ? Pile->Bar(BarIndex) : nullptr;
        if (bar) {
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
      StunTimer = 255;
      SoundEvents[20] = 1;
      SoundEvents[18] = 1;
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
    DropBar();
    TargetEdge(-1);
    State = ThiefState::RunAway;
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
  const RECT p = RelativeToSprite(*this, x, y, x, y);
  bool inside = false;
  for (const RECT& area : ThiefRects) inside = inside || GE_Physics::PointInRect(area, p.left, p.top);
  if (!inside) return false;
  DropBar();
  State = ThiefState::Pumped;
  if (pSoundCatPump) pSoundCatPump->Play(false, 0, 10, true);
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
  TargetRandomCell(*this);
  return true;
}

void CThief::Render() {
  const CharacterSpot spot(*this, ThiefSprites.Placement, CellCol, CellRow);
  const int dir = DirectionIndex8(Direction);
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
