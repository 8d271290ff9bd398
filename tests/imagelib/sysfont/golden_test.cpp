// A line of system-font text through the software device, against the same face rendered directly.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagelib/SystemFont.h"
#include "platform/gfx/gfx_test.h"

namespace {

// The test asks for "Verdana" at weight 700 but compares with this file, so it passes only where
// that request resolves to this face.
constexpr const char* kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Grey levels of `text` in a face whose Windows cell is `cell` pixels, pen at x, line top at y.
std::vector<uint32_t> Reference(const std::string& text, int cell, int x, int y, int width, int height) {
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, kFaceFile, 0, &face);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double a = os2->usWinAscent, d = os2->usWinDescent;
  // FreeType sizes a face by its em square, while a Windows cell spans ascent plus descent, so the
  // cell is scaled by units_per_EM / (a + d). With 2048 units and a + d of 2400, a 12-pixel cell
  // gives 10.24, rounded to 10.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(cell * face->units_per_EM / (a + d))));
  int baseline = y + static_cast<int>(std::lround(cell * a / (a + d)));
  std::vector<uint32_t> px(static_cast<size_t>(width) * height, 0xFF000000u);
  for (char c : text) {
    FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER);
    FT_GlyphSlot g = face->glyph;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        int X = x + g->bitmap_left + static_cast<int>(col), Y = baseline - g->bitmap_top + static_cast<int>(r);
        uint32_t v = g->bitmap.buffer[r * g->bitmap.pitch + col];
        // A glyph box may reach past the image, so a pixel is checked against the bounds before
        // its grey goes into the three colour channels: 0x80 becomes 0xFF808080.
        if (X >= 0 && X < width && Y >= 0 && Y < height)
          px[static_cast<size_t>(Y) * width + X] = 0xFF000000u | v * 0x010101u;
      }
    // The advance is in 1/64 pixels, and adding 32 rounds it to the nearest pixel: 416 (6.5
    // pixels) moves the pen by 7.
    x += static_cast<int>((g->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return px;
}

TEST(SystemFontGolden, FrameRateLineMatchesTheFaceWithinASmallTolerance) {
  setenv("BRINDLEMOOR_HEADLESS", "1", 1);
  plat::gfx::test::ResetDeviceConfig();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  IDirect3DDevice8* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);

  LOGFONTA lf{};
  // A positive lfHeight is the cell height, not the em height, which is why Reference takes a cell
  // and works out the em size itself.
  lf.lfHeight = 12;
  lf.lfWeight = 700;
  lf.lfPitchAndFamily = 0x20;
  std::strcpy(lf.lfFaceName, "Verdana");
  SystemFont* font = nullptr;
  ASSERT_EQ(CreateSystemFontFromLogFont(dev, &lf, &font), D3D_OK);

  // Longer than one 64-pixel tile, so the line crosses tile seams.
  const std::string text = "Brindlemoor 59.94";
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  dev->BeginScene();
  ASSERT_EQ(font->Begin(), D3D_OK);
  RECT rect{5, 5, 0, 0};
  EXPECT_EQ(font->DrawTextA(text.c_str(), -1, &rect, 0, 0xFFFFFFFF), 12);
  ASSERT_EQ(font->End(), D3D_OK);
  dev->EndScene();

  UINT w = 0, h = 0;
  std::vector<uint32_t> frame = plat::gfx::test::ReadBackBuffer(dev, &w, &h);
  ASSERT_EQ(w, 800u);
  std::vector<uint32_t> expected = Reference(text, 12, 5, 5, 800, 600);
  int worst = 0, lit = 0;
  // The whole frame is compared, so a stray pixel far from the line counts too. The shifts visit
  // the three colour channels and leave out the top byte.
  for (size_t i = 0; i < frame.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      int got = (frame[i] >> shift) & 0xFF, want = (expected[i] >> shift) & 0xFF;
      worst = std::max(worst, std::abs(got - want));
    }
    lit += (expected[i] & 0xFF) > 128;
  }
  // Without this count, a frame left black would pass against a reference that had also come out
  // black.
  EXPECT_GT(lit, 60);
  EXPECT_LE(worst, 3);

  font->Release();
  EXPECT_EQ(dev->Release(), 0u);
  d3d->Release();
}

}  // namespace
