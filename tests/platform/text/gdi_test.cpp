/*
 * Checks font handles, text measuring and text drawing against pictures made directly with
 * FreeType. ReferencePpem converts a Windows cell height into a FreeType pixel size, Reference
 * measures and draws at that size, and Canvas supplies a DC with a 32-bit bitmap whose pixels can
 * be read back. A drawing test selects a font into a Canvas, calls DrawTextA and compares the
 * pixels with the reference or with blending rules. The last tests cover refused arguments,
 * deleted handles and the values returned by selection and the setters.
 */
#include "platform/text/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Expected widths and pictures come from this face, so the comparisons hold only if the file is
// installed and the 700-weight Verdana request resolves to the same face.
constexpr const char* kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// An independent FreeType rendering of the face at a given pixel size, for reference pictures.
struct Reference {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Reference(int ppem) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, kFaceFile, 0, &face);
    FT_Set_Pixel_Sizes(face, 0, ppem);
  }
  ~Reference() {
    // The face goes first, because FT_Done_FreeType also destroys the faces that still belong to
    // the library.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  int Advance(char c) {
    FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel. An advance of 480 (7.5
    // pixels) gives 512 >> 6 = 8, and 479 gives 7.
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  // Rounds per character before adding and applies no kerning, so the sum can differ from the
  // rounded width of the whole string.
  int Width(const std::string& s) {
    int w = 0;
    for (char c : s) w += Advance(c);
    return w;
  }
  // White-on-black grey levels of s with its pen starting at x and its baseline at y.
  void Draw(std::vector<uint32_t>& px, int stride, int rows, const std::string& s, int x, int baseline) {
    for (char c : s) {
      FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER);
      FT_GlyphSlot g = face->glyph;
      for (unsigned r = 0; r < g->bitmap.rows; ++r)
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          // bitmap_top counts upwards from the baseline while rows count downwards, hence the
          // subtraction: baseline 12 and top 9 put the first glyph row at 3.
          int X = x + g->bitmap_left + static_cast<int>(col), Y = baseline - g->bitmap_top + static_cast<int>(r);
          uint8_t v = g->bitmap.buffer[r * g->bitmap.pitch + col];
          // Zero coverage is skipped so that a glyph's empty box does not erase a neighbour it
          // overlaps. The multiplication copies the level into three channels, 0x80 becoming
          // 0x808080, and leaves the top byte zero as in the bitmap.
          if (v && X >= 0 && X < stride && Y >= 0 && Y < rows) px[Y * stride + X] = v * 0x010101u;
        }
      x += static_cast<int>((g->advance.x + 32) >> 6);
    }
  }
};

struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  int width, height;
  Canvas(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // A negative height makes the bitmap top-down, so row 0 is the top and pixel (x, y) is bits[y
    // * width + x]. At 32 bits per pixel the rows need no padding.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    SelectObject(dc, bitmap);
    // White on opaque black matches what Reference::Draw produces on a zeroed buffer, so the two
    // can be compared directly.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
  }
  ~Canvas() {
    // The DC goes first because the bitmap is still selected into it.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  std::vector<uint32_t> Pixels() const { return {bits, bits + width * height}; }
};

// A positive height asks for a cell height, not a character height, which is why the reference
// size is derived from the Windows ascent and descent. The caller deletes the font.
HFONT Verdana12() { return CreateFontA(12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x20, "Verdana"); }

// Pixel size whose Windows cell (usWinAscent + usWinDescent) is `cell` pixels, and its ascent.
int ReferencePpem(int cell, int* ascent) {
  // The size passed here is arbitrary, because the metrics read below are in font units and do not
  // depend on it.
  Reference r(10);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(r.face, FT_SFNT_OS2));
  double units = r.face->units_per_EM, a = os2->usWinAscent, d = os2->usWinDescent;
  *ascent = static_cast<int>(std::lround(cell * a / (a + d)));
  // For illustration, with 2048 units per em, ascent 1800 and descent 600, a cell of 12 gives 12 *
  // 2048 / 2400 = 10.24, so 10 pixels, and an ascent of 9.
  return static_cast<int>(std::lround(cell * units / (a + d)));
}

TEST(Gdi, LogFontRoundTripsThroughGetObject) {
  HFONT f = Verdana12();
  ASSERT_NE(f, nullptr);
  LOGFONTA lf{};
  // 60 is the size of LOGFONTA: five 4-byte fields, eight single bytes and a 32-byte face name.
  // Asking with a null buffer, as below, returns the same size.
  EXPECT_EQ(GetObjectA(f, sizeof(lf), &lf), 60);
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x20);
  EXPECT_STREQ(lf.lfFaceName, "Verdana");
  EXPECT_EQ(GetObjectA(f, 0, nullptr), 60);

  HFONT g = CreateFontIndirectA(&lf);
  LOGFONTA lf2{};
  EXPECT_EQ(GetObjectA(g, sizeof(lf2), &lf2), 60);
  // Compares raw bytes, so the part of the face name after its NUL has to match as well.
  EXPECT_EQ(std::memcmp(&lf, &lf2, sizeof(lf)), 0);
  EXPECT_TRUE(DeleteObject(g));
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_EQ(GetObjectA(f, sizeof(lf), &lf), 0);
  EXPECT_FALSE(DeleteObject(f));
}

TEST(Gdi, MeasuresSumOfRoundedAdvancesAndCellHeightPerLine) {
  int ascent;
  Reference ref(ReferencePpem(12, &ascent));
  Canvas c(8, 8);
  HFONT f = Verdana12();
  SelectObject(c.dc, f);
  // A prefix "&" takes no width and "&&" counts as one, unless DT_NOPREFIX is set. DT_SINGLELINE
  // measures the newline as an ordinary character instead of starting a second 12-pixel line.
  struct Case {
    const char* text;
    UINT format;
    int width, height;
  } cases[] = {
      {"60.", 0, ref.Width("60."), 12},
      {"AVAV", 0, ref.Width("AVAV"), 12},  // no kerning
      {"ab\nabcd", 0, ref.Width("abcd"), 24},
      {"ab\r\nc", 0, ref.Width("ab"), 24},
      {"ab\ncd", DT_SINGLELINE, ref.Width("ab") + ref.Width("\n") + ref.Width("cd"), 12},
      {"&File", 0, ref.Width("File"), 12},
      {"a&&b", 0, ref.Width("a&b"), 12},
      {"&File", DT_NOPREFIX, ref.Width("&File"), 12},
      {"", 0, 0, 0},
  };
  for (const Case& k : cases) {
    // The origin is not zero so that the test can tell a preserved left and top from ones reset to
    // 0; right and bottom must be computed from them.
    RECT r{10, 20, 0, 0};
    EXPECT_EQ(DrawTextA(c.dc, k.text, -1, &r, k.format | DT_CALCRECT), k.height) << k.text;
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, k.width) << k.text;
    EXPECT_EQ(r.bottom - r.top, k.height) << k.text;
  }
  RECT r{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(c.dc, "abc", 2, &r, DT_CALCRECT), 12);
  EXPECT_EQ(r.right, ref.Width("ab"));
  const char16_t wide[] = u"ab";
  RECT rw{0, 0, 0, 0};
  EXPECT_EQ(DrawTextW(c.dc, wide, -1, &rw, DT_CALCRECT), 12);
  EXPECT_EQ(rw.right, ref.Width("ab"));
  DeleteObject(f);
}

TEST(Gdi, DrawsTheSameGreyLevelsAsTheFaceRenderedDirectly) {
  int ascent;
  int ppem = ReferencePpem(12, &ascent);
  Reference ref(ppem);
  const std::string text = "Fps 59.94";
  Canvas c(96, 16);
  HFONT f = Verdana12();
  SelectObject(c.dc, f);
  RECT r{3, 2, 96, 16};
  EXPECT_EQ(DrawTextA(c.dc, text.c_str(), -1, &r, 0), 12);
  std::vector<uint32_t> expected(96 * 16, 0);
  ref.Draw(expected, 96, 14, text, 3, 2 + ascent);  // the 12-pixel line from row 2 clips at row 14
  // Guards against two blank pictures comparing equal: more than 20 pixels must be fully white.
  EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint32_t p) { return p == 0xFFFFFFu; }), 20);
  EXPECT_EQ(c.Pixels(), expected);
  DeleteObject(f);
}

TEST(Gdi, AlignsLinesAndClipsToTheRectangle) {
  int ascent;
  Reference ref(ReferencePpem(12, &ascent));
  HFONT f = Verdana12();
  struct Case {
    // The line is 12 pixels high, so DT_BOTTOM in 20 rows starts at 20 - 12 = 8, and DT_VCENTER in
    // 19 rows starts at 7 / 2 = 3, rounded down.
    UINT format;
    RECT rect;
    int x, y;  // where the reference pen and line top go
    int clipRight, clipBottom;
  } cases[] = {
      {DT_RIGHT, {0, 0, 60, 16}, 60 - ref.Width("Wx"), 0, 60, 16},
      {DT_CENTER, {0, 0, 61, 16}, (61 - ref.Width("Wx")) / 2, 0, 61, 16},
      {DT_SINGLELINE | DT_BOTTOM, {0, 0, 64, 20}, 0, 8, 64, 20},
      {DT_SINGLELINE | DT_VCENTER, {0, 0, 64, 19}, 0, 3, 64, 19},
      {DT_VCENTER, {0, 0, 64, 20}, 0, 0, 64, 20},  // multi-line text is not centred vertically
      {0, {0, 0, 9, 7}, 0, 0, 9, 7},
      {DT_NOCLIP, {0, 0, 9, 7}, 0, 0, 64, 20},
  };
  for (const Case& k : cases) {
    Canvas c(64, 20);
    SelectObject(c.dc, f);
    RECT r = k.rect;
    DrawTextA(c.dc, "Wx", -1, &r, k.format);
    std::vector<uint32_t> full(64 * 20, 0);
    ref.Draw(full, 64, 20, "Wx", k.x, k.y + ascent);
    std::vector<uint32_t> expected(64 * 20, 0);
    // The reference is drawn whole and then cut to the clip limits, so a glyph crossing the edge
    // must lose exactly the pixels outside. For DT_NOCLIP the limits are the canvas itself.
    for (int y = 0; y < k.clipBottom; ++y)
      for (int x = 0; x < k.clipRight; ++x) expected[y * 64 + x] = full[y * 64 + x];
    EXPECT_EQ(c.Pixels(), expected) << "format " << k.format;
  }
  DeleteObject(f);
}

TEST(Gdi, BackgroundModeAndColoursBlendByCoverage) {
  HFONT f = Verdana12();
  Canvas c(40, 12);
  SelectObject(c.dc, f);
  std::fill(c.bits, c.bits + 40 * 12, 0x00123456u);
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(255, 0, 0));
  RECT r{0, 0, 40, 12};
  DrawTextA(c.dc, "l", -1, &r, 0);
  bool sawFull = false;
  for (uint32_t p : c.Pixels()) {
    // Pixels hold red in the high colour byte, whereas RGB() puts it in the low one, so RGB(255,
    // 0, 0) appears as 0x00FF0000.
    if (p == 0x00FF0000u) {
      sawFull = true;
    } else {
      // Blending red 0x12 towards 0xFF can only raise it, so a red below 0x12 cannot come from
      // mixing the two colours.
      EXPECT_TRUE(p == 0x00123456u || ((p >> 16) & 0xFF) >= 0x12) << std::hex << p;
    }
  }
  EXPECT_TRUE(sawFull);
  // Opaque mode fills the line's cell (advance x cell height) with the background colour.
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetTextColor(c.dc, RGB(255, 255, 255));
  std::fill(c.bits, c.bits + 40 * 12, 0u);
  RECT m{0, 0, 0, 0};
  // Measured first, because m.right marks where the filled cell ends and the untouched pixels
  // begin.
  DrawTextA(c.dc, "..", -1, &m, DT_CALCRECT);
  DrawTextA(c.dc, "..", -1, &r, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 40; ++x) {
      uint32_t p = c.bits[y * 40 + x];
      if (x >= m.right) {
        EXPECT_EQ(p, 0u);
      } else {
        EXPECT_EQ(p & 0xFF, 0xFFu) << x << "," << y;  // blue background under white text keeps blue
      }
    }
  DeleteObject(f);
}

TEST(Gdi, PrefixUnderlinesTheNextCharacter) {
  HFONT f = Verdana12();
  Canvas plain(40, 14), prefixed(40, 14);
  SelectObject(plain.dc, f);
  SelectObject(prefixed.dc, f);
  RECT r{0, 0, 40, 14};
  DrawTextA(plain.dc, "ab", -1, &r, 0);
  DrawTextA(prefixed.dc, "&ab", -1, &r, 0);
  int differing = 0;
  for (int i = 0; i < 40 * 14; ++i) differing += plain.bits[i] != prefixed.bits[i];
  EXPECT_GT(differing, 3);
  // The underline is one row below the baseline under the first glyph only.
  for (int i = 0; i < 40 * 14; ++i)
    if (plain.bits[i] != prefixed.bits[i]) {
      EXPECT_EQ(prefixed.bits[i], 0xFFFFFFu) << i % 40 << "," << i / 40;
    }
  DeleteObject(f);
}

TEST(Gdi, RefusesWhatItDoesNotServe) {
  HDC dc = CreateCompatibleDC(nullptr);
  auto make = [&](LONG w, LONG h, WORD bits, DWORD compression) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, bits, compression, 0, 0, 0, 0, 0};
    // Starts non-null so that a refusal can be seen to clear the pointer.
    void* p = reinterpret_cast<void*>(1);
    HBITMAP b = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!b) {
      EXPECT_EQ(p, nullptr);
    }
    if (b) DeleteObject(b);
    return b != nullptr;
  };
  EXPECT_TRUE(make(256, -256, 32, BI_RGB));
  EXPECT_FALSE(make(256, 256, 32, BI_RGB));  // bottom-up
  EXPECT_FALSE(make(256, -256, 24, BI_RGB));
  EXPECT_FALSE(make(256, -256, 32, 3));
  EXPECT_FALSE(make(0, -16, 32, BI_RGB));
  // At four bytes per pixel this would take 40,000,000,000 bytes, more than a 32-bit size can
  // hold.
  EXPECT_FALSE(make(100000, -100000, 32, BI_RGB));
  EXPECT_EQ(CreateFontA(0x7FFFFFF, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana"), nullptr);

  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawTextA(dc, "x", -1, &r, 0), 0);  // no font selected
  HFONT f = Verdana12();
  SelectObject(dc, f);
  EXPECT_EQ(DrawTextA(dc, "x", -1, &r, 0x10), 0);  // word breaking is not served
  EXPECT_EQ(DrawTextA(dc, "x", -1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextA(dc, "x", -1, &r, 0), 12);  // measuring without a bitmap still answers
  // Deleting the selected font leaves the DC without one rather than with a dangling one.
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_EQ(DrawTextA(dc, "x", -1, &r, 0), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
}

TEST(Gdi, SelectReturnsThePreviousObjectOfTheSameKind) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT a = Verdana12(), b = Verdana12();
  // A new DC holds no font here, so the first selection has nothing to return.
  EXPECT_EQ(SelectObject(dc, a), nullptr);
  EXPECT_EQ(SelectObject(dc, b), a);
  // The setters return the value they replace, so these first calls reveal the defaults: opaque
  // mode, white background, black text.
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(dc, 0), RGB(4, 5, 6));
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(dc);
}

}  // namespace
