/*
 * Collects the frame's draw calls as plain copies and plays them back later in layer order.
 * QueueSprite and QueueAnimatedSprite fill one command per draw; DrawQueuedLayers picks the
 * commands of a layer range and passes them to DrawSprite or DrawAnimatedSprite. Drawing leaves
 * the queue as it is, so a range drawn twice appears twice, until ClearDrawQueue starts a new
 * frame. The queue is shared by all GE_Render objects.
 */
#include <algorithm>
#include <vector>

#include "engine/GE_Render.h"

namespace {

// What a queued draw needs besides its sheet: plain values, so that a command is filled by one assignment.
struct DrawValues {
  SpriteRecord Sprite;
  // Not owned: the record is read and written when the command is drawn, so it must outlive the
  // queued command.
  AnimationRecord* Anim = nullptr;
  int32_t Layer = 0;
  double X = 0, Y = 0;
  double FrameTime = 0;
  bool Draw = false, Loop = false;
  double Speed = 0;
  bool Flip = false, Forward = false, Centred = false;
  uint32_t Colour = 0;
  float Angle = 0;
  bool Smooth = false;
  bool Blend = false;
  // The optional arrays of the draw call, each held here when given.
  bool HasSource = false, HasCorners = false, HasScale = false, HasCentre = false, HasOffsets = false;
  RECT Source{0, 0, 0, 0};
  uint32_t CornerColours[4] = {};
  float Scale[2] = {}, Centre[2] = {};
  float VertexOffsets[8] = {};
};

struct DrawCommand {
  DrawValues V;
  SpriteSheet Sheet;  // animated commands only
};

// The first QueuedCount commands are this frame's. Emptying the queue keeps the commands and their sheets'
// storage, so that queueing a frame's draws allocates nothing once the queue has grown to a frame's size.
std::vector<DrawCommand> DrawQueue;
size_t QueuedCount = 0;

// Reuses a kept command before growing the vector. The reference holds only until the next call,
// which may move the commands to new storage.
DrawCommand& NextCommand() {
  if (QueuedCount == DrawQueue.size()) DrawQueue.emplace_back();
  return DrawQueue[QueuedCount++];
}

// Copies the values while the caller's array still exists and reports whether there was one. N
// comes from the destination: corners must supply 4 values, scale and centre 2, offsets 8.
template <typename T, size_t N>
bool Keep(T (&to)[N], const T* from) {
  if (from) std::copy(from, from + N, to);
  return from != nullptr;
}

// The next command, emptied, with what both kinds of queued draw give.
DrawValues& NextValues(DrawCommand& c, int32_t layer, double x, double y, bool flip, bool centred, uint32_t colour,
                       const uint32_t* corners, const float* scale, const float* centre, float angle, bool smooth,
                       const float* offsets, bool blend) {
  DrawValues& v = c.V;
  // The slot may hold an earlier frame's command; without this reset its Anim pointer or HasSource
  // flag would survive into the new one.
  v = DrawValues{};
  v.Layer = layer;
  v.X = x;
  v.Y = y;
  v.Flip = flip;
  v.Centred = centred;
  v.Colour = colour;
  v.HasCorners = Keep(v.CornerColours, corners);
  v.HasScale = Keep(v.Scale, scale);
  v.HasCentre = Keep(v.Centre, centre);
  v.HasOffsets = Keep(v.VertexOffsets, offsets);
  v.Angle = angle;
  v.Smooth = smooth;
  v.Blend = blend;
  return v;
}

template <typename T>
const T* Given(bool has, const T* value) {
  return has ? value : nullptr;
}

}  // namespace

void GE_Render::QueueSprite(SpriteRecord sprite, int32_t layer, double x, double y, bool flip, bool centred,
                            uint32_t colour, const uint32_t* cornerColours, const RECT* source, const float* scale,
                            const float* centre, float angle, bool smooth, const float* vertexOffsets, bool blend) {
  DrawCommand& c = NextCommand();
  DrawValues& v = NextValues(c, layer, x, y, flip, centred, colour, cornerColours, scale, centre, angle, smooth,
                             vertexOffsets, blend);
  c.Sheet.Pages.clear();
  v.Sprite = sprite;
  if (source) {
    v.HasSource = true;
    v.Source = *source;
  }
}

void GE_Render::QueueAnimatedSprite(const SpriteSheet& sheet, AnimationRecord* anim, int32_t layer, double x, double y,
                                    double frameTime, bool visible, bool loop, double speed, bool flip, bool forward,
                                    bool centred, uint32_t colour, const uint32_t* cornerColours, const float* scale,
                                    const float* centre, float angle, bool smooth, const float* vertexOffsets,
                                    bool blend) {
  // A hidden animation takes no place in the queue: its record goes to DrawAnimatedSprite right
  // now with drawing turned off, so its layer plays no part.
  if (!visible) {
    DrawAnimatedSprite(sheet, anim, x, y, frameTime, false, loop, speed, flip, forward, true, 0xFFFFFFFF);
    return;
  }
  DrawCommand& c = NextCommand();
  // No sprite texture: marks an animated command.
  DrawValues& v = NextValues(c, layer, x, y, flip, centred, colour, cornerColours, scale, centre, angle, smooth,
                             vertexOffsets, blend);
  c.Sheet = sheet;  // copied into the kept pages' storage
  v.Anim = anim;
  v.FrameTime = frameTime;
  v.Draw = true;
  v.Loop = loop;
  v.Speed = speed;
  v.Forward = forward;
}

// Draws the layers from first up to but not including last. With layers 2, 0, 2 queued, the range
// 0 to 3 draws commands 1, 0, 2, and the range 0 to 2 draws only command 1.
void GE_Render::DrawQueuedLayers(int32_t first, int32_t last) {
  // One pass by layer, ties in queue order, draws exactly what a pass per layer over the whole queue would.
  static std::vector<std::pair<int32_t, uint32_t>> order;
  order.clear();
  for (size_t i = 0; i < QueuedCount; ++i) {
    const int32_t layer = DrawQueue[i].V.Layer;
    if (layer >= first && layer < last) order.emplace_back(layer, static_cast<uint32_t>(i));
  }
  // The index is the second sort key, so equal layers keep queue order although std::sort is not
  // stable.
  std::sort(order.begin(), order.end());
  for (const auto& [layer, index] : order) {
    const DrawCommand& c = DrawQueue[index];
    const DrawValues& v = c.V;
    // Blended commands give source times destination plus destination times source alpha. The
    // usual alpha factors are put back after the draw, since render states stay set for later
    // draws.
    if (v.Blend && pd3dDevice) {
      pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
      pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
    }
    const uint32_t* corners = Given(v.HasCorners, v.CornerColours);
    const float* scale = Given(v.HasScale, v.Scale);
    const float* centre = Given(v.HasCentre, v.Centre);
    const float* offsets = Given(v.HasOffsets, v.VertexOffsets);
    if (v.Sprite.Texture) {
      DrawSprite(v.Sprite, v.X, v.Y, v.Flip, v.Centred, v.Colour, corners, Given(v.HasSource, &v.Source), scale,
                 centre, v.Angle, v.Smooth, offsets);
    } else if (v.Anim) {
      // The draw works on a copy that is stored back afterwards, so a second command with the same
      // record continues from where the first left it.
      AnimationRecord local = *v.Anim;
      DrawAnimatedSprite(c.Sheet, &local, v.X, v.Y, v.FrameTime, v.Draw, v.Loop, v.Speed, v.Flip, v.Forward,
                         v.Centred, v.Colour, corners, scale, centre, v.Angle, v.Smooth, offsets);
      *v.Anim = local;
    }
    if (v.Blend && pd3dDevice) {
      pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
  }
}

void GE_Render::ClearDrawQueue() { QueuedCount = 0; }

size_t DrawQueueSize() { return QueuedCount; }

std::vector<QueuedDraw> QueuedDraws() {
  std::vector<QueuedDraw> out;
  for (size_t i = 0; i < QueuedCount; ++i) {
    const DrawCommand& c = DrawQueue[i];
    const DrawValues& v = c.V;
    QueuedDraw d;
    d.Animated = v.Sprite.Texture == nullptr && v.Anim;
    // An animated command is represented by the first page of its sheet, or by null when the sheet
    // has no pages.
    d.Picture = d.Animated ? (c.Sheet.Pages.empty() ? nullptr : c.Sheet.Pages[0]) : v.Sprite.Texture;
    d.Layer = v.Layer;
    d.X = v.X;
    d.Y = v.Y;
    d.Flip = v.Flip;
    d.Forward = v.Forward;
    d.Loop = v.Loop;
    d.Smooth = v.Smooth;
    d.Colour = v.Colour;
    // Read from the live record, so it shows the frame as it is now, not as it was when queued.
    d.Frame = d.Animated ? v.Anim->Frame : 0.0;
    if (v.HasScale) d.Scale.assign(v.Scale, v.Scale + 2);
    if (v.HasOffsets) d.VertexOffsets.assign(v.VertexOffsets, v.VertexOffsets + 8);
    out.push_back(std::move(d));
  }
  return out;
}
