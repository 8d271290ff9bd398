/*
 * Renders the characters of a typeface once with FreeType and builds a page of equal cells for
 * each look. The order of the glyph list is what ties things together: entry i gives both record i
 * of the table and cell i on the page, so it must not change between those steps. The widest glyph
 * sets the cell width, from which the page size follows. Coverage and the dark edge grown from it
 * are worked out once as two planes, and every look then only colours them.
 */
#include "tools/datagen/FontMaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/GE_Font.h"

namespace datagen {

std::vector<std::pair<uint16_t, uint16_t>> TextFontRanges() { return {{0x20, 0x7E}, {0xA0, 0xFF}, {0x100, 0x17F}}; }

namespace {

struct Glyph {
  uint16_t code;
  int advance;
  int left, top, width, height;  // bitmap placement relative to the pen on the baseline
  std::vector<uint8_t> coverage;
};

class Face {
 public:
  Face(const char* ttf, int pixelSize) {
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(library_, ttf, 0, &face_)) throw std::runtime_error(std::string("cannot open ") + ttf);
    FT_Set_Pixel_Sizes(face_, 0, pixelSize);
  }
  ~Face() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  // Returns false for a character the typeface lacks, which FreeType reports as index 0, or one
  // that fails to load. The bitmap is copied out because the face's glyph slot is reused by the
  // next load.
  bool Render(uint16_t code, Glyph& g) {
    const FT_UInt index = FT_Get_Char_Index(face_, code);
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) ||
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL))
      return false;
    const FT_GlyphSlot s = face_->glyph;
    g.code = code;
    // Advances come in 64ths of a pixel: 611 / 64 = 9.55 is rounded to 10.
    g.advance = int(std::lround(s->advance.x / 64.0));
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = int(s->bitmap.width);
    g.height = int(s->bitmap.rows);
    g.coverage.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) g.coverage[size_t(y) * g.width + x] = s->bitmap.buffer[y * s->bitmap.pitch + x];
    return true;
  }
  int CapHeight() {
    Glyph h;
    return Render('H', h) ? h.top : 0;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

BitmapFont MakeBitmapFont(const FontSpec& spec, const std::vector<FontLook>& looks) {
  Face face(spec.ttf, spec.pixelSize);
  std::vector<Glyph> glyphs;
  // The counter below is wider than the codes, so a range ending at 0xFFFF still ends. Characters
  // that do not render take no cell.
  for (auto [first, last] : spec.ranges)
    for (uint32_t c = first; c <= last; ++c) {
      Glyph g;
      if (face.Render(uint16_t(c), g)) glyphs.push_back(std::move(g));
    }
  // Room for the edge plus one spare pixel: an outline of 1.5 gives 3 on each side.
  const int pad = int(std::ceil(spec.outline)) + 1;
  int cellWidth = 0;
  for (const Glyph& g : glyphs) {
    // The glyph is centred on the middle of its advance, so the cell must hold the ink on both sides.
    const double inkLeft = g.left - g.advance / 2.0, inkRight = g.left + g.width - g.advance / 2.0;
    // Twice the longer side, since the glyph sits centred: advance 10, left 1 and width 8 reach 4
    // to either side, half the advance is 5, so 10 plus the padding is needed.
    cellWidth = std::max(cellWidth, int(std::ceil(2 * std::max({-inkLeft, inkRight, g.advance / 2.0}))) + 2 * pad);
  }
  cellWidth += cellWidth & 1;
  const int capHeight = face.CapHeight();
  const int baseline = spec.cellHeight / 2 + capHeight / 2;

  BitmapFont font;
  font.cellWidth = cellWidth;
  font.cellHeight = spec.cellHeight;
  // Aims at 16 cells a line but at most 1024 pixels: cells of 20 ask for 320, rounded up to 512,
  // which then holds 25.
  const int pageWidth = NextPowerOfTwo(std::min(1024, cellWidth * 16));
  font.cellsPerLine = pageWidth / cellWidth;
  const int rows = int((glyphs.size() + font.cellsPerLine - 1) / font.cellsPerLine);
  const int pageHeight = NextPowerOfTwo(rows * spec.cellHeight);

  std::vector<GlyphRecord> records;
  for (size_t i = 0; i < glyphs.size(); ++i)
    records.push_back({uint16_t(i), glyphs[i].code, uint16_t(glyphs[i].advance)});
  font.table = BuildGlyphTable(uint16_t(cellWidth), uint16_t(spec.cellHeight), uint16_t(font.cellsPerLine), records);

  // Coverage of every cell, then the dark edge grown from it, kept inside its cell.
  std::vector<float> fill(size_t(pageWidth) * pageHeight, 0.f), edge(fill.size(), 0.f);
  const double r = spec.outline;
  const int reach = int(std::ceil(r));
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    const int cx = int(i % font.cellsPerLine) * cellWidth, cy = int(i / font.cellsPerLine) * spec.cellHeight;
    const int penX = cx + cellWidth / 2 - g.advance / 2;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        const int px = penX + g.left + x, py = cy + baseline - g.top + y;
        // Ink that would leave the cell is cut off, so it cannot show up beside a neighbouring
        // glyph.
        if (px < cx || px >= cx + cellWidth || py < cy || py >= cy + spec.cellHeight) continue;
        fill[size_t(py) * pageWidth + px] = g.coverage[size_t(y) * g.width + x] / 255.f;
      }
    for (int py = cy; py < cy + spec.cellHeight; ++py)
      for (int px = cx; px < cx + cellWidth; ++px) {
        float best = 0;
        for (int dy = -reach; dy <= reach; ++dy)
          for (int dx = -reach; dx <= reach; ++dx) {
            const int sx = px + dx, sy = py + dy;
            if (sx < cx || sx >= cx + cellWidth || sy < cy || sy >= cy + spec.cellHeight) continue;
            // Full weight within the outline and a soft last step: for r = 1.5 a pixel 1 away
            // counts 1, a diagonal one (1.41) about 0.59 and one 2 away 0.
            const float weight = float(std::clamp(r + 0.5 - std::hypot(dx, dy), 0.0, 1.0));
            best = std::max(best, fill[size_t(sy) * pageWidth + sx] * weight);
          }
        edge[size_t(py) * pageWidth + px] = best;
      }
  }

  for (const FontLook& look : looks) {
    FontPage page{pageWidth, pageHeight, std::vector<uint32_t>(fill.size(), 0)};
    for (int py = 0; py < pageHeight; ++py) {
      const int cellY = py % spec.cellHeight;
      const int sy = cellY - look.dy;  // source row inside the cell
      if (sy < 0) continue;
      // 0 at the cap line and 1 at the baseline, moving along with look.dy. With the baseline at
      // 30 and capitals 20 high, row 15 gives 5 / 20 = 0.25.
      const double t = std::clamp(double(cellY - (baseline - capHeight) - look.dy) / std::max(1, capHeight), 0.0, 1.0);
      const Rgb colour = Mix(look.top, look.bottom, t);
      for (int px = 0; px < pageWidth; ++px) {
        const size_t src = size_t(py - look.dy) * pageWidth + px;
        const double a = fill[src], o = edge[src];
        // The fill lies over the edge: a = 0.5 and o = 1 give alpha 1 with half of each colour.
        // The division by alpha below turns the sum back into straight colour.
        const double alpha = a + o * (1 - a);
        if (alpha <= 0) continue;
        auto channel = [&](double f, double e) {
          return uint32_t(std::lround(std::clamp((f * a + e * o * (1 - a)) / alpha, 0.0, 1.0) * 255));
        };
        const uint32_t A = uint32_t(std::lround(std::clamp(alpha * look.alpha, 0.0, 1.0) * 255));
        if (A == 0) continue;
        page.pixels[size_t(py) * pageWidth + px] = A << 24 | channel(colour.r, look.outline.r) << 16 |
                                                   channel(colour.g, look.outline.g) << 8 |
                                                   channel(colour.b, look.outline.b);
      }
    }
    font.pages.push_back(std::move(page));
  }
  return font;
}

}  // namespace datagen
