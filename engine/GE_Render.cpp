/*
 * Turns sprites and animation cells into textured quads and draws them at once through the
 * Direct3D device. The sprite and animation paths each work out a size and texture coordinates,
 * share PlaceQuad for the position, and end in DrawQuad, which colours, transforms, uploads and
 * draws the four vertices. All of them reuse the start of one vertex buffer, so each quad is drawn
 * before the next is written. Device calls are skipped while no device exists. Brightness is
 * shared state that DrawQuad applies to each corner, whereas the full-screen fill uses its colour
 * unchanged.
 */
#include "engine/GE_Render.h"

#include <cmath>
#include <cstring>
#include <string>

#include "imagelib/SystemFont.h"
#include "platform/crt/crt.h"

double Brightness = 100.0;
GE_Render MainRender;

namespace {

// Scales red, green and blue, dropping fractions, and leaves alpha alone: at 50 percent 0xFFFFFFFF
// becomes 0xFF7F7F7F.
uint32_t ApplyBrightness(uint32_t c) {
  double f = Brightness * 0.01;
  auto channel = [&](int shift) {
    auto v = static_cast<uint32_t>(static_cast<double>((c >> shift) & 0xFF) * f);
    return (v & 0xFF) << shift;
  };
  return (c & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

struct QuadSpec {
  double x0, y0;  // top-left corner in vertex space (y up)
  int w, h;
  float u0, v0, u1, v1;
};

// Places the quad's top-left corner in vertex space: the screen centre is the origin, y points up, and the
// half-pixel shift puts pixel centres on texel centres.
void PlaceQuad(QuadSpec& q, double x, double y, bool centred) {
  // On a 640 by 480 screen, pixel (0, 0) lands at (-320.5, 240.5).
  q.x0 = x - ScreenWidth / 2 - 0.5;
  q.y0 = ScreenHeight / 2 - y + 0.5;
  if (centred) {
    // Moves the corner left and up by half the size. The halves are whole numbers, so a width of 5
    // moves it by 2 and keeps the quad on the pixel grid.
    q.x0 -= q.w / 2;
    q.y0 += q.h / 2;
  }
}

void DrawQuad(const QuadSpec& q, IDirect3DTexture8* texture, bool flip, uint32_t colour, const uint32_t* corners,
              const float* scale, const float* centre, float angle, bool smooth, const float* offsets) {
  if (!pd3dDevice || !pSpriteVB) return;
  double x1 = q.x0 + q.w, y1 = q.y0 - q.h;
  // Corners run clockwise from the top left, the order the triangle fan, the corner colours and
  // the offsets all rely on.
  SpriteVertex v[4] = {
      {static_cast<float>(q.x0), static_cast<float>(q.y0), 1.0f, 0, q.u0, q.v0},
      {static_cast<float>(x1), static_cast<float>(q.y0), 1.0f, 0, q.u1, q.v0},
      {static_cast<float>(x1), static_cast<float>(y1), 1.0f, 0, q.u1, q.v1},
      {static_cast<float>(q.x0), static_cast<float>(y1), 1.0f, 0, q.u0, q.v1},
  };
  for (int i = 0; i < 4; ++i) {
    v[i].colour = ApplyBrightness(corners ? corners[i] : colour);
    if (offsets) {
      v[i].x += offsets[2 * i];
      v[i].y += offsets[2 * i + 1];
    }
  }
  // The centre comes from the quad before vertex offsets, so bending the corners does not shift
  // the point it scales and turns about.
  float c[2];
  if (centre) {
    c[0] = static_cast<float>(q.x0 + centre[0]);
    c[1] = static_cast<float>(q.y0 + centre[1]);
  } else {
    c[0] = static_cast<float>(q.x0 + q.w / 2);
    c[1] = static_cast<float>(q.y0 - q.h / 2);
  }
  float s[2] = {scale ? scale[0] : 1.0f, scale ? scale[1] : 1.0f};
  // Mirroring is a negative x scale about the transform centre. With the default centre the sprite
  // stays in place; with a centre on its left edge it swings over to the left of that edge.
  if (flip) s[0] = -s[0];
  // Unscaled and unturned, the transform works out to the identity, every product by one or zero exact:
  // most sprites of a frame are drawn so, and skip it.
  if (s[0] != 1.0f || s[1] != 1.0f || angle != 0.0f) {
    Matrix4 m;
    GE_Render::BuildTransform(&m, c, s, angle);
    for (SpriteVertex& p : v) {
      // The old coordinates are copied first, because p.x is overwritten while p.y and p.z still
      // need it. Points are row vectors, so the translation sits in row 3.
      float x = p.x, y = p.y, z = p.z;
      p.x = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
      p.y = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
      p.z = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
    }
  }
  BYTE* data = nullptr;
  if (FAILED(pSpriteVB->Lock(0, 0, &data, 0)) || !data) return;
  std::memcpy(data, v, sizeof(v));
  pSpriteVB->Unlock();
  if (smooth) {
    pd3dDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    pd3dDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }
  pd3dDevice->SetTexture(0, texture);
  pd3dDevice->SetVertexShader(kSpriteFvf);
  pd3dDevice->SetStreamSource(0, pSpriteVB, sizeof(SpriteVertex));
  pd3dDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
  // Point filtering is the state other draws expect, so a smooth sprite puts it back.
  if (smooth) {
    pd3dDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    pd3dDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  }
}

}  // namespace

// Multiplies in the order the steps apply to a row vector: centre to origin, scale, turn, move
// back. With centre (10, 0), scale 2 and no angle, the point (12, 0) goes to 2, then 4, then 14.
// Scaling before turning keeps an uneven scale along the sprite's own axes.
void GE_Render::BuildTransform(Matrix4* out, const float centre[2], const float scale[2], float angle) {
  Matrix4 toOrigin, s, r, back, t1, t2;
  MakeTranslationMatrix(&toOrigin, -centre[0], -centre[1], 0.0f);
  MakeScalingMatrix(&s, scale[0], scale[1], 1.0f);
  MakeRotationZMatrix(&r, angle);
  MakeTranslationMatrix(&back, centre[0], centre[1], 0.0f);
  MultiplyMatrix(&t1, &toOrigin, &s);
  MultiplyMatrix(&t2, &t1, &r);
  MultiplyMatrix(out, &t2, &back);
}

void GE_Render::DrawSprite(SpriteRecord sprite, double x, double y, bool flip, bool centred, uint32_t colour,
                           const uint32_t* cornerColours, const RECT* source, const float* scale, const float* centre,
                           float angle, bool smooth, const float* vertexOffsets) {
  // The source rectangle also sets the size of the quad, so a cut-out is drawn at its own pixel
  // size unless scaled.
  RECT s = source ? *source : RECT{0, 0, sprite.Width, sprite.Height};
  QuadSpec q{};
  q.w = s.right - s.left;
  q.h = s.bottom - s.top;
  PlaceQuad(q, x, y, centred);
  if (!source) {
    q.u0 = 0.0f;
    q.v0 = 0.0f;
    q.u1 = sprite.ScaleU;
    q.v1 = sprite.ScaleV;
  } else {
    // Pixel coordinates of the picture, mapped into its corner of the power-of-two texture.
    double w = sprite.Width ? sprite.Width : 1, h = sprite.Height ? sprite.Height : 1;
    // For a picture 100 wide with ScaleU 0.78125, a left edge at 50 gives u = 0.390625.
    q.u0 = static_cast<float>(s.left / w * sprite.ScaleU);
    q.u1 = static_cast<float>(s.right / w * sprite.ScaleU);
    q.v0 = static_cast<float>(s.top / h * sprite.ScaleV);
    q.v1 = static_cast<float>(s.bottom / h * sprite.ScaleV);
  }
  DrawQuad(q, sprite.Texture, flip, colour, cornerColours, scale, centre, angle, smooth, vertexOffsets);
}

void GE_Render::DrawAnimatedSprite(const SpriteSheet& sheet, AnimationRecord* anim, double x, double y,
                                   double frameTime, bool draw, bool loop, double speed, bool flip, bool forward,
                                   bool centred, uint32_t colour, const uint32_t* cornerColours, const float* scale,
                                   const float* centre, float angle, bool smooth, const float* vertexOffsets) {
  if (!anim) return;
  if (frameTime == -1.0) frameTime = FrameStep;
  if (speed == -1.0) speed = anim->AnimSpeed;
  if (draw && anim->FrameWidth > 0 && anim->FrameHeight > 0 && anim->FramesInLine > 0 && sheet.PageWidth > 0 &&
      sheet.PageHeight > 0) {
    // Frames are numbered across pages. A 256 by 256 page of 64 by 64 frames has 16 cells, so
    // Frame 18.6 is page 1, index 2, and with 4 frames in a line that is column 2, row 0.
    int cells = (sheet.PageWidth / anim->FrameWidth) * (sheet.PageHeight / anim->FrameHeight);
    if (cells > 0) {
      double pageF = anim->NumFrames == 0 ? 0.0 : std::trunc(anim->Frame / cells);
      // Definitions that do not fit their strip would read a page the sheet does not have: skip the draw.
      if (pageF >= 0.0 && pageF < static_cast<double>(sheet.Pages.size())) {
        int page = static_cast<int>(pageF);
        int index = static_cast<int>(std::trunc(anim->Frame - page * cells));
        if (index >= 0) {
          int col = index % anim->FramesInLine, row = index / anim->FramesInLine;
          QuadSpec q{};
          q.w = anim->FrameWidth;
          q.h = anim->FrameHeight;
          PlaceQuad(q, x, y, centred);
          double pw = sheet.PageWidth, ph = sheet.PageHeight;
          q.u0 = static_cast<float>(col * anim->FrameWidth / pw);
          q.u1 = static_cast<float>((col + 1) * anim->FrameWidth / pw);
          q.v0 = static_cast<float>(row * anim->FrameHeight / ph);
          q.v1 = static_cast<float>((row + 1) * anim->FrameHeight / ph);
          DrawQuad(q, sheet.Pages[page], flip, colour, cornerColours, scale, centre, angle, smooth, vertexOffsets);
        }
      }
    }
  }
  double step = frameTime * speed;
  // NumFrames is the index of the last frame, so a loop is one longer. With NumFrames 7, a Frame
  // of 7.8 advanced by 0.5 reaches 8.3 and wraps to 0.3. One length is taken off per call, which
  // is enough while the step is shorter than the loop.
  double frames = anim->NumFrames + 1.0;
  if (forward) {
    anim->Frame += step;
    if (loop) {
      if (anim->Frame >= frames) anim->Frame -= frames;
    } else if (anim->Frame > anim->NumFrames) {
      // Lands on exactly NumFrames, the value RemoveFinished compares with to tell that a one-shot
      // animation has ended.
      anim->Frame = anim->NumFrames;
    }
  } else {
    anim->Frame -= step;
    if (loop) {
      if (anim->Frame < 0.0) anim->Frame += frames;
    } else if (anim->Frame < 0.0) {
      anim->Frame = 0.0;
    }
  }
}

void GE_Render::Clear(uint32_t colour) {
  if (pd3dDevice) pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

void GE_Render::BeginScene() {
  if (pd3dDevice) pd3dDevice->BeginScene();
}

void GE_Render::EndScene() {
  if (pd3dDevice) pd3dDevice->EndScene();
}

HRESULT GE_Render::Present(const RECT* source, const RECT* dest, HWND destWindow, const RGNDATA* dirty) {
  if (!pd3dDevice) return E_FAIL;
  return pd3dDevice->Present(source, dest, destWindow, dirty);
}

void GE_Render::DrawFps(int x, int y, uint32_t colour) {
  if (!pSystemFont) return;
  std::string text = plat::FormatSignificant(GetFps(), 4);
  RECT rect{x, y, 0, 0};
  pSystemFont->Begin();
  pSystemFont->DrawTextA(text.c_str(), -1, &rect, 0, colour);
  pSystemFont->End();
}

// Covers the whole screen with one colour, whose alpha byte is passed on with the rest.
void GE_Render::FillRect(uint32_t colour) {
  if (!pd3dDevice || !pViewportVB) return;
  float w = static_cast<float>(ScreenWidth / 2), h = static_cast<float>(ScreenHeight / 2);
  ViewportVertex v[4] = {{-w, h, 1.0f, colour}, {w, h, 1.0f, colour}, {w, -h, 1.0f, colour}, {-w, -h, 1.0f, colour}};
  BYTE* data = nullptr;
  if (FAILED(pViewportVB->Lock(0, 0, &data, 0)) || !data) return;
  std::memcpy(data, v, sizeof(v));
  pViewportVB->Unlock();
  // These vertices carry no texture coordinates, so the texture left by the last sprite is unbound
  // first.
  pd3dDevice->SetTexture(0, nullptr);
  pd3dDevice->SetVertexShader(kViewportFvf);
  pd3dDevice->SetStreamSource(0, pViewportVB, sizeof(ViewportVertex));
  pd3dDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

void GE_Render::SetBrightness(double percent) { Brightness = percent; }

bool GE_Physics::RectsOverlap(RECT a, RECT b) {
  return a.bottom >= b.top && a.top <= b.bottom && a.right >= b.left && a.left <= b.right;
}

// With left 0 and right 10, x counts as inside from 1 to 9.
bool GE_Physics::PointInRect(RECT r, int x, int y) { return r.left < x && x < r.right && r.top < y && y < r.bottom; }
