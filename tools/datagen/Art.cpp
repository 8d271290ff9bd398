/*
 * Draws the game's pictures as cairo vector art: small shapes such as an ellipse, a gold bar or a
 * fish build up trees, houses, piles and a cat's head, and these build up the loading screen, the
 * logos, the icon and the button pieces. Scenes are painted back to front, so the order of calls
 * decides what hides what. The shapes share the context's current path, which cairo keeps outside
 * save and restore. A shape therefore lays its path, fills and strokes it while it is still there,
 * then clears it so that the next shape does not pick it up.
 */
#include "tools/datagen/Art.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/Canvas.h"

namespace datagen {

using namespace palette;

namespace {

// Adds an ellipse to the current path without painting it. The unit circle is laid under a scaled
// matrix that is restored before any stroke, so the outline keeps an even width. The new sub-path
// stops cairo from joining the arc to an earlier point. Both radii must be non-zero, as cairo
// rejects a scale of 0.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// The soft shadow every figure casts on the ground, to the lower right (light from the upper left).
void GroundShadow(cairo_t* cr, double x, double y, double rx, double ry) {
  // Four faint ellipses with radii of 1, 0.88, 0.76 and 0.64 of the full size overlap, which makes
  // the soft edge. The outer ring gets one coat of 0.09, while the middle gets four and reaches 1
  // - 0.91^4, about 0.31.
  for (int i = 0; i < 4; ++i) {
    cairo_new_path(cr);
    Ellipse(cr, x + rx * 0.25, y + ry * 0.2, rx * (1.0 - 0.12 * i), ry * (1.0 - 0.12 * i));
    SetColour(cr, Hex(0x1E2A10), 0.09);
    cairo_fill(cr);
  }
}

// Fill, outline and one highlight for the current path, lit from the upper left.
void Solid(cairo_t* cr, Rgb light, Rgb dark, double y0, double y1, double outline) {
  // The gradient and the outline both work on the caller's path, so the path is cleared last.
  // Callers can begin their next shape with a plain move or arc straight after this call.
  FillGradient(cr, light, dark, y0, y1);
  StrokeOutline(cr, outline);
  cairo_new_path(cr);
}

// Merges five circles, given as x, y and radius before scaling by s, into one cloud centred near
// (x, y).
void Cloud(cairo_t* cr, double x, double y, double s) {
  const double blobs[][3] = {{-40, 4, 22}, {-14, -12, 30}, {20, -6, 26}, {44, 6, 18}, {0, 10, 22}};
  cairo_new_path(cr);
  for (auto& b : blobs) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + b[0] * s, y + b[1] * s, b[2] * s, 0, 2 * M_PI);
  }
  // The circles overlap and run the same way round, so the winding rule fills their union; the
  // even-odd rule would punch holes where two of them cross.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Stroking before filling lets the fill cover the inner half of the line and the arcs inside the
  // cloud, so just the outer silhouette keeps an outline.
  StrokeOutline(cr, 3 * s, Hex(0x5C7FA0), 0.55);
  FillGradient(cr, kWhite, Hex(0xD8ECF7), y - 40 * s, y + 30 * s);
  cairo_new_path(cr);
}

// Fills the land below a smooth ridge that starts and ends at baseY and passes through the given
// points, which must run from left to right. The shape reaches 10 pixels past the left, right and
// bottom edges, so its outline shows along the ridge alone.
void Hill(cairo_t* cr, double width, double baseY, const double (*points)[2], int count, Rgb top, Rgb bottom,
          double height) {
  cairo_new_path(cr);
  cairo_move_to(cr, -10, height + 10);
  cairo_line_to(cr, -10, baseY);
  double px = -10, py = baseY;
  for (int i = 0; i < count; ++i) {
    const double nx = points[i][0], ny = points[i][1];
    // Both control points sit halfway across, one at the old height and one at the new, so the
    // ridge is level at each point and has no kinks. From (-10, 400) to (150, 372) they are (70,
    // 400) and (70, 372).
    cairo_curve_to(cr, px + (nx - px) * 0.5, py, px + (nx - px) * 0.5, ny, nx, ny);
    px = nx, py = ny;
  }
  cairo_curve_to(cr, px + (width + 10 - px) * 0.5, py, px + (width + 10 - px) * 0.5, baseY, width + 10, baseY);
  cairo_line_to(cr, width + 10, height + 10);
  cairo_close_path(cr);
  FillGradient(cr, top, bottom, baseY - 80, height);
  StrokeOutline(cr, 2.5);
  cairo_new_path(cr);
}

// One gold bar as a small box: light top, mid front, dark side.
void GoldBar(cairo_t* cr, double x, double y, double s) {
  // The point (x, y) is the front bottom left corner, and the bar reaches 40 * s to the right and
  // 19 * s up. The whole silhouette is filled first; the top and side are painted over it, and
  // what stays uncovered is the front.
  const double w = 30 * s, d = 10 * s, h = 10 * s;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);  // front bottom left
  cairo_line_to(cr, x + w, y);
  cairo_line_to(cr, x + w + d, y - d * 0.6);
  cairo_line_to(cr, x + w + d, y - d * 0.6 - h);
  cairo_line_to(cr, x + d * 1.6, y - d * 0.6 - h - d * 0.3);
  cairo_line_to(cr, x + d * 0.4, y - h);
  cairo_close_path(cr);
  FillGradient(cr, kGold, kGoldDark, y - h - d, y);
  StrokeOutline(cr, 1.6 * s);
  cairo_new_path(cr);
  // top face
  cairo_move_to(cr, x + d * 0.4, y - h);
  cairo_line_to(cr, x + w - d * 0.3, y - h);
  cairo_line_to(cr, x + w + d, y - d * 0.6 - h);
  cairo_line_to(cr, x + d * 1.6, y - d * 0.6 - h - d * 0.3);
  cairo_close_path(cr);
  FillGradient(cr, kGoldLight, kGold, y - h - d, y - h);
  StrokeOutline(cr, 1.2 * s);
  cairo_new_path(cr);
  // side
  cairo_move_to(cr, x + w - d * 0.3, y - h);
  cairo_line_to(cr, x + w + d, y - d * 0.6 - h);
  cairo_line_to(cr, x + w + d, y - d * 0.6);
  cairo_line_to(cr, x + w, y);
  cairo_close_path(cr);
  SetColour(cr, kGoldDark, 0.8);
  cairo_fill(cr);
  // highlight
  cairo_move_to(cr, x + d * 0.9, y - h - d * 0.05);
  cairo_line_to(cr, x + w * 0.55, y - h - d * 0.05);
  StrokeOutline(cr, 1.6 * s, kWhite, 0.8);
  cairo_new_path(cr);
}

// The fish is laid out facing right around its own origin, and a negative x scale mirrors it. The
// shading runs from top to bottom, so the light still falls from above on a mirrored fish.
void Fish(cairo_t* cr, double x, double y, double s, bool facingLeft) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, facingLeft ? -s : s, s);
  cairo_new_path(cr);
  cairo_move_to(cr, -22, 0);
  cairo_curve_to(cr, -12, -13, 12, -13, 20, 0);
  cairo_curve_to(cr, 12, 12, -12, 12, -22, 0);
  cairo_close_path(cr);
  cairo_move_to(cr, -20, 0);
  cairo_line_to(cr, -32, -10);
  cairo_line_to(cr, -30, 0);
  cairo_line_to(cr, -32, 10);
  cairo_close_path(cr);
  FillGradient(cr, kFish, kFishDark, -12, 12);
  StrokeOutline(cr, 1.8);
  cairo_new_path(cr);
  cairo_arc(cr, 11, -3, 2.6, 0, 2 * M_PI);
  SetColour(cr, kOutline);
  cairo_fill(cr);
  cairo_move_to(cr, -8, -6);
  cairo_curve_to(cr, -2, -9, 6, -9, 10, -7);
  StrokeOutline(cr, 2, kWhite, 0.85);
  cairo_new_path(cr);
  cairo_move_to(cr, 2, -9);
  cairo_line_to(cr, 2, 9);
  StrokeOutline(cr, 1.2, kFishDark, 0.7);
  cairo_new_path(cr);
  cairo_restore(cr);
}

// Button pieces are cut from one long rounded bar; [x0, x1] is the bar's extent in the piece.
void ButtonBar(cairo_t* cr, double x0, double x1, double top, double h, Rgb light, Rgb dark, Rgb trim, Rgb trimLight,
               bool glow, bool pressed) {
  // A radius of half the height makes the ends full half circles, so a bar needs to be at least h
  // wide.
  const double r = h / 2;
  // A pressed bar casts no shadow, which makes it look pushed down onto the panel.
  if (!pressed) {
    cairo_new_path(cr);
    PathRoundRect(cr, x0, top + 3, x1 - x0, h, r);
    SetColour(cr, Hex(0x100804), 0.3);
    cairo_fill(cr);
  }
  if (glow)
    for (int i = 3; i >= 1; --i) {
      // The strokes are 10, 7.5 and 5 wide, so their faint coats pile up towards the edge and the
      // glow fades outwards. The fill that follows hides the part inside the bar.
      cairo_new_path(cr);
      PathRoundRect(cr, x0, top, x1 - x0, h, r);
      StrokeOutline(cr, 2.5 + 2.5 * i, kGoldLight, 0.16);
    }
  cairo_new_path(cr);
  PathRoundRect(cr, x0, top, x1 - x0, h, r);
  FillGradient(cr, light, dark, top, top + h);
  // Two strokes on one path: the trim of 2.4 lies in the middle of the dark line of 5 and leaves
  // 1.3 of it showing on either side.
  StrokeOutline(cr, 5);
  StrokeOutline(cr, 2.4, trim);
  cairo_new_path(cr);
  // gloss over the upper half, under the trim's light edge
  PathRoundRect(cr, x0 + 5, top + 4, x1 - x0 - 10, h * 0.42, r * 0.8);
  FillGradient(cr, kWhite, light, top + 4, top + 4 + h * 0.42, pressed ? 0.12 : 0.3);
  cairo_new_path(cr);
  cairo_save(cr);
  // The clip ends at 0.45 of the bar's height, so the light edge is drawn along the top and fades
  // out of the sides. The restore below lifts the clip again; without it later drawing on this
  // context would be cut off too.
  cairo_rectangle(cr, x0 - 10, top - 10, x1 - x0 + 20, h * 0.45 + 10);
  cairo_clip(cr);
  PathRoundRect(cr, x0 + 1.2, top + 1.2, x1 - x0 - 2.4, h - 2.4, r - 1.2);
  StrokeOutline(cr, 1, trimLight, 0.9);
  cairo_restore(cr);
  cairo_new_path(cr);
}

}  // namespace

// These functions give other source files access to the helpers above, which have internal linkage
// in the unnamed namespace.
void DrawGoldBar(cairo_t* cr, double x, double y, double scale) { GoldBar(cr, x, y, scale); }
void DrawSilverFish(cairo_t* cr, double x, double y, double scale, bool facingLeft) {
  Fish(cr, x, y, scale, facingLeft);
}
void PathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry) { Ellipse(cr, cx, cy, rx, ry); }
void DrawGroundShadow(cairo_t* cr, double x, double y, double rx, double ry) { GroundShadow(cr, x, y, rx, ry); }
void FillSolid(cairo_t* cr, Rgb light, Rgb dark, double y0, double y1, double outline) {
  Solid(cr, light, dark, y0, y1, outline);
}

// The point (x, y) is the foot of the trunk. The trunk goes up to 40 * s and the crown comes down
// to 28 * s, so the crown, painted later, hides the trunk's top.
void DrawTree(cairo_t* cr, double x, double y, double s) {
  GroundShadow(cr, x, y, 34 * s, 11 * s);
  cairo_new_path(cr);
  cairo_move_to(cr, x - 6 * s, y);
  cairo_line_to(cr, x - 4 * s, y - 40 * s);
  cairo_line_to(cr, x + 4 * s, y - 40 * s);
  cairo_line_to(cr, x + 7 * s, y);
  cairo_close_path(cr);
  Solid(cr, Mix(kWood, kWhite, 0.15), Mix(kWood, kOutline, 0.3), y - 40 * s, y, 2);
  const double blobs[][3] = {{-18, -52, 20}, {16, -54, 19}, {0, -70, 24}, {-4, -48, 20}};
  cairo_new_path(cr);
  for (auto& b : blobs) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + b[0] * s, y + b[1] * s, b[2] * s, 0, 2 * M_PI);
  }
  // As in Cloud, the stroke goes first so that the fill hides the lines between the circles. Its
  // width does not scale with s, so a small tree keeps the same outline as a large one.
  StrokeOutline(cr, 4);
  FillGradient(cr, kMeadowLight, kMeadowDark, y - 94 * s, y - 30 * s);
  cairo_new_path(cr);
  cairo_arc(cr, x - 8 * s, y - 78 * s, 9 * s, 0, 2 * M_PI);
  SetColour(cr, Hex(0xC8E86A), 0.55);
  cairo_fill(cr);
}

// The point (x, y) is the middle of the wall's foot. The roof is painted after the wall and hangs
// 4 * s below its top, hiding that edge; the chimney follows the roof because its foot stands in
// front of the slope.
void DrawHouse(cairo_t* cr, double x, double y, double s) {
  GroundShadow(cr, x, y, 62 * s, 14 * s);
  const double w = 90 * s, h = 52 * s;
  cairo_new_path(cr);
  cairo_rectangle(cr, x - w / 2, y - h, w, h);
  Solid(cr, Hex(0xF3E2BE), Hex(0xD5B889), y - h, y, 2);
  // roof
  cairo_move_to(cr, x - w / 2 - 10 * s, y - h + 4 * s);
  cairo_line_to(cr, x - w / 2 + 18 * s, y - h - 40 * s);
  cairo_line_to(cr, x + w / 2 - 18 * s, y - h - 40 * s);
  cairo_line_to(cr, x + w / 2 + 10 * s, y - h + 4 * s);
  cairo_close_path(cr);
  Solid(cr, Mix(kRoof, kWhite, 0.2), Mix(kRoof, kOutline, 0.25), y - h - 40 * s, y - h, 2);
  cairo_move_to(cr, x - w / 2 + 20 * s, y - h - 36 * s);
  cairo_line_to(cr, x + w / 2 - 22 * s, y - h - 36 * s);
  StrokeOutline(cr, 2.5 * s, kWhite, 0.45);
  cairo_new_path(cr);
  // chimney
  cairo_rectangle(cr, x + 16 * s, y - h - 52 * s, 11 * s, 20 * s);
  Solid(cr, kStone, kStoneDark, y - h - 52 * s, y - h - 32 * s, 2);
  // door and window
  PathRoundRect(cr, x - 30 * s, y - 32 * s, 18 * s, 32 * s, 6 * s);
  Solid(cr, Mix(kWood, kWhite, 0.1), Mix(kWood, kOutline, 0.3), y - 32 * s, y, 2);
  cairo_rectangle(cr, x + 4 * s, y - 38 * s, 24 * s, 20 * s);
  Solid(cr, kSkyLight, kWater, y - 38 * s, y - 18 * s, 2);
  cairo_move_to(cr, x + 16 * s, y - 38 * s);
  cairo_line_to(cr, x + 16 * s, y - 18 * s);
  cairo_move_to(cr, x + 4 * s, y - 28 * s);
  cairo_line_to(cr, x + 28 * s, y - 28 * s);
  StrokeOutline(cr, 1.6);
  cairo_new_path(cr);
}

void DrawGoldPile(cairo_t* cr, double x, double y, double s) {
  GroundShadow(cr, x, y, 46 * s, 12 * s);
  // A row holds the x offset of its first bar, its height offset and its number of bars. The
  // bottom row comes first so that higher rows overlap it. Bars stand 26 apart but are 40 wide
  // with their side, so each covers part of its left neighbour: the bottom row starts at -40, -14
  // and 12.
  const double rows[][3] = {{-40, 0, 3}, {-28, -11, 2}, {-16, -22, 1}};
  for (auto& r : rows)
    for (int i = 0; i < int(r[2]); ++i) GoldBar(cr, x + (r[0] + 26 * i) * s, y + r[1] * s, s);
}

void DrawFishPile(cairo_t* cr, double x, double y, double s) {
  GroundShadow(cr, x, y, 44 * s, 12 * s);
  Fish(cr, x - 16 * s, y - 8 * s, s, false);
  Fish(cr, x + 18 * s, y - 6 * s, s, true);
  // The top fish is painted last so that it lies across the two below.
  Fish(cr, x + 2 * s, y - 20 * s, s, false);
}

// Draws the head in its own units around the middle of the face, from the ear tips at -50 to the
// chin at 33. The scale applies to the line widths as well, so the face keeps its proportions at
// any size. The ears come before the head, which covers their roots.
void DrawCatHead(cairo_t* cr, double x, double y, double s) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  for (int side = -1; side <= 1; side += 2) {  // ears
    cairo_new_path(cr);
    cairo_move_to(cr, side * 14, -26);
    cairo_line_to(cr, side * 30, -50);
    cairo_line_to(cr, side * 36, -14);
    cairo_close_path(cr);
    Solid(cr, kGinger, kGingerDark, -50, -14, 2.5);
    cairo_move_to(cr, side * 19, -25);
    cairo_line_to(cr, side * 29, -41);
    cairo_line_to(cr, side * 32, -20);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xF4A7A0));
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  Ellipse(cr, 0, 0, 40, 33);
  Solid(cr, Mix(kGinger, kWhite, 0.15), kGingerDark, -33, 33, 3);
  for (int i = -1; i <= 1; ++i) {  // stripes
    cairo_move_to(cr, i * 9, -31);
    cairo_line_to(cr, i * 7, -20);
    StrokeOutline(cr, 3.5, kGingerDark);
    cairo_new_path(cr);
  }
  Ellipse(cr, 0, 14, 20, 13);  // muzzle
  SetColour(cr, kCream);
  cairo_fill(cr);
  // Multiplying x by side mirrors the eye and whiskers. The pupil is centred at 13 against 15 for
  // the white, so both eyes turn slightly towards the nose.
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    Ellipse(cr, side * 15, -4, 8, 10);
    Solid(cr, kWhite, Hex(0xDDE6EA), -14, 6, 2);
    Ellipse(cr, side * 13, -2, 4, 6.5);
    SetColour(cr, Hex(0x2D5A1E));
    cairo_fill(cr);
    cairo_arc(cr, side * 12, -5, 1.8, 0, 2 * M_PI);
    SetColour(cr, kWhite);
    cairo_fill(cr);
    for (int k = 0; k < 2; ++k) {  // whiskers
      cairo_move_to(cr, side * 18, 14 + k * 5);
      cairo_line_to(cr, side * 44, 10 + k * 9);
    }
    StrokeOutline(cr, 1.4);
    cairo_new_path(cr);
  }
  cairo_move_to(cr, -5, 8);
  cairo_line_to(cr, 5, 8);
  cairo_line_to(cr, 0, 13);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xE0707A));
  // The fill keeps the triangle for the outline that follows; a plain cairo_fill would clear it
  // and leave nothing to stroke.
  cairo_fill_preserve(cr);
  StrokeOutline(cr, 1.5);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 13);
  cairo_curve_to(cr, -2, 19, -8, 19, -10, 16);
  cairo_move_to(cr, 0, 13);
  cairo_curve_to(cr, 2, 19, 8, 19, 10, 16);
  StrokeOutline(cr, 1.6);
  cairo_new_path(cr);
  Ellipse(cr, -16, -20, 9, 5);  // highlight
  SetColour(cr, kWhite, 0.3);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawTitleText(cairo_t* cr, double cx, double cy, double size) {
  TextStyle style;
  style.size = size;
  style.top = kGoldLight;
  style.bottom = Mix(kGold, kGoldDark, 0.5);
  // Outline and shadow grow with the letters, so the title looks alike at the different sizes it
  // is drawn in: size 92 gives an outline of about 6.6 and a shadow of 5.75.
  style.outline = size / 14;
  style.shadow = size / 16;
  style.shine = true;
  DrawText(cr, "Brindlemoor", cx, cy, style);
}

// Paints the scene from the sky forward to the panel. Width and height stretch the sky, hills and
// path, but the figures, title and panel stand at fixed pixels around x = 400, with a tree as far
// out as (770, 600), so the layout suits a picture of about 800 by 600.
void DrawLoadingScreen(cairo_t* cr, int width, int height, const PictureParams&) {
  cairo_rectangle(cr, 0, 0, width, height);
  FillGradient(cr, Hex(0x6EC1EC), kSkyLight, 0, height * 0.62);
  cairo_new_path(cr);
  for (int i = 4; i >= 1; --i) {  // sun, upper left
    // The halo's circles have radii of 86, 72, 58 and 44, so their thin coats add up towards the
    // disc of 34 painted over them.
    cairo_arc(cr, 96, 86, 30 + 14 * i, 0, 2 * M_PI);
    SetColour(cr, kGoldLight, 0.12);
    cairo_fill(cr);
  }
  cairo_arc(cr, 96, 86, 34, 0, 2 * M_PI);
  Solid(cr, kGoldLight, kGold, 52, 120, 3);
  Cloud(cr, 250, 215, 0.9);
  Cloud(cr, 640, 200, 1.1);
  Cloud(cr, 520, 60, 0.6);

  const double far[][2] = {{150, 372}, {330, 396}, {520, 360}, {700, 384}};
  Hill(cr, width, 400, far, 4, Hex(0xA8D46C), Hex(0x7DB546), height);
  DrawTree(cr, 120, 392, 0.55);
  DrawTree(cr, 176, 380, 0.5);
  DrawHouse(cr, 655, 386, 0.6);
  DrawTree(cr, 728, 388, 0.5);
  // The cat must come before the near hill, which then hides its chin: the head reaches down to
  // 440 + 33 * 0.9, about 470, while the ridge is already at 463 by x = 530 and still rising.
  DrawCatHead(cr, 560, 440, 0.9);  // peeking over the near hill
  const double near[][2] = {{180, 455}, {420, 478}, {640, 448}};
  Hill(cr, width, 470, near, 3, kMeadowLight, kMeadowDark, height);
  // an earth path across the meadow
  cairo_new_path(cr);
  cairo_move_to(cr, 310, height + 10);
  cairo_curve_to(cr, 360, 540, 470, 520, 446, 468);
  cairo_curve_to(cr, 520, 520, 440, 560, 490, height + 10);
  cairo_close_path(cr);
  Solid(cr, kEarth, kEarthDark, 470, height, 2.5);

  DrawGoldPile(cr, 150, 560, 1.3);
  DrawFishPile(cr, 640, 560, 1.3);
  DrawTree(cr, 40, 590, 1.0);
  DrawTree(cr, 770, 600, 1.05);

  DrawTitleText(cr, 400, 132, 92);
  DrawPanel(cr, 205, 238, 390, 94, 18);
  TextStyle label;
  label.size = 20;
  label.outline = 2.5;
  DrawText(cr, "Loading...", 400, 260, label);
  // DrawNamePicture has a trough of the same 306 by 30 for the same progress row, so a change of
  // size here has to be made there too.
  DrawTrough(cr, 244, 281, 306, 30);
}

void DrawProgressPiece(cairo_t* cr, int width, int height, const PictureParams&) {
  cairo_new_path(cr);
  // The inset of 2 leaves room for the outer half of the 1.6 outline, which would otherwise be cut
  // at the picture's edge.
  PathRoundRect(cr, 2, 2, width - 4, height - 4, 5);
  FillGradient(cr, kGoldLight, kGoldDark, 2, height - 2);
  StrokeOutline(cr, 1.6);
  cairo_new_path(cr);
  PathRoundRect(cr, 5, 4.5, width - 10, (height - 8) * 0.4, 3);
  SetColour(cr, kWhite, 0.55);
  cairo_fill(cr);
}

void DrawNamePicture(cairo_t* cr, int width, int, const PictureParams&) {
  // Shown centred on the name point; the progress row of the loading screen runs through its trough.
  DrawCatHead(cr, width / 2.0, 62, 0.9);
  DrawTitleText(cr, width / 2.0, 150, 68);
  // The panel and the trough are both centred on x = 277 by fixed numbers, while the head and
  // title follow width / 2, so they line up at a width of 554.
  DrawPanel(cr, 106, 240, 342, 54, 16);
  DrawTrough(cr, 124, 258, 306, 30);
}

// Centres the badge and words across the width, but their heights are fixed, down to the last line
// at 236.
void DrawStudioLogo(cairo_t* cr, int width, int, const PictureParams&) {
  const double cx = width / 2.0, cy = 88;
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 70, 0, 2 * M_PI);
  // The shadow is laid from the circle's path before the fill, so the badge covers the part of it
  // that falls inside.
  DropShadow(cr, 3, 4, 0.4);
  FillGradient(cr, kPanelTop, kPanelBottom, cy - 70, cy + 70);
  StrokeOutline(cr, 9);
  StrokeOutline(cr, 5, kGold);
  cairo_new_path(cr);
  // a round little raven on a branch
  cairo_move_to(cr, cx - 52, cy + 34);
  cairo_curve_to(cr, cx - 20, cy + 26, cx + 20, cy + 30, cx + 54, cy + 22);
  // An open curve becomes an outlined branch through two strokes: the dark one of 9 shows 2 on
  // either side of the wood of 5.
  StrokeOutline(cr, 9);
  StrokeOutline(cr, 5, kWood);
  cairo_new_path(cr);
  Ellipse(cr, cx - 4, cy + 4, 30, 26);
  Solid(cr, Hex(0x3A3550), Hex(0x17141F), cy - 22, cy + 30, 3);
  cairo_move_to(cr, cx - 26, cy + 10);  // tail
  cairo_line_to(cr, cx - 50, cy + 24);
  cairo_line_to(cr, cx - 28, cy + 24);
  cairo_close_path(cr);
  Solid(cr, Hex(0x3A3550), Hex(0x17141F), cy + 10, cy + 24, 3);
  cairo_arc(cr, cx + 18, cy - 22, 17, 0, 2 * M_PI);  // head
  Solid(cr, Hex(0x45405E), Hex(0x1C1926), cy - 39, cy - 5, 3);
  cairo_move_to(cr, cx + 32, cy - 28);  // beak
  cairo_line_to(cr, cx + 52, cy - 20);
  cairo_line_to(cr, cx + 32, cy - 14);
  cairo_close_path(cr);
  Solid(cr, kGoldLight, kGold, cy - 28, cy - 14, 2.5);
  cairo_arc(cr, cx + 22, cy - 25, 4.5, 0, 2 * M_PI);
  SetColour(cr, kWhite);
  cairo_fill(cr);
  cairo_arc(cr, cx + 23, cy - 25, 2.2, 0, 2 * M_PI);
  SetColour(cr, kOutline);
  cairo_fill(cr);
  Ellipse(cr, cx - 12, cy - 8, 10, 6);
  SetColour(cr, kWhite, 0.2);
  cairo_fill(cr);

  TextStyle word;
  word.size = 50;
  word.outline = 4;
  word.shadow = 3;
  word.bottom = Hex(0xDCE4F5);
  DrawText(cr, "Corvendelle", cx, 196, word);
  TextStyle games;
  games.size = 20;
  games.outline = 2.5;
  games.top = kGoldLight;
  games.bottom = kGold;
  DrawText(cr, "G A M E S", cx, 236, games);
}

// The scene is measured up from the bottom edge and the title down from the top, so a change of
// height alters the gap between them. The meadow's half-width is 0.42 of the width while the tree
// stands 250 left of centre, so below about 600 wide the tree would stand off the grass.
void DrawTitleLogo(cairo_t* cr, int width, int height, const PictureParams&) {
  const double cx = width / 2.0;
  DrawCatHead(cr, cx - 8, height - 104, 0.85);  // peeking over the meadow
  cairo_new_path(cr);
  Ellipse(cr, cx, height - 46, width * 0.42, 40);
  Solid(cr, kMeadowLight, kMeadowDark, height - 86, height - 6, 3);
  DrawTree(cr, cx - 250, height - 52, 0.8);
  DrawHouse(cr, cx + 215, height - 50, 0.75);
  DrawGoldPile(cr, cx - 130, height - 36, 1.1);
  DrawFishPile(cr, cx + 90, height - 34, 1.1);
  DrawTitleText(cr, cx, 104, 100);
}

void DrawAppIcon(cairo_t* cr, int width, int, const PictureParams&) {
  // Drawn on a 256-unit square; the frame keeps at least a pixel's width at the small sizes.
  const double s = width / 256.0;
  // The minimum widths are turned into units of the 256 square. At 16 pixels s is 0.0625, so the
  // frame is 1.1 / s = 17.6 units, or 1.1 pixels, where 6 units would be 0.375. From 47 pixels up
  // the frame stays at 6 units.
  const double frame = std::max(6.0, 1.1 / s), meadow = std::max(4.0, 0.8 / s);
  cairo_scale(cr, s, s);
  cairo_new_path(cr);
  PathRoundRect(cr, 12, 12, 232, 232, 48);
  FillGradient(cr, kSkyLight, kSky, 12, 150);
  cairo_save(cr);
  // The clip takes the rounded square still left from the gradient and keeps the wide meadow
  // inside it. The restore ends the clip before the cat and the bars are drawn.
  cairo_clip(cr);
  Ellipse(cr, 128, 250, 190, 84);  // the meadow the cat peeks over
  Solid(cr, kMeadowLight, kMeadowDark, 166, 250, meadow);
  cairo_restore(cr);
  DrawCatHead(cr, 128, 120, 1.85);
  GoldBar(cr, 58, 214, 2.1);
  GoldBar(cr, 128, 222, 2.1);
  cairo_new_path(cr);
  // The clip used up the first path, so the square is laid again. Stroked last, the frame covers
  // the edges of the sky and meadow.
  PathRoundRect(cr, 12, 12, 232, 232, 48);
  StrokeOutline(cr, frame);
  cairo_new_path(cr);
}

// Draws the left end, middle or right end of a button for one style and look. Both p.piece and
// p.look select by number, and p.piece must be 0 to 2 because it indexes the table of extents
// unchecked.
void DrawButtonPiece(cairo_t* cr, int, int, const PictureParams& p) {
  // The caption's line centre lies 5 pixels above the pieces' centre; the bar is centred on it.
  const bool pressed = p.look == 2, hover = p.look == 1, disabled = p.look == 3;
  // The bar's centre is 6 + 42 / 2 = 27, which is 5 above the centre of a piece 64 high. A pressed
  // bar sits 2 lower.
  const double top = 6 + (pressed ? 2 : 0), h = 42;
  Rgb light = p.style == 0 ? Hex(0x5570C0) : kMeadowLight, dark = p.style == 0 ? kPanelBottom : kMeadowDark;
  Rgb trim = kGold, trimLight = kGoldLight;
  if (hover) light = Mix(light, kWhite, 0.12), dark = Mix(dark, kWhite, 0.06), trim = kGoldLight;
  if (pressed) light = Mix(light, kOutline, 0.25), dark = Mix(dark, kOutline, 0.2), trimLight = kGold;
  // The greys replace the colours outright, so a disabled button looks the same in either style.
  if (disabled) light = Hex(0x9AA1A8), dark = Hex(0x5E646B), trim = Hex(0xB9BEC3), trimLight = Hex(0xDADDE0);
  // An end that joins another piece runs far past the edge, so its rounding stays out of sight and
  // the seam is straight. With a radius of 21, the left piece's bar is straight up to 179 and the
  // middle one's up to 243.
  const double extents[3][2] = {{4, 200}, {-200, 264}, {-200, 28}};
  ButtonBar(cr, extents[p.piece][0], extents[p.piece][1], top, h, light, dark, trim, trimLight, hover, pressed);
}

}  // namespace datagen
