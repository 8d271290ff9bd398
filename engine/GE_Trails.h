// Motion trails: fading copies of a sprite at the places a moving object passed through. The owner keeps a
// TrailRecord and draws it with GE_Render::DrawTrail; the registry lets trails whose owner stopped drawing
// them fade out on their own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"

// A point keeps the caller's pointers, not copies: what they point to must live as long as the point.
struct TrailPoint {
  int32_t X = 0;
  int32_t Y = 0;
  double Age = 0.0;  // ticks since the point was added
  bool Flip = false;
  bool Centred = false;
  const uint32_t* CornerColours = nullptr;
  const RECT* Source = nullptr;
  const float* Scale = nullptr;
  const float* Centre = nullptr;
  float Angle = 0.0f;
  bool Smooth = false;
  const float* Offsets = nullptr;
};

struct TrailRecord {
  TrailRecord() = default;
  // A copy is a trail of its own, unknown to the registry until it is drawn.
  TrailRecord(const TrailRecord&) = default;
  TrailRecord& operator=(const TrailRecord&) = default;
  // Leaves the registry, so nothing reads a destroyed record.
  ~TrailRecord();

  double StartAlpha = 0.0;  // alpha of a point of age 0
  double AgeLimit = 0.0;    // age that costs AlphaScale of alpha
  double AlphaScale = 0.0;
  int32_t MaxPoints = 0;  // compared as unsigned
  double Spacing = 0.0;   // a point is added only once the position moved farther than this
  bool DrawHead = false;
  std::vector<TrailPoint> Points;  // oldest first
};

struct TrailEntry {
  bool Refreshed = false;  // drawn through DrawTrail since the last ResetTrailMarks
  SpriteRecord Sprite;     // as given at the first registration
  TrailRecord* Trail = nullptr;
};

// The trails drawn, in order of registration; at most one entry per record. Emptied at program exit.
class TrailRegistry {
 public:
  static std::vector<TrailEntry>& Entries();
  static void Unregister(const TrailRecord* trail);
};
