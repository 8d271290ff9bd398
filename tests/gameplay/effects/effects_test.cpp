/*
 * Spawns particle effects at (500, 400) and checks the global particle lists that receive them. A
 * spawn fills the lists, an update moves the particles by SubStep and drops finished ones, and a
 * render either queues quads or advances animations, depending on RenderPass. The lists, the bird
 * cooldown, the camera, the sprite strips and the random generator are shared state, so the
 * fixture puts them in a known condition before each test. Expected positions are worked out from
 * the fixture's shapes, while random values are checked as ranges under fixed seeds.
 */
#include "gameplay/Effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/crt/crt.h"
#include "tests/engine/font/sprite_capture.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

// Every list, for totals.
std::vector<ParticleList*> AllLists() {
  // Thirteen lists stand alone; the ones kept per tree kind and per house kind are appended below.
  // A list left out here would escape the totals, and a stray particle in it would go unnoticed.
  std::vector<ParticleList*> all = {&LeafList,        &BirdList,        &DustList,         &SplashList,
                                    &FireSparkList,   &DropSparkleList, &IdleSparkleList,  &TrailSparkleList,
                                    &SmokeList,       &LightFieldList,  &RockPieceList[0], &RockPieceList[1],
                                    &RockPieceList[2]};
  for (int k = 0; k < kTreeKinds; ++k) {
    all.push_back(&BurnLeafList[k]);
    all.push_back(&BlastLeafList[k]);
  }
  for (auto& house : HousePieceList)
    for (ParticleList& l : house) all.push_back(&l);
  return all;
}

// Comparing this sum with the expected one shows that a spawn put nothing into a list the test did
// not name.
size_t Total() {
  size_t n = 0;
  for (const ParticleList* l : AllLists()) n += l->size();
  return n;
}

// A strip of one 64 x 64 page cut into four 16-pixel frames, played at half a frame per tick.
void SetStrip(SpriteSheet& sheet, AnimationRecord& anim) {
  // One page entry without a texture is enough, since these tests look at queued quads and never
  // at pixels.
  sheet.Pages = {nullptr};
  sheet.PageWidth = sheet.PageHeight = 64;
  anim = AnimationRecord{};
  // This is the index of the last frame, so 3 means the four frames 0 to 3, which fill one
  // 64-pixel line. At half a frame per tick, one run takes 8 ticks.
  anim.NumFrames = 3;
  anim.FramesInLine = 4;
  anim.FrameWidth = anim.FrameHeight = 16;
  anim.AnimSpeed = 0.5;
}

// Runs each test with an empty set of lists and an empty draw queue. SubStep starts at one whole
// tick, and tests that need a pause or finer steps change it themselves.
class EffectsTest : public SpriteCapture {
 protected:
  CGameParticles fx;
  // A tree crown 60 x 80 and a trunk rectangle 20 high; a house front 90 x 60.
  std::vector<RECT> tree = {{-30, -100, 30, -20}, {-10, -20, 10, 0}};
  // Rectangles are offsets from the spawn point. At (500, 400) this front covers x 455 to 545 and
  // y 320 to 380.
  std::vector<RECT> house = {{-45, -80, 45, -20}};
  // The first two numbers shift the fire spark's centre to (504, 406). The last two are the
  // footprint; with equal sides the object dust (kind 22) appears at the centre only.
  PlacementRecord placement{4, 6, 0, 2, 2};

  void SetUp() override {
    SpriteCapture::SetUp();
    fx.Init(0, 0, 0);
    CGameParticles::Clear();
    GE_Render::ClearDrawQueue();
    // Clearing the lists leaves this counter alone, so without the reset a flight of birds in one
    // test would keep them away in the next.
    BirdCooldown = 0;
    CameraX = CameraY = 0;
    // Birds leave once they are outside these bounds, and 2000 puts the spawn point well inside.
    LevelWidth = LevelHeight = 2000;
    ObjectGridSize = 40;
    SubStep = 1.0;
    RenderPass = 0;
    SetStrip(TreeSprites.Leaf, TreeSprites.LeafAnim);
    SetStrip(TreeSprites.Bird, TreeSprites.BirdAnim);
    SetStrip(EffectSprites.Spark, EffectSprites.SparkAnim);
    SetStrip(EffectSprites.Dust, EffectSprites.DustAnim);
    // House dust is spaced by half this width, 64 / 2 = 32, and object dust by a third in whole
    // pixels, 64 / 3 = 21.
    EffectSprites.DustAnim.FrameWidth = 64;
    // A fixed seed makes the random choices repeatable, so a failure can be reproduced.
    plat::srand(11);
  }
  void TearDown() override {
    CGameParticles::Clear();
    GE_Render::ClearDrawQueue();
    SpriteCapture::TearDown();
  }
  // Layer 7 is passed for every spawn, and later checks expect it back on the leaves. The
  // placement and rectangles default to null because kinds that need a missing shape must emit
  // nothing.
  void Spawn(int kind, int power = 30, const PlacementRecord* pl = nullptr, const std::vector<RECT>* rects = nullptr,
             double x = 500, double y = 400) {
    fx.Spawn(kind, power, x, y, 7, pl, rects);
  }
  // Whole ticks until list is empty (0 when it outlives limit).
  int TicksUntilEmpty(const ParticleList& list, int limit) {
    // A test may have left the step at zero or at a fraction, and the result is counted in whole
    // ticks.
    SubStep = 1.0;
    // Counting starts at 1, so a returned 0 can only mean that the limit was reached.
    for (int t = 1; t <= limit; ++t) {
      fx.Update();
      if (list.empty()) return t;
    }
    return 0;
  }
};

// Each row gives a kind, the shapes it is offered and the exact size of each list it fills. An
// empty set of lists means that nothing at all may be emitted, as for kinds 0 and 30 or for a kind
// whose shape is missing.
TEST_F(EffectsTest, EachKindFillsItsListsAndNeedsItsShape) {
  struct Case {
    int kind;
    bool withPlacement, withRects;
    std::vector<std::pair<const ParticleList*, size_t>> lists;
  };
  // House kinds come in pairs, standing then ruined, so the first index is (kind - 10) / 2: kinds
  // 14 and 15 both give 2, and 19 gives 4. Dust counts are two puffs per point: kind 21 has 1 + 2
  // + 2 points and 10 puffs, kind 23 has 1 + 3 + 3 points and 14.
  const Case cases[] = {
      {0, true, true, {}},
      {30, true, true, {}},
      {1, true, false, {}},
      {2, false, true, {{&BurnLeafList[0], 6}}},
      {5, false, true, {{&BurnLeafList[3], 6}}},
      {6, false, true, {{&BlastLeafList[0], 6}}},
      {9, false, true, {{&BlastLeafList[3], 6}}},
      {2, true, false, {}},
      {6, true, false, {}},
      {10, false, true, {{&HousePieceList[0][0], 3}, {&HousePieceList[0][1], 3}, {&HousePieceList[0][2], 3}}},
      {14, false, true, {{&HousePieceList[2][0], 3}, {&HousePieceList[2][1], 3}, {&HousePieceList[2][2], 3}}},
      {15, false, true, {{&HousePieceList[2][1], 3}, {&HousePieceList[2][2], 3}}},  // a ruin has no boards left
      {19, false, true, {{&HousePieceList[4][1], 3}, {&HousePieceList[4][2], 3}}},
      {11, true, false, {}},
      {20, false, false, {{&RockPieceList[0], 3}, {&RockPieceList[1], 3}, {&RockPieceList[2], 3}}},
      {21, true, false, {{&DustList, 10}}},  // spacing 32: two points each side of the centre
      {23, true, false, {{&DustList, 14}}},  // three each side
      {22, true, true, {{&DustList, 2}}},    // a square footprint: the centre only
      {21, false, true, {}},
      {22, true, false, {}},
      {23, false, true, {}},
      {24, false, false, {{&SplashList, 1}}},
      {25, true, false, {{&FireSparkList, 1}}},
      {25, false, true, {}},
      {26, false, false, {{&DropSparkleList, 10}}},
      {27, false, false, {{&IdleSparkleList, 1}}},
      {28, false, false, {{&TrailSparkleList, 1}}},
      {29, false, false, {{&SmokeList, 2}, {&LightFieldList, 1}}},
  };
  for (const Case& c : cases) {
    CGameParticles::Clear();
    Spawn(c.kind, 30, c.withPlacement ? &placement : nullptr, c.withRects ? &house : nullptr);
    size_t expected = 0;
    for (const auto& [list, n] : c.lists) {
      EXPECT_EQ(list->size(), n) << "kind " << c.kind;
      expected += n;
    }
    // The list checks above see only the named lists; this one fails if a particle went anywhere
    // else.
    EXPECT_EQ(Total(), expected) << "kind " << c.kind;
  }
}

TEST_F(EffectsTest, LeafCountsGrowWithThePowerOfTheHit) {
  struct Case {
    int power;
    size_t least, most;
  };
  // The rows sit on the edges of the power bands: 45 still gives 4 to 6 leaves and 46 already
  // gives 7 to 9. Power 0 gives none, and a power far above the usual range still stays below 20.
  const Case cases[] = {{0, 0, 0}, {1, 1, 3}, {22, 4, 6}, {45, 4, 6}, {46, 7, 9}, {1000, 10, 19}};
  for (const Case& c : cases)
    for (unsigned seed = 1; seed <= 40; ++seed) {
      // The count within a band is random, so forty seeds are tried against the same limits.
      plat::srand(seed);
      CGameParticles::Clear();
      Spawn(kEffectTreeLeaves, c.power, nullptr, &tree);
      EXPECT_GE(LeafList.size(), c.least) << c.power;
      EXPECT_LE(LeafList.size(), c.most) << c.power;
    }
}

TEST_F(EffectsTest, LeavesStartInTheCrownAndSwayDownToTheTrunksGroundLine) {
  // This power guarantees at least ten leaves, enough to see both the even and the odd ones.
  Spawn(kEffectTreeLeaves, 1000, nullptr, &tree);
  ASSERT_GE(LeafList.size(), 10u);
  for (size_t i = 0; i < LeafList.size(); ++i) {
    const ParticleRecord& p = LeafList[i];
    // Crown 60 x 80 at (470, 300): x from a quarter in over half the width, y from a twentieth down over half.
    EXPECT_GE(p.X, 485);
    EXPECT_LT(p.X, 515);
    EXPECT_GE(p.Y, 304);
    EXPECT_LT(p.Y, 344);
    // The sway counter starts at 340, the value it also returns to when it wraps.
    EXPECT_EQ(p.U[0], 340);
    EXPECT_EQ(p.U[1], 410);  // y + half the trunk's height
    // Leaves alternate by index: even ones go right, odd ones go left with negative velocity and
    // spin.
    EXPECT_EQ(p.Angle, i % 2 ? 135 : 90);
    EXPECT_EQ(p.VX < 0, i % 2 == 1);
    EXPECT_EQ(p.Spin < 0, i % 2 == 1);
    EXPECT_EQ(p.Size, 0.8);
    EXPECT_EQ(p.SizeMode, -1);
    EXPECT_EQ(p.Layer, 7);
  }
}

// The cooldown is counted in strong hits, not in ticks. A flight sets it to 3 to 6, each strong
// hit during the rest takes one off, and birds fly again at the first strong hit that finds it at
// zero.
TEST_F(EffectsTest, BirdsFlyAtTheFirstStrongHitThenRestForSeveralHits) {
  Spawn(kEffectTreeLeaves, 44, nullptr, &tree);
  EXPECT_TRUE(BirdList.empty());  // below 45 birds stay
  Spawn(kEffectTreeLeaves, 45, nullptr, &tree);
  ASSERT_GE(BirdList.size(), 1u);
  ASSERT_LE(BirdList.size(), 3u);
  const int rest = BirdCooldown;
  EXPECT_GE(rest, 3);
  EXPECT_LE(rest, 6);
  for (const ParticleRecord& b : BirdList) {
    EXPECT_EQ(b.Layer, 80);  // above every map object
    EXPECT_EQ(b.Loop, 1);
    // A bird flying left is drawn mirrored, so the flip has to agree with the sign of its
    // velocity.
    EXPECT_EQ(b.Flip, b.VX < 0 ? 1 : 0);
    EXPECT_GE(std::abs(b.VX), 4.0);
  }
  // The rest carries over into the next level.
  CGameParticles::Clear();
  for (int i = 0; i < rest; ++i) {
    Spawn(kEffectTreeLeaves, 63, nullptr, &tree);
    EXPECT_TRUE(BirdList.empty()) << i;
  }
  EXPECT_EQ(BirdCooldown, 0);
  Spawn(kEffectTreeLeaves, 63, nullptr, &tree);
  EXPECT_FALSE(BirdList.empty());
}

// Covers shapes whose width, height or count is zero, and dust whose spacing would round down to
// zero. Particle counts must stay as usual wherever at least one rectangle exists.
TEST_F(EffectsTest, DegenerateShapesEmitWithoutDividingByZero) {
  // One rectangle only: the crown's own rectangle gives the ground line.
  std::vector<RECT> crownOnly = {tree[0]};
  Spawn(kEffectTreeLeaves, 1000, nullptr, &crownOnly);
  ASSERT_FALSE(LeafList.empty());
  // The crown is 80 high and half of that is added to the spawn point: 400 + 40 = 440.
  EXPECT_EQ(LeafList[0].U[1], 440);

  std::vector<RECT> point = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  std::vector<RECT> none;
  CGameParticles::Clear();
  // The spawn above already sent birds off, so the rest must be cancelled for the bird check below
  // to hold.
  BirdCooldown = 0;
  Spawn(kEffectTreeLeaves, 1000, nullptr, &point);
  Spawn(kEffectHousePieces1, 63, nullptr, &point);
  Spawn(kEffectTreeBurnLeaves1, 63, nullptr, &point);
  EXPECT_GE(LeafList.size(), 10u);
  EXPECT_FALSE(BirdList.empty());
  EXPECT_EQ(HousePieceList[0][0].size(), 3u);
  EXPECT_EQ(BurnLeafList[0].size(), 6u);
  CGameParticles::Clear();
  // A list of rectangles that exists but is empty must behave like a missing one.
  Spawn(kEffectTreeLeaves, 1000, nullptr, &none);
  Spawn(kEffectHousePieces1, 63, nullptr, &none);
  EXPECT_EQ(Total(), 0u);

  // A dust strip too narrow for a spacing leaves the centre puffs only.
  EffectSprites.DustAnim.FrameWidth = 1;
  for (int kind : {kEffectHouseDust, kEffectRockDust}) {
    CGameParticles::Clear();
    Spawn(kind, 0, &placement);
    EXPECT_EQ(DustList.size(), 2u) << kind;
  }
  // A footprint larger than the grid adds no more puffs than the grid is wide.
  EffectSprites.DustAnim.FrameWidth = 48;
  // The sides differ by one because a square footprint would give the centre only. ObjectGridSize
  // is 40, so the points stop at 1 + 40 and the puffs at 82.
  PlacementRecord huge{0, 0, 0, 1 << 30, (1 << 30) - 1};
  CGameParticles::Clear();
  Spawn(kEffectObjectDust, 0, &huge, &house);
  EXPECT_EQ(DustList.size(), 2u * (1 + 40));
}

TEST_F(EffectsTest, DustRisesAlongTheGroundLineTowardBothSides) {
  Spawn(kEffectHouseDust, 0, &placement);
  ASSERT_EQ(DustList.size(), 10u);
  // The ground line climbs at an angle of 0.52 radians, about 18.3 pixels for each 32 sideways. Y
  // grows downward, so the climb is subtracted.
  const double slope = std::tan(0.52);
  struct Expect {
    size_t index;
    double x, y, vx, spin;
  };
  // Base (500, 394); centre, then right j = 1, 2, then left j = 1, 2; spacing 32.
  const Expect cases[] = {
      {0, 500, 394, 0.1, -0.02},
      {1, 500, 394, 0.3, 0.01},
      {2, 532, 394 - 32 * slope, 0.1, -0.02},
      {5, 564, 394 - 64 * slope, 0.3, 0.01},
      {6, 468, 394 - 32 * slope, -0.1, 0.02},
      {9, 436, 394 - 64 * slope, -0.3, -0.01},
  };
  // Two puffs share each point, so indexes 2 and 3 belong to the first point on the right and 6
  // and 7 to the first on the left. The second puff of a pair is the faster one and spins the
  // other way; the left side mirrors both signs.
  for (const Expect& e : cases) {
    const ParticleRecord& p = DustList[e.index];
    EXPECT_DOUBLE_EQ(p.X, e.x) << e.index;
    EXPECT_DOUBLE_EQ(p.Y, e.y) << e.index;
    EXPECT_DOUBLE_EQ(p.VX, e.vx) << e.index;
    EXPECT_DOUBLE_EQ(p.Spin, e.spin) << e.index;
    // A puff starts invisible and brightens as its clock, first drawn from 1 up to but not
    // including 15, runs down.
    EXPECT_EQ(p.Alpha, 0);
    EXPECT_EQ(p.Size, 0.5);
    EXPECT_EQ(p.SizeMode, 0);
    EXPECT_GE(p.U[0], 1);
    EXPECT_LT(p.U[0], 15);
  }
  // The object dust sits off the placement and spaces by a third of the frame.
  CGameParticles::Clear();
  PlacementRecord wide{4, 6, 0, 3, 2};
  Spawn(kEffectObjectDust, 0, &wide, &house);
  ASSERT_EQ(DustList.size(), 6u);  // two points to the right
  EXPECT_DOUBLE_EQ(DustList[0].X, 496);
  EXPECT_DOUBLE_EQ(DustList[0].Y, 384);
  // Index 4 is the first puff of the second point, two spacings of 21 pixels out.
  EXPECT_DOUBLE_EQ(DustList[4].X, 496 + 42);
}

TEST_F(EffectsTest, SparklesAndSparksStartWhereTheirRecipesPutThem) {
  // The trail sparkle sits exactly on the point; the idle one draws four more numbers for its offset.
  struct Case {
    int kind;
    const ParticleList* list;
    int draws;
  };
  // The number of random draws is part of what is tested. The generator is seeded, the effect
  // spawned and the next number kept; then the same seed is skipped ahead by the expected draws,
  // and the number after them must match. One draw more or less in the recipe breaks the match.
  for (const Case& c : {Case{28, &TrailSparkleList, 4}, Case{27, &IdleSparkleList, 8}}) {
    plat::srand(5);
    Spawn(c.kind);
    const int after = plat::rand();
    plat::srand(5);
    for (int i = 0; i < c.draws; ++i) plat::rand();
    EXPECT_EQ(after, plat::rand()) << c.kind;
    const ParticleRecord& p = c.list->back();
    const double dx = std::abs(p.X - 500), dy = std::abs(p.Y - 400);
    if (c.kind == 28) {
      EXPECT_EQ(dx, 0);
      EXPECT_EQ(dy, 0);
    } else {
      EXPECT_GE(dx, 1);
      EXPECT_LE(dx, 25.9 + 1e-9);
      EXPECT_GE(dy, 1);
      EXPECT_LE(dy, 25.9 + 1e-9);
    }
    // The random part of the speed stays below 100 / 700, so the whole lies between 0.01 and about
    // 0.153.
    EXPECT_GE(std::abs(p.VX), 0.01);
    EXPECT_LT(std::abs(p.VX), 0.01 + 100 / 700.0);
  }
  for (unsigned seed = 1; seed <= 30; ++seed) {
    plat::srand(seed);
    Spawn(kEffectFireSparks, 0, &placement);
    // The list is not cleared between seeds, so the last entry is the spark just spawned.
    const ParticleRecord& s = FireSparkList.back();
    // Within 39.2 pixels of the character's placement point on each axis.
    EXPECT_LE(std::abs(s.X - 504), 39.2 + 1e-9);
    EXPECT_LE(std::abs(s.Y - 406), 39.2 + 1e-9);
  }
  Spawn(kEffectDropSparkles);
  for (const ParticleRecord& p : DropSparkleList) {
    // Every drop sparkle moves at speed 0.6 and only its direction differs; the angle is kept in
    // U[2].
    EXPECT_NEAR(std::hypot(p.VX, p.VY), 0.6, 1e-12);
    EXPECT_NEAR(p.VX, 0.6 * std::cos(p.U[2]), 1e-12);
    EXPECT_EQ(p.U[1], 5);
  }
}

TEST_F(EffectsTest, DebrisRisesOnAParabolaFromItsStartPointAndRockPiecesIgnoreTheShape) {
  Spawn(kEffectRockPieces, 63, nullptr, &house);
  // Fixed offsets from (500, 400), whatever the rock's rectangles.
  const double ys[3][3] = {{340, 302.5, 340}, {370, 355, 370}, {400, 385, 400}};
  for (int piece = 0; piece < 3; ++piece)
    for (int i = 0; i < 3; ++i) {
      const ParticleRecord& p = RockPieceList[piece][i];
      EXPECT_DOUBLE_EQ(p.X, 457 + 41 * i) << piece << i;
      EXPECT_DOUBLE_EQ(p.Y, ys[piece][i]) << piece << i;
      EXPECT_EQ(p.U[1], 490);
      EXPECT_EQ(p.Loop, 1);
    }

  // Kind 12 maps to house list (12 - 10) / 2 = 1. A standing house fills all three of its lists,
  // boards included.
  Spawn(kEffectHousePieces1 + 2, 63, nullptr, &house);  // house kind 2, standing
  struct Start {
    double x, y, height;
  };
  // The start point and arc height are saved before any update, because the update overwrites X
  // and Y.
  std::vector<Start> starts;
  for (ParticleList& list : HousePieceList[1])
    for (ParticleRecord& p : list) starts.push_back({p.X, p.Y, p.V4});
  std::vector<double> highest(starts.size(), 1e9);
  SubStep = 0.0;
  // With no time passed the parabola must return its own start, which shows that the first update
  // causes no jump.
  fx.Update();  // no time: every piece sits at its start point
  size_t n = 0;
  for (ParticleList& list : HousePieceList[1])
    for (ParticleRecord& p : list) {
      EXPECT_NEAR(p.X, starts[n].x, 1e-9);
      EXPECT_NEAR(p.Y, starts[n].y, 1e-9);
      ++n;
    }
  // The top of the arc is seen only at sampled moments, so steps this small are needed to catch it
  // within 0.05 pixels.
  SubStep = 0.05;
  for (int step = 0; step < 1000; ++step) {
    fx.Update();
    n = 0;
    for (ParticleList& list : HousePieceList[1])
      for (ParticleRecord& p : list) {
        // The smallest Y is the highest point, since Y grows downward.
        if (n < highest.size()) highest[n] = std::min(highest[n], p.Y);
        ++n;
      }
    // Pieces are matched to their starts by running index, and a removal would shift every index
    // after it.
    if (n != starts.size()) break;  // a piece has gone
  }
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(highest[i], starts[i].y - starts[i].height, 0.05) << i;
}

TEST_F(EffectsTest, BelowTheGroundLineLargeDebrisShrinksSlowlyAndSmallDebrisAtOnce) {
  Spawn(kEffectHousePieces1, 63, nullptr, &house);
  Spawn(kEffectRockPieces, 63);
  for (auto* pieces : {&HousePieceList[0], &RockPieceList})
    for (ParticleList& list : *pieces)
      for (ParticleRecord& p : list) p.U[1] = -1e9;  // every piece is below its ground line
  SubStep = 0.1;
  fx.Update();
  // The added shrink per tick, by list: the first holds the large pieces and gains 0.1, the other
  // two gain 1.0.
  const double extra[3] = {0.1, 1.0, 1.0};
  for (auto* pieces : {&HousePieceList[0], &RockPieceList})
    for (int n = 0; n < 3; ++n) {
      const double start = n == 0 ? 0.0015 : 0.0025;  // the recipes' own rates
      ASSERT_FALSE((*pieces)[n].empty());
      // For a large piece this is 0.0015 + 0.1 * 0.10006 = 0.011506, and for a small one 0.0025 +
      // 0.1 * 1.00006 = 0.102506.
      EXPECT_DOUBLE_EQ((*pieces)[n][0].SizeRate, start + 0.1 * (0.00006 + extra[n])) << n;
    }
  SubStep = 1.0;
  // A whole tick adds about 1.0 to the small pieces' rate, more than the size they have left,
  // while the large ones reach only about 0.11.
  fx.Update();  // the small pieces are gone, the large ones still fly
  EXPECT_TRUE(HousePieceList[0][1].empty());
  EXPECT_TRUE(RockPieceList[2].empty());
  EXPECT_EQ(HousePieceList[0][0].size(), 3u);
}

TEST_F(EffectsTest, DustBrightensWhileItsClockRunsDownThenFadesTwiceAsSlowlyAndKeepsGrowing) {
  Spawn(kEffectHouseDust, 0, &placement);
  // Only the first centre puff is kept, so the list is empty exactly when that puff dies.
  DustList.resize(1);
  // A fixed clock replaces the random one to make the lifetime computable. It falls by 0.4 a tick
  // and reaches 0 after 25 ticks, then climbs by 0.2 until its square passes 255, near 16, some 80
  // ticks later.
  DustList[0].U[0] = 10;
  double brightest = 0;
  int ticks = 0;
  while (!DustList.empty() && ticks < 500) {
    fx.Update();
    ++ticks;
    // The puff may have been removed by this very update, so the list is checked before it is
    // read.
    if (!DustList.empty()) brightest = std::max(brightest, DustList[0].Alpha);
    if (ticks == 25) {
      EXPECT_NEAR(DustList[0].U[0], 0, 1e-9);  // 10 at twice 0.2 a tick
    }
  }
  // 25 ticks down to 0, then about 80 more until 255 - clock^2 reaches 0.
  EXPECT_NEAR(ticks, 25 + 80, 1);
  EXPECT_GE(brightest, 254);
}

// Movement and animation scale with SubStep, but the particles' counters go up by one per update
// and finished particles are still removed, even at a step of zero.
TEST_F(EffectsTest, APausedStepMovesNothingButAdvancesTheCountersAndRetiresFinishedParticles) {
  Spawn(kEffectTreeLeaves, 1000, nullptr, &tree);
  const ParticleRecord leaf = LeafList[0];
  const ParticleRecord bird = BirdList[0];
  const size_t leaves = LeafList.size();
  // The second leaf is chosen so that its removal leaves the first one at index 0 for the
  // comparisons below.
  LeafList[1].Size = 0;  // shrunk to its target
  SubStep = 0.0;
  fx.Update();
  EXPECT_EQ(LeafList.size(), leaves - 1);
  EXPECT_EQ(LeafList[0].X, leaf.X);
  EXPECT_EQ(LeafList[0].Y, leaf.Y);
  EXPECT_EQ(LeafList[0].U[0], 341);
  EXPECT_EQ(BirdList[0].X, bird.X);
  EXPECT_EQ(BirdList[0].U[0], 1);
  EXPECT_EQ(BirdList[0].Anim.Frame, 0);
}

// The counter runs from 340 through 360 and then starts again at 340. At 360 the sway uses table
// entry 0, and the direction of the leaf decides between the sine and the cosine table.
TEST_F(EffectsTest, TheLeafCounterWrapsTo340AndReads360AsEntry0) {
  Spawn(kEffectTreeLeaves, 1000, nullptr, &tree);
  LeafList.resize(2);
  for (ParticleRecord& p : LeafList) {
    p.U[0] = 359;
    p.U[1] = 1e9;  // far above the ground line
  }
  const double y0 = LeafList[0].Y, y1 = LeafList[1].Y;
  fx.Update();
  EXPECT_EQ(LeafList[0].U[0], 360);
  EXPECT_DOUBLE_EQ(LeafList[0].Y, y0 + SinTable[0] * 0.16666667 + LeafList[0].VY);  // rightwards: sine
  EXPECT_DOUBLE_EQ(LeafList[1].Y, y1 + CosTable[0] * 0.16666667 + LeafList[1].VY);  // leftwards: cosine
  fx.Update();
  EXPECT_EQ(LeafList[0].U[0], 340);
}

TEST_F(EffectsTest, ABirdLeavingTheLevelFinishesItsWingBeatAndVanishes) {
  BirdCooldown = 0;
  Spawn(kEffectTreeLeaves, 63, nullptr, &tree);
  BirdList.resize(1);
  BirdList.push_back(BirdList[0]);
  // This bird is the control: it stays inside and must keep looping through all the updates below.
  BirdList[0].VX = BirdList[0].VY = 0;  // hovers inside the level
  BirdList[1].X = LevelWidth + 10;
  fx.Update();
  EXPECT_EQ(BirdList[0].Loop, 1);
  // Leaving the level only switches looping off; the bird is removed later, when its current run
  // of frames ends.
  EXPECT_EQ(BirdList[1].Loop, 0);
  int ticks = 0;
  while (BirdList.size() == 2 && ticks < 100) {
    fx.Update();
    ++ticks;
  }
  EXPECT_EQ(BirdList.size(), 1u);
  EXPECT_LE(ticks, 8);  // four frames at half a frame per tick
  for (int t = 0; t < 200; ++t) fx.Update();
  EXPECT_EQ(BirdList.size(), 1u);
}

TEST_F(EffectsTest, LifetimesOfSparklesSmokeAndLight) {
  struct Case {
    const char* what;
    int kind;
    const ParticleList* list;
    int ticks;
  };
  // Lifetimes are the starting amount divided by the loss per tick: 1.0 / 0.008 = 125, 1.5 / 0.02
  // = 75 and 255 / 3 = 85. Kind 29 appears twice because one explosion fills both the light and
  // the smoke list.
  const Case cases[] = {
      {"drop sparkles: 1.0 by 0.008", 26, &DropSparkleList, 125},
      {"idle sparkle: 1.5 by 0.02", 27, &IdleSparkleList, 75},
      {"trail sparkle", 28, &TrailSparkleList, 75},
      {"light field: 255 by 3", 29, &LightFieldList, 85},
      {"smoke: the delayed puff, 7 + 85", 29, &SmokeList, 92},
  };
  for (const Case& c : cases) {
    CGameParticles::Clear();
    Spawn(c.kind);
    // One tick of tolerance covers rounding in the last step. A list that outlives the limit
    // returns 0 and fails.
    EXPECT_NEAR(TicksUntilEmpty(*c.list, 400), c.ticks, 1) << c.what;
  }
  // The first smoke puff fades by 5 a tick; the second stays invisible until its delay has run out.
  CGameParticles::Clear();
  Spawn(kEffectExplosion);
  for (int t = 1; t <= 6; ++t) {
    fx.Update();
    EXPECT_EQ(SmokeList[1].Size, 0) << t;
  }
  // At 5 a tick the first puff is gone after about 51 ticks, inside this loop's range. The delayed
  // puff then moves to index 0, where the checks below read it.
  for (int t = 8; t <= 60 && SmokeList.size() == 2; ++t) fx.Update();
  ASSERT_EQ(SmokeList.size(), 1u);
  EXPECT_GT(SmokeList[0].Size, 3);
  EXPECT_EQ(SmokeList[0].SizeRate, 0.02);
  EXPECT_EQ(LightFieldList[0].Size, 6);
}

TEST_F(EffectsTest, SparkleAlphaPulsesBetween80And240) {
  Spawn(kEffectIdleSparkles);
  bool rose = false, fell = false;
  // Sixty ticks stay below the sparkle's lifetime of about 75, so index 0 remains valid. A swing
  // from 80 to 240 in steps of 20 takes about 8 ticks, so both directions occur.
  for (int t = 0; t < 60; ++t) {
    fx.Update();
    const ParticleRecord& p = IdleSparkleList[0];
    // Held to 80 .. 240 before each step of 20.
    EXPECT_LE(p.Alpha, 240 + 20);
    EXPECT_GE(p.Alpha, 80 - 20);
    (p.AlphaMode == 1 ? rose : fell) = true;
  }
  EXPECT_TRUE(rose && fell);
}

TEST_F(EffectsTest, BurstFoliageRisesFadingInThenFallsFadingOutEverFaster) {
  Spawn(kEffectTreeBlastLeaves1, 0, nullptr, &tree);
  // The reference is kept across twenty updates, which works only while no leaf is removed from
  // this list.
  ParticleRecord& p = BlastLeafList[0][4];  // drifts left at 0.2
  const double y0 = p.Y;
  for (int t = 0; t < 12; ++t) fx.Update();
  EXPECT_EQ(p.Alpha, 240);
  // The rises add up to 72 pixels, and the rest of the twelve ticks add nothing more.
  EXPECT_DOUBLE_EQ(p.Y, y0 - (16 + 14 + 12 + 10 + 8 + 6 + 4 + 2));  // the rise slows by 2 a tick
  const double top = p.Y;
  std::vector<double> alphas;
  for (int t = 0; t < 8; ++t) {
    fx.Update();
    alphas.push_back(p.Alpha);
  }
  EXPECT_GT(p.Y, top);
  EXPECT_LT(p.VX, -0.2);
  for (size_t i = 2; i < alphas.size(); ++i) EXPECT_GT(alphas[i - 2] - alphas[i - 1], 0) << i;
  // Each loss of alpha must be larger than the one before it, so the fade speeds up instead of
  // running evenly.
  for (size_t i = 2; i < alphas.size(); ++i) EXPECT_LT(alphas[i - 2] - alphas[i - 1], alphas[i - 1] - alphas[i]);
}

TEST_F(EffectsTest, TheRenderPassQueuesAtTheCameraAnchorWithoutAdvancingAnimations) {
  CameraX = 100.7;
  CameraY = -20.2;
  Spawn(kEffectFireSparks, 0, &placement);
  ParticleRecord& s = FireSparkList[0];
  // The spawned position is random, so it is replaced by a fixed one to give exact screen
  // coordinates.
  s.X = 300;
  s.Y = 200;
  RenderPass = 1;
  fx.Render();
  // A second drawing pass shows that every call queues its own quad and that neither call moves
  // the animation.
  fx.Render();
  EXPECT_EQ(DrawQueueSize(), 2u);
  EXPECT_EQ(s.Anim.Frame, 0);
  fx.DrawQueuedLayers(-60, 200);
  auto q = Quads();
  ASSERT_EQ(q.size(), 2u);
  // (X - trunc(48 - 100.7), Y - trunc(24 + 20.2))
  EXPECT_DOUBLE_EQ(q[0].CentreX(), 352);
  EXPECT_DOUBLE_EQ(q[0].CentreY(), 156);
  EXPECT_EQ(s.Anim.Frame, 0);

  // Pass 0 is the one that advances the animation, by 0.5 frames times the step. The queue still
  // holds the two earlier quads because drawing the layers did not empty it.
  RenderPass = 0;
  SubStep = 1.0;
  fx.Render();
  EXPECT_EQ(s.Anim.Frame, 0.5);
  EXPECT_EQ(DrawQueueSize(), 2u);  // nothing more queued
}

}  // namespace
