/*
 * Runs a tree through two independent tracks: Busy drives the sway started by a hit, and State
 * drives burning or being blown away, so a tree set alight in mid-sway goes on swaying. Hit,
 * Explode and Burn only set the starting values; Update then advances the sway, fades and fall,
 * and Render turns them into sprite offsets and alpha. Burning ends as a burnt tree and falling as
 * a stump, and both ends discard the items still hidden. Hit areas are read in Init but centred on
 * the picture by the first drawing pass.
 */
#include "world/objects/Tree.h"

#include <cmath>

#include "world/Colour.h"
#include "world/DefinitionNumbers.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Items.h"
#include "world/objects/Scenery.h"

namespace {

constexpr const char* kObjectsIni = "data\\config\\objects.ini";

const char* const kTreeSections[4] = {"Tree1", "Tree2", "Tree3", "Tree4"};

}  // namespace

CTreeItem::CTreeItem() = default;
CTreeItem::~CTreeItem() = default;

int CTreeItem::Init(int col, int row, int code) {
  int w = ObjectGridSize;
  if (col < 0 || row < 0 || col >= w || row >= w || !pOccupancyGrid) return kInitNoRoom;
  if (pOccupancyGrid[static_cast<size_t>(row) * w + col] != 0) return kInitNoRoom;
  // Has to come before TreeKind, whose result indexes the four section names and the sprite
  // tables.
  if (!IsTreeCode(code)) return kInitNoRoom;
  int kind = TreeKind(code);
  Placement = TreeSprites.Placement[kind];
  ReadSceneryHitRects(kTreeSections[kind], &HitRects);
  StumpMoveX = ReadDefinitionInt(kTreeSections[kind], "StumpMoveX", 0, kObjectsIni);
  StumpMoveY = ReadDefinitionInt(kTreeSections[kind], "StumpMoveY", 0, kObjectsIni);
  // The test above looks at one cell only; the footprint can still be refused here, and the tree
  // is positioned only once it is granted.
  if (!OccupyFootprint(static_cast<uint8_t>(code), col, row, Placement)) return kInitNoRoom;
  PlaceOnCell(col, row, Placement);
  Code = code;
  State = TreeStanding;
  Busy = Remove = false;
  // HitRects were just read again and are not yet centred, so the flag must be cleared with them
  // for Render to centre them once.
  SpritesChosen = 0;
  for (float& f : SwayOffsets) f = 0;
  Sway = 0;
  SwayTime = 0;
  SwayCount = 1;
  SwayDir = 1;
  SwayTurn = 3;
  SwayAmplitude = 10;
  SwayBase = 0;
  FadeAlpha = 255;
  BurntAlpha = 0;
  SoundCooldown = 0;
  FallSpeed = FallTime = FallY = 0;
  TypeId = ObjectType::Tree;
  return kInitPlaced;
}

// Called when FadeAlpha runs out, not when the fire or fall begins, so the items last as long as
// the fading crown.
void CTreeItem::LoseHiddenItems() {
  for (CItems* item : HiddenItems) item->Remove = true;
  // The game loop deletes them after this update; the tree must not keep pointers to them.
  HiddenItems.clear();
}

void CTreeItem::Update() {
  if (Busy) {
    double k = SwayPower / 64;
    SwayTime += 2.5 * SubStep;
    // Each reversal lowers the amplitude by 0.5 and recomputes SwayBase so that the crown does not
    // jump. With SubStep 1 and k 1, Sway is 25 at time 2.5; at time 5 the direction becomes -1,
    // the amplitude 9.5 and the base 25 + 47.5 = 72.5, so Sway is again -47.5 + 72.5 = 25.
    if (SwayTime - SwayTurn >= 0) {
      SwayTurn = SwayTime + 6;
      SwayDir = SwayDir <= 0 ? 1 : -1;
      SwayAmplitude = std::fmax(SwayAmplitude - 0.5, 0.0);
      ++SwayCount;
      // A hit of power 0 has no sway to continue; dividing by it would poison the crown with NaN.
      SwayBase = k != 0 ? Sway / k - SwayDir * SwayAmplitude * SwayTime : 0;
    }
    Sway = (SwayDir * SwayAmplitude * SwayTime + SwayBase) * k;
    // SwayCount starts at 1, so 18 means 17 reversals. SwayTurn lies 6 past the last one, which
    // makes -3 the middle of the final swing. The values then return to those of Init, ready for
    // the next hit.
    if (SwayCount >= 18 && SwayTime - SwayTurn >= -3) {
      SwayCount = 1;
      Sway = 0;
      SwayDir = 1;
      Busy = false;
      SwayTime = 0;
      SwayTurn = 3;
      SwayBase = 0;
      SwayAmplitude = 10;
    }
  }
  if (State == TreeBurning) {
    // At one tick a step the burnt picture is opaque after 22 ticks while the green one needs 32
    // to vanish, so the tree never turns see-through between them.
    FadeAlpha -= 8 * SubStep;
    BurntAlpha = std::fmin(BurntAlpha + 12 * SubStep, 255.0);
    if (FadeAlpha <= 0) {
      LoseHiddenItems();
      State = TreeBurnt;
      FadeAlpha = 0;
    }
  } else if (State == TreeFalling) {
    FadeAlpha -= 20 * SubStep;
    // The crown starts at speed 16 and loses about 2 a tick, so it rises for nine ticks and then
    // drops until the fade ends on the 13th.
    FallY -= FallSpeed * SubStep;
    FallSpeed -= (2 - FallTime * 0.02) * SubStep;
    FallTime += SubStep;
    if (FadeAlpha <= 0) {
      State = TreeStump;
      FadeAlpha = 0;
      LoseHiddenItems();
    }
  }
  // Stops at exactly 0, which the comparison in Hit relies on.
  SoundCooldown = std::fmax(SoundCooldown - SubStep, 0.0);
}

void CTreeItem::Render() {
  if (RenderPass != 1) return;
  if (!IsTreeCode(Code)) return;
  int kind = TreeKind(Code);
  if (!SpritesChosen) {
    NormalSprite = &TreeSprites.Normal[kind];
    BurntSprite = &TreeSprites.Burned[kind];
    StumpSprite = &TreeSprites.Stump[kind];
    CentreHitRects(&HitRects, NormalSprite->Width, NormalSprite->Height);
    SpritesChosen = 1;
  }
  double x = CameraX + X - 48, y = CameraY + Y - 24;
  // Only these two entries carry the sway; the other six keep the zeros from Init.
  SwayOffsets[0] = SwayOffsets[2] = static_cast<float>(Sway);
  int32_t layer = static_cast<int32_t>(Depth);
  switch (State) {
    case TreeStanding:
      QueueSprite(*NormalSprite, layer, x, y, false, true, 0xFFFFFFFFu, nullptr, nullptr, nullptr, nullptr, 0, false,
                  SwayOffsets);
      break;
    case TreeBurning:
      QueueSprite(*NormalSprite, layer, x, y, false, true, WhiteWithAlpha(FadeAlpha), nullptr, nullptr, nullptr,
                  nullptr, 0, false, SwayOffsets);
      QueueSprite(*BurntSprite, layer, x, y, false, true, WhiteWithAlpha(BurntAlpha), nullptr, nullptr, nullptr,
                  nullptr, 0, false, SwayOffsets);
      break;
    case TreeBurnt:
      QueueSprite(*BurntSprite, layer, x, y, false, true);
      break;
    case TreeFalling:
      // Only the crown follows FallY; the stump is drawn at the tree's fixed position from the
      // first falling frame.
      QueueSprite(*NormalSprite, layer, x, CameraY + FallY - 24, false, true, WhiteWithAlpha(FadeAlpha), nullptr,
                  nullptr, nullptr, nullptr, 0, false, SwayOffsets);
      QueueSprite(*StumpSprite, layer, x + StumpMoveX, y + StumpMoveY, false, true);
      break;
    case TreeStump:
      QueueSprite(*StumpSprite, layer, x + StumpMoveX, y + StumpMoveY, false, true);
      break;
    default:
      break;
  }
}

// False does not mean that nothing happened: the sway starts before the cooldown is tested, so a
// click within 115 ticks of the last counted one still moves the tree but makes no sound and
// returns false.
bool CTreeItem::Hit(int left, int top, int right, int bottom, int power) {
  if (State != TreeStanding || Busy) return false;
  if (!TouchesHitRect(HitRects, SceneryClickRect(*this, left, top, right, bottom))) return false;
  Busy = true;
  SwayPower = power;
  if (SoundCooldown != 0) return false;
  SoundCooldown = 115;
  // Power 29 is easy, 30 to 61 normal, 62 and up hard. A pending destruction sound suppresses the
  // hit sound.
  if (!SoundEvents[kEventTreeDestroyed])
    SoundEvents[power < 30 ? kEventTreeHitEasy : power < 62 ? kEventTreeHitNormal : kEventTreeHitHard] = 1;
  return true;
}

bool CTreeItem::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}

bool CTreeItem::Explode(int x, int y) {
  if (State != TreeStanding) return false;
  double dx = X - Placement.MoveX - x, dy = Y - Placement.MoveY - y;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d < BlastInnerRadius) {
    State = TreeFalling;
    FallSpeed = 16;
    FallTime = 0;
    // The crown takes off from where it stood, so the first falling frame shows no jump.
    FallY = Y;
    SoundEvents[kEventTreeDestroyed] = 1;
    return true;
  }
  // In the outer ring the tree is struck, not felled, and true is returned whatever the strike
  // achieved.
  if (d > BlastInnerRadius && d < BlastOuterRadius) {
    StrikeAtFullPower(*this);
    return true;
  }
  return false;
}

// Busy is not tested, so a swaying tree catches fire too.
bool CTreeItem::Burn(int left, int top, int right, int bottom) {
  if (State == TreeBurning || State == TreeBurnt || State == TreeStump) return false;
  if (!TouchesHitRect(HitRects, SceneryClickRect(*this, left, top, right, bottom))) return false;
  State = TreeBurning;
  SoundEvents[kEventTreeDestroyed] = 1;
  return true;
}
