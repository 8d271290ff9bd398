// The particle layer under every game object: the particle record, list operations (emit, move, remove
// finished, draw through the queue) and the whole-degree trig tables.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GE_Render.h"

struct ParticleRecord {
  double X = 0, Y = 0;
  double Layer = 0;
  double StartX = 0, StartY = 0;
  double VX = 0, VY = 0;
  double V3 = 0, V4 = 0, V5 = 0;
  double Size = 1, SizeRate = 0, SizeTarget = 1;
  int32_t SizeMode = 1;
  double Angle = 0, Spin = 0;
  double Alpha = 255, AlphaRate = 0;
  int32_t AlphaMode = -1;
  uint32_t Colour = 0xFFFFFFFF;
  int32_t Flip = 0;
  int32_t Loop = 0;
  double U[20] = {};
  AnimationRecord Anim;
};

using ParticleList = std::vector<ParticleRecord>;

// Optional groups of Emit; a null group takes its defaults.
struct ParticleMotion {
  double VX, VY, V3, V4, V5;
};
struct ParticleSize {
  double Size, SizeRate, SizeTarget;
  int32_t SizeMode;
};
struct ParticleRotation {
  double Angle, Spin;
};
struct ParticleAlpha {
  double Alpha, AlphaRate;
  int32_t AlphaMode;
};

// Draw's camera value that leaves positions as they are.
constexpr double kNoCamera = -10000000.0;

extern float SinTable[360];
extern float CosTable[360];

class GE_Particles : public GE_Render {
 public:
  GE_Particles() { BuildTrigTables(); }

  static void BuildTrigTables();
  void Emit(ParticleList& list, const AnimationRecord& anim, double x, double y, int32_t layer,
            const ParticleMotion* motion, const ParticleSize* size, const ParticleRotation* rotation,
            const ParticleAlpha* alpha, int32_t loop, int32_t flip, uint32_t colour, const double* user);
  static void Move(ParticleList& list, double dt, bool position, bool size, bool rotation, bool alpha);
  static void RemoveFinished(ParticleList& list, int32_t mode);
  void Draw(ParticleList& list, const SpriteSheet& sheet, double frameTime, bool visible, bool smooth,
            double cameraX, double cameraY, bool blend);

  ParticleRecord Template;
};
