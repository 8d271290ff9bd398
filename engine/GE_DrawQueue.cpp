#include <algorithm>
#include <memory>
#include <vector>

#include "engine/GE_Render.h"

namespace {

struct DrawCommand {
  SpriteRecord Sprite;
  SpriteSheet Sheet;
  AnimationRecord* Anim = nullptr;
  int32_t Layer = 0;
  double X = 0, Y = 0;
  double FrameTime = 0;
  bool Draw = false, Loop = false;
  double Speed = 0;
  bool Flip = false, Forward = false, Centred = false;
  uint32_t Colour = 0;
  std::unique_ptr<RECT> Source;
  std::unique_ptr<uint32_t[]> CornerColours;
  std::unique_ptr<float[]> Scale;
  std::unique_ptr<float[]> Centre;
  float Angle = 0;
  bool Smooth = false;
  std::unique_ptr<float[]> VertexOffsets;
  bool Blend = false;
};

std::vector<DrawCommand> DrawQueue;

template <typename T>
std::unique_ptr<T[]> CopyArray(const T* src, size_t n) {
  if (!src) return nullptr;
  std::unique_ptr<T[]> out(new T[n]);
  std::copy(src, src + n, out.get());
  return out;
}

void FillOptions(DrawCommand& c, const uint32_t* corners, const float* scale, const float* centre,
                 const float* offsets) {
  c.CornerColours = CopyArray(corners, 4);
  c.Scale = CopyArray(scale, 2);
  c.Centre = CopyArray(centre, 2);
  c.VertexOffsets = CopyArray(offsets, 8);
}

}  // namespace

void GE_Render::QueueSprite(SpriteRecord sprite, int32_t layer, double x, double y, bool flip, bool centred,
                            uint32_t colour, const uint32_t* cornerColours, const RECT* source, const float* scale,
                            const float* centre, float angle, bool smooth, const float* vertexOffsets, bool blend) {
  DrawCommand c;
  c.Sprite = sprite;
  c.Layer = layer;
  c.X = x;
  c.Y = y;
  c.Flip = flip;
  c.Centred = centred;
  c.Colour = colour;
  if (source) c.Source = std::make_unique<RECT>(*source);
  FillOptions(c, cornerColours, scale, centre, vertexOffsets);
  c.Angle = angle;
  c.Smooth = smooth;
  c.Blend = blend;
  DrawQueue.push_back(std::move(c));
}

void GE_Render::QueueAnimatedSprite(const SpriteSheet& sheet, AnimationRecord* anim, int32_t layer, double x, double y,
                                    double frameTime, bool visible, bool loop, double speed, bool flip, bool forward,
                                    bool centred, uint32_t colour, const uint32_t* cornerColours, const float* scale,
                                    const float* centre, float angle, bool smooth, const float* vertexOffsets,
                                    bool blend) {
  if (!visible) {
    DrawAnimatedSprite(sheet, anim, x, y, frameTime, false, loop, speed, flip, forward, true, 0xFFFFFFFF);
    return;
  }
  DrawCommand c;
  c.Sprite.Texture = nullptr;  // marks an animated command
  c.Sheet = sheet;
  c.Anim = anim;
  c.Layer = layer;
  c.X = x;
  c.Y = y;
  c.FrameTime = frameTime;
  c.Draw = true;
  c.Loop = loop;
  c.Speed = speed;
  c.Flip = flip;
  c.Forward = forward;
  c.Centred = centred;
  c.Colour = colour;
  FillOptions(c, cornerColours, scale, centre, vertexOffsets);
  c.Angle = angle;
  c.Smooth = smooth;
  c.Blend = blend;
  DrawQueue.push_back(std::move(c));
}

void GE_Render::DrawQueuedLayers(int32_t first, int32_t last) {
  // One stable pass by layer draws exactly what a pass per layer over the whole queue would.
  std::vector<const DrawCommand*> order;
  order.reserve(DrawQueue.size());
  for (const DrawCommand& c : DrawQueue)
    if (c.Layer >= first && c.Layer < last) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(),
                   [](const DrawCommand* a, const DrawCommand* b) { return a->Layer < b->Layer; });
  for (const DrawCommand* c : order) {
    if (c->Blend && pd3dDevice) {
      pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
      pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
    }
    if (c->Sprite.Texture) {
      DrawSprite(c->Sprite, c->X, c->Y, c->Flip, c->Centred, c->Colour, c->CornerColours.get(), c->Source.get(),
                 c->Scale.get(), c->Centre.get(), c->Angle, c->Smooth, c->VertexOffsets.get());
    } else if (c->Anim) {
      AnimationRecord local = *c->Anim;
      DrawAnimatedSprite(c->Sheet, &local, c->X, c->Y, c->FrameTime, c->Draw, c->Loop, c->Speed, c->Flip, c->Forward,
                         c->Centred, c->Colour, c->CornerColours.get(), c->Scale.get(), c->Centre.get(), c->Angle,
                         c->Smooth, c->VertexOffsets.get());
      *c->Anim = local;
    }
    if (c->Blend && pd3dDevice) {
      pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
  }
}

void GE_Render::ClearDrawQueue() { std::vector<DrawCommand>().swap(DrawQueue); }

size_t DrawQueueSize() { return DrawQueue.size(); }

std::vector<QueuedDraw> QueuedDraws() {
  std::vector<QueuedDraw> out;
  for (const DrawCommand& c : DrawQueue) {
    QueuedDraw d;
    d.Animated = c.Sprite.Texture == nullptr && c.Anim;
    d.Picture = d.Animated ? (c.Sheet.Pages.empty() ? nullptr : c.Sheet.Pages[0]) : c.Sprite.Texture;
    d.Layer = c.Layer;
    d.X = c.X;
    d.Y = c.Y;
    d.Flip = c.Flip;
    d.Forward = c.Forward;
    d.Loop = c.Loop;
    d.Smooth = c.Smooth;
    d.Colour = c.Colour;
    d.Frame = d.Animated ? c.Anim->Frame : 0.0;
    if (c.Scale) d.Scale.assign(c.Scale.get(), c.Scale.get() + 2);
    if (c.VertexOffsets) d.VertexOffsets.assign(c.VertexOffsets.get(), c.VertexOffsets.get() + 8);
    out.push_back(std::move(d));
  }
  return out;
}
