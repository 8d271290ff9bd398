/*
 * Turns drawing calls into pixels: a Canvas owns a cairo image surface with its context, and the
 * free functions paint on whatever context they are handed. The brushes share cairo's current path
 * as their working state: a shape function lays a path, then shadow, fill and outline are applied
 * in that order, keeping the path until the caller clears it. Text goes the same way, its glyphs
 * becoming a path once the font is set from a typeface held per thread. When the drawing is done,
 * Pixels or Png flushes the surface and copies the result out.
 */
#include "tools/datagen/Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datagen {

// Plain linear blend: t = 0 gives a, t = 1 gives b, and t is not clamped, so callers keep it
// within 0 to 1. Black to white at t = 0.25 gives 0.25 in each channel.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

const char* FontFile(bool bold) {
  return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

namespace {

// Each worker thread opens the typeface once, so no face is shared between threads.
struct ThreadFonts {
  FT_Library library = nullptr;
  FT_Face faces[2] = {nullptr, nullptr};
  cairo_font_face_t* cairoFaces[2] = {nullptr, nullptr};
  // Released in the reverse order of creation, as each object was made from the next one down;
  // slots still null belong to a weight this thread did not use.
  ~ThreadFonts() {
    for (int i = 0; i < 2; ++i) {
      if (cairoFaces[i]) cairo_font_face_destroy(cairoFaces[i]);
      if (faces[i]) FT_Done_Face(faces[i]);
    }
    if (library) FT_Done_FreeType(library);
  }
  // Opens a weight on first use. The cairo face is stored last and doubles as the mark of success,
  // so a call that threw leaves it null and the next call tries again.
  cairo_font_face_t* Get(bool bold) {
    int i = bold ? 1 : 0;
    if (cairoFaces[i]) return cairoFaces[i];
    if (!library && FT_Init_FreeType(&library)) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(library, FontFile(bold), 0, &faces[i]))
      throw std::runtime_error(std::string("cannot open ") + FontFile(bold));
    cairoFaces[i] = cairo_ft_font_face_create_for_ft_face(faces[i], 0);
    return cairoFaces[i];
  }
};
thread_local ThreadFonts threadFonts;

// Has to run before text is measured or traced, with the same size for both. Hinting is off so
// that glyph shapes and widths scale evenly; the font stays set on the context, hence the save and
// restore in the callers.
void UseFont(cairo_t* cr, double size, bool bold) {
  cairo_set_font_face(cr, threadFonts.Get(bold));
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

}  // namespace

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<uint8_t> Canvas::Png() const {
  std::vector<uint8_t> out;
  cairo_surface_flush(surface_);
  // cairo delivers the file in pieces, and each piece is appended in the order it arrives.
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface_,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
  return out;
}

std::vector<uint32_t> Canvas::Pixels() const {
  cairo_surface_flush(surface_);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  // The stride is cairo's own row length in bytes and need not equal width * 4, so rows are found
  // through it.
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint32_t> out(size_t(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width_; ++x) {
      // cairo keeps colour premultiplied by alpha; the game's files hold straight colour.
      uint32_t p = row[x], a = p >> 24;
      if (a == 0) {
        out[size_t(y) * width_ + x] = 0;
        continue;
      }
      // Undoes the premultiplication with rounding: at alpha 128 a stored 64 becomes (64 * 255 +
      // 64) / 128 = 128. The cap at 255 keeps a channel from spilling into its neighbour when the
      // parts are joined.
      auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      out[size_t(y) * width_ + x] = a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
    }
  }
  return out;
}

void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void PathRoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A radius larger than half a side would make the corner arcs overlap: for 20 x 10 a radius of
  // 18 is cut to 5.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void FillGradient(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, alpha);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
}

void StrokeOutline(cairo_t* cr, double width, Rgb c, double alpha) {
  SetColour(cr, c, alpha);
  cairo_set_line_width(cr, width);
  cairo_stroke_preserve(cr);
}

// Needs a path on entry and gives the same path back. It is copied out first and laid again inside
// the shifted coordinates, filled and stroked at widths 2, 5 and 8, each with a third of the
// alpha.
void DropShadow(cairo_t* cr, double dx, double dy, double alpha) {
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_translate(cr, dx, dy);
  // Three growing, fainter copies make the edge soft.
  for (int i = 0; i < 3; ++i) {
    cairo_append_path(cr, path);
    SetColour(cr, Hex(0x100804), alpha / 3);
    cairo_set_line_width(cr, 2.0 + 3.0 * i);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

void DrawPanel(cairo_t* cr, double x, double y, double w, double h, double radius) {
  using namespace palette;
  cairo_new_path(cr);
  PathRoundRect(cr, x, y, w, h, radius);
  DropShadow(cr, 3, 4, 0.35);
  FillGradient(cr, kPanelTop, kPanelBottom, y, y + h);
  // Both strokes are centred on the same edge: the gold one, 4.5 wide, covers the middle of the
  // dark 8, leaving 1.75 of dark on either side.
  StrokeOutline(cr, 8);
  StrokeOutline(cr, 4.5, kGold);
  cairo_new_path(cr);
  PathRoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, radius - 1.5);
  cairo_save(cr);
  // The clip limits the thin light line to the upper half, as if lit from above.
  cairo_rectangle(cr, x, y, w, h * 0.5);
  cairo_clip(cr);
  StrokeOutline(cr, 1.2, kGoldLight, 0.9);
  cairo_restore(cr);
  // the highlight: a faint band across the upper part of the face
  cairo_new_path(cr);
  PathRoundRect(cr, x + 6, y + 6, w - 12, std::min(h * 0.35, 40.0), std::max(0.0, radius - 5));
  FillGradient(cr, kWhite, kPanelTop, y + 6, y + 6 + std::min(h * 0.35, 40.0), 0.16);
  cairo_new_path(cr);
}

void DrawTrough(cairo_t* cr, double x, double y, double w, double h, double radius) {
  if (radius < 0) radius = h * 0.3;
  cairo_new_path(cr);
  PathRoundRect(cr, x, y, w, h, radius);
  FillGradient(cr, Hex(0x0D1330), Hex(0x1B2650), y, y + h);
  StrokeOutline(cr, 2.5);
  cairo_new_path(cr);
  cairo_move_to(cr, x + radius, y + h - 1);
  cairo_line_to(cr, x + w - radius, y + h - 1);
  StrokeOutline(cr, 1, Hex(0x5A6EB0), 0.8);
  cairo_new_path(cr);
}

void DrawText(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& style) {
  cairo_save(cr);
  UseFont(cr, style.size, style.bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, utf8.c_str(), &ext);
  // The bearings are the offset from the pen to the ink. With ink 40 wide, a bearing of 2 and cx =
  // 100 the pen starts at 78, so the ink spans 80 to 120.
  const double x = cx - ext.width / 2 - ext.x_bearing, y = cy - ext.height / 2 - ext.y_bearing;
  const double top = cy - ext.height / 2, bottom = cy + ext.height / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, utf8.c_str());
  if (style.shadow > 0) DropShadow(cr, style.shadow * 0.6, style.shadow, 0.45);
  // Twice the wanted width, because the fill that follows covers the inner half of the stroke.
  if (style.outline > 0) StrokeOutline(cr, style.outline * 2, style.outlineColour);
  FillGradient(cr, style.top, style.bottom, top, bottom);
  if (style.shine) {
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - ext.width, top - 2, ext.width * 2, (bottom - top) * 0.42);
    FillGradient(cr, palette::kWhite, palette::kWhite, top, top + (bottom - top) * 0.42, 0.35);
    cairo_restore(cr);
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

double TextWidth(cairo_t* cr, const std::string& utf8, double size, bool bold) {
  cairo_save(cr);
  UseFont(cr, size, bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, utf8.c_str(), &ext);
  cairo_restore(cr);
  return ext.width;
}

}  // namespace datagen
