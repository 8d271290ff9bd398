/*
 * Keeps particles as plain records in lists owned by the caller, and works on whole lists at a
 * time. A record is filled in the shared Template and copied into the list, then stepped by
 * elapsed time, queued for drawing and finally erased by one of three end conditions. The clamping
 * in Move matters to RemoveFinished, which tests for the exact end values.
 */
#include "engine/GE_Particles.h"

#include <algorithm>
#include <cmath>

float SinTable[360];
float CosTable[360];

void GE_Particles::BuildTrigTables() {
  // Every game object asks for the tables when it is made; they never change, so they are worked out once.
  static const bool built = [] {
    for (int d = 0; d < 360; ++d) {
      double a = d * 3.14159 * (1.0 / 180.0);  // the game's own value of pi
      CosTable[d] = static_cast<float>(std::cos(a));
      SinTable[d] = static_cast<float>(std::sin(a));
    }
    // With the shortened pi these entries would come out near 1.3e-6 and 2.7e-6 instead of zero,
    // and motion along an axis would drift sideways.
    CosTable[90] = 0.0f;
    CosTable[270] = 0.0f;
    SinTable[180] = 0.0f;
    return true;
  }();
  (void)built;
}

void GE_Particles::Emit(ParticleList& list, const AnimationRecord& anim, double x, double y, int32_t layer,
                        const ParticleMotion* motion, const ParticleSize* size, const ParticleRotation* rotation,
                        const ParticleAlpha* alpha, int32_t loop, int32_t flip, uint32_t colour, const double* user) {
  // Template keeps the values of the last emission, but each field is overwritten here, so nothing
  // carries over into the next particle.
  ParticleRecord& t = Template;
  t.Anim = anim;
  t.X = t.StartX = x;
  t.Y = t.StartY = y;
  t.Layer = layer;
  ParticleMotion m = motion ? *motion : ParticleMotion{0, 0, 0, 0, 0};
  t.VX = m.VX;
  t.VY = m.VY;
  t.V3 = m.V3;
  t.V4 = m.V4;
  t.V5 = m.V5;
  // The default size already equals its target in growing mode, so RemoveFinished with mode 1
  // removes such a particle at once.
  ParticleSize s = size ? *size : ParticleSize{1, 0, 1, 1};
  t.Size = s.Size;
  t.SizeRate = s.SizeRate;
  t.SizeTarget = s.SizeTarget;
  t.SizeMode = s.SizeMode;
  ParticleRotation r = rotation ? *rotation : ParticleRotation{0, 0};
  t.Angle = r.Angle;
  t.Spin = r.Spin;
  // Fading out at rate 0 never reaches 0, so by default the particle stays opaque and mode 2 never
  // removes it.
  ParticleAlpha a = alpha ? *alpha : ParticleAlpha{255, 0, -1};
  t.Alpha = a.Alpha;
  t.AlphaRate = a.AlphaRate;
  t.AlphaMode = a.AlphaMode;
  t.Colour = colour;
  t.Flip = flip;
  t.Loop = loop;
  // A non-null user must point at 20 doubles.
  for (int i = 0; i < 20; ++i) t.U[i] = user ? user[i] : 0.0;
  list.push_back(t);
}

void GE_Particles::Move(ParticleList& list, double dt, bool position, bool size, bool rotation, bool alpha) {
  for (ParticleRecord& p : list) {
    if (position) {
      p.X += dt * p.VX;
      p.Y += dt * p.VY;
    }
    if (size) {
      if (p.SizeMode == 1) {
        if (p.Size < p.SizeTarget) p.Size += dt * p.SizeRate;
        // Overshoot is cut to the target: size 0.9 with rate 0.5 and dt 0.5 gives 1.15, which
        // becomes 1 for a target of 1.
        if (p.Size > p.SizeTarget) p.Size = p.SizeTarget;
      } else if (p.SizeMode == -1) {
        if (p.Size > p.SizeTarget) p.Size -= dt * p.SizeRate;
        if (p.Size < p.SizeTarget) p.Size = p.SizeTarget;
      }
    }
    if (rotation) p.Angle += dt * p.Spin;
    if (alpha) {
      if (p.AlphaMode == 1) {
        // Stops at exactly 255, and the other branch at exactly 0, so the equality tests in
        // RemoveFinished hold.
        p.Alpha = std::min(255.0, p.Alpha + dt * p.AlphaRate);
      } else if (p.AlphaMode == -1) {
        p.Alpha = std::max(0.0, p.Alpha - dt * p.AlphaRate);
      }
    }
  }
}

void GE_Particles::RemoveFinished(ParticleList& list, int32_t mode) {
  auto finished = [mode](const ParticleRecord& p) {
    switch (mode) {
      case 0:
        // The equality can hold because a forward, non-looping advance in DrawAnimatedSprite stops
        // at exactly NumFrames.
        return p.Anim.Frame == p.Anim.NumFrames && p.Loop == 0;
      case 1:
        return (p.SizeMode == 1 && p.Size >= p.SizeTarget) || (p.SizeMode == -1 && p.Size <= p.SizeTarget);
      case 2:
        return (p.AlphaMode == 1 && p.Alpha == 255.0) || (p.AlphaMode == -1 && p.Alpha == 0.0);
      default:
        return false;
    }
  };
  list.erase(std::remove_if(list.begin(), list.end(), finished), list.end());
}

void GE_Particles::Draw(ParticleList& list, const SpriteSheet& sheet, double frameTime, bool visible, bool smooth,
                        double cameraX, double cameraY, bool blend) {
  if (frameTime == -1.0) frameTime = FrameStep;
  for (ParticleRecord& p : list) {
    // Alpha stays within 0..255 through Move; values set from elsewhere are kept to the byte's range.
    double alpha = std::trunc(p.Alpha);
    auto a = static_cast<uint32_t>(alpha >= 255.0 ? 255.0 : (alpha > 0.0 ? alpha : 0.0));
    // The particle's Alpha replaces the top byte of its colour: alpha 127.9 turns 0xFF336699 into
    // 0x7F336699.
    p.Colour = (p.Colour & 0x00FFFFFFu) | (a << 24);
    double x = p.X, y = p.Y;
    if (cameraX != kNoCamera && cameraY != kNoCamera) {
      x = p.X - std::trunc(cameraX);
      y = p.Y - std::trunc(cameraY);
    }
    float scale[2] = {static_cast<float>(p.Size), static_cast<float>(p.Size)};
    // The queue keeps the address of p.Anim, so the list must not grow or shrink before the queue
    // is drawn, as that can move its records.
    QueueAnimatedSprite(sheet, &p.Anim, static_cast<int32_t>(std::trunc(p.Layer)), x, y, frameTime, visible,
                        p.Loop != 0, -1.0, p.Flip != 0, true, true, p.Colour, nullptr, scale, nullptr,
                        static_cast<float>(p.Angle), smooth, nullptr, blend);
  }
}
