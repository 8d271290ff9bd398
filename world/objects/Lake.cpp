/*
 * Keeps a water level and derives the lake's size, cross-fade and bubbles from it. Hit lowers
 * WaterLevel and sets Busy; Update refills the level, picks the size for it and starts a fade when
 * that size differs from Code; Render draws both sizes during a fade and clears Busy again. Code
 * therefore changes only in Update, and a hit is judged by the size of the last update, not by the
 * water it has just removed.
 */
#include "world/objects/Lake.h"

#include <cmath>
#include <cstdlib>

#include "engine/GE_Timer.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Scenery.h"

namespace {

const char* const kLakeSections[4] = {"Lake1", "Lake2", "Lake3", "Lake4"};

// Each band includes its lower bound: 24.9 gives kCodeLake4 and 25 gives kCodeLake3.
int SizeForLevel(double level) {
  if (level < 25) return kCodeLake4;
  if (level < 50) return kCodeLake3;
  if (level < 75) return kCodeLake2;
  return kCodeLake1;
}

double ReadSpeed(const char* key) {
  char text[256] = {};
  GetPrivateProfileStringA("Lake", key, "1", text, sizeof text, "data\\config\\objects.ini");
  return plat::ParseDouble(text);
}

// Half of a random part of the span. An empty span leaves the bubble on that axis's centre.
double BubbleSpan(int span) { return span != 0 ? (plat::rand() % span) * 0.5 : 0.0; }

}  // namespace

int CLakeItem::Init(int col, int row, int code) {
  int w = ObjectGridSize;
  if (col >= w || row >= w) return kInitNoRoom;
  if (!IsLakeCode(code)) return kInitUnknownCode;
  PlacementRecord placement = LakeSprites.Placement[LakeSize(code)];
  // All four sizes are loaded whatever the starting code, since the lake passes through them as
  // its level changes. Centring is done here once, so Hit can use the rectangles as they are.
  for (int i = 0; i < 4; ++i) {
    ReadSceneryHitRects(kLakeSections[i], &SizeHitRects[i]);
    CentreHitRects(&SizeHitRects[i], LakeSprites.LakeAnim[i].FrameWidth, LakeSprites.LakeAnim[i].FrameHeight);
  }
  // The footprint is taken for the starting code only; later size changes leave the occupied cells
  // alone.
  if (!OccupyFootprint(static_cast<uint8_t>(code), col, row, placement)) return kInitNoRoom;
  PlaceOnCell(col, row, placement);
  Code = PreviousCode = code;
  Remove = Busy = false;
  // The level starts full whatever the code. Update derives the size only below 100, so a lake
  // placed at a smaller size keeps it until it first loses water.
  WaterLevel = 100;
  for (int i = 0; i < 4; ++i) SizeAnims[i] = LakeSprites.LakeAnim[i];
  BubbleAnim = LakeSprites.BubbleAnim;
  NewAlpha = 255;
  OldAlpha = 0;
  BonusReady = 1;
  SpeedAppear = ReadSpeed("SpeedAppear");
  SpeedDisappear = ReadSpeed("SpeedDisappear");
  BubbleTimer = RandomInt(160, 400);
  Bubbling = 0;
  BubbleX = BubbleY = 0;
  TypeId = ObjectType::Lake;
  return kInitPlaced;
}

void CLakeItem::Update() {
  if (WaterLevel < 100) {
    // At 0.1 a tick an empty lake needs about 1000 ticks to fill.
    WaterLevel += 0.1 * SubStep;
    if (WaterLevel > 100) {
      WaterLevel = 100;
      BonusReady = 1;
    }
    int size = SizeForLevel(WaterLevel);
    if (size != Code) {
      Code = size;
      // PreviousCode still holds the size shown until now, so it becomes the picture that fades
      // out. It catches up with Code once OldAlpha drops below 0.
      NewAlpha = 0;
      OldAlpha = 255;
    }
  }
  // The cross-fade follows the frame, not the sub-step.
  NewAlpha = std::fmin(NewAlpha + FrameStep * SpeedAppear, 255.0);
  OldAlpha -= FrameStep * SpeedDisappear;
  if (OldAlpha < 0) {
    OldAlpha = 0;
    PreviousCode = Code;
  }
  if (!Bubbling) {
    BubbleTimer -= SubStep;
    if (BubbleTimer < 0) {
      Bubbling = 1;
      // Drawn when the bubble starts but counted only after it ends, so this is the pause before
      // the next one.
      BubbleTimer = RandomInt(40, 400);
      if (Code == kCodeLake4) {
        BubbleX = -5;
        BubbleY = 15;
      } else {
        const std::vector<RECT>& rects = SizeHitRects[LakeSize(Code)];
        // The bubble rises inside the second rectangle; a size defined with fewer has no room for it.
        int spanX = rects.size() >= 2 ? rects[1].left + rects[1].right : 0;
        int spanY = rects.size() >= 2 ? rects[1].top + rects[1].bottom : 0;
        BubbleX = BubbleSpan(spanX);
        BubbleY = BubbleSpan(spanY);
        if (plat::rand() % 2 == 0) BubbleX = -BubbleX;
        if (plat::rand() % 2 == 0) BubbleY = -BubbleY;
      }
    }
  }
}

void CLakeItem::Render() {
  if (!IsLakeCode(Code) || !IsLakeCode(PreviousCode)) return;
  double frameTime = RenderPass ? 0.0 : SubStep;
  bool draw = RenderPass == 1;
  double sx = CameraX + X - 48, sy = CameraY + Y - 24;
  // The new size lies one layer behind the old one, which fades away on top of it.
  QueueAnimatedSprite(LakeSprites.Lake[LakeSize(Code)], &SizeAnims[LakeSize(Code)], static_cast<int32_t>(Depth - 1), sx,
                      sy, frameTime, draw, true, -1, false, true, true, WhiteWithAlpha(NewAlpha));
  if (OldAlpha > 0)
    QueueAnimatedSprite(LakeSprites.Lake[LakeSize(PreviousCode)], &SizeAnims[LakeSize(PreviousCode)],
                        static_cast<int32_t>(Depth), sx, sy, frameTime, draw, true, -1, false, true, true,
                        WhiteWithAlpha(OldAlpha));
  // Busy lasts only from a hit to the next Render, so it does not block further hits as it does on
  // a house.
  if (Busy) {
    // A hit ends a bubble.
    Busy = false;
    Bubbling = 0;
    return;
  }
  if (Bubbling) {
    QueueAnimatedSprite(LakeSprites.Bubble, &BubbleAnim, static_cast<int32_t>(Depth + 1), sx + BubbleX, sy + BubbleY,
                        frameTime, draw, false, -1, false, true, true);
    // The bubble plays once; a frame equal to NumFrames means it has run out, and rewinding
    // readies it for the next.
    if (BubbleAnim.Frame == BubbleAnim.NumFrames) {
      Bubbling = 0;
      BubbleAnim.Frame = 0;
    }
  } else {
    BubbleAnim.Frame = 0;
  }
}

bool CLakeItem::Hit(int left, int top, int right, int bottom, int power) {
  RECT click = SceneryClickRect(*this, left, top, right, bottom);
  bool hit = IsLakeCode(Code) && TouchesHitRect(SizeHitRects[LakeSize(Code)], click);
  if (hit) {
    // One payout per refill: BonusReady comes back only when Update brings the level up to full.
    // The request is left in the shared BonusRequest variables.
    if (Code == kCodeLake3 && BonusReady) {
      BonusRequest = 1;
      BonusRequestKind = kCodeAngryFish;
      BonusRequestCol = Col + 3;
      BonusRequestRow = Row - 3;
      GameScore += 1000;
      BonusReady = 0;
    }
    Busy = true;
    // A hit of power 100 takes about 40.7. A full lake drops to 59.3, the snap below makes that
    // 51, and the next Update shows kCodeLake2. A second such hit soon after leaves about 10,
    // which snaps to 0. The snap also lifts a negative level back to 0, and its values 26 and 51
    // lie just inside their bands, so it never changes the size by itself.
    WaterLevel -= power * 0.4065040650406504;
  }
  // Every click on the map snaps a refilling lake back to the base of its band.
  if (WaterLevel < 25)
    WaterLevel = 0;
  else if (WaterLevel < 50)
    WaterLevel = 26;
  else if (WaterLevel < 75)
    WaterLevel = 51;
  return hit;
}

bool CLakeItem::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}
bool CLakeItem::Explode(int x, int y) { return ExplodeByHit(this, x, y); }
bool CLakeItem::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
