/*
 * Runs a herd across the map as a timed sequence. Init places the leader near one side with the
 * others behind it; Update then waits, trumpets, waits again, and moves the herd while its sounds
 * pan along. Once the small elephant is well past the far edge, the two running sounds fade one
 * after the other, and the end of the second fade sets Remove. The flags set in Init keep each
 * stage from starting twice.
 */
#include "world/objects/Elephant.h"

#include "engine/GE_Sound.h"
#include "platform/crt/crt.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"
#include "world/objects/Tornado.h"

namespace {

constexpr int kSmall = kHerdSize - 1;

void StopHerdSounds() {
  for (GE_Sound* sound : {pSoundElephant, pSoundElephantRun, pSoundElephantRunSmall})
    if (sound) sound->Stop();
}

void SetPan(GE_Sound* sound, double pan, double volume) {
  if (sound) sound->SetPan(static_cast<int32_t>(pan), 1, static_cast<int32_t>(volume));
}

}  // namespace

CElephant::~CElephant() {
  // The sounds are shared globals that would play on without the herd. The counter balances the
  // increment made in Init.
  StopHerdSounds();
  --MovingEffectCount;
}

// A square around the point where Render draws the elephant, so both must use the same offsets.
static RECT HerdRect(double x, double y, double half, const PlacementRecord& placement) {
  double sx = CameraX + x - 48 + placement.MoveX, sy = CameraY + y - 24 + placement.MoveY;
  return RECT{static_cast<LONG>(sx - half), static_cast<LONG>(sy - half), static_cast<LONG>(sx + half),
              static_cast<LONG>(sy + half)};
}

int CElephant::Init(int, int, int) {
  FromRight = RandomInt(0, 10) > 5;
  Placement = FluteSprites.ElephantPlacement;
  int w = ObjectGridSize;
  if (FromRight) {
    int c = w - 9;
    X = CellToWorldX(c, c);
    Y = static_cast<double>(CellToWorldY(c, c)) - Placement.MoveY;
  } else {
    X = CellToWorldX(10, 10);
    Y = CellToWorldY(10, 10);
  }
  Depth = static_cast<double>(Placement.MoveZ) + w;
  // The sign puts the followers on the side the herd comes from: with the leader at 3000 the
  // second starts at 3145 from the right, or at 2855 from the left.
  double s = FromRight ? 1 : -1;
  // The herd lies behind its leader, outside the map, the small one far behind.
  const double offsets[kHerdSize][2] = {{0, 0}, {145, -70}, {145, 70}, {290, -150}, {290, 0}, {290, 150}, {1524, 0}};
  for (int k = 0; k < kHerdSize; ++k) {
    HerdX[k] = X + offsets[k][0] * s;
    HerdY[k] = Y + offsets[k][1];
  }
  StartX = X;
  Remove = false;
  RunSpeed = FluteSprites.ElephantRunSpeed;
  HerdRects.clear();
  for (int k = 0; k < kHerdSize; ++k) {
    HerdAnims[k] = FluteSprites.ElephantRunAnim;
    // The check for zero frames guards the modulo; random frames keep the herd from running in
    // step.
    if (HerdAnims[k].NumFrames != 0) HerdAnims[k].Frame = plat::rand() % HerdAnims[k].NumFrames;
    HerdRects.push_back(HerdRect(HerdX[k], HerdY[k], 96, Placement));
    HerdCol[k] = WorldToCellCol(HerdX[k], HerdY[k]);
    HerdRow[k] = WorldToCellRow(HerdX[k], HerdY[k]);
    HerdDepth[k] = static_cast<double>(Placement.MoveZ) - HerdCol[k] + HerdRow[k] + w;
  }
  HerdAnims[kSmall].AnimSpeed *= 1.35;
  Trumpeted = RunSoundPending = SmallPassed = SmallSoundStarted = FadingOut = SmallFading = 0;
  StartDelay = 127.5;
  RunPan = SmallPan = -100;
  RunVolume = SmallVolume = SoundVolume;
  ++MovingEffectCount;
  TypeId = ObjectType::Elephant;
  return kInitPlaced;
}

void CElephant::Update() {
  if (LevelTimeUp) StopHerdSounds();
  // The fades are chained: at volume 80 the herd's sound takes 80 ticks to die, then the small
  // one's takes about 80 more before the object is removed.
  if (FadingOut) {
    RunVolume -= SubStep;
    if (RunVolume <= 0) {
      RunVolume = 0;
      SmallFading = 1;
    }
    SetPan(pSoundElephantRun, RunPan, RunVolume);
  }
  if (SmallFading) {
    SmallVolume -= SubStep;
    if (SmallVolume <= 0) {
      SmallVolume = 0;
      StopHerdSounds();
      Remove = true;
    }
    SetPan(pSoundElephantRunSmall, SmallPan, SmallVolume);
  }
  // The same delay is used twice, before the trumpet and between the trumpet and the run, so the
  // herd starts moving after about 255 ticks.
  if (StartDelay > 0) {
    StartDelay -= SubStep;
    return;
  }
  int side = FromRight ? 1 : -1;
  if (!Trumpeted) {
    PlayEffect(pSoundElephant, false, 10 * side);
    StartDelay = 127.5;
    Trumpeted = 1;
    RunSoundPending = 1;
    return;
  }
  if (RunSoundPending) {
    PlayEffect(pSoundElephantRun, true, 100 * side);
    RunSoundPending = 0;
  }
  // The small one starts 1524 behind, so its sound waits until it crosses the leader's starting
  // point. SmallPassed is raised again on later updates; SmallSoundStarted is what prevents a
  // restart.
  if (FromRight ? HerdX[kSmall] < StartX : HerdX[kSmall] > StartX) SmallPassed = 1;
  if (SmallPassed && !SmallSoundStarted) {
    PlayEffect(pSoundElephantRunSmall, true, 100 * side);
    SmallPassed = 0;
    SmallSoundStarted = 1;
  }
  int w = ObjectGridSize;
  for (int k = 0; k < kHerdSize; ++k) {
    // The small one runs a fifth faster and gains on the rest.
    double f = k == kSmall ? 1.2 : 1.0;
    HerdX[k] -= side * f * SubStep * RunSpeed;
    HerdCol[k] = WorldToCellCol(HerdX[k], HerdY[k]);
    HerdRow[k] = WorldToCellRow(HerdX[k], HerdY[k]);
    // The small one's half size of 62 matches its drawing scale: 96 * 0.65 is about 62.
    if (k < static_cast<int>(HerdRects.size()))
      HerdRects[k] = HerdRect(HerdX[k], HerdY[k], k == kSmall ? 62 : 96, Placement);
  }
  if (w > 0) {
    // Maps the column to -100..100: on a grid of 60, column 45 gives 150 - 100 = 50. The leader's
    // column stands for all the big elephants.
    SmallPan = HerdCol[kSmall] * 200.0 / w - 100;
    RunPan = HerdCol[0] * 200.0 / w - 100;
  }
  SetPan(pSoundElephantRun, RunPan, RunVolume);
  SetPan(pSoundElephantRunSmall, SmallPan, SmallVolume);
  if (FromRight ? HerdX[kSmall] < LevelRect.left - 300 : HerdX[kSmall] > LevelRect.right + 300) FadingOut = 1;
}

void CElephant::Render() {
  // Animations advance in pass 0 only and sprites are shown in pass 1 only, so a frame needs both
  // passes.
  double frameTime = RenderPass ? 0.0 : SubStep;
  bool draw = RenderPass == 1;
  for (int k = 0; k < kHerdSize; ++k) {
    // Each elephant is queued on its own layer, fixed in Init; after the loop Depth holds the
    // small one's.
    Depth = HerdDepth[k];
    bool small = k == kSmall;
    float scale[2] = {small ? 0.65f : 1.0f, small ? 0.65f : 1.0f};
    QueueAnimatedSprite(FluteSprites.ElephantRun, &HerdAnims[k], static_cast<int32_t>(HerdDepth[k]),
                        CameraX + HerdX[k] - 48 + Placement.MoveX, CameraY + HerdY[k] - 24 + Placement.MoveY, frameTime,
                        draw, true, -1, FromRight != 0, true, true, 0xFFFFFFFFu, nullptr, scale, nullptr, 0, small);
  }
}

bool CElephant::Hit(int left, int top, int right, int bottom, int power) {
  return DefaultHit(left, top, right, bottom, power);
}
bool CElephant::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}
bool CElephant::Explode(int x, int y) { return DefaultExplode(x, y); }
bool CElephant::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
