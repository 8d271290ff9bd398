/*
 * Turns text into sprites: a glyph table gives each UTF-16 unit a cell of the page and an advance,
 * and the drawing methods move a pen along the line, drawing one cell per glyph. The table must be
 * loaded first; without it no glyph is found and nothing is drawn. The pen runs in unscaled table
 * units and is scaled only when a position is worked out. DrawChangingText also carries its
 * progress from call to call in the caller's state.
 */
#include "engine/GE_Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/fs/fs.h"
#include "platform/text/codepage.h"

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }

// The length passed excludes the terminator, so none is converted. The string is then cut to the
// count returned: four bytes forming two double-byte characters leave two units, and a failed
// conversion leaves none.
std::u16string FromAnsi(const char* s) {
  if (!s) return {};
  int n = static_cast<int>(std::strlen(s));
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n) out.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, s, n, out.data(), n)));
  return out;
}

}  // namespace

std::vector<uint8_t> BuildGlyphTable(uint16_t cellWidth, uint16_t cellHeight, uint16_t cellsPerLine,
                                     const std::vector<GlyphRecord>& glyphs) {
  std::vector<uint8_t> out;
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(static_cast<uint16_t>(kGlyphTableMagic));
  put16(0);
  put16(static_cast<uint16_t>(glyphs.size()));
  put16(cellWidth);
  put16(cellHeight);
  put16(cellsPerLine);
  put16(0);
  put16(0);
  for (const GlyphRecord& g : glyphs) {
    put16(g.Cell);
    put16(g.Code);
    put16(g.Advance);
  }
  return out;
}

void GE_Font::Load(const char* texturePath, const char* tablePath) {
  LoadTexture(&Page, texturePath, nullptr);
  if (tablePath && *tablePath) LoadGlyphTable(tablePath);
}

bool GE_Font::ReadGlyphTable(const uint8_t* data, size_t size) {
  if (!data || size < kGlyphTableHeaderSize || U32(data) != kGlyphTableMagic) return false;
  size_t count = U16(data + 4);
  uint16_t cellsPerLine = U16(data + 10);
  // Zero cells per line would make CellRect divide by zero. Two records need 16 + 12 = 28 bytes,
  // and extra bytes are ignored. Members are written only after the last check has passed.
  if (cellsPerLine == 0 || size < kGlyphTableHeaderSize + 6 * count) return false;
  CellWidth = U16(data + 6);
  CellHeight = U16(data + 8);
  CellsPerLine = cellsPerLine;
  Glyphs.clear();
  Glyphs.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = data + kGlyphTableHeaderSize + 6 * i;
    Glyphs.push_back({U16(r), U16(r + 2), U16(r + 4)});
  }
  return true;
}

void GE_Font::LoadGlyphTable(const char* path) {
  if (!path) return;
  uint32_t size = 0;
  // An archived table settles the matter: even if it is refused, the loose file is not tried.
  if (std::unique_ptr<uint8_t[]> archived{ReadFromArchives(path, &size)}) {
    ReadGlyphTable(archived.get(), size);
    return;
  }
  plat::fs::File f = plat::fs::Open(path, plat::fs::OpenMode::Read);
  if (!f) return;
  std::vector<uint8_t> bytes(kGlyphTableHeaderSize);
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return;
  // Only as many records as the header announces, and only what the file holds.
  size_t want = 6 * static_cast<size_t>(U16(bytes.data() + 4));
  bytes.resize(kGlyphTableHeaderSize + want);
  // A truncated file is passed on at its real size and refused: 100 announced records with 500 of
  // their 600 bytes present give 516, short of 616.
  size_t got = std::fread(bytes.data() + kGlyphTableHeaderSize, 1, want, f.get());
  ReadGlyphTable(bytes.data(), kGlyphTableHeaderSize + got);
}

// Searches in table order, so the first of duplicate codes wins. The pointer is good until the
// table is next loaded.
const GlyphRecord* GE_Font::FindRecord(char16_t code) const {
  for (const GlyphRecord& g : Glyphs)
    if (g.Code == code) return &g;
  return nullptr;
}

int16_t GE_Font::FindGlyph(uint16_t code) const {
  const GlyphRecord* g = FindRecord(code);
  return g ? static_cast<int16_t>(g->Cell) : kNoGlyph;
}

// Cell serves as an index into Glyphs: a glyph in cell 5 takes the advance of record 5, which is
// its own when the records stand in cell order.
double GE_Font::DrawAdvance(const GlyphRecord& g) const {
  return g.Cell < Glyphs.size() ? Glyphs[g.Cell].Advance : g.Advance;
}

RECT GE_Font::CellRect(uint16_t cell) const {
  // Header fields are 16 bits each, so a far cell's edges can pass the 32-bit range: they stop at its end.
  auto edge = [](int64_t v) { return static_cast<LONG>(std::min<int64_t>(v, INT32_MAX)); };
  // With 16 cells of 32 x 40 per line, cell 18 is column 2, row 1: left 64, top 40, right 96,
  // bottom 80.
  int64_t col = cell % CellsPerLine, row = cell / CellsPerLine;
  return {edge(col * CellWidth), edge(row * CellHeight), edge((col + 1) * CellWidth), edge((row + 1) * CellHeight)};
}

double GE_Font::TextWidth(double scale, const char16_t* s) const {
  double w = 0.0;
  for (; s && *s; ++s)
    if (const GlyphRecord* g = FindRecord(*s)) w += g->Advance * scale;
  return w;
}

double GE_Font::TextWidthA(double scale, const char* s) const { return TextWidth(scale, FromAnsi(s).c_str()); }

void GE_Font::DrawCell(uint16_t cell, double x, double y, double scale, bool smooth, uint32_t colour,
                       const float* offsets) {
  Source = CellRect(cell);
  float sc[2] = {static_cast<float>(scale), static_cast<float>(scale)};
  DrawSprite(Page, x, y, false, true, colour, nullptr, &Source, sc, nullptr, 0.0f, smooth, offsets);
}

// With x 100, scale 2 and advances 10 and 6, the glyphs are centred at 110 and 126. Characters
// without a record take no width but still count in the result.
int GE_Font::DrawText(const char16_t* s, double x, double y, double scale, bool smooth, bool centred, uint32_t colour) {
  if (!s) return 0;
  if (centred) x -= TextWidth(scale, s) / 2;
  double pen = 0.0;
  int n = 0;
  for (; s[n]; ++n) {
    const GlyphRecord* g = FindRecord(s[n]);
    if (!g) continue;
    double a = DrawAdvance(*g);
    DrawCell(g->Cell, x + (a * 0.5 + pen) * scale, y, scale, smooth, colour);
    pen += a;
  }
  return n;
}

int GE_Font::DrawTextA(const char* s, double x, double y, double scale, bool smooth, bool centred, uint32_t colour) {
  return DrawText(FromAnsi(s).c_str(), x, y, scale, smooth, centred, colour);
}

// Appends to out without clearing it, so several lines can be gathered in one vector.
void GE_Font::BuildGlyphQuads(const char16_t* s, int32_t x, int32_t y, double scale, double, double, bool centred,
                              std::vector<GlyphQuad>* out) const {
  if (!s || !out) return;
  // Centring works in whole pixels here, unlike DrawText: a width of 33.8 becomes 33 and shifts x
  // by 16, not 16.9.
  if (centred) x -= static_cast<int32_t>(std::trunc(TextWidth(scale, s))) / 2;
  double pen = 0.0;
  for (; *s; ++s) {
    const GlyphRecord* g = FindRecord(*s);
    if (!g) continue;
    double a = DrawAdvance(*g);
    out->push_back({(a * 0.5 + pen) * scale + x, static_cast<double>(y), CellRect(g->Cell)});
    pen += a;
  }
}

// History holds the text at rest, or the old and new texts during a roll. Only a history shorter
// than two takes a new entry, so a text arriving during a roll waits until it ends; meanwhile s
// only sets how many positions are visited.
void GE_Font::DrawChangingText(const char16_t* s, double x, double y, TextEffectState* state, double scale, bool smooth,
                               bool centred, uint32_t colour, double speed) {
  if (!s || !state) return;
  if (centred) x -= TextWidth(scale, s) / 2;
  double pen = 0.0;
  std::u16string_view text(s);
  auto& history = state->History;
  for (size_t i = 0; i < text.size(); ++i) {
    if (history.size() >= 2) {
      const std::u16string& newer = history.back();
      const std::u16string& older = history[history.size() - 2];
      const GlyphRecord* n = i < newer.size() ? FindRecord(newer[i]) : nullptr;
      const GlyphRecord* o = i < older.size() ? FindRecord(older[i]) : nullptr;
      if (!n) continue;
      double a = DrawAdvance(*n);
      double cx = x + (a * 0.5 + pen) * scale;
      // Cells are compared rather than codes, so two codes sharing a cell do not roll.
      if (o && o->Cell == n->Cell) {
        DrawCell(n->Cell, cx, y, scale, smooth, colour);
      } else {
        // Offsets are (dx, dy) per corner TL, TR, BR, BL with y up.
        float drop = static_cast<float>((1.0 - state->Progress) * CellHeight);
        // At scale 1, with Progress 0.25 and a cell height of 40, the new glyph's top drops by 30
        // and the old one's bottom rises by 10, so their heights of 10 and 30 fill the line.
        float grow[8] = {0, -drop, 0, -drop, 0, 0, 0, 0};
        DrawCell(n->Cell, cx, y, scale, smooth, colour, grow);
        if (o) {
          float rise = static_cast<float>(state->Progress * CellHeight);
          float shrink[8] = {0, 0, 0, 0, 0, rise, 0, rise};
          DrawCell(o->Cell, cx, y, scale, smooth, colour, shrink);
        }
      }
      pen += a;
    } else {
      const GlyphRecord* g = FindRecord(text[i]);
      if (!g) continue;
      double a = DrawAdvance(*g);
      DrawCell(g->Cell, x + (a * 0.5 + pen) * scale, y, scale, smooth, colour);
      pen += a;
      if (history.empty() || history.back() != text) history.emplace_back(text);
    }
  }
  if (history.size() >= 2) {
    // Tested before stepping, so the finished roll is drawn once at Progress 1 before the old text
    // goes.
    if (state->Progress >= 1.0) {
      history.erase(history.begin());
      state->Progress = 0.0;
    } else {
      double step = speed == -1.0 ? FrameStep : speed;
      state->Progress = std::min(1.0, state->Progress + step * state->Rate);
    }
  }
}

void GE_Font::DrawChangingTextA(const char* s, double x, double y, TextEffectState* state, double scale, bool smooth,
                                bool centred, uint32_t colour, double speed) {
  DrawChangingText(FromAnsi(s).c_str(), x, y, state, scale, smooth, centred, colour, speed);
}
