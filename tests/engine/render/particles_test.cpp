/*
 * Follows particles through their life: Emit appends a record, Move changes it, Draw queues or
 * advances it, and RemoveFinished drops it by the rule its mode number selects. The particles stay
 * in a list owned by the caller, while the draw queue and the trigonometry tables are shared. The
 * tests that draw therefore clear the queue at both ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GE_Particles.h"

namespace {

TEST(Particles, EmitDefaults) {
  GE_Particles p;
  ParticleList list;
  AnimationRecord anim{3, 4, 0.0, 16, 16, 0.5};
  // Options passed as null take the defaults checked below, such as full alpha and a size already
  // at its target.
  p.Emit(list, anim, 10, 20, 7, nullptr, nullptr, nullptr, nullptr, 0, 0, 0xFF112233, nullptr);
  ASSERT_EQ(list.size(), 1u);
  const ParticleRecord& r = list[0];
  EXPECT_EQ(r.Size, 1);
  EXPECT_EQ(r.SizeTarget, 1);
  EXPECT_EQ(r.SizeMode, 1);
  EXPECT_EQ(r.Alpha, 255);
  EXPECT_EQ(r.AlphaMode, -1);
  EXPECT_EQ(r.VX, 0);
  EXPECT_EQ(r.StartX, 10);
  EXPECT_EQ(r.Layer, 7);
  EXPECT_EQ(r.Anim.AnimSpeed, 0.5);
}

TEST(Particles, MoveClampsAndRemoveFinishedModes) {
  GE_Particles p;
  ParticleList list;
  AnimationRecord anim{3, 4, 0.0, 16, 16, 0.5};
  ParticleSize grow{0.5, 0.2, 1.0, 1};
  ParticleAlpha fade{10, 4, -1};
  ParticleAlpha halfFade{0.5, 0, -1};
  p.Emit(list, anim, 0, 0, 0, nullptr, &grow, nullptr, nullptr, 0, 0, 0, nullptr);
  p.Emit(list, anim, 0, 0, 0, nullptr, nullptr, nullptr, &fade, 0, 0, 0, nullptr);
  p.Emit(list, anim, 0, 0, 0, nullptr, nullptr, nullptr, &halfFade, 0, 0, 0, nullptr);
  // Three steps take the size to 0.5 + 3 * 0.2 = 1.1, held at the target 1.0, and the first alpha
  // to 10 - 3 * 4 = -2, held at 0.
  GE_Particles::Move(list, 3, true, true, true, true);
  EXPECT_EQ(list[0].Size, 1.0);
  EXPECT_EQ(list[1].Alpha, 0.0);
  GE_Particles::RemoveFinished(list, 2);
  ASSERT_EQ(list.size(), 2u);  // the one faded to 0; an alpha of 0.5 is not finished
  EXPECT_EQ(list[0].Size, 1.0);
  EXPECT_EQ(list[1].Alpha, 0.5);
  // By default size and target are both 1, which counts as finished in mode 1; raising the target
  // keeps this particle while the fully grown one goes.
  list[1].SizeTarget = 2.0;  // still growing
  GE_Particles::RemoveFinished(list, 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Alpha, 0.5);
}

TEST(Particles, AnimationOverRemovesUnlessLooping) {
  GE_Particles p;
  ParticleList list;
  AnimationRecord done{3, 4, 3.0, 16, 16, 0.5};
  p.Emit(list, done, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
  p.Emit(list, done, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, nullptr);
  GE_Particles::RemoveFinished(list, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Loop, 1);
  // Mode 7 removes nothing, although mode 1 would take this particle, whose size is at its target.
  GE_Particles::RemoveFinished(list, 7);
  EXPECT_EQ(list.size(), 1u);
}

TEST(Particles, DrawRebuildsAlphaAndQueues) {
  GE_Particles p;
  GE_Render::ClearDrawQueue();
  ParticleList list;
  AnimationRecord anim{3, 4, 0.0, 16, 16, 1.0};
  ParticleAlpha a{127.9, 0, -1};
  p.Emit(list, anim, 0, 0, 0, nullptr, nullptr, nullptr, &a, 1, 0, 0xFF112233, nullptr);
  SpriteSheet sheet;
  p.Draw(list, sheet, 1.0, true, false, kNoCamera, 5, false);
  // Alpha 127.9 is truncated to 127, or 0x7F, and replaces the top byte of the colour.
  EXPECT_EQ(list[0].Colour, 0x7F112233u);
  EXPECT_EQ(DrawQueueSize(), 1u);
  p.Draw(list, sheet, 1.0, false, false, 0, 0, false);  // invisible: advanced now, nothing queued
  EXPECT_EQ(DrawQueueSize(), 1u);
  EXPECT_DOUBLE_EQ(list[0].Anim.Frame, 1.0);
  GE_Render::ClearDrawQueue();
}

TEST(Particles, TrigTables) {
  GE_Particles::BuildTrigTables();
  EXPECT_EQ(SinTable[90], 1.0f);
  // The exact 0 matters: a cosine computed from 3.14159 would leave a small remainder.
  EXPECT_EQ(CosTable[90], 0.0f);
  EXPECT_EQ(CosTable[270], 0.0f);
  EXPECT_EQ(SinTable[180], 0.0f);
  EXPECT_EQ(SinTable[1], static_cast<float>(std::sin(3.14159 / 180.0)));
}

}  // namespace
