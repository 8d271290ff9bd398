// The recipes of the effect kinds. Random numbers are drawn in a fixed order per recipe, so a seeded run
// emits the same particles every time.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gameplay/Effects.h"
#include "platform/crt/crt.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// rand() % n. A degenerate rectangle or strip gives an empty range: the number is still drawn, so the
// sequence of the following draws stays the same, but it cannot divide by zero.
int RandMod(int n) {
  const int r = plat::rand();
  return n != 0 ? r % n : 0;
}

// v, negated when the next random number is even.
double RandomSign(double v) { return plat::rand() % 2 == 0 ? -v : v; }

// right - left of a rectangle read from a definition, kept within int so wild values cannot overflow.
int Span(LONG low, LONG high) {
  const int64_t d = static_cast<int64_t>(high) - low;
  return static_cast<int>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

double Odd(int i, double v) { return i % 2 == 1 ? -v : v; }

struct UserValues {
  double U[20] = {};
};

void TreeLeaves(GE_Particles& e, int power, double x, double y, int layer, const std::vector<RECT>& rects) {
  const RECT& r0 = rects[0];
  // The ground line comes from the trunk's rectangle; a tree with only one rectangle uses that one.
  const RECT& r1 = rects.size() > 1 ? rects[1] : rects[0];
  const int w = Span(r0.left, r0.right);
  const int h = Span(r0.top, r0.bottom);

  int n = 0;
  if (power > 0) n = 1 + plat::rand() % 3;
  if (power > 21) n = 4 + plat::rand() % 3;
  if (power > 45) n = 7 + plat::rand() % 3;
  if (power == 1000) n = 10 + plat::rand() % 10;
  const double ground = y + Span(r1.top, r1.bottom) / 2;

  for (int i = 0; i < n; ++i) {
    const double vx = Odd(i, (10 + plat::rand() % 30) * 0.01);
    const double vy = (35 + plat::rand() % 55) * 0.01;
    const double sizeRate = (RandMod(static_cast<int>(std::floor(vy * 50))) + 1) * 0.0001;
    const double angle = i % 2 == 0 ? 90.0 : 135.0;
    const double spin = Odd(i, (40 + plat::rand() % 20) * 0.0004);
    const double px = x + r0.left + w / 4 + RandMod(w / 2);
    const double py = y + r0.top + h / 20 + RandMod(h / 2);
    const ParticleMotion motion{vx, vy, 0, 0, 0};
    const ParticleSize size{0.8, sizeRate, 0.0, -1};
    const ParticleRotation rotation{angle, spin};
    UserValues u;
    u.U[0] = 340.0;  // sway counter
    u.U[1] = ground;
    e.Emit(LeafList, TreeSprites.LeafAnim, px, py, layer, &motion, &size, &rotation, nullptr, 0, 0, kWhite, u.U);
  }

  if (power < 45) return;
  // Birds rest between releases, so a run of strong hits does not keep emptying the trees.
  if (BirdCooldown > 0) {
    --BirdCooldown;
    return;
  }
  BirdCooldown = 3 + plat::rand() % 4;
  const int birds = 1 + plat::rand() % 3;
  for (int b = 0; b < birds; ++b) {
    const int s = plat::rand() % 2;
    double vx = (4000 + plat::rand() % 2000) * 0.001;
    if (s == 1) vx = -vx;
    const int t = plat::rand() % 2;
    double vy = (100 + plat::rand() % 500) * 0.001;
    if (t == 1) vy = -vy;
    const double px = x + r0.left + 1 + RandMod(w);
    const double py = y + r0.top + 1 + RandMod(h);
    const ParticleMotion motion{vx, vy, 0, 0, 0};
    // Above every map object; a bird flying left is mirrored.
    e.Emit(BirdList, TreeSprites.BirdAnim, px, py, 2 * ObjectGridSize, &motion, nullptr, nullptr, nullptr, 1, s, kWhite,
           nullptr);
  }
}

// Six clumps of foliage across the crown; riseSpeed 12 for burning trees, 16 for blasted ones.
void Foliage(GE_Particles& e, ParticleList& list, double riseSpeed, double x, double y, int layer, const RECT& r0) {
  struct Clump {
    int A, B;
    double VX, VY, Spin;
  };
  static const Clump kClumps[6] = {
      {3, 1, 0.001, 1.4, 0.02},  {1, 3, -0.001, 0.8, 0.02}, {3, 3, -0.001, 0.8, -0.02},
      {5, 3, 0.001, 0.8, -0.02}, {1, 5, -0.2, 0.0, 0.02},   {5, 5, 0.2, 0.0, -0.02},
  };
  const int dx = Span(r0.left, r0.right) / 6;
  const int dy = Span(r0.top, r0.bottom) / 6;
  for (const Clump& c : kClumps) {
    const ParticleMotion motion{c.VX, c.VY, 0, 0, 0};
    const ParticleRotation rotation{0.0, c.Spin};
    const ParticleAlpha alpha{0.0, 0.0, -1};
    UserValues u;
    u.U[1] = riseSpeed;
    u.U[2] = 2.0;  // fade speed
    e.Emit(list, TreeSprites.MuchLeafsAnim, x + r0.left + c.A * dx, y + r0.top + c.B * dy, layer, &motion, nullptr,
           &rotation, &alpha, 0, 0, kWhite, u.U);
  }
}

struct DebrisRecipe {
  double V3;  // curvature, negative
  double V4Base[3];
  int V4Spread;
  double V5[3];
  double Size, SizeRate;
  int32_t Loop;
};
const DebrisRecipe kDebrisRecipes[kDebrisPieces] = {
    {-0.025, {30, 50, 70}, 20, {1.5, -1.5, 1.5}, 1.3, 0.0015, 1},
    {-0.05, {5, 5, 5}, 50, {-1, 1, -1}, 1.0, 0.0025, 0},
    {-0.04, {5, 5, 5}, 40, {1, -1, 1}, 1.0, 0.0025, 0},
};

// Three pieces of one debris size. A house's pieces start at random points of its upper half; a rock's at
// fixed offsets, whatever its shape.
void Debris(GE_Particles& e, int piece, double x, double y, int layer, const RECT* houseRect, int houseKind) {
  const DebrisRecipe& r = kDebrisRecipes[piece];
  static const double kRockRows[kDebrisPieces][3] = {{2, -0.5, 2}, {4, 3, 4}, {6, 5, 6}};
  ParticleList& list = houseRect ? HousePieceList[houseKind][piece] : RockPieceList[piece];
  const AnimationRecord& anim = houseRect ? HouseSprites.DebrisAnim[piece] : RockSprites.DebrisAnim[piece];
  int wx = 0, hy = 0;
  if (houseRect) {
    wx = static_cast<int>(std::trunc(Span(houseRect->left, houseRect->right) * 2.0 / 3.0));
    hy = Span(houseRect->top, houseRect->bottom) / 2;
  }
  for (int i = 0; i < 3; ++i) {
    const double v4 = r.V4Base[i] + plat::rand() % r.V4Spread;
    const double v5 = r.V5[i];
    const ParticleRotation rotation{90.0 + 25.0 * i, Odd(i, (40 + plat::rand() % 20) * 0.001)};
    double px, py, ground;
    if (houseRect) {
      px = x + houseRect->left + 1 + RandMod(wx);
      py = y + houseRect->top + 1 + RandMod(hy);
      ground = y + hy;
    } else {
      px = x + 41 * (i + 1) - 84;
      py = y + 15 * kRockRows[piece][i] - 90;
      ground = y + 90;
    }
    // The arc's parameter starts where the parabola passes through the start point.
    const double sigma = v5 > 0 ? 1.0 : -1.0;
    UserValues u;
    u.U[1] = ground;
    u.U[2] = std::sqrt(-v4 * r.V3) * (sigma / r.V3);
    const ParticleMotion motion{px, py, r.V3, v4, v5};
    const ParticleSize size{r.Size, r.SizeRate, 0.0, -1};
    e.Emit(list, anim, px, py, layer, &motion, &size, &rotation, nullptr, houseRect ? r.Loop : 1, 0, kWhite, u.U);
  }
}

// A line of puffs along a building's ground line, rising toward both sides.
void Dust(GE_Particles& e, int kind, double x, double y, int layer, const PlacementRecord& pl) {
  const int f = EffectSprites.DustAnim.FrameWidth;
  double bx = x, by = y - pl.MoveY;
  int m = f / 2, right = 0, left = 0;
  double sizeRate = 0.005, sizeTarget = 1.0, alphaRate = 0.2;
  if (kind == kEffectHouseDust) {
    if (m != 0) right = left = 84 / m;
  } else if (kind == kEffectObjectDust) {
    bx = x - pl.MoveX;
    by = y - pl.MoveY - 10;
    m = f / 3;
    // A footprint never spans more than the grid: larger sizes from a definition add no puffs.
    right = pl.SizeX > pl.SizeY ? std::min(pl.SizeY, ObjectGridSize) : 0;
    left = pl.SizeY > pl.SizeX ? std::min(pl.SizeX, ObjectGridSize) : 0;
    sizeRate = 0.003;
    sizeTarget = 0.8;
  } else {
    by = y - pl.MoveY - 16;
    if (m != 0) {
      right = 96 / m;
      left = 100 / m;
    }
    sizeTarget = 1.2;
    alphaRate = 0.15;
  }
  const double slope = std::tan(0.52);
  auto puffs = [&](double px, double py, bool onLeft) {
    const double s = onLeft ? -1.0 : 1.0;
    const double kinds[2][2] = {{0.1, -0.02}, {0.3, 0.01}};
    for (const auto& k : kinds) {
      const ParticleMotion motion{s * k[0], 0, 0, 0, 0};
      const ParticleSize size{0.5, sizeRate, sizeTarget, 0};
      const ParticleRotation rotation{0.0, s * k[1]};
      const ParticleAlpha alpha{0.0, alphaRate, -1};
      UserValues u;
      u.U[0] = 1 + (plat::rand() % 1400) * 0.01;  // fade clock
      e.Emit(DustList, EffectSprites.DustAnim, px, py, layer, &motion, &size, &rotation, &alpha, 0, 0, kWhite, u.U);
    }
  };
  puffs(bx, by, false);
  for (int j = 1; j <= right; ++j) puffs(bx + j * m, by - j * m * slope, false);
  for (int j = 1; j <= left; ++j) puffs(bx - j * m, by - j * m * slope, true);
}

void FireSparks(GE_Particles& e, double x, double y, int layer, const PlacementRecord& pl) {
  const double ox = RandomSign((plat::rand() % 50) * 0.01);
  const double oy = RandomSign((plat::rand() % 50) * 0.01);
  e.Emit(FireSparkList, EffectSprites.SparkAnim, x + pl.MoveX - 80 * ox, y + pl.MoveY - 80 * oy, layer, nullptr,
         nullptr, nullptr, nullptr, 0, 0, kWhite, nullptr);
}

void DropSparkles(GE_Particles& e, double x, double y, int layer) {
  for (int a = 0; a < 360; a += 36) {
    // Degrees over 60, not over 180/pi: the ring covers a little less than a full turn.
    const double theta = (a + plat::rand() % 30 - 15) / 60.0;
    const ParticleMotion motion{0.6 * std::cos(theta), 0.6 * std::sin(theta), 0, 0, 0};
    const ParticleSize size{1.0, 0.008, 0.0, -1};
    const ParticleAlpha alpha{255.0, 10.0, -1};
    UserValues u;
    u.U[1] = 5.0;  // wobble speed, degrees per tick
    u.U[2] = theta;
    e.Emit(DropSparkleList, EffectSprites.BonusStarAnim, x, y, layer, &motion, &size, nullptr, &alpha, 0, 0, kWhite,
           u.U);
  }
}

void Sparkle(GE_Particles& e, ParticleList& list, double x, double y, int layer, bool withOffset) {
  const double vx = RandomSign((plat::rand() % 100) / 700.0 + 0.01);
  const double vy = RandomSign((plat::rand() % 100) / 700.0 + 0.01);
  if (withOffset) {
    double dx = (plat::rand() % 250) * 0.1 + 1;
    double dy = (plat::rand() % 250) * 0.1 + 1;
    dx = RandomSign(dx);
    dy = RandomSign(dy);
    x += dx;
    y += dy;
  }
  const ParticleMotion motion{vx, vy, 0, 0, 0};
  const ParticleSize size{1.5, 0.02, 0.0, -1};
  const ParticleAlpha alpha{255.0, 20.0, -1};
  e.Emit(list, EffectSprites.BonusStarAnim, x, y, layer, &motion, &size, nullptr, &alpha, 0, 0, kWhite, nullptr);
}

void Explosion(GE_Particles& e, double x, double y, int layer) {
  struct Puff {
    ParticleList* List;
    const AnimationRecord* Anim;
    double DY;
    ParticleSize Size;
    ParticleAlpha Alpha;
    double Delay;
  };
  const Puff puffs[3] = {
      {&SmokeList, &BombSprites.BombAnim, 5, {0, 0.3, 50, 1}, {255, 5, -1}, -1},
      {&SmokeList, &BombSprites.BombAnim, -25, {0, 0, 50, 1}, {255, 0, -1}, 7},
      {&LightFieldList, &BombSprites.LightFieldAnim, 0, {6, 0, 0, -1}, {255, 3, -1}, 0},
  };
  for (const Puff& p : puffs) {
    UserValues u;
    u.U[0] = p.Delay;
    e.Emit(*p.List, *p.Anim, x, y + p.DY, layer, nullptr, &p.Size, nullptr, &p.Alpha, 0, 0, kWhite, u.U);
  }
}

}  // namespace

void CGameParticles::Spawn(int kind, int power, double x, double y, int layer, const PlacementRecord* placement,
                           const std::vector<RECT>* rects) {
  const RECT* r0 = rects && !rects->empty() ? &(*rects)[0] : nullptr;
  if (kind == kEffectTreeLeaves) {
    if (r0) TreeLeaves(*this, power, x, y, layer, *rects);
  } else if (kind >= kEffectTreeBurnLeaves1 && kind <= kEffectTreeBurnLeaves4) {
    if (r0) Foliage(*this, BurnLeafList[kind - kEffectTreeBurnLeaves1], 12.0, x, y, layer, *r0);
  } else if (kind >= kEffectTreeBlastLeaves1 && kind <= kEffectTreeBlastLeaves4) {
    if (r0) Foliage(*this, BlastLeafList[kind - kEffectTreeBlastLeaves1], 16.0, x, y, layer, *r0);
  } else if (kind >= kEffectHousePieces1 && kind <= kEffectHousePieces5Ruined) {
    if (!r0) return;
    const int house = (kind - kEffectHousePieces1) / 2;
    // A ruined house has no large boards left to throw.
    const bool standing = (kind - kEffectHousePieces1) % 2 == 0;
    for (int piece = standing ? 0 : 1; piece < kDebrisPieces; ++piece) Debris(*this, piece, x, y, layer, r0, house);
  } else if (kind == kEffectRockPieces) {
    for (int piece = 0; piece < kDebrisPieces; ++piece) Debris(*this, piece, x, y, layer, nullptr, 0);
  } else if (kind == kEffectHouseDust || kind == kEffectRockDust) {
    if (placement) Dust(*this, kind, x, y, layer, *placement);
  } else if (kind == kEffectObjectDust) {
    if (placement && rects) Dust(*this, kind, x, y, layer, *placement);
  } else if (kind == kEffectLakeSplash) {
    const ParticleAlpha alpha{255.0, 0.0, -1};
    Emit(SplashList, LakeSprites.SplashAnim, x, y, layer, nullptr, nullptr, nullptr, &alpha, 0, 0, kWhite, nullptr);
  } else if (kind == kEffectFireSparks) {
    if (placement) FireSparks(*this, x, y, layer, *placement);
  } else if (kind == kEffectDropSparkles) {
    DropSparkles(*this, x, y, layer);
  } else if (kind == kEffectIdleSparkles) {
    Sparkle(*this, IdleSparkleList, x, y, layer, true);
  } else if (kind == kEffectTrailSparkles) {
    Sparkle(*this, TrailSparkleList, x, y, layer, false);
  } else if (kind == kEffectExplosion) {
    Explosion(*this, x, y, layer);
  }
}
