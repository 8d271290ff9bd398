/*
 * Runs a rock on the object grid: it claims its cells, shakes when struck and, after a close
 * blast, cross-fades into its ruin. Hit merely starts the shake; Update carries it on and, once
 * Collapsing and Blasted are both set, moves the two alphas until State turns to RockRuined. The
 * first drawing pass picks the sprites and centres the hit rectangles that Hit and PickTest use.
 */
#include "world/objects/Rock.h"

#include <cmath>

#include "platform/crt/crt.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Scenery.h"

namespace {
const char* const kRockSections[3] = {"Rock1", "Rock2", "Rock3"};
}

int CRockItem::Init(int col, int row, int code) {
  int w = ObjectGridSize;
  if (col >= w || row >= w) return kInitNoRoom;
  if (!IsRockCode(code)) return kInitUnknownCode;
  Placement = RockSprites.Placement[RockKind(code)];
  // The rectangles come back relative to the picture's corner; clearing SpritesChosen below makes
  // the next drawing centre them once.
  ReadSceneryHitRects(kRockSections[RockKind(code)], &HitRects);
  if (!OccupyFootprint(static_cast<uint8_t>(code), col, row, Placement)) return kInitNoRoom;
  PlaceOnCell(col, row, Placement);
  Code = code;
  SpritesChosen = 0;
  Busy = Remove = false;
  Collapsing = Blasted = 0;
  ShakeOffset = ShakeAngle = 0;
  ShakePhase = 0;
  FadeAlpha = 255;
  RuinAlpha = 0;
  State = RockStanding;
  BonusCount = 0;
  TypeId = ObjectType::Rock;
  return kInitPlaced;
}

void CRockItem::Update() {
  UpdateBounce(&ShakeOffset, &ShakeAngle, &ShakePhase, &Busy, &Collapsing);
  // A plain hit sets Collapsing too, so Blasted must also be set. With SubStep 1, FadeAlpha falls
  // from 255 to 0 in 15 calls and drops below 0 on the 16th, which fixes the ruin.
  if (Collapsing && Blasted) {
    FadeAlpha -= 17 * SubStep;
    RuinAlpha = std::fmin(RuinAlpha + 18 * SubStep, 255.0);
    if (FadeAlpha < 0) {
      State = RockRuined;
      FadeAlpha = 0;
    }
  }
}

void CRockItem::Render() {
  if (RenderPass != 1 || !IsRockCode(Code)) return;
  if (!SpritesChosen) {
    NormalSprite = &RockSprites.Normal[RockKind(Code)];
    RuinSprite = &RockSprites.Exploded[RockKind(Code)];
    CentreHitRects(&HitRects, NormalSprite->Width, NormalSprite->Height);
    SpritesChosen = 1;
  }
  // The shake lifts the picture alone; click tests ignore ShakeOffset.
  double sx = CameraX + X - 48, sy = CameraY + Y - 24 - ShakeOffset;
  int32_t layer = static_cast<int32_t>(Depth);
  if (State == RockRuined) {
    QueueSprite(*RuinSprite, layer, sx, sy, false, true);
  } else if (Collapsing) {
    QueueSprite(*NormalSprite, layer, sx, sy, false, true, WhiteWithAlpha(FadeAlpha));
    QueueSprite(*RuinSprite, layer, sx, sy, false, true, WhiteWithAlpha(RuinAlpha));
  } else {
    QueueSprite(*NormalSprite, layer, sx, sy, false, true);
  }
}

bool CRockItem::Hit(int left, int top, int right, int bottom, int power) {
  if (State == RockRuined) return false;
  RECT click = SceneryClickRect(*this, left, top, right, bottom);
  if (Busy || power <= 45) return false;
  if (!TouchesHitRect(HitRects, click)) return false;
  if (power >= 63 && plat::rand() % 2 != 0) RequestScoreBonus(*this, Col, Row);
  Busy = true;
  // Explode raises the destroyed event before it strikes, which keeps the hit event from joining
  // it.
  if (!SoundEvents[kEventRockDestroyed]) SoundEvents[kEventRockHit] = 1;
  return true;
}

bool CRockItem::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  if (pickable) *pickable = false;
  if (State == RockRuined) return false;
  return TouchesHitRect(HitRects, SceneryClickRect(*this, left, top, right, bottom));
}

bool CRockItem::Explode(int x, int y) {
  if (State == RockRuined) return false;
  double dx = X - x, dy = Y - y;
  double d = std::sqrt(dx * dx + dy * dy);
  bool inner = d < BlastInnerRadius;
  if (!inner && !(d > BlastInnerRadius && d < BlastOuterRadius)) return false;
  if (inner) {
    // Blasted stays set even if Hit refuses a rock that is still shaking; the running bounce then
    // leads to the collapse.
    Blasted = 1;
    SoundEvents[kEventRockDestroyed] = 1;
  }
  StrikeAtFullPower(*this);
  return true;
}

bool CRockItem::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
