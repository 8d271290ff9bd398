/*
 * Turns one cell of the level's treasure table into a pile and keeps a record per bar, whose flags
 * decide how the bar is drawn and counted. Init fills Bars and three vectors parallel to it, so
 * index i names the same bar in all four. Render starts a pause when a loose bar's shine ends, and
 * Update runs that pause down and adds to the shared stolen and carried totals. Bars at the pile
 * share one picture picked by their number. Workers reach a bar by index through Bar and change
 * its flags directly.
 */
#include "world/objects/Treasures.h"

#include <algorithm>
#include <climits>

#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

constexpr const char* kObjectsIni = "data\\config\\objects.ini";

}  // namespace

// A failed Init may already have written the cell, position and Code, while Remove and TypeId are
// set only on success, so the caller has to go by the return value.
int CTreasures::Init(int col, int row, int code) {
  const int w = ObjectGridSize;
  if (col < 0 || row < 0 || col >= w || row >= w) return kInitNoRoom;
  if (pOccupancyGrid && pOccupancyGrid[static_cast<size_t>(row) * w + col] != 0) return kInitNoRoom;
  if (!IsTreasureCode(code)) return kInitNoRoom;
  const bool gold = code == kCodeGoldPile;
  const PlacementRecord& pile = gold ? TreasureSprites.GoldBarPlacement : TreasureSprites.SilverBarPlacement;

  // The same slot indexes TreasureSlotSprites below, so a negative one has to be turned away
  // before that line.
  const int slot = FindTreasureSlot(col, row);
  Col = col;
  Row = row;
  if (slot < 0) return kInitNoRoom;
  X = static_cast<double>(CellToWorldX(col, row)) + pile.MoveX;
  Y = static_cast<double>(CellToWorldY(col, row)) + pile.MoveY;
  Depth = static_cast<double>(w) - col + row + pile.MoveZ;
  Code = code;

  BarCount = GetTreasureCount(col, row);
  PileAnimation = TreasureSlotSprites[slot];
  if (BarCount <= 0) return kInitNoRoom;

  const AnimationRecord& shine = gold ? TreasureSprites.GoldLeftAnim : TreasureSprites.SilverLeftAnim;
  Bars.clear();
  BarAnimations.clear();
  BarWaiting.clear();
  BarWaitTimers.clear();
  for (int i = 0; i < BarCount; ++i) {
    TreasureBar bar;
    bar.SpriteKind = NewSpriteKind();
    bar.Col = col;
    bar.Row = row;
    bar.OnMap = 1;
    bar.AtPile = 1;
    Bars.push_back(bar);
    BarAnimations.push_back(shine);
    BarWaitTimers.push_back(0.0);
    BarWaiting.push_back(0);
  }

  const char* section = gold ? "GOLDBAR" : "SILVERBAR";
  // Read unsigned; kept within int so that every pause converts back to a whole number of ticks.
  AnimWaitMin = std::min<UINT>(GetPrivateProfileIntA(section, "AnimWaitMin", 170, kObjectsIni), INT_MAX);
  AnimWaitMax = std::min<UINT>(GetPrivateProfileIntA(section, "AnimWaitMax", 510, kObjectsIni), INT_MAX);

  Remove = false;
  TypeId = ObjectType::Treasures;
  return kInitPlaced;
}

// Uses the lowest bit of rand(): for gold an odd draw gives 91 and an even one 92, for silver 95
// and 96. CWorker::DropBar calls it too, so a dropped bar may change its picture.
int32_t CTreasures::NewSpriteKind() const {
  const bool odd = (plat::rand() & 1) != 0;
  if (IsGold()) return odd ? kGoldBarKindA : kGoldBarKindB;
  return odd ? kSilverBarKindA : kSilverBarKindB;
}

// The pointer leads into Bars and dies when Init refills it, so keep the index between updates and
// ask again, as CWorker does.
TreasureBar* CTreasures::Bar(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Bars.size()) return nullptr;
  return &Bars[static_cast<size_t>(index)];
}

// Counted afresh from the flags, since BarCount stays at the number built: 5 bars with 2 carried
// off give 3.
int CTreasures::BarsAtPile() const {
  int n = 0;
  for (const TreasureBar& bar : Bars) n += bar.AtPile ? 1 : 0;
  return n;
}

void CTreasures::Update() {
  // The totals are only added to here, so piles of the same metal sum into one counter.
  int32_t& stolen = IsGold() ? GoldStolen : SilverStolen;
  int32_t& carried = IsGold() ? GoldCarried : SilverCarried;
  for (size_t i = 0; i < Bars.size(); ++i) {
    if (BarWaiting[i]) {
      // A pause ends below zero, not at it: 170 ticks in steps of 1 end on the 171st step.
      BarWaitTimers[i] -= SubStep;
      if (BarWaitTimers[i] < 0) BarWaiting[i] = 0;
    }
    if (Bars[i].Stolen) ++stolen;
    if (Bars[i].CarriedByThief) ++carried;
  }
}

void CTreasures::Render() {
  // Zero time in the drawing pass keeps the shine from advancing twice in a step.
  const double frameTime = RenderPass ? 0.0 : SubStep;
  int atPile = 0;
  for (size_t i = 0; i < Bars.size(); ++i) {
    const TreasureBar& bar = Bars[i];
    if (bar.AtPile) {
      ++atPile;
      continue;
    }
    // A claimed bar is still drawn, because it lies on the map until the worker picks it up.
    if (bar.CarriedByThief || bar.CarriedByWorker || bar.Stolen || !bar.OnMap) continue;
    const bool gold = IsGoldBarKind(bar.SpriteKind);
    if (!gold && bar.SpriteKind != kSilverBarKindA && bar.SpriteKind != kSilverBarKindB) continue;
    const PlacementRecord& place = gold ? TreasureSprites.GoldLeftPlacement : TreasureSprites.SilverLeftPlacement;
    const SpriteSheet& sheet = gold ? TreasureSprites.GoldLeft : TreasureSprites.SilverLeft;
    AnimationRecord& anim = BarAnimations[i];
    const double x = CellToWorldX(bar.Col, bar.Row) + place.MoveX + CameraX - 48;
    const double y = CellToWorldY(bar.Col, bar.Row) + place.MoveY + CameraY - 24;
    const int layer = ObjectGridSize + bar.Row - bar.Col + place.MoveZ - 20;
    // Frame is put back to 0 in each pass of the rest, so the finished frame that began the pause
    // does not begin it again.
    if (BarWaiting[i]) anim.Frame = 0;
    // Gold shines in a loop, silver stops on its last frame; either way the shine then rests.
    QueueAnimatedSprite(sheet, &anim, layer, x, y, frameTime, RenderPass != 0, gold, -1, false, true, true);
    if (anim.Frame >= anim.NumFrames) {
      BarWaiting[i] = 1;
      BarWaitTimers[i] = RandomInt(static_cast<int>(AnimWaitMin), static_cast<int>(AnimWaitMax));
    }
  }
  if (atPile > 0) {
    // Derived from the count in each pass, so a bar taken or brought back changes the picture
    // without anyone telling the pile.
    PileAnimation.Frame = PileFrame(atPile, PileAnimation);
    const SpriteSheet& sheet = IsGold() ? TreasureSprites.GoldBars : TreasureSprites.SilverBars;
    QueueAnimatedSprite(sheet, &PileAnimation, static_cast<int>(Depth - 20), CameraX + X - 48, CameraY + Y - 24, -1,
                        true, true, -1, false, true, true);
  }
}

bool CTreasures::Hit(int left, int top, int right, int bottom, int power) {
  return DefaultHit(left, top, right, bottom, power);
}
bool CTreasures::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}
bool CTreasures::Explode(int x, int y) { return DefaultExplode(x, y); }
bool CTreasures::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
