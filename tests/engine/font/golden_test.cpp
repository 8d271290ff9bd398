// A line of bitmap-font text through the software device: a page rendered here from a TrueType face,
// its glyph table, and the picture the line must make.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/GE_Font.h"
#include "platform/gfx/gfx_test.h"

namespace {

// The page is 64 / 16 = 4 cells wide, which is why kPerLine is 4; the three values must change
// together.
constexpr int kCell = 16, kPerLine = 4, kPage = 64;

// The expected frame is composed here from the same page that fills the texture, so the comparison
// tests placement and blending rather than the look of the font.
TEST(BitmapFontGolden, LineOfTextMatchesThePageCells) {
  // Page: white glyphs whose alpha is the coverage, one per 16 x 16 cell, baseline at row 12.
  const std::u16string chars = u"Bird!";
  std::vector<uint32_t> page(kPage * kPage, 0);
  std::vector<GlyphRecord> glyphs;
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 13);
  for (size_t i = 0; i < chars.size(); ++i) {
    FT_Load_Char(face, chars[i], FT_LOAD_RENDER);
    FT_GlyphSlot g = face->glyph;
    int cx = static_cast<int>(i % kPerLine) * kCell, cy = static_cast<int>(i / kPerLine) * kCell;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        // bitmap_top counts upwards from the baseline, so a glyph with bitmap_top 9 starts at row
        // 12 - 9 = 3. Coverage that falls outside the cell is dropped by the test below; otherwise
        // it would land in a neighbouring cell or outside the page.
        int x = 1 + g->bitmap_left + static_cast<int>(c), y = 12 - g->bitmap_top + static_cast<int>(r);
        if (x >= 0 && x < kCell && y >= 0 && y < kCell)
          page[(cy + y) * kPage + cx + x] = (uint32_t{g->bitmap.buffer[r * g->bitmap.pitch + c]} << 24) | 0xFFFFFF;
      }
    // FreeType gives the advance in 1/64 pixel, and adding 32 before the shift rounds it to the
    // nearest pixel: 600 gives 632 >> 6 = 9. Clearing the lowest bit then stores an even advance,
    // here 8, so that half of it is a whole pixel when the cell is centred.
    int advance = static_cast<int>((g->advance.x + 32) >> 6);
    glyphs.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(chars[i]), static_cast<uint16_t>(advance & ~1)});
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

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
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &pd3dDevice),
            D3D_OK);
  ScreenWidth = 800;
  ScreenHeight = 600;
  D3DManaged = 1;
  InitScene(800, 600);
  ASSERT_EQ(CreateVB(), 0);

  GE_Font font;
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(pd3dDevice->CreateTexture(kPage, kPage, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // Copied row by row, because lr.Pitch may be larger than the 256 bytes of a page row.
  for (int y = 0; y < kPage; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &page[y * kPage], kPage * 4);
  texture->UnlockRect(0);
  font.Page = {texture, kPage, kPage, 1.0f, 1.0f, {0, 0, kPage, kPage}};
  auto table = BuildGlyphTable(kCell, kCell, kPerLine, glyphs);
  ASSERT_TRUE(font.ReadGlyphTable(table.data(), table.size()));

  const std::u16string text = u"Bird!dB";
  const int x = 100, y = 200;
  pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  pd3dDevice->BeginScene();
  EXPECT_EQ(font.DrawText(text.c_str(), x, y, 1.0, false, false, 0xFFFFFFFF), 7);
  pd3dDevice->EndScene();

  // Each glyph's cell, in text order, centred on the middle of its advance and on the line's centre y.
  std::vector<uint32_t> expected(800 * 600, 0xFF000000u);
  int pen = 0;
  for (char16_t ch : text) {
    size_t i = chars.find(ch);
    int a = glyphs[i].Advance;
    // With x = 100, pen = 0 and an advance of 10, left is 100 + 5 - 8 = 97, and y = 200 gives top
    // = 192.
    int left = x + pen + a / 2 - kCell / 2, top = y - kCell / 2;
    int cx = static_cast<int>(i % kPerLine) * kCell, cy = static_cast<int>(i / kPerLine) * kCell;
    for (int r = 0; r < kCell; ++r)
      for (int c = 0; c < kCell; ++c) {
        uint32_t alpha = page[(cy + r) * kPage + cx + c] >> 24;
        uint32_t& px = expected[(top + r) * 800 + left + c];
        uint32_t under = px & 0xFF;  // neighbouring cells overlap: white blended over what is there
        // Adding 127 rounds the division to nearest: alpha 128 over 100 gives 128 + 12827 / 255 =
        // 178.
        uint32_t v = alpha + (under * (255 - alpha) + 127) / 255;
        if (alpha) px = 0xFF000000u | v * 0x010101u;
      }
    pen += a;
  }
  std::vector<uint32_t> frame = plat::gfx::test::ReadBackBuffer(pd3dDevice);
  int worst = 0, lit = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    worst = std::max(worst, std::abs(static_cast<int>(frame[i] & 0xFF) - static_cast<int>(expected[i] & 0xFF)));
    // Counting bright pixels keeps a blank page from passing, since it would match a blank frame.
    lit += (expected[i] & 0xFF) > 128;
  }
  EXPECT_GT(lit, 100);
  EXPECT_LE(worst, 1);  // blending rounding only

  // In Direct3D 8 a resource holds a reference to its device, so the texture and both buffers go
  // first; otherwise the device's count could not reach 0.
  texture->Release();
  pSpriteVB->Release();
  pViewportVB->Release();
  pSpriteVB = pViewportVB = nullptr;
  EXPECT_EQ(pd3dDevice->Release(), 0u);
  pd3dDevice = nullptr;
  d3d->Release();
}

}  // namespace
