/*
 * Places a house on the grid, turns it into its ruin after a strong click and draws whichever
 * picture applies. Hit marks the house Busy, raises a sound event and may request a bonus; Update
 * then runs the bounce, whose end sets Collapsing, and fades the ruin in until State becomes
 * HouseDestroyed. Render draws from the offset, alphas and eye flag that Update leaves behind.
 */
#include "world/objects/House.h"

#include <cmath>

#include "platform/crt/crt.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Scenery.h"

namespace {

// Indexed by code - kCodeHouse1, so the order must follow the house codes: the five plain houses
// first, then their mirrored forms.
const char* const kHouseSections[10] = {"House1",   "House2",   "House3",   "House4",   "House5",
                                        "House1_R", "House2_R", "House3_R", "House4_R", "House5_R"};

const SpriteRecord& NormalPicture(int code) {
  return IsMirroredHouseCode(code) ? HouseSprites.Mirrored[HouseKind(code)] : HouseSprites.Normal[HouseKind(code)];
}
const SpriteRecord& DestroyedPicture(int code) {
  return IsMirroredHouseCode(code) ? HouseSprites.MirroredDestroyed[HouseKind(code)]
                                   : HouseSprites.Destroyed[HouseKind(code)];
}

}  // namespace

int CHouseItem::Init(int col, int row, int code) {
  int w = ObjectGridSize;
  if (col >= w || row >= w) return kInitNoRoom;
  Placement = PlacementRecord{0, 0, 0, 0, 0};
  if (!IsHouseCode(code)) return kInitUnknownCode;
  Placement = IsMirroredHouseCode(code) ? HouseSprites.MirroredPlacement[HouseKind(code)]
                                        : HouseSprites.Placement[HouseKind(code)];
  ReadSceneryHitRects(kHouseSections[code - kCodeHouse1], &HitRects);
  EyesAnim = HouseSprites.EyesAnim;
  // Claiming the cells can fail, so it comes before the code and the collapse state are set.
  if (!OccupyFootprint(static_cast<uint8_t>(code), col, row, Placement)) return kInitNoRoom;
  PlaceOnCell(col, row, Placement);
  Code = code;
  Busy = Remove = false;
  ShakeOffset = ShakeAngle = 0;
  ShakePhase = 0;
  Collapsing = 0;
  FadeAlpha = 255;
  DestroyedAlpha = 0;
  State = HouseStanding;
  EyesHold = 0;
  EyesHoldTimer = EyesBlinkTimer = 0;
  BonusCount = 0;
  RectsCentred = 0;
  TypeId = ObjectType::House;
  return kInitPlaced;
}

void CHouseItem::Update() {
  UpdateBounce(&ShakeOffset, &ShakeAngle, &ShakePhase, &Busy, &Collapsing);
  if (Collapsing) {
    // With a SubStep of 1 the ruin passes 255 on the 15th step (15 * 18 = 270), while the standing
    // picture has only dropped to 225. It stays nearly solid while the ruin comes in and is then
    // cut to 0. Collapsing stays set, so later updates run this again and end on the same clamped
    // values.
    FadeAlpha -= 2 * SubStep;
    DestroyedAlpha += 18 * SubStep;
    if (DestroyedAlpha > 255) {
      State = HouseDestroyed;
      DestroyedAlpha = 255;
      FadeAlpha = 0;
    }
  }
  if (State == HouseDestroyed) {
    if (EyesHold) {
      EyesHoldTimer -= SubStep;
      if (EyesHoldTimer < 0) {
        EyesHold = 0;
        EyesBlinkTimer = 10;
      }
    } else {
      // Both timers start at 0, so the first hold begins in the very update that finishes the
      // collapse. A hold lasts 1 to 130.9 ticks, the gap between holds about 10.
      EyesBlinkTimer -= SubStep;
      if (EyesBlinkTimer < 0) {
        EyesHold = 1;
        EyesHoldTimer = (plat::rand() % 1300) * 0.1 + 1;
      }
    }
  }
}

void CHouseItem::Render() {
  if (RenderPass != 1 || !IsHouseCode(Code)) return;
  NormalSprite = &NormalPicture(Code);
  DestroyedSprite = &DestroyedPicture(Code);
  double sx = CameraX + X - 48, sy = CameraY + Y - 24 - ShakeOffset;
  int32_t layer = static_cast<int32_t>(Depth);
  if (State == HouseStanding) {
    if (!Collapsing) {
      QueueSprite(*NormalSprite, layer, sx, sy, false, true);
    } else {
      QueueSprite(*NormalSprite, layer, sx, sy, false, true, WhiteWithAlpha(FadeAlpha));
      QueueSprite(*DestroyedSprite, layer, sx, sy, false, true, WhiteWithAlpha(DestroyedAlpha));
    }
    return;
  }
  QueueSprite(*DestroyedSprite, layer, sx, sy, false, true);
  if (Busy) return;
  if (EyesHold) EyesAnim.Frame = 0;
  if (Code == kCodeHouse2)
    QueueAnimatedSprite(HouseSprites.Eyes, &EyesAnim, static_cast<int32_t>(Depth + 1), sx - 20, sy + 67, -1, true,
                        EyesHold != 0, -1, false, true, true);
}

bool CHouseItem::Hit(int left, int top, int right, int bottom, int power) {
  RECT click = SceneryClickRect(*this, left, top, right, bottom);
  // Init leaves the rectangles as read. They are centred once, on the standing picture's size,
  // which then serves the ruin too; the flag keeps later clicks from shifting them again. A weak
  // click also does this, as the power test follows.
  if (!RectsCentred && IsHouseCode(Code)) {
    CentreHitRects(&HitRects, NormalPicture(Code).Width, NormalPicture(Code).Height);
    RectsCentred = 1;
  }
  if (Busy || power <= 45) return false;
  if (!TouchesHitRect(HitRects, click)) return false;
  // Even odds for a bonus, except at level index 2, where each accepted hit asks for one.
  if ((plat::rand() % 2 != 0 || CurrentLevelIndex == 2)) RequestScoreBonus(*this, Col, Row);
  Busy = true;
  int kind = HouseKind(Code);
  // The kind is added to the first event of a run, so the sound events must lie in the order of
  // HouseKind.
  SoundEvents[(State == HouseStanding ? kEventHouseDestroyed1 : kEventHouseHitHard1) + kind] = 1;
  return true;
}

bool CHouseItem::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}
bool CHouseItem::Explode(int x, int y) { return ExplodeByHit(this, x, y); }
bool CHouseItem::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
