// What map objects queue for drawing, read back without drawing it: stand-in pictures that tell the queued
// draws apart (never drawn, so a test puts its sprite tables back) and an object's render-pass queue.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GE_Render.h"
#include "world/GameObject.h"

namespace testsupport {

inline IDirect3DTexture8* Picture(int n) {
  return reinterpret_cast<IDirect3DTexture8*>(static_cast<uintptr_t>(0x10000 + 64 * n));
}

inline uint32_t Alpha(const QueuedDraw& d) { return d.Colour >> 24; }

// What the object queues in the render pass; the queue is left empty.
inline std::vector<QueuedDraw> Queued(CGameObject& o) {
  GE_Render::ClearDrawQueue();
  RenderPass = 1;
  o.Render();
  RenderPass = 0;
  std::vector<QueuedDraw> q = QueuedDraws();
  GE_Render::ClearDrawQueue();
  return q;
}

}  // namespace testsupport
