// Bitmap fonts: glyphs rendered with FreeType into a page of equal cells, one page per look, and the
// glyph table that maps code units to cells with their advances (record i describes cell i).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/Canvas.h"

namespace datagen {

// The colours of one page: a vertical fill gradient from the cap line to the baseline and a dark edge.
struct FontLook {
  std::string suffix;  // added to the page's file stem: "", "_dis", ...
  Rgb top, bottom, outline;
  double alpha = 1.0;
  int dy = 0;  // the glyphs sit this many pixels lower in their cells
};

struct FontSpec {
  const char* ttf;
  int pixelSize;
  int cellHeight;
  double outline;                                     // edge width in pixels
  std::vector<std::pair<uint16_t, uint16_t>> ranges;  // inclusive code ranges
};

struct FontPage {
  int width, height;
  std::vector<uint32_t> pixels;  // straight alpha
};

struct BitmapFont {
  std::vector<uint8_t> table;   // the .ufpt bytes
  std::vector<FontPage> pages;  // one per look, in the order given
  int cellWidth = 0, cellHeight = 0, cellsPerLine = 0;
};

BitmapFont MakeBitmapFont(const FontSpec& spec, const std::vector<FontLook>& looks);

// U+0020 to U+007E, Latin-1 and Latin Extended-A: what every text font covers.
std::vector<std::pair<uint16_t, uint16_t>> TextFontRanges();

}  // namespace datagen
