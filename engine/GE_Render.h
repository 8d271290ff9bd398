// Drawing: sprites and animation frames as textured quads through the one sprite vertex buffer, the frame
// bracket, the fade quad, the frame-rate text, and the layered draw queue that map objects render into.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GE_BitmapLoader.h"
#include "engine/GE_Timer.h"
#include "engine/SpriteRecords.h"
#include "imagelib/Matrix4.h"

struct TrailRecord;

class GE_Render : public GE_BitmapLoader, public GE_Timer {
 public:
  // Draws now. (x, y) is the top-left corner, or the centre when centred. Optional arrays may be null:
  // corner colours (TL, TR, BR, BL), source rectangle, scale (x, y), transform centre (offset from the
  // top-left corner, y up), vertex offsets (dx, dy per corner, y up).
  void DrawSprite(SpriteRecord sprite, double x, double y, bool flip = false, bool centred = false,
                  uint32_t colour = 0xFFFFFFFF, const uint32_t* cornerColours = nullptr, const RECT* source = nullptr,
                  const float* scale = nullptr, const float* centre = nullptr, float angle = 0.0f, bool smooth = false,
                  const float* vertexOffsets = nullptr);
  // Draws the current frame of anim when draw is set, then always advances it. frameTime -1 means
  // FrameStep; speed -1 means the record's AnimSpeed.
  void DrawAnimatedSprite(const SpriteSheet& sheet, AnimationRecord* anim, double x, double y, double frameTime,
                          bool draw, bool loop, double speed, bool flip, bool forward, bool centred,
                          uint32_t colour = 0xFFFFFFFF, const uint32_t* cornerColours = nullptr,
                          const float* scale = nullptr, const float* centre = nullptr, float angle = 0.0f,
                          bool smooth = false, const float* vertexOffsets = nullptr);
  static void BuildTransform(Matrix4* out, const float centre[2], const float scale[2], float angle);

  void Clear(uint32_t colour);
  void BeginScene();
  void EndScene();
  HRESULT Present(const RECT* source = nullptr, const RECT* dest = nullptr, HWND destWindow = nullptr,
                  const RGNDATA* dirty = nullptr);
  void DrawFps(int x, int y, uint32_t colour);
  void FillRect(uint32_t colour);
  static void SetBrightness(double percent);

  // The layered draw queue. Commands keep owned copies of the optional arrays; an animated command points at
  // the caller's record, which must live until the queue is drawn.
  void QueueSprite(SpriteRecord sprite, int32_t layer, double x, double y, bool flip = false, bool centred = false,
                   uint32_t colour = 0xFFFFFFFF, const uint32_t* cornerColours = nullptr, const RECT* source = nullptr,
                   const float* scale = nullptr, const float* centre = nullptr, float angle = 0.0f, bool smooth = false,
                   const float* vertexOffsets = nullptr, bool blend = false);
  void QueueAnimatedSprite(const SpriteSheet& sheet, AnimationRecord* anim, int32_t layer, double x, double y,
                           double frameTime, bool visible, bool loop, double speed, bool flip, bool forward,
                           bool centred, uint32_t colour = 0xFFFFFFFF, const uint32_t* cornerColours = nullptr,
                           const float* scale = nullptr, const float* centre = nullptr, float angle = 0.0f,
                           bool smooth = false, const float* vertexOffsets = nullptr, bool blend = false);
  // Draws the commands whose layer lies in [first, last), layer by layer, in queue order within a layer.
  void DrawQueuedLayers(int32_t first, int32_t last);
  static void ClearDrawQueue();

  // ---- Motion trails (GE_Trails.cpp) ----
  // Adds a point once (x, y) moved farther than the record's Spacing, draws the points fading with age, the
  // head when the record asks for it, ages the points by ageStep and registers the trail. The options are
  // DrawSprite's, kept per point.
  void DrawTrail(SpriteRecord sprite, TrailRecord* trail, double x, double y, double ageStep, bool flip = false,
                 bool centred = false, uint32_t colour = 0xFFFFFFFF, const uint32_t* cornerColours = nullptr,
                 const RECT* source = nullptr, const float* scale = nullptr, const float* centre = nullptr,
                 float angle = 0.0f, bool smooth = false, const float* vertexOffsets = nullptr);
  // DrawTrail's registration: marks the record's entry, or appends one.
  void RegisterTrail(SpriteRecord sprite, TrailRecord* trail);
  static void ResetTrailMarks();
  // Fades the trails not drawn this frame (by FrameStep, without their heads) and forgets empty ones.
  void UpdateTrails();
};

// Colour scale of every sprite corner, in percent (R, G and B only).
extern double Brightness;

// The render object the shell draws its frame through.
extern GE_Render MainRender;

// Pure rectangle tests.
class GE_Physics {
 public:
  // Edges inclusive: touching rectangles overlap.
  static bool RectsOverlap(RECT a, RECT b);
  // Strict: a point on an edge is outside.
  static bool PointInRect(RECT r, int x, int y);
};

// Number of commands waiting in the draw queue (tests and diagnostics).
size_t DrawQueueSize();

// One command waiting in the draw queue, as tests and diagnostics see it.
struct QueuedDraw {
  const IDirect3DTexture8* Picture = nullptr;  // the still picture's texture, or the animated sheet's first page
  bool Animated = false;
  int32_t Layer = 0;
  double X = 0, Y = 0;
  bool Flip = false, Forward = true, Loop = false, Smooth = false;
  uint32_t Colour = 0;
  double Frame = 0;                         // animated: its record's frame as it is now
  std::vector<float> Scale, VertexOffsets;  // empty when the command has none
};
std::vector<QueuedDraw> QueuedDraws();
