// Runs the engine's sprite drawing on the recording device and reads back each quad it drew.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/GE_Render.h"
#include "tests/imagelib/sysfont/fake_device.h"

struct DrawnQuad {
  IDirect3DBaseTexture8* texture;
  SpriteVertex v[4];  // TL, TR, BR, BL in vertex space (screen centre at the origin, y up)
  // Screen position of the quad's centre, for quads of even cell sizes drawn centred.
  double CentreX() const { return (v[0].x + v[1].x + v[2].x + v[3].x) / 4 + ScreenWidth / 2 + 0.5; }
  double CentreY() const { return ScreenHeight / 2 + 0.5 - (v[0].y + v[1].y + v[2].y + v[3].y) / 4; }
  double Width() const { return v[1].x - v[0].x; }
  // How far the top edge sits above the bottom edge.
  double Height() const { return v[0].y - v[3].y; }
  uint32_t Alpha() const { return v[0].colour >> 24; }
};

class SpriteCapture : public ::testing::Test {
 protected:
  fake::Device device;
  void SetUp() override {
    pd3dDevice = &device;
    device.CreateVertexBuffer(96, 0, kSpriteFvf, D3DPOOL_MANAGED, &pSpriteVB);
    ScreenWidth = 800;
    ScreenHeight = 600;
  }
  void TearDown() override {
    pSpriteVB->Release();
    pSpriteVB = nullptr;
    pd3dDevice = nullptr;
  }
  std::vector<DrawnQuad> Quads() {
    std::vector<DrawnQuad> out;
    for (const fake::Draw& d : device.draws) {
      if (d.stream.size() < sizeof(DrawnQuad::v)) continue;
      DrawnQuad q{d.texture, {}};
      std::memcpy(q.v, d.stream.data(), sizeof(q.v));
      out.push_back(q);
    }
    device.draws.clear();
    return out;
  }
};
