#include "gameplay/Effects.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

ParticleList LeafList;
ParticleList BirdList;
ParticleList BurnLeafList[kTreeKinds];
ParticleList BlastLeafList[kTreeKinds];
ParticleList HousePieceList[kHouseKinds][kDebrisPieces];
ParticleList RockPieceList[kDebrisPieces];
ParticleList DustList;
ParticleList SplashList;
ParticleList FireSparkList;
ParticleList DropSparkleList;
ParticleList IdleSparkleList;
ParticleList TrailSparkleList;
ParticleList SmokeList;
ParticleList LightFieldList;

int32_t BirdCooldown = 0;

namespace {

// How a list is drawn: its strip and the draw flags of its family.
struct ListDraw {
  ParticleList* List;
  const SpriteSheet* Sheet;
  bool Smooth;
  bool Blend;
};

// Every list in drawing order; within one layer this order decides what lies on top.
const std::vector<ListDraw>& DrawOrder() {
  static const std::vector<ListDraw> order = [] {
    std::vector<ListDraw> o;
    for (int k = 0; k < kTreeKinds; ++k) o.push_back({&BurnLeafList[k], &TreeSprites.MuchLeafs[k], true, false});
    for (int k = 0; k < kTreeKinds; ++k) o.push_back({&BlastLeafList[k], &TreeSprites.MuchLeafs[k], true, false});
    o.push_back({&LeafList, &TreeSprites.Leaf, true, false});
    o.push_back({&BirdList, &TreeSprites.Bird, false, false});
    for (int k = 0; k < kHouseKinds; ++k)
      for (int p = 0; p < kDebrisPieces; ++p)
        o.push_back({&HousePieceList[k][p], &HouseSprites.Debris[k][p], false, false});
    for (int p = 0; p < kDebrisPieces; ++p) o.push_back({&RockPieceList[p], &RockSprites.Debris[p], false, false});
    o.push_back({&DustList, &EffectSprites.Dust, false, false});
    o.push_back({&SplashList, &LakeSprites.Splash, false, false});
    o.push_back({&FireSparkList, &EffectSprites.Spark, false, false});
    o.push_back({&DropSparkleList, &EffectSprites.BonusStar, false, true});
    o.push_back({&IdleSparkleList, &EffectSprites.BonusStar, false, false});
    o.push_back({&TrailSparkleList, &EffectSprites.BonusStar, false, false});
    o.push_back({&SmokeList, &BombSprites.Smoke, false, false});
    o.push_back({&LightFieldList, &BombSprites.LightField, false, true});
    return o;
  }();
  return order;
}

// Whole degrees into the 360-entry tables.
int Degree(double d) {
  int i = static_cast<int>(std::floor(d)) % 360;
  return i < 0 ? i + 360 : i;
}

// A falling leaf swings from side to side on a counter that runs 341 .. 360 and starts again at 340.
void LeafSway(ParticleList& list, double dt) {
  for (ParticleRecord& p : list) {
    p.U[0] += 1.0;
    if (p.U[0] > 360.0) p.U[0] = 340.0;
    const float* table = p.VX >= 0.0 ? SinTable : CosTable;
    p.Y += dt * (table[Degree(p.U[0])] * 0.16666667 + p.VY);
    // Below its ground line a leaf shrinks ever faster.
    if (p.Y > p.U[1]) p.SizeRate += 0.00015 * dt;
    p.X += dt * p.VX;
  }
}

void BirdFlight(ParticleList& list, double dt) {
  for (ParticleRecord& p : list) {
    p.U[0] += 1.0;
    if (p.U[0] > 360.0) p.U[0] = 0.0;
    const int k = static_cast<int>(std::floor(p.U[0]));
    p.Y += dt * ((k % 4) * CosTable[Degree(k)] + p.VY);
    p.X += dt * p.VX;
    // Out of the level a bird finishes its wing beat and is gone.
    if (p.X > LevelWidth - CameraX || p.X < -CameraX || p.Y > LevelHeight - CameraY || p.Y < -CameraY) p.Loop = 0;
  }
}

// Foliage shoots up for 12 ticks while it fades in, then falls, drifts apart and fades out ever faster.
void FoliageBurst(ParticleList& list, double dt) {
  for (size_t i = 0; i < list.size(); ++i) {
    ParticleRecord& p = list[i];
    if (p.U[0] < 12.0) {
      p.Y -= dt * p.U[1];
      p.U[1] = std::max(0.0, p.U[1] - (2.0 - static_cast<double>(i / 50)) * dt);
      p.Alpha = std::min(255.0, p.Alpha + 20.0 * dt);
    } else {
      p.Y += dt * p.VY;
      p.VY += 0.1 * dt;
      p.X += dt * p.VX;
      if (p.VX > 0.0)
        p.VX += 0.02 * dt;
      else if (p.VX < 0.0)
        p.VX -= 0.02 * dt;
      p.Alpha -= dt * p.U[2];
      p.U[2] += 0.2 * dt;
      p.Alpha = std::max(0.0, p.Alpha);
    }
    p.U[0] += dt;
  }
}

// Debris flies on a parabola from its start point (kept in VX, VY); below its ground line it shrinks fast,
// the small pieces almost at once.
void DebrisArc(ParticleList (&pieces)[kDebrisPieces], double dt) {
  for (int n = 0; n < kDebrisPieces; ++n) {
    const double sink = n == 0 ? 0.1 : 1.0;
    for (ParticleRecord& p : pieces[n]) {
      p.X = p.VX + p.U[0];
      const double a = p.U[2] + p.U[0];
      p.Y = p.VY - (p.V3 * a * a + p.V4);
      p.SizeRate += 0.00006 * dt;
      if (p.Y > p.U[1]) p.SizeRate += sink * dt;
      p.U[0] += dt * p.V5;
    }
  }
}

// A puff brightens while its clock runs down to 0, then fades twice as slowly; it keeps growing.
void DustPuff(ParticleList& list, double dt) {
  for (ParticleRecord& p : list) {
    if (p.Size < p.SizeTarget)
      p.Size += 10.0 * p.SizeRate * dt;
    else
      p.Size += p.SizeRate * dt;
    p.Alpha = std::max(0.0, 255.0 - p.U[0] * p.U[0]);
    p.U[0] -= dt * (p.U[0] > 0.0 ? 2.0 * p.AlphaRate : p.AlphaRate);
  }
}

// rate < 0 takes each particle's own AlphaRate.
void AlphaPulse(ParticleRecord& p, double rate, double dt) {
  if (p.Alpha > 240.0) {
    p.Alpha = 240.0;
    p.AlphaMode = -1;
  }
  if (p.Alpha < 80.0) {
    p.Alpha = 80.0;
    p.AlphaMode = 1;
  }
  p.Alpha += p.AlphaMode * (rate < 0.0 ? p.AlphaRate : rate) * dt;
}

// Sparkles wobble across their direction of flight, slower with every turn.
void SparkleRing(ParticleList& list, double dt) {
  for (ParticleRecord& p : list) {
    p.U[3] += dt * p.U[1];
    if (p.U[3] > 359.0) {
      p.U[3] = 0.0;
      p.U[1] = std::max(1.0, p.U[1] - 1.0);
    }
    const double s = SinTable[Degree(p.U[3])];
    if (p.VY * p.VY > p.VX * p.VX) {
      p.X += dt * (p.VX + p.VY * s);
      p.Y += dt * (p.VY - p.VX * s);
    } else {
      p.X += dt * (p.VX - p.VY * s);
      p.Y += dt * (p.VY + p.VX * s);
    }
    AlphaPulse(p, 40.0, dt);
  }
}

void AlphaPulse(ParticleList& list, double dt) {
  for (ParticleRecord& p : list) AlphaPulse(p, -1.0, dt);
}

// A delayed puff stays still and invisible until its delay has run out, then grows and fades.
void SmokeRise(ParticleList& list, double dt) {
  for (ParticleRecord& p : list) {
    if (p.U[0] > 0.0) p.U[0] -= dt;
    if (p.U[0] <= 0.0) {
      if (p.SizeRate == 0.0) p.SizeRate = 0.3;
      if (p.AlphaRate == 0.0) p.AlphaRate = 3.0;
    }
    p.Y -= 0.3 * dt;
    if (p.Size > 3.0) p.SizeRate = 0.02;
  }
}

// Removal rules of the engine: 0 the animation is over, 1 the size has arrived, 2 the fade has arrived.
constexpr int kUntilAnimationEnds = 0;
constexpr int kUntilSized = 1;
constexpr int kUntilFaded = 2;

}  // namespace

int CGameParticles::Init(int, int, int) {
  BuildTrigTables();
  return 0;
}

void CGameParticles::Clear() {
  for (const ListDraw& d : DrawOrder()) {
    d.List->clear();
    d.List->shrink_to_fit();
  }
}

void CGameParticles::Update() {
  const double dt = SubStep;
  LeafSway(LeafList, dt);
  BirdFlight(BirdList, dt);
  Move(LeafList, dt, false, true, true, true);
  RemoveFinished(LeafList, kUntilSized);
  Move(BirdList, dt, false, true, true, true);
  RemoveFinished(BirdList, kUntilAnimationEnds);

  for (ParticleList* lists : {BurnLeafList, BlastLeafList})
    for (int k = 0; k < kTreeKinds; ++k) {
      FoliageBurst(lists[k], dt);
      Move(lists[k], dt, false, true, true, true);
      RemoveFinished(lists[k], kUntilFaded);
    }

  for (auto& house : HousePieceList) DebrisArc(house, dt);
  for (auto& house : HousePieceList)
    for (ParticleList& list : house) {
      Move(list, dt, false, true, true, true);
      RemoveFinished(list, kUntilSized);
    }
  DebrisArc(RockPieceList, dt);
  for (ParticleList& list : RockPieceList) {
    Move(list, dt, false, true, true, true);
    RemoveFinished(list, kUntilSized);
  }

  DustPuff(DustList, dt);
  Move(DustList, dt, false, false, true, false);
  RemoveFinished(DustList, kUntilFaded);

  Move(SplashList, dt, false, false, false, true);
  RemoveFinished(SplashList, kUntilAnimationEnds);
  Move(FireSparkList, dt, true, true, true, true);
  RemoveFinished(FireSparkList, kUntilAnimationEnds);

  SparkleRing(DropSparkleList, dt);
  Move(DropSparkleList, dt, false, true, false, false);
  RemoveFinished(DropSparkleList, kUntilSized);
  for (ParticleList* list : {&IdleSparkleList, &TrailSparkleList}) {
    AlphaPulse(*list, dt);
    Move(*list, dt, true, true, false, false);
    RemoveFinished(*list, kUntilSized);
  }

  SmokeRise(SmokeList, dt);
  Move(SmokeList, dt, false, true, false, true);
  RemoveFinished(SmokeList, kUntilFaded);
  Move(LightFieldList, dt, false, true, true, true);
  RemoveFinished(LightFieldList, kUntilFaded);

  RenderPass = 0;
  Render();
}

void CGameParticles::Render() {
  // The render pass only draws; the update's pass only advances the animations.
  const bool visible = RenderPass != 0;
  const double frameTime = visible ? 0.0 : SubStep;
  for (const ListDraw& d : DrawOrder())
    Draw(*d.List, *d.Sheet, frameTime, visible, d.Smooth, 48.0 - CameraX, 24.0 - CameraY, d.Blend);
}
