#include "tools/datagen/Ground.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "tools/datagen/Canvas.h"

namespace datagen {

using namespace palette;

const TransitionTile kTransitionTiles[40] = {
    {kWest | kNorth, kLeft},
    {kEast | kSouth, kRight},
    {kWest | kSouth, kBottom},  // 0-2
    {kNorth | kEast, kTop},
    {0, kLeft | kTop},
    {0, kTop | kRight},  // 3-5
    {0, kBottom | kRight},
    {0, kLeft | kBottom},
    {0, kLeft | kTop | kRight},  // 6-8
    {0, kLeft | kBottom | kRight},
    {0, kLeft | kTop | kBottom},
    {0, kTop | kBottom | kRight},  // 9-11
    {0, kBottom},
    {0, kTop},
    {0, kRight},  // 12-14
    {0, kLeft},
    {kWest | kEast, kLeft | kTop},
    {kNorth | kSouth, kTop | kRight},  // 15-17
    {kNorth | kSouth, kLeft | kBottom},
    {kWest | kEast, kBottom | kRight},
    {kSouth, 0},  // 18-20
    {kWest, 0},
    {kEast, 0},
    {kNorth, 0},  // 21-23
    {kEast, kLeft | kTop},
    {kNorth, kTop | kRight},
    {kWest, kBottom | kRight},  // 24-26
    {kSouth, kLeft | kBottom},
    {kEast, kTop},
    {kWest, kBottom},  // 27-29
    {kSouth, kBottom},
    {kNorth, kTop},
    {kWest, kLeft},  // 30-32
    {kSouth, kRight},
    {kNorth, kLeft},
    {kEast, kLeft | kRight},  // 33-35
    {kSouth, kTop | kRight},
    {kEast, kBottom | kRight},
    {kWest, kLeft | kTop},      // 36-38
    {kNorth, kLeft | kBottom},  // 39
};

namespace {

// Tile pictures are 128 x 64 with the cell's centre at (64, 32). Shapes on the ground are measured in plan
// coordinates (x, 2y) about that centre, where the cell is a square and circles are round.
constexpr double kHalfW = 64, kHalfH = 32;

struct World {
  Rgb grass, grassLight, grassDark, tuft;
  Rgb ground, groundLight, groundDark;
  Rgb bloom, bloomCentre;  // the second grass variant's flowers (or leaves)
};

World WorldLook(int world) {
  if (world == 1)  // autumn field
    return {Hex(0xA4A83E), Hex(0xC3BF55), Hex(0x7E8A2F), Hex(0x6E7A28), Hex(0xA8703F),
            Hex(0xC08A55), Hex(0x7A4A26), Hex(0xE07A2A), Hex(0xB8451F)};
  return {kMeadow, kMeadowLight, kMeadowDark, Hex(0x3F7A22), kEarth, Hex(0xCFA06A), kEarthDark, kWhite, kGold};
}

// A soft tone that repeats with the map's cell lattice, (64, 32) and (64, -32): 0..1.
double LatticeTone(double x, double y, double seed) {
  auto wave = [&](int m, int n, double phase) {
    return std::cos(2 * M_PI * ((m + n) * x / 128.0 + (m - n) * y / 64.0) + phase + seed);
  };
  const double v = 0.45 * wave(1, 0, 0.3) + 0.35 * wave(0, 1, 1.7) + 0.25 * wave(1, 1, 2.9) + 0.2 * wave(2, -1, 4.1) +
                   0.12 * wave(1, 2, 5.3);
  return std::clamp(0.5 + v / 2.7, 0.0, 1.0);
}

// Points of the cell, in picture coordinates about the centre, drawn at every lattice copy that reaches
// into the picture so shapes that cross a side continue in the neighbour.
template <typename F>
void ForLatticeCopies(double x, double y, double reach, F draw) {
  for (int m = -1; m <= 1; ++m)
    for (int n = -1; n <= 1; ++n) {
      const double cx = kHalfW + x + 64.0 * (m + n), cy = kHalfH + y + 32.0 * (m - n);
      if (cx > -reach && cx < 128 + reach && cy > -reach && cy < 64 + reach) draw(cx, cy);
    }
}

void GrassTuft(cairo_t* cr, double x, double y, double s, const World& w) {
  cairo_new_path(cr);
  cairo_move_to(cr, x - 3.5 * s, y);
  cairo_curve_to(cr, x - 3.5 * s, y - 2 * s, x - 4.5 * s, y - 3.5 * s, x - 6 * s, y - 5 * s);
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x, y - 3 * s, x + 0.5 * s, y - 5 * s, x + 1 * s, y - 7 * s);
  cairo_move_to(cr, x + 3.5 * s, y);
  cairo_curve_to(cr, x + 3.5 * s, y - 2 * s, x + 4.5 * s, y - 3 * s, x + 6 * s, y - 4.5 * s);
  StrokeOutline(cr, 1.3, w.tuft, 0.75);
  cairo_new_path(cr);
  cairo_move_to(cr, x + 1.2, y - 1);
  cairo_curve_to(cr, x + 1.2, y - 3 * s, x + 1.7, y - 4.5 * s, x + 2.2, y - 6 * s);
  StrokeOutline(cr, 0.8, w.grassLight, 0.8);
  cairo_new_path(cr);
}

void Pebble(cairo_t* cr, double x, double y, double r, const World& w) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, r, r * 0.62);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  FillGradient(cr, Mix(w.groundLight, kWhite, 0.25), w.ground, y - r * 0.6, y + r * 0.6);
  StrokeOutline(cr, 1.0, w.groundDark, 0.8);
  cairo_new_path(cr);
}

// The plain grass and ground of a world, repeating with the lattice.
void PaintGrass(cairo_t* cr, const World& w) {
  cairo_surface_t* s = cairo_get_target(cr);
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int py = 0; py < 64; ++py)
    for (int px = 0; px < 128; ++px) {
      const double x = px + 0.5 - kHalfW, y = py + 0.5 - kHalfH;
      const double t = LatticeTone(x, y, 0.0);
      const Rgb c = t < 0.5 ? Mix(w.grassDark, w.grass, 0.55 + 0.9 * t) : Mix(w.grass, w.grassLight, (t - 0.5) * 0.9);
      uint32_t* row = reinterpret_cast<uint32_t*>(data + py * stride);
      row[px] =
          0xFF000000u | uint32_t(c.r * 255 + 0.5) << 16 | uint32_t(c.g * 255 + 0.5) << 8 | uint32_t(c.b * 255 + 0.5);
    }
  cairo_surface_mark_dirty(s);
  const double tufts[][3] = {{-34, -2, 1.0}, {-8, -16, 0.9}, {22, -4, 1.1},  {2, 12, 1.0},
                             {40, 6, 0.8},   {-20, 10, 0.8}, {10, -26, 0.7}, {-50, -4, 0.7}};
  for (auto& t : tufts) ForLatticeCopies(t[0], t[1], 10, [&](double cx, double cy) { GrassTuft(cr, cx, cy, t[2], w); });
}

void PaintGround(cairo_t* cr, const World& w) {
  cairo_surface_t* s = cairo_get_target(cr);
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int py = 0; py < 64; ++py)
    for (int px = 0; px < 128; ++px) {
      const double x = px + 0.5 - kHalfW, y = py + 0.5 - kHalfH;
      const double t = LatticeTone(x, y, 2.2);
      const Rgb c = Mix(Mix(w.groundDark, w.ground, 0.7), w.groundLight, t * 0.8);
      uint32_t* row = reinterpret_cast<uint32_t*>(data + py * stride);
      row[px] =
          0xFF000000u | uint32_t(c.r * 255 + 0.5) << 16 | uint32_t(c.g * 255 + 0.5) << 8 | uint32_t(c.b * 255 + 0.5);
    }
  cairo_surface_mark_dirty(s);
  const double pebbles[][3] = {{-30, 6, 2.2}, {18, -10, 1.8}, {36, 10, 2.6},
                               {-6, 20, 1.6}, {-44, -8, 1.5}, {4, -2, 1.4}};
  for (auto& p : pebbles) ForLatticeCopies(p[0], p[1], 6, [&](double cx, double cy) { Pebble(cr, cx, cy, p[2], w); });
  // a few short dry cracks
  const double cracks[][4] = {{-16, -12, 8, 2}, {24, 20, -7, 3}};
  for (auto& k : cracks)
    ForLatticeCopies(k[0], k[1], 12, [&](double cx, double cy) {
      cairo_new_path(cr);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, cx + k[2] * 0.5, cy + k[3]);
      cairo_line_to(cr, cx + k[2], cy + k[3] * 0.4);
      StrokeOutline(cr, 1.0, w.groundDark, 0.55);
      cairo_new_path(cr);
    });
}

double SmoothMax(double a, double b, double k) {
  const double h = std::clamp(0.5 + 0.5 * (a - b) / k, 0.0, 1.0);
  return b + (a - b) * h + k * h * (1 - h);
}

// How far a plan point lies inside the ground of a cell (negative on grass). Sides that are ground carry
// a band that thins out to their two vertices; corner patches are discs on the vertices; a side between
// two patches is ground along its length. Near any side only the features that side's other cell shares
// count, so both cells compute the same edge.
struct GroundShape {
  uint8_t sides = 0, vertices = 0;

  // Plan distance to the nearest side whose neighbour is ground, where the colour must be the plain
  // ground's.
  double ToGroundSide(double qx, double qy) const {
    double d = 1e9;
    if (sides & kWest) d = std::min(d, (qx - qy + 64) / std::sqrt(2.0));
    if (sides & kNorth) d = std::min(d, (qx + qy + 64) / std::sqrt(2.0));
    if (sides & kEast) d = std::min(d, (64 - qx + qy) / std::sqrt(2.0));
    if (sides & kSouth) d = std::min(d, (64 - qx - qy) / std::sqrt(2.0));
    return d;
  }

  double operator()(double qx, double qy) const {
    struct Pt {
      double x, y;
    };
    const Pt left{-64, 0}, top{0, -64}, bottom{0, 64}, right{64, 0};
    struct Side {
      uint8_t flag;
      Pt a, b;
      uint8_t va, vb;
    };
    const Side sidesOf[4] = {{kWest, left, bottom, kLeft, kBottom},
                             {kNorth, left, top, kLeft, kTop},
                             {kEast, top, right, kTop, kRight},
                             {kSouth, bottom, right, kBottom, kRight}};
    constexpr double kBand = 22, kPatch = 40, kBlend = 10;
    const double len = std::sqrt(2.0) * 64;
    double g = -1e9;
    for (const Side& s : sidesOf) {
      const bool ground = (sides & s.flag) || ((vertices & s.va) && (vertices & s.vb));
      if (!ground) continue;
      const double ex = (s.b.x - s.a.x) / len, ey = (s.b.y - s.a.y) / len;
      const double along = ((qx - s.a.x) * ex + (qy - s.a.y) * ey) / len;
      // inward distance from the side's line: the cell's centre is at the origin
      const double c = (0 - s.a.x) * -ey + (0 - s.a.y) * ex;
      const double d = ((qx - s.a.x) * -ey + (qy - s.a.y) * ex) * (c > 0 ? 1 : -1);
      double f;
      if (along <= 0)
        f = -std::hypot(qx - s.a.x, qy - s.a.y);
      else if (along >= 1)
        f = -std::hypot(qx - s.b.x, qy - s.b.y);
      else
        f = kBand * 4 * along * (1 - along) - d;
      g = SmoothMax(g, f, kBlend);
    }
    const std::pair<uint8_t, Pt> corners[4] = {{kLeft, left}, {kTop, top}, {kBottom, bottom}, {kRight, right}};
    for (const auto& [flag, p] : corners)
      if (vertices & flag) g = SmoothMax(g, kPatch - std::hypot(qx - p.x, qy - p.y), kBlend);
    return g;
  }
};

uint32_t Pack(Rgb c) {
  auto ch = [](double v) { return uint32_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}
Rgb Unpack(uint32_t p) { return {((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0}; }

double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

void Daisy(cairo_t* cr, double x, double y, const World& w) {
  for (int i = 0; i < 5; ++i) {
    const double a = i * 2 * M_PI / 5 + 0.4;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x + std::cos(a) * 2.2, y + std::sin(a) * 1.3);
    cairo_rotate(cr, a);
    cairo_scale(cr, 2.0, 1.1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, w.bloom);
    cairo_fill_preserve(cr);
    StrokeOutline(cr, 0.6, kOutline, 0.45);
  }
  cairo_new_path(cr);
  cairo_arc(cr, x, y, 1.3, 0, 2 * M_PI);
  SetColour(cr, w.bloomCentre);
  cairo_fill(cr);
}

void Leaf(cairo_t* cr, double x, double y, double angle, const World& w) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, -4, 0);
  cairo_curve_to(cr, -2, -2.6, 2, -2.6, 4, 0);
  cairo_curve_to(cr, 2, 2.6, -2, 2.6, -4, 0);
  cairo_restore(cr);
  FillGradient(cr, w.bloom, w.bloomCentre, y - 3, y + 3);
  StrokeOutline(cr, 0.8, kOutline, 0.6);
  cairo_new_path(cr);
}

// The variants' own marks, kept well inside the diamond so they never meet a side.
void GrassVariantMarks(cairo_t* cr, int world, const World& w) {
  if (world == 1) {
    const double leaves[][3] = {{-22, 2, 0.4}, {-9, -9, 2.1}, {6, 3, 1.2}, {17, -6, 2.8}, {-3, 14, 0.2}, {24, 8, 1.7}};
    for (auto& l : leaves) Leaf(cr, kHalfW + l[0], kHalfH + l[1], l[2], w);
    return;
  }
  const double daisies[][2] = {{-18, -4}, {-12, 3}, {14, 6}, {20, -3}, {2, -12}, {-2, 13}};
  for (auto& d : daisies) Daisy(cr, kHalfW + d[0], kHalfH + d[1], w);
}

void GroundVariantMarks(cairo_t* cr, const World& w) {
  const double stones[][3] = {{-14, 2, 3.6}, {-8, 5, 2.4}, {12, -5, 3.0}, {18, 4, 2.2}, {2, 12, 2.0}};
  for (auto& s : stones) Pebble(cr, kHalfW + s[0], kHalfH + s[1], s[2], w);
}

}  // namespace

void DrawGroundTile(cairo_t* cr, int width, int height, const PictureParams& params) {
  const World w = WorldLook(params.style);
  const int tile = params.piece;
  Canvas grass(width, height), ground(width, height);
  PaintGrass(grass.cr(), w);
  PaintGround(ground.cr(), w);
  if (tile == kTileGrass1) GrassVariantMarks(grass.cr(), params.style, w);
  if (tile == kTileGround1) GroundVariantMarks(ground.cr(), w);
  const std::vector<uint32_t> grassPx = grass.Pixels(), groundPx = ground.Pixels();

  GroundShape shape;
  if (tile >= 0 && tile < 40) shape = {kTransitionTiles[tile].sides, kTransitionTiles[tile].vertices};
  const bool allGrass = tile == kTileGrass || tile == kTileGrass1;
  const bool allGround = tile == kTileGround || tile == kTileGround1;

  cairo_surface_t* s = cairo_get_target(cr);
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const double lx = std::sqrt(0.5), ly = std::sqrt(0.5);  // light from the upper left, in picture space
  for (int py = 0; py < height; ++py) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + py * stride);
    for (int px = 0; px < width; ++px) {
      const double x = px + 0.5 - kHalfW, y = py + 0.5 - kHalfH;
      // A pixel belongs to the cell when its centre is inside; no centre lies on a side, so laid out on
      // the map the diamonds cover every pixel exactly once.
      if (std::abs(x) / kHalfW + std::abs(y) / kHalfH >= 1) {
        row[px] = 0;
        continue;
      }
      const size_t i = size_t(py) * width + px;
      if (allGrass || allGround) {
        row[px] = allGrass ? grassPx[i] : groundPx[i];
        continue;
      }
      // g in plan units; its slope across a picture pixel is about one, so [-1, 1] is the edge's width.
      const double g = shape(x, 2 * y);
      const double gx = shape(x + 0.5, 2 * y) - shape(x - 0.5, 2 * y);
      const double gy = shape(x, 2 * y + 1) - shape(x, 2 * y - 1);
      const double gl = std::max(1e-6, std::hypot(gx, gy));
      const double toward = (gx * lx + gy * ly) / gl;  // > 0 where the ground lies to the lower right
      const double scale = std::max(1.0, gl);          // plan units per picture pixel across the edge
      const double e = g / scale;                      // signed distance in picture pixels
      Rgb c;
      if (e > -1.5) {
        Rgb earth = Unpack(groundPx[i]);
        // The turf's cut edge: a darker bank, deepest where the grass stands between the light and the ground.
        const double bank = std::exp(-std::max(0.0, e) / 3.0) * (0.35 + 0.45 * std::max(0.0, toward)) *
                            Smooth(0.0, 10.0, shape.ToGroundSide(x, 2 * y));
        earth = Mix(earth, w.groundDark, bank);
        const Rgb turf = Mix(Unpack(grassPx[i]), w.grassLight, 0.55 * (0.4 + 0.6 * std::max(0.0, -toward)));
        c = Mix(turf, earth, Smooth(-0.8, 0.8, e));
        // the outline where grass meets ground
        c = Mix(c, kOutline, 0.45 * std::max(0.0, 1 - std::abs(e + 0.2) / 1.0));
      } else {
        c = Unpack(grassPx[i]);
        // the turf's lit lip along its edge
        c = Mix(c, w.grassLight, 0.55 * (0.4 + 0.6 * std::max(0.0, -toward)) * Smooth(-4.0, -1.5, e));
      }
      row[px] = Pack(c);
    }
  }
  cairo_surface_mark_dirty(s);
}

void DrawGrassItem(cairo_t* cr, int width, int height, const PictureParams& params) {
  const World w = WorldLook(params.style);
  const double x = width / 2.0, y = height / 2.0 + 8;  // the decoration stands on the picture's centre
  auto shadow = [&](double rx, double ry) {
    for (int i = 0; i < 3; ++i) {
      cairo_new_path(cr);
      cairo_save(cr);
      cairo_translate(cr, x + rx * 0.25, y + ry * 0.2);
      cairo_scale(cr, rx * (1 - 0.15 * i), ry * (1 - 0.15 * i));
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      SetColour(cr, Hex(0x1E2A10), 0.1);
      cairo_fill(cr);
    }
  };
  auto blades = [&](double bx, double by, double s, int count, Rgb light, Rgb dark) {
    cairo_new_path(cr);
    for (int i = 0; i < count; ++i) {
      const double a = (i - (count - 1) / 2.0) * 0.32;
      const double len = s * (14 + 5 * std::cos(i * 1.7));
      const double tx = bx + std::sin(a) * len * 1.1, ty = by - std::cos(a) * len;
      cairo_move_to(cr, bx + (i - count / 2.0) * 1.6 * s - 1.6 * s, by);
      cairo_curve_to(cr, bx + (i - count / 2.0) * 1.2 * s, by - len * 0.5, tx - std::sin(a) * 2, ty + 3, tx, ty);
      cairo_curve_to(cr, tx - std::sin(a) * 1, ty + 4, bx + (i - count / 2.0) * 1.6 * s + 2 * s, by - len * 0.4,
                     bx + (i - count / 2.0) * 1.6 * s + 1.6 * s, by);
      cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    StrokeOutline(cr, 1.5);
    FillGradient(cr, light, dark, by - 20 * s, by);
    cairo_new_path(cr);
  };
  switch (params.piece) {
    case 0:  // a tuft of tall grass
      shadow(16, 5);
      blades(x, y, 1.0, 7, w.grassLight, w.grassDark);
      break;
    case 1:  // grass with flowers
      shadow(18, 6);
      blades(x - 3, y, 0.85, 6, w.grassLight, w.grassDark);
      for (auto& f : {std::pair{-8.0, -16.0}, std::pair{4.0, -20.0}, std::pair{10.0, -11.0}}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + f.first * 0.6, y - 2);
        cairo_line_to(cr, x + f.first, y + f.second);
        StrokeOutline(cr, 1.5, w.grassDark);
        cairo_new_path(cr);
        for (int i = 0; i < 6; ++i) {
          const double a = i * M_PI / 3;
          cairo_new_sub_path(cr);
          cairo_arc(cr, x + f.first + std::cos(a) * 3.2, y + f.second + std::sin(a) * 3.2, 2.4, 0, 2 * M_PI);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        StrokeOutline(cr, 1.5);
        SetColour(cr, params.style == 1 ? Hex(0xB77ED8) : kWhite);
        cairo_fill(cr);
        cairo_arc(cr, x + f.first, y + f.second, 2.2, 0, 2 * M_PI);
        SetColour(cr, kGold);
        cairo_fill(cr);
      }
      break;
    case 2: {  // a small round bush with berries
      shadow(20, 6);
      const double blobs[][3] = {{-9, -8, 9}, {8, -9, 9}, {0, -16, 10}};
      cairo_new_path(cr);
      for (auto& b : blobs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + b[0], y + b[1], b[2], 0, 2 * M_PI);
      }
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      StrokeOutline(cr, 3);
      if (params.style == 1)
        FillGradient(cr, Hex(0xE8A040), Hex(0xA8501E), y - 26, y);
      else
        FillGradient(cr, kMeadowLight, kMeadowDark, y - 26, y);
      cairo_new_path(cr);
      cairo_arc(cr, x - 4, y - 20, 4, 0, 2 * M_PI);
      SetColour(cr, kWhite, 0.3);
      cairo_fill(cr);
      for (auto& b : {std::pair{-6.0, -6.0}, std::pair{5.0, -12.0}, std::pair{9.0, -5.0}}) {
        cairo_new_path(cr);
        cairo_arc(cr, x + b.first, y + b.second, 1.8, 0, 2 * M_PI);
        SetColour(cr, params.style == 1 ? Hex(0x7A1F1F) : kRoof);
        cairo_fill_preserve(cr);
        StrokeOutline(cr, 0.8);
        cairo_new_path(cr);
      }
      break;
    }
    case 3:  // two mushrooms
      shadow(16, 5);
      for (auto& m : {std::tuple{-6.0, 0.0, 1.0}, std::tuple{7.0, 2.0, 0.7}}) {
        const double mx = x + std::get<0>(m), my = y + std::get<1>(m), s = std::get<2>(m);
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 3 * s, my);
        cairo_line_to(cr, mx - 2.5 * s, my - 10 * s);
        cairo_line_to(cr, mx + 2.5 * s, my - 10 * s);
        cairo_line_to(cr, mx + 3 * s, my);
        cairo_close_path(cr);
        FillGradient(cr, kCream, Hex(0xD8C29A), my - 10 * s, my);
        StrokeOutline(cr, 1.5);
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 10 * s, my - 9 * s);
        cairo_curve_to(cr, mx - 9 * s, my - 22 * s, mx + 9 * s, my - 22 * s, mx + 10 * s, my - 9 * s);
        cairo_close_path(cr);
        FillGradient(cr, params.style == 1 ? Hex(0xC07A3A) : Hex(0xE04A30), Mix(kRoof, kOutline, 0.3), my - 20 * s,
                     my - 9 * s);
        StrokeOutline(cr, 1.5);
        cairo_new_path(cr);
        for (auto& d : {std::pair{-4.0, -13.0}, std::pair{3.0, -16.0}, std::pair{5.0, -11.0}}) {
          cairo_arc(cr, mx + d.first * s, my + d.second * s, 1.4 * s, 0, 2 * M_PI);
          SetColour(cr, kCream);
          cairo_fill(cr);
        }
      }
      break;
    default: {  // stones in the grass
      shadow(18, 5);
      const double stones[][4] = {{-7, 0, 8, 6}, {7, 1, 6, 4.5}, {0, -4, 5, 4}};
      for (auto& st : stones) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x + st[0], y + st[1] - st[3]);
        cairo_scale(cr, st[2], st[3]);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        FillGradient(cr, Mix(kStone, kWhite, 0.25), kStoneDark, y + st[1] - 2 * st[3], y + st[1]);
        StrokeOutline(cr, 1.5);
        cairo_new_path(cr);
      }
      blades(x - 10, y + 2, 0.5, 4, w.grassLight, w.grassDark);
      blades(x + 12, y + 3, 0.45, 3, w.grassLight, w.grassDark);
      break;
    }
  }
}

void DrawCellGrid(cairo_t* cr, int width, int height, const PictureParams&) {
  // The coarse cell's outline and the 4 x 4 object cells inside it, drawn just within the diamond.
  const double cx = width / 2.0, cy = height / 2.0;
  auto at = [&](double u, double v) {  // u along the lower-left to upper-right axis, v along the other, 0..4
    return std::pair{cx - width / 2.0 + (u + v) * width / 8.0, cy + (v - u) * height / 8.0};
  };
  cairo_new_path(cr);
  for (int k = 1; k < 4; ++k) {
    auto [x0, y0] = at(k, 0);
    auto [x1, y1] = at(k, 4);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    auto [x2, y2] = at(0, k);
    auto [x3, y3] = at(4, k);
    cairo_move_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
  }
  StrokeOutline(cr, 1.0, kWhite, 0.28);
  cairo_new_path(cr);
  cairo_move_to(cr, 1, cy);
  cairo_line_to(cr, cx, 0.5);
  cairo_line_to(cr, width - 1, cy);
  cairo_line_to(cr, cx, height - 0.5);
  cairo_close_path(cr);
  StrokeOutline(cr, 1.2, kWhite, 0.55);
  cairo_new_path(cr);
}

void DrawBorderPiece(cairo_t* cr, int width, int height, const PictureParams& params) {
  // A low wall of rounded stones, one band across the piece, repeating every 128 pixels along it. The
  // horizontal band lies at 4..24 of its 32 rows and the vertical one at 5..25 of its 32 columns, where the
  // pieces of the frame meet at the level's corners.
  const bool vertical = params.piece == 1;
  cairo_save(cr);
  if (vertical) {
    cairo_translate(cr, 0, height);
    cairo_rotate(cr, -M_PI / 2);
    // now x runs up the piece and y runs right
  }
  const double band0 = vertical ? 5 : 4, band1 = band0 + 20;
  const double length = vertical ? height : width;
  // shadow to the lower right
  cairo_new_path(cr);
  cairo_rectangle(cr, -2, band0 + 3, length + 4, band1 - band0 + 3);
  SetColour(cr, Hex(0x100804), 0.22);
  cairo_fill(cr);
  // mortar bed
  cairo_rectangle(cr, -2, band0, length + 4, band1 - band0);
  FillGradient(cr, Mix(kStoneDark, kOutline, 0.2), Mix(kStoneDark, kOutline, 0.45), band0, band1);
  cairo_new_path(cr);
  const double widths[] = {22, 18, 26, 20, 24, 18};  // sums to 128
  for (int copy = -1; copy <= 1; ++copy) {
    double x = copy * 128.0;
    for (int i = 0; i < 6; ++i) {
      const double w = widths[i];
      const double lift = (i % 2) ? 1.0 : 0.0;
      PathRoundRect(cr, x + 1.2, band0 + 1.5 + lift, w - 2.4, band1 - band0 - 3 - lift, 5);
      FillGradient(cr, Mix(kStone, kWhite, 0.3), kStoneDark, band0, band1);
      StrokeOutline(cr, 1.6);
      cairo_new_path(cr);
      PathRoundRect(cr, x + 4, band0 + 3.5 + lift, w * 0.45, 3, 1.5);
      SetColour(cr, kWhite, 0.45);
      cairo_fill(cr);
      x += w;
    }
  }
  cairo_restore(cr);
}

}  // namespace datagen
