// Bitmap fonts: a texture page of equal cells and a glyph table (.ufpt) mapping UTF-16 code units to cells
// with their advances. Text is drawn glyph by glyph as sprites, each centred on the middle of its advance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GE_Render.h"

#pragma pack(push, 1)
struct GlyphRecord {
  uint16_t Cell;  // counted row by row from the page's top-left cell
  uint16_t Code;  // UTF-16 code unit
  uint16_t Advance;
};
#pragma pack(pop)
static_assert(sizeof(GlyphRecord) == 6);

constexpr uint32_t kGlyphTableMagic = 0x463E;
constexpr size_t kGlyphTableHeaderSize = 16;
constexpr int16_t kNoGlyph = 1000;

struct GlyphQuad {
  double X;  // the glyph's centre on screen
  double Y;
  RECT Source;  // the glyph's cell in the page
};

// One animated label's rolling state: the texts it has shown, oldest first.
struct TextEffectState {
  double Rate = 0.0;  // progress per tick of the step
  double Progress = 0.0;
  std::vector<std::u16string> History;
  void Clear() { History.clear(); }
};

class GE_Font : public GE_Render {
 public:
  // The page's texture belongs to the font's owner, who releases it; the font only frees its table.
  void Load(const char* texturePath, const char* tablePath);
  // From the archives first, else the loose file. A missing, short or foreign table changes nothing.
  void LoadGlyphTable(const char* path);
  // Takes the table from memory; false (and nothing changed) when it is short or foreign.
  bool ReadGlyphTable(const uint8_t* data, size_t size);

  // The cell of the first record for code, or kNoGlyph.
  int16_t FindGlyph(uint16_t code) const;
  double TextWidth(double scale, const char16_t* s) const;
  double TextWidthA(double scale, const char* s) const;
  // y is the vertical centre of the line. Returns the number of characters in s.
  int DrawText(const char16_t* s, double x, double y, double scale, bool smooth, bool centred, uint32_t colour);
  int DrawTextA(const char* s, double x, double y, double scale, bool smooth, bool centred, uint32_t colour);
  // Characters that differ from the previous text roll over: the old glyph shrinks toward its top while the
  // new one grows from its bottom. speed -1 steps by FrameStep.
  void DrawChangingText(const char16_t* s, double x, double y, TextEffectState* state, double scale, bool smooth,
                        bool centred, uint32_t colour, double speed);
  void DrawChangingTextA(const char* s, double x, double y, TextEffectState* state, double scale, bool smooth,
                         bool centred, uint32_t colour, double speed);
  // The glyphs' centres and cells, for callers that animate letters themselves.
  void BuildGlyphQuads(const char16_t* s, int32_t x, int32_t y, double scale, double unused1, double unused2,
                       bool centred, std::vector<GlyphQuad>* out) const;

  SpriteRecord Page;
  RECT Source{0, 0, 0, 0};
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  int32_t CellsPerLine = 0;
  std::vector<GlyphRecord> Glyphs;

 private:
  const GlyphRecord* FindRecord(char16_t code) const;
  // The drawing advance: that of the record at the glyph's cell position, when there is one.
  double DrawAdvance(const GlyphRecord& g) const;
  RECT CellRect(uint16_t cell) const;
  void DrawCell(uint16_t cell, double x, double y, double scale, bool smooth, uint32_t colour,
                const float* offsets = nullptr);
};

// The bytes of a glyph table (for tests and the data generator).
std::vector<uint8_t> BuildGlyphTable(uint16_t cellWidth, uint16_t cellHeight, uint16_t cellsPerLine,
                                     const std::vector<GlyphRecord>& glyphs);
