/*
 * Draws fading sprite copies behind moving objects and keeps abandoned trails fading. DrawTrail
 * adds a point after enough movement, draws the points by age, ages them and marks the trail as
 * refreshed in the registry. In each frame ResetTrailMarks has to come before the owners draw and
 * UpdateTrails after them, since UpdateTrails draws just the trails left unmarked and then drops
 * the empty ones.
 */
#include "engine/GE_Trails.h"

#include <cmath>
#include <cstdlib>

#include "engine/GE_Render.h"
#include "engine/GE_Timer.h"

namespace {
struct Registry {
  std::vector<TrailEntry> entries;
};
// Never destroyed, only emptied at exit: records that outlive it (globals) still unregister safely.
Registry* TheRegistry() {
  static Registry* r = [] {
    auto* reg = new Registry;
    std::atexit([] { TheRegistry()->entries.clear(); });
    return reg;
  }();
  return r;
}

// The point's alpha, truncated toward zero; negative (or not a number) means the point is gone.
bool PointAlpha(const TrailRecord& t, const TrailPoint& p, uint32_t* alpha) {
  // With StartAlpha 200, AlphaScale 200 and AgeLimit 50, age 10 gives 200 - 10 / 50 * 200 = 160,
  // and age 60 gives -40, so the point is gone. A result between -1 and 0 truncates to zero and
  // the point stays, fully transparent.
  double a = std::trunc(t.StartAlpha - p.Age / t.AgeLimit * t.AlphaScale);
  if (!(a >= 0.0)) return false;
  *alpha = a < 4294967296.0 ? static_cast<uint32_t>(static_cast<uint64_t>(a) & 0xFF) : 0xFF;
  return true;
}
}  // namespace

std::vector<TrailEntry>& TrailRegistry::Entries() { return TheRegistry()->entries; }

void TrailRegistry::Unregister(const TrailRecord* trail) {
  auto& e = Entries();
  for (size_t i = e.size(); i-- > 0;)
    if (e[i].Trail == trail) e.erase(e.begin() + static_cast<std::ptrdiff_t>(i));
}

TrailRecord::~TrailRecord() { TrailRegistry::Unregister(this); }

void GE_Render::DrawTrail(SpriteRecord sprite, TrailRecord* trail, double x, double y, double ageStep, bool flip,
                          bool centred, uint32_t colour, const uint32_t* cornerColours, const RECT* source,
                          const float* scale, const float* centre, float angle, bool smooth,
                          const float* vertexOffsets) {
  if (!trail) return;
  auto& points = trail->Points;
  if (points.empty() || std::hypot(points.back().X - x, points.back().Y - y) > trail->Spacing) {
    TrailPoint p;
    p.X = static_cast<int32_t>(x);
    p.Y = static_cast<int32_t>(y);
    p.Flip = flip;
    p.Centred = centred;
    p.CornerColours = cornerColours;
    p.Source = source;
    p.Scale = scale;
    p.Centre = centre;
    p.Angle = angle;
    p.Smooth = smooth;
    p.Offsets = vertexOffsets;
    points.push_back(p);
  }
  // A negative MaxPoints becomes a huge unsigned number, so -1 in effect sets no limit, while 0
  // draws no points.
  const size_t maxPoints = static_cast<uint32_t>(trail->MaxPoints);
  size_t k = std::min(maxPoints, points.size());
  // Runs from the newer points to the older, so older copies are drawn over newer ones and erasing
  // a faded point does not shift those still to be visited.
  for (size_t i = k; i-- > 0;) {
    uint32_t alpha = 0;
    if (!PointAlpha(*trail, points[i], &alpha)) {
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const TrailPoint& p = points[i];
    DrawSprite(sprite, p.X, p.Y, p.Flip, p.Centred, (alpha << 24) | 0xFFFFFF, p.CornerColours, p.Source, p.Scale,
               p.Centre, p.Angle, p.Smooth, p.Offsets);
  }
  if (points.size() > maxPoints) points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(maxPoints));
  if (trail->DrawHead)
    DrawSprite(sprite, x, y, flip, centred, colour, cornerColours, source, scale, centre, angle, smooth, vertexOffsets);
  // Ageing follows drawing, so the alphas of this call use the ages as they stood on entry.
  for (TrailPoint& p : points) p.Age += ageStep;
  RegisterTrail(sprite, trail);
}

void GE_Render::RegisterTrail(SpriteRecord sprite, TrailRecord* trail) {
  for (TrailEntry& e : TrailRegistry::Entries())
    if (e.Trail == trail) {
      e.Refreshed = true;
      return;
    }
  TrailRegistry::Entries().push_back({true, sprite, trail});
}

void GE_Render::ResetTrailMarks() {
  for (TrailEntry& e : TrailRegistry::Entries()) e.Refreshed = false;
}

void GE_Render::UpdateTrails() {
  auto& entries = TrailRegistry::Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    TrailEntry e = entries[i];
    if (e.Refreshed || e.Trail->Points.empty()) continue;
    const TrailPoint& newest = e.Trail->Points.back();
    e.Trail->DrawHead = false;
    // Passing the newest point's own position makes the distance 0, so no point is added unless
    // Spacing is negative, and the trail just ages. DrawHead is off because the owner did not draw
    // the object itself.
    DrawTrail(e.Sprite, e.Trail, newest.X, newest.Y, FrameStep, false, true, 0xFFFFFFFF);
    e.Trail->DrawHead = true;
  }
  // A separate pass after the drawing, so a trail whose last point has just faded leaves at once.
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i].Trail->Points.empty()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
}
