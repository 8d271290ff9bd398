// Drawing surface and the shared brushes of the game's look: a dark warm outline, one soft gradient for
// volume and one highlight per shape, the palette of the art direction, and outlined bold text.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgb {
  double r, g, b;
};
constexpr Rgb Hex(uint32_t v) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}; }
Rgb Mix(Rgb a, Rgb b, double t);

namespace palette {
constexpr Rgb kOutline = Hex(0x2B1A10);  // dark, slightly warm
constexpr Rgb kMeadow = Hex(0x6FAE3B), kMeadowLight = Hex(0x8CC63F), kMeadowDark = Hex(0x4E8A2A);
constexpr Rgb kEarth = Hex(0xB9874F), kEarthDark = Hex(0x8A5A2B);
constexpr Rgb kWater = Hex(0x3FA9D9), kWaterDark = Hex(0x2677B8);
constexpr Rgb kRoof = Hex(0xC8452F), kWood = Hex(0x9C6B3C);
constexpr Rgb kStone = Hex(0x9AA1A8), kStoneDark = Hex(0x6D747B);
constexpr Rgb kGold = Hex(0xF2C12E), kGoldLight = Hex(0xFFF1A8), kGoldDark = Hex(0xB8861B);
constexpr Rgb kFish = Hex(0xC9D6E0), kFishDark = Hex(0x7E98AD);
constexpr Rgb kPanelTop = Hex(0x3B4F8F), kPanelBottom = Hex(0x23305C);
constexpr Rgb kGinger = Hex(0xE08A3C), kGingerDark = Hex(0xB0601F), kCream = Hex(0xF5E6C8);
constexpr Rgb kWhite = Hex(0xFFFFFF), kSky = Hex(0x8FD3F4), kSkyLight = Hex(0xE4F5FB);
}  // namespace palette

// A transparent ARGB picture with a cairo context on it.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xAARRGGBB with straight alpha; fully transparent pixels are 0.
  std::vector<uint32_t> Pixels() const;
  // The picture as a PNG file.
  std::vector<uint8_t> Png() const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void PathRoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path with a vertical gradient from top to bottom over [y0, y1]; keeps the path.
void FillGradient(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double alpha = 1.0);
// Strokes the current path with the outline colour; keeps the path.
void StrokeOutline(cairo_t* cr, double width, Rgb c = palette::kOutline, double alpha = 1.0);
// One soft shape under a shape: the path filled darker, offset to the lower right.
void DropShadow(cairo_t* cr, double dx, double dy, double alpha);

// A deep blue interface panel with gold trim and a dark outline.
void DrawPanel(cairo_t* cr, double x, double y, double w, double h, double radius);
// A sunken slot in a panel (the progress trough).
void DrawTrough(cairo_t* cr, double x, double y, double w, double h, double radius = -1);

struct TextStyle {
  double size = 24;
  bool bold = true;
  Rgb top = palette::kWhite, bottom = palette::kWhite;  // fill gradient over the glyph height
  double outline = 3;                                   // width of the dark edge around the glyphs
  Rgb outlineColour = palette::kOutline;
  double shadow = 0;   // offset of a soft shadow, 0 for none
  bool shine = false;  // a light band over the upper half of the glyphs
};
// Text centred on (cx, cy): the middle of its ink box.
void DrawText(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& style);
// Width of the text's ink at that size.
double TextWidth(cairo_t* cr, const std::string& utf8, double size, bool bold);

// DejaVu Sans (bold or regular): the one typeface of the game's pictures and fonts.
const char* FontFile(bool bold);

}  // namespace datagen
