/*
 * Runs a bonus from its jump out of a source object to its removal. Init picks the kind's pictures
 * and points and starts the jump, so SourceObject must be set before it. Update moves the jump,
 * but Render notices the landing and switches to BonusWaiting, so both have to run. After that
 * Update counts down the lifetime, blinks, shrinks and finally sets Remove.
 */
#include "world/objects/Bonus.h"

#include <cmath>

#include "engine/GE_Sound.h"
#include "platform/crt/crt.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"
#include "world/objects/Lake.h"

// Indexed by BonusKind, like the arrays of BonusSprites, so the orders must agree.
const int32_t BonusPoints[11] = {3000, 1000, 50, 100, 150, 200, 250, 300, 350, 400, 500};

int CBonus::Init(int col, int row, int code) {
  Remove = Busy = false;
  Points = 0;
  Looping = 0;
  if (IsBonusCode(code)) {
    int k = BonusKind(code);
    Animation = BonusSprites.Anims[k];
    Sheet = &BonusSprites.Strips[k];
    Placement = BonusSprites.Placements[k];
    Points = BonusPoints[k];
    if (code == kCodeTurtle) {
      Looping = 1;
      CrawlSpeed = -0.4;
    }
    if (code >= kCodeDummi1 && code <= kCodeDummi3) Looping = 1;
  }
  // The test avoids a division by zero for an empty animation. The random start keeps looping
  // bonuses out of step with each other.
  if (Animation.NumFrames != 0) Animation.Frame = plat::rand() % Animation.NumFrames;
  PlaceOnCell(col, row, Placement);
  AnimTimer = RandomInt(10, 30) * 8.5;
  AnimPlaying = 0;
  double startX, startY;
  // The jump start is drawn while X and Y still belong to the original cell. FindLandingCell then
  // moves them, and StartJump gets the new place as its target.
  DrawJumpStart(SourceObject, X, Y, &startX, &startY);
  Col = col;
  Row = row;
  if (code != kCodeAngryFish) FindLandingCell();
  StartJump(this, startX, startY, X, Y);
  Code = code;
  Leaving = 0;
  StartSoundPlayed = 0;
  State = BonusJumping;
  BlinkDir = 1;
  TypeId = ObjectType::Bonus;
  Scale = 1;
  BlinkLevel = 0;
  Alpha = 0;
  SparkleTimer = 0;
  TrailTimer = 0;
  return kInitPlaced;
}

void CBonus::FindLandingCell() {
  // Without a source the bonus stays on the cell given to Init.
  if (!SourceObject) return;
  int c, r;
  DrawLandingCell(Col, Row, Placement, true, &c, &r);
  Col = c;
  Row = r;
  PlaceOnCell(c, r, Placement);
}

void CBonus::Update() {
  if (State == BonusJumping) {
    if (!StartSoundPlayed) {
      PlayEffect(pSoundBonusappear);
      StartSoundPlayed = 1;
    }
    Alpha = std::fmin(Alpha + 10 * SubStep, 255.0);
    MoveAlongJump(this);
    return;
  }
  if (State != 0 && State != BonusWaiting) return;
  AnimTimer -= SubStep;
  // Sets off one run of a non-looping animation; Render ends it. A draw of 20 makes the next wait
  // 170.
  if (AnimTimer < 0) {
    AnimTimer = RandomInt(20, 50) * 8.5;
    AnimPlaying = 1;
  }
  // The angry fish returns before the lifetime code, so it never blinks or times out. Coming from
  // a kCodeLake1 lake it fades at once, from 255 in 26 steps at SubStep 1.
  if (Code == kCodeAngryFish) {
    if (!Leaving && SourceObject && SourceObject->TypeId == ObjectType::Lake &&
        static_cast<const CLakeItem*>(SourceObject)->Code == kCodeLake1)
      Leaving = 1;
    if (Leaving) {
      Alpha -= 10 * SubStep;
      if (Alpha < 0) {
        Alpha = 0;
        Remove = true;
      }
    }
    return;
  }
  if (State == BonusWaiting) {
    LifeTimer -= SubStep;
    // Blinking starts when less than 255 is left. BlinkLevel swings between 0 and 255, about 9
    // steps each way at SubStep 1, and is clamped at each turn so it cannot overshoot.
    if (LifeTimer > 0 && LifeTimer < 255) {
      Alpha = 255 - BlinkLevel;
      BlinkLevel += 30 * BlinkDir * SubStep;
      if (BlinkLevel > 255) {
        BlinkLevel = 255;
        BlinkDir = -1;
      } else if (BlinkLevel < 0) {
        BlinkLevel = 0;
        BlinkDir = 1;
      }
    }
    if (LifeTimer < 0) {
      Alpha = std::fmax(Alpha - 7 * SubStep, 0.0);
      Scale -= 0.03 * SubStep;
      // The scale decides the removal: it passes zero after 34 steps at SubStep 1, before an alpha
      // of 255 would run out at 37.
      if (Scale < 0) {
        Scale = 0;
        Remove = true;
      }
    }
  }
  if (Code == kCodeTurtle) {
    X += CrawlSpeed * SubStep;
    // Looks 8 pixels ahead in the crawling direction, so the turtle turns before its centre enters
    // the taken cell.
    double aheadX = CrawlSpeed < 0 ? X - 8 : X + 8;
    int c = WorldToCellCol(aheadX, Y), r = WorldToCellRow(aheadX, Y);
    int w = ObjectGridSize;
    // The edge of the grid turns the turtle like a taken cell, so it never crawls off the map.
    bool blocked =
        c < 0 || r < 0 || c >= w || r >= w || (pOccupancyGrid && pOccupancyGrid[static_cast<size_t>(r) * w + c] != 0);
    if (blocked) CrawlSpeed = -CrawlSpeed;
  }
}

void CBonus::Render() {
  if (State != BonusJumping && State != 0 && State != BonusWaiting) return;
  // Only pass 0 hands on time and only pass 1 draws, so an animation does not advance twice in a
  // frame.
  double frameTime = RenderPass ? 0.0 : SubStep;
  bool draw = RenderPass == 1;
  uint32_t colour = WhiteWithAlpha(Alpha);
  static const SpriteSheet kNoSheet;
  const SpriteSheet& sheet = Sheet ? *Sheet : kNoSheet;
  if (State == BonusJumping) {
    // The jump is over once the arc sinks below the resting picture's top edge. The lifetime
    // starts here, so time in the air does not count.
    if (ArcScreenY(*this) > CameraY + Y - 24) {
      LifeTimer = Code == kCodeTurtle ? 1700 : 1275;
      State = BonusWaiting;
      ArcU = 0;
    }
    QueueJumpingPicture(*this, *this, SourceObject, sheet, Animation, colour);
    return;
  }
  float scale[2] = {static_cast<float>(Scale), static_cast<float>(Scale)};
  double x = CameraX + X - 48, y = CameraY + Y - 24;
  if (Looping) {
    QueueAnimatedSprite(sheet, &Animation, static_cast<int32_t>(Depth), x, y, frameTime, draw, true, -1,
                        Code == kCodeTurtle && CrawlSpeed > 0, true, true, colour, nullptr, scale);
    return;
  }
  // The end of a run is tested first, so the same call already falls back to frame 0, where the
  // next run begins.
  if (AnimPlaying && Animation.Frame >= Animation.NumFrames) AnimPlaying = 0;
  if (!AnimPlaying) Animation.Frame = 0;
  QueueAnimatedSprite(sheet, &Animation, static_cast<int32_t>(Depth), x, y, frameTime, draw, false, -1, false, true,
                      true, colour, nullptr, scale);
}

bool CBonus::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  // Uses the same offsets of 48 and 24 as Render, so the box follows the picture. A jumping bonus
  // cannot be picked.
  return PickBoxTest(State == 0 || State == BonusWaiting, CameraX + X - 48, CameraY + Y - 24, left, top, right, bottom,
                     pickable);
}

bool CBonus::Hit(int left, int top, int right, int bottom, int power) {
  return DefaultHit(left, top, right, bottom, power);
}
bool CBonus::Explode(int x, int y) { return DefaultExplode(x, y); }
bool CBonus::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
