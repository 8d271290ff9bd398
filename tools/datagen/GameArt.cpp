/*
 * Draws the game's pictures as vector figures: characters, scenery, treasure, items, effects, HUD,
 * menu and editor art. The public functions take kind, state and direction from PictureParams, and
 * looping motion turns the frame number into a phase ph that starts at 0 and stays below 1, so the
 * last frame leads back to the first. A character gets its colours from CoatOf and its body
 * offsets from PoseOf before the figure functions draw it from back to front. Hints, menu pages
 * and editor buttons reuse these drawings at other sizes. Everything shares the context's current
 * path, so a shape starts by clearing what came before.
 */
#include "tools/datagen/GameArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/datagen/Canvas.h"

namespace datagen {

using namespace palette;

namespace {

// One full turn in radians. The sine of kTau times a phase passes through one whole cycle, so an
// animation built on it closes without a jump.
constexpr double kTau = 2 * M_PI;

// Screen direction of the eight-direction index: left, right, up, down, down-left, down-right, up-left,
// up-right.
void Facing(int direction, double& fx, double& fy) {
  // Screen y grows downward, so up is -1. The diagonals are (1, 1) pairs and not of unit length:
  // callers use the parts as signs and as small factors, and test them for exactly 0 or 1.
  static const double kDirs[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  // The mask keeps the index inside the table: 8 wraps round to 0.
  fx = kDirs[direction & 7][0];
  fy = kDirs[direction & 7][1];
}

// Adds a circle to the path without clearing it, so several can be filled as one shape. The new
// sub-path stops cairo from joining the circle to the previous point with a line.
void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, kTau);
}

// Uses the path up, unlike FillGradient and StrokeOutline, which keep it. An outline has to come
// before this call or lay its path again.
void Fill(cairo_t* cr, Rgb c, double alpha = 1.0) {
  SetColour(cr, c, alpha);
  cairo_fill(cr);
}

// Throws away the path in progress, so it must not be called while another shape is being built.
// It also leaves the round cap set on the context.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c, double alpha = 1.0) {
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  StrokeOutline(cr, width, c, alpha);
  cairo_new_path(cr);
}

// A limb: a dark edge under a coloured core, so it reads at small sizes.
void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c) {
  // Two pixels wider than the core laid over it, so one pixel of dark shows along each side: a
  // limb of 4 rests on a line of 6.
  Line(cr, x0, y0, x1, y1, width + 2, kOutline);
  Line(cr, x0, y0, x1, y1, width, c);
}

// Ten points, outer and inner by turns, with turn in radians. The quarter turn taken off puts the
// first tip at the top: for turn 0 point 0 is (cx, cy - r), and point 1 follows 36 degrees on at
// 0.45 r.
void Star(cairo_t* cr, double cx, double cy, double r, double turn, Rgb fill) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    const double a = turn + i * M_PI / 5 - M_PI / 2, rr = i % 2 ? r * 0.45 : r;
    if (i == 0)
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
  SetColour(cr, fill);
  cairo_fill_preserve(cr);
  StrokeOutline(cr, 1.2);
  cairo_new_path(cr);
}

// The flame stands on y = base and its tip is at base - h, so base 30 and height 22 put it at 8.
// Sway moves the tip by one and a half times its value while the foot stays put, which makes it
// flicker.
void Flame(cairo_t* cr, double cx, double base, double h, double sway) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - h * 0.35, base);
  cairo_curve_to(cr, cx - h * 0.45, base - h * 0.5, cx + sway, base - h * 0.7, cx + sway * 1.5, base - h);
  cairo_curve_to(cr, cx + h * 0.2, base - h * 0.6, cx + h * 0.5, base - h * 0.4, cx + h * 0.35, base);
  cairo_close_path(cr);
  FillGradient(cr, Hex(0xFFE066), Hex(0xE8501E), base - h, base, 0.9);
  cairo_new_path(cr);
}

void Words(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb top = kWhite,
           Rgb bottom = kWhite, bool bold = true) {
  TextStyle style;
  style.size = size;
  style.bold = bold;
  style.top = top;
  style.bottom = bottom;
  // The edge grows with the letters but does not fall below 1.5: size 9 would give 1 and gets 1.5,
  // size 27 gets 3.
  style.outline = std::max(1.5, size / 9);
  DrawText(cr, text, cx, cy, style);
}

// Lines of words separated by '\n', centred one under the other around cy.
void Paragraph(cairo_t* cr, const char* text, double cx, double cy, double size, double spacing) {
  if (!text) return;
  // Starts with one empty line, so a text without breaks is one line. Two breaks in a row make an
  // empty line that draws nothing but keeps its height.
  std::vector<std::string> lines(1);
  for (const char* c = text; *c; ++c)
    if (*c == '\n')
      lines.emplace_back();
    else
      lines.back() += *c;
  const double top = cy - (lines.size() - 1) * spacing / 2;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty()) Words(cr, lines[i], cx, top + i * spacing, size, kWhite, Hex(0xF3ECD8), false);
}

// ---- Characters ----

struct Coat {
  // For head 1 the fur colours serve as skin while cloth colours the cap, body and arms. For head
  // 2 the cloth shows as the collar.
  Rgb fur, furDark, belly;
  int head;  // 0 cat, 1 person, 2 dog
  Rgb cloth, clothDark;
};

// A subject without a case of its own gets the grey cat's coat.
Coat CoatOf(int subject) {
  switch (subject) {
    case kWorkerVorlo:
      return {Hex(0xF2C9A0), Hex(0xC9936A), Hex(0xF2C9A0), 1, Hex(0x3F6FC4), Hex(0x263F7A)};
    case kWorkerFriend:
      return {Hex(0xE8B58A), Hex(0xB5825A), Hex(0xE8B58A), 1, Hex(0x4E9A3A), Hex(0x2E5E22)};
    case kGuardDog:
      return {Hex(0xA86B3C), Hex(0x6E4222), kCream, 2, Hex(0xC8452F), Hex(0x8A2A1C)};
    default:
      return {Hex(0x9AA0A8), Hex(0x5F656D), Hex(0xE6E8EA), 0, Hex(0x2B2B33), Hex(0x15151A)};
  }
}

struct Pose {
  // The defaults are a figure standing still. Bob and lift are pixels upward, angle is in radians
  // and inflate scales the body. Swing and crouch are factors the figure multiplies by its own
  // pixel distances: swing 1 is a walking step, crouch 1 a full crouch.
  double bob = 0, swing = 0, crouch = 0, angle = 0, inflate = 1, lift = 0;
  bool eyesClosed = false, dizzy = false, mouthOpen = false, alert = false, onFire = false, armsUp = false;
  int carry = 0;  // 1 a gold bar, 2 a fish, held above the head; 3, 4 the same held low
};

// Turns an action and its phase into body offsets. An action without a case gives the resting
// pose. Sleeping and the lying half of falling asleep do not come here: DrawCharacterFrame handles
// them first.
Pose PoseOf(int action, double ph) {
  Pose p;
  const double s = std::sin(kTau * ph);
  switch (action) {
    case kActWalk:
      // One cycle holds two steps, left and right, and the absolute value lifts the body once in
      // each of them. Running uses the same scheme with longer strides.
      p.swing = s, p.bob = std::abs(s) * 1.5;
      break;
    case kActRun:
      p.swing = s * 1.6, p.bob = std::abs(s) * 2.5;
      break;
    case kActCarry:
    case kActCarry2:
      p.swing = s * 0.8, p.bob = std::abs(s) * 1.0, p.carry = action == kActCarry ? 1 : 2, p.armsUp = true;
      break;
    case kActTake:
    case kActTake2:
      // The crouch is deepest at half time, and that is the moment the load appears in the hands,
      // so it seems to be picked up from the ground.
      p.crouch = std::sin(M_PI * ph);
      p.carry = ph < 0.5 ? 0 : (action == kActTake ? 3 : 4);
      break;
    case kActAttention:
      p.bob = std::abs(s) * 2, p.alert = true;
      break;
    case kActStand:
      p.bob = s * 0.6;
      break;
    case kActFiring:
      p.swing = s * 1.7, p.bob = std::abs(s) * 2.5, p.onFire = true, p.armsUp = true;
      break;
    case kActFall:
      // The factor 1.4 ends the fall early: at phase 0.25 the figure leans 0.35 of a right angle,
      // about 32 degrees, and from about 0.71 on it lies flat for the frames that remain.
      p.angle = std::min(1.0, ph * 1.4) * M_PI / 2, p.eyesClosed = ph > 0.6;
      break;
    case kActFly:
      // Two full turns in the course of the flight, while the lift follows an arc that peaks at 14
      // pixels at half time and comes back to the ground at the end.
      p.angle = ph * 2 * kTau, p.lift = 14 * std::sin(M_PI * ph), p.armsUp = true;
      break;
    case kActShellShocked:
      p.crouch = 0.6, p.dizzy = true;
      break;
    case kActPumping:
      // Swells the body to 1.7 times its size at half time and lets it shrink back to 1 by the
      // end.
      p.inflate = 1 + 0.7 * std::sin(M_PI * ph), p.armsUp = true;
      break;
    case kActAttack:
      p.lift = 8 * std::sin(M_PI * ph), p.swing = 1.2, p.mouthOpen = true;
      break;
    default:
      break;
  }
  return p;
}

// Kinds 1 and 3 draw the same bar and kinds 2 and 4 the same fish; the high or low position is the
// caller's choice. Kind 0 draws nothing.
void DrawCarried(cairo_t* cr, int kind, double x, double y) {
  if (kind == 1 || kind == 3) DrawGoldBar(cr, x - 10, y + 4, 0.6);
  if (kind == 2 || kind == 4) DrawSilverFish(cr, x, y, 0.5, false);
}

void DrawHead(cairo_t* cr, const Coat& c, const Pose& p, double hx, double hy, double fx, double fy) {
  // The three upward directions show the back of the head: cap and ears are still drawn, then the
  // function returns before the face.
  const bool back = fy < 0;
  // ears behind the head
  if (c.head == 0) {
    for (int side = -1; side <= 1; side += 2) {
      // The pointed ears come before the skull, which covers their roots. An alert figure pricks
      // them from 14 to 17 pixels above the middle of the head.
      const double ex = hx + side * 7 + fx, tip = p.alert ? 17 : 14;
      cairo_new_path(cr);
      cairo_move_to(cr, ex - 5, hy - 7);
      cairo_line_to(cr, ex + side * 2, hy - tip);
      cairo_line_to(cr, ex + 5, hy - 6);
      cairo_close_path(cr);
      FillSolid(cr, c.fur, c.furDark, hy - tip, hy - 6, 1.5);
    }
  }
  cairo_new_path(cr);
  Circle(cr, hx, hy, c.head == 1 ? 10.5 : 11.5);
  FillSolid(cr, Mix(c.fur, kWhite, 0.15), c.furDark, hy - 12, hy + 12, 1.8);
  if (c.head == 2) {  // floppy ears
    for (int side = -1; side <= 1; side += 2) {
      cairo_new_path(cr);
      // These ears hang over the skull, so they come after it. When alert they ride 3 pixels
      // higher.
      PathEllipse(cr, hx + side * 10 + fx * 2, hy - 1 + (p.alert ? -3 : 0), 4, 7.5);
      FillSolid(cr, c.furDark, Mix(c.furDark, kOutline, 0.3), hy - 9, hy + 7, 1.4);
    }
  }
  if (c.head == 1) {  // a cap, its peak toward the facing side
    cairo_new_path(cr);
    cairo_arc(cr, hx, hy - 2, 10.5, M_PI, kTau);
    cairo_close_path(cr);
    FillSolid(cr, Mix(c.cloth, kWhite, 0.35), c.cloth, hy - 13, hy - 2, 1.5);
    if (!back) {
      cairo_new_path(cr);
      PathEllipse(cr, hx + fx * 6, hy - 2, 8, 2.5);
      FillSolid(cr, c.cloth, c.clothDark, hy - 4, hy, 1.2);
    }
  }
  if (back) {
    if (c.head == 0) Line(cr, hx - 3, hy - 8, hx - 2, hy - 3, 2, c.furDark);
    return;
  }
  // The face slides toward the facing side, and parts that stand out more slide further: with 4
  // pixels for the eyes, the muzzle moves 5.2 and the nose 6, which makes the round head look
  // turned.
  const double ox = fx * 4;
  if (c.head == 0) {  // the thief's mask
    cairo_new_path(cr);
    PathRoundRect(cr, hx + ox - 10, hy - 4, 20, 7, 3.5);
    Fill(cr, Hex(0x22232A), 0.9);
  }
  if (c.head != 1) {  // muzzle
    cairo_new_path(cr);
    PathEllipse(cr, hx + ox * 1.3, hy + 5, 6, 4);
    Fill(cr, c.belly);
  }
  for (int side = -1; side <= 1; side += 2) {
    // Facing left, fx is -1 and the eye with side 1 is skipped. On the downward diagonals fy is 1,
    // so both eyes stay.
    if (fx != 0 && fy == 0 && side == -fx) continue;  // in profile the far eye hides
    const double ex = hx + ox + side * 4.2, ey = hy - 1;
    if (p.eyesClosed) {
      Line(cr, ex - 2, ey, ex + 2, ey, 1.4, kOutline);
    } else if (p.dizzy) {
      cairo_new_path(cr);
      cairo_arc(cr, ex, ey, 2.2, 0, 1.6 * kTau);
      StrokeOutline(cr, 1.1);
      cairo_new_path(cr);
    } else {
      cairo_new_path(cr);
      PathEllipse(cr, ex, ey, 2.4, 2.8);
      Fill(cr, kWhite);
      cairo_new_path(cr);
      // The pupil shifts 0.8 of a pixel toward the facing side, so the figure looks where it goes.
      Circle(cr, ex + fx * 0.8, ey + 0.3, 1.4);
      Fill(cr, kOutline);
    }
  }
  cairo_new_path(cr);  // nose
  Circle(cr, hx + ox * 1.5, hy + 3.5, 1.6);
  Fill(cr, c.head == 1 ? Hex(0xD98C6A) : Hex(0x2B1A10));
  if (p.mouthOpen) {
    cairo_new_path(cr);
    PathEllipse(cr, hx + ox * 1.4, hy + 7.5, 3, 2.2);
    Fill(cr, Hex(0x7A1E1E));
  }
}

// Works on a fixed 64 x 64 grid with the middle at x = 32 and the soles at y = 56. The order of
// drawing is the depth: tail, legs, body, arms, head and at last the load, each covering the
// joints of the one before.
void DrawStandingFigure(cairo_t* cr, const Coat& c, const Pose& p, double fx, double fy) {
  const double footY = 56, cx = 32;
  // Crouching lowers the upper parts more than the lower ones while the feet stay: at crouch 1 the
  // hips go from 46 to 51, the body from 39 to 45 and the head from 24 to 33, so the figure is
  // pressed together.
  const double hipY = 46 - p.bob + p.crouch * 5, bodyY = 39 - p.bob + p.crouch * 6;
  const double headY = 24 - p.bob + p.crouch * 9;
  // tail behind the body, opposite to the facing side
  if (c.head != 1) {
    // Seen from the front or the back there is no opposite side, and the tail goes to the right.
    const double tx = fx != 0 ? -fx : 1;
    cairo_new_path(cr);
    cairo_move_to(cr, cx + tx * 6, bodyY + 6);
    cairo_curve_to(cr, cx + tx * 16, bodyY + 4, cx + tx * 18, bodyY - 8, cx + tx * 13, bodyY - 14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    StrokeOutline(cr, 5.5);
    StrokeOutline(cr, 3.2, c.head == 0 ? c.fur : c.furDark);
    cairo_new_path(cr);
  }
  // legs
  for (int i = 0; i < 2; ++i) {
    const double side = i == 0 ? -1 : 1, step = (i == 0 ? 1 : -1) * p.swing;
    // The legs step in opposite directions, and the one stepping forward is raised. Facing right
    // with swing 1, the first foot is at 27.5 + 4 = 31.5 and lifted to 54, the second at 36.5 - 4
    // = 32.5 on the ground at 56. Seen from front or back the step is cut to 0.4 of that.
    const double fxOff = cx + side * 4.5 + (fx != 0 ? fx : 0.4) * step * 4, fyOff = footY - std::max(0.0, step) * 2;
    Limb(cr, cx + side * 4, hipY, fxOff, fyOff - 2, 4.2, c.head == 1 ? c.clothDark : c.furDark);
    cairo_new_path(cr);
    PathEllipse(cr, fxOff + fx * 1.5, fyOff - 1, 3.5, 2.2);
    FillSolid(cr, c.head == 1 ? Hex(0x5A3A22) : c.fur, c.furDark, fyOff - 3, fyOff + 1, 1.2);
  }
  // body
  cairo_save(cr);
  // The body is drawn around its own middle so that inflate swells it evenly in all directions.
  // Legs and head lie outside this scaling and keep their size.
  cairo_translate(cr, cx, bodyY);
  cairo_scale(cr, p.inflate, p.inflate);
  cairo_new_path(cr);
  PathEllipse(cr, 0, 0, 10, 11);
  if (c.head == 1)
    FillSolid(cr, Mix(c.cloth, kWhite, 0.2), c.clothDark, -11, 11, 1.8);
  else
    FillSolid(cr, Mix(c.fur, kWhite, 0.1), c.furDark, -11, 11, 1.8);
  if (fy >= 0) {
    cairo_new_path(cr);
    PathEllipse(cr, fx * 2.5, 2, 5.5, 7);
    Fill(cr, c.head == 1 ? Mix(c.cloth, kWhite, 0.35) : c.belly, 0.9);
  }
  if (c.head == 2) {  // the guard's collar
    cairo_new_path(cr);
    // With y pointing down, angles from 0.2 to 0.8 of a half turn are the lower part of the
    // circle, so the collar hangs around the neck. Being inside the scaled block, it grows with
    // the body.
    cairo_arc(cr, 0, -12, 9, 0.2 * M_PI, 0.8 * M_PI);
    StrokeOutline(cr, 3, c.cloth);
    cairo_new_path(cr);
  }
  cairo_restore(cr);
  // arms
  for (int side = -1; side <= 1; side += 2) {
    // The shoulders move out with an inflated body, so the arms stay attached to its sides.
    const double sx = cx + side * 8 * p.inflate, sy = bodyY - 5;
    double hx = sx + side * 3 - (fx != 0 ? fx * p.swing * 3 * side : 0), hy = sy + 9;
    // The later line wins: raised hands go beside the top of the head, just under a load held
    // there, and a load held low overrides both that and the walking swing.
    if (p.armsUp) hx = cx + side * 7, hy = headY - 12;
    if (p.carry >= 3) hx = cx + side * 6 + fx * 6, hy = footY - 10;
    Limb(cr, sx, sy, hx, hy, 3.4, c.head == 1 ? c.cloth : c.fur);
  }
  DrawHead(cr, c, p, cx + fx * 2, headY, fx, fy);
  if (p.carry == 1 || p.carry == 2) DrawCarried(cr, p.carry, cx, headY - 17);
  if (p.carry >= 3) DrawCarried(cr, p.carry, cx + fx * 6, footY - 10);
}

// Draws the body, the curled tail and the head on the same 64 x 64 grid as the standing figure. A
// direction without a sideways part counts as right: then the body is centred at x = 29, the tail
// starts at 14 and the head is at 45. Breath widens the body by that many pixels and raises it by
// half as much.
void DrawLyingFigure(cairo_t* cr, const Coat& c, double breath, bool eyesClosed, double fx) {
  const double dir = fx < 0 ? -1 : 1;
  cairo_new_path(cr);
  PathEllipse(cr, 32 - dir * 3, 47, 17 + breath, 9 + breath * 0.5);
  FillSolid(cr, Mix(c.fur, kWhite, 0.1), c.furDark, 38, 56, 1.8);
  cairo_new_path(cr);  // tail curled around
  cairo_move_to(cr, 32 - dir * 18, 48);
  cairo_curve_to(cr, 32 - dir * 22, 56, 32 - dir * 6, 60, 32 + dir * 4, 56);
  StrokeOutline(cr, 5);
  StrokeOutline(cr, 3, c.furDark);
  cairo_new_path(cr);
  Pose p;
  p.eyesClosed = eyesClosed;
  // A downward direction is passed whatever way the figure faced, so that the face is drawn and
  // both eyes show.
  DrawHead(cr, c, p, 32 + dir * 13, 44, dir, 1);
}

}  // namespace

// The cell size is not read: the figure fills a fixed 64 x 64 grid, and a caller that wants
// another place or size moves and scales the context first.
void DrawCharacterFrame(cairo_t* cr, int, int, int frame, int frames, const PictureParams& params) {
  const Coat coat = CoatOf(params.subject);
  const double ph = frames > 0 ? double(frame) / frames : 0;
  double fx, fy;
  Facing(params.direction, fx, fy);
  const int action = params.action;
  // Drawn before the figure's own transform, so the shadow stays on the ground while the figure
  // jumps, flies or falls over.
  DrawGroundShadow(cr, 32, 56, 13, 4);
  if (action == kActSleep) {
    DrawLyingFigure(cr, coat, std::sin(kTau * ph) * 0.8, true, fx);
    return;
  }
  // Falling asleep has two halves: first a deepening crouch, then the lying figure. With 8 frames,
  // frames 0 to 3 crouch by 0, 0.25, 0.5 and 0.75, frames 4 to 6 lie with open eyes and frame 7
  // has them closed.
  if (action == kActToSleep && ph >= 0.5) {
    DrawLyingFigure(cr, coat, 0, ph > 0.75, fx);
    return;
  }
  Pose pose = PoseOf(action, ph);
  if (action == kActToSleep) pose.crouch = ph * 2;
  cairo_save(cr);
  // Moves the origin to the middle of the body at (32, 40), turns there and moves back, so the
  // figure spins about itself and not about the corner of the cell. The lift is applied outside
  // the turn and therefore points straight up at any angle.
  cairo_translate(cr, 32, 40 - pose.lift);
  // A figure facing left turns the other way, so it falls toward the side it faces.
  cairo_rotate(cr, (fx < 0 ? -1 : 1) * pose.angle);
  cairo_translate(cr, -32, -40);
  // One flame goes behind the figure and a smaller one in front of it, which makes the fire seem
  // to surround it. Sine and cosine keep the two from swaying together.
  if (pose.onFire) Flame(cr, 32 - fx * 6, 30 - pose.bob, 22, std::sin(kTau * ph) * 4);
  DrawStandingFigure(cr, coat, pose, fx, fy);
  if (pose.onFire) Flame(cr, 32 + fx * 2, 16 - pose.bob, 14, std::cos(kTau * ph) * 3);
  cairo_restore(cr);
  // Signs above the head come after the restore, so they stay upright however the body is turned.
  if (pose.alert) Words(cr, "!", 32 + 14, 8 - pose.bob, 14, kGoldLight, kGold);
  if (pose.dizzy)
    for (int i = 0; i < 3; ++i) {
      // Three stars a third of a turn apart run once around a flat ellipse, 13 wide and 4 high,
      // which reads as a ring seen from the side.
      const double a = kTau * (ph + i / 3.0);
      Star(cr, 32 + 13 * std::cos(a), 10 + 4 * std::sin(a), 3.5, a, kGoldLight);
    }
}

void DrawElephantFrame(cairo_t* cr, int, int, int frame, int frames, const PictureParams&) {
  // The elephant is drawn at fixed coordinates and faces right. The body rises by up to 3 pixels,
  // twice in each loop, and head, ear, trunk and tusk subtract the same bob so that they stay
  // joined to it.
  const double ph = double(frame) / std::max(1, frames), s = std::sin(kTau * ph), bob = std::abs(s) * 3;
  const Rgb skin = Hex(0xA7AEB8), dark = Hex(0x6D747E);
  DrawGroundShadow(cr, 64, 112, 40, 8);
  for (int i = 0; i < 4; ++i) {  // legs, front pair and hind pair swinging against each other
    // The legs stand at 42, 52, 78 and 88. Odd and even ones get opposite signs, so in each pair
    // one leg goes forward while the other goes back.
    const double lx = i < 2 ? 42 + i * 10 : 78 + (i - 2) * 10, swing = (i % 2 ? 1 : -1) * s * 7;
    cairo_new_path(cr);
    // The top follows the body while the foot lifts half as far: at bob 3 the leg runs from 77 to
    // 110.5 instead of 80 to 112.
    PathRoundRect(cr, lx - 6 + swing * 0.5, 80 - bob, 12, 32 + bob * 0.5, 5);
    FillSolid(cr, i % 2 ? skin : dark, dark, 80, 112, 2);
  }
  cairo_new_path(cr);
  PathEllipse(cr, 60, 70 - bob, 34, 24);
  FillSolid(cr, Mix(skin, kWhite, 0.15), dark, 46 - bob, 94 - bob, 2.5);
  cairo_new_path(cr);  // head to the right, with its trunk swinging
  Circle(cr, 96, 58 - bob, 18);
  FillSolid(cr, Mix(skin, kWhite, 0.2), dark, 40 - bob, 76 - bob, 2.5);
  cairo_new_path(cr);
  cairo_move_to(cr, 108, 62 - bob);
  // The root of the trunk is fixed to the head and the sway grows toward the tip, 4 pixels at the
  // bend and 6 at the end.
  cairo_curve_to(cr, 120, 74 - bob, 118 + s * 4, 90 - bob, 112 + s * 6, 98 - bob);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Two strokes on the same kept path: 9 dark under 6 grey leaves an edge of 1.5 pixels on each
  // side.
  StrokeOutline(cr, 9);
  StrokeOutline(cr, 6, skin);
  cairo_new_path(cr);
  cairo_new_path(cr);  // ear
  PathEllipse(cr, 86, 58 - bob, 11, 15);
  FillSolid(cr, Hex(0xC3C9D1), dark, 43 - bob, 73 - bob, 2);
  cairo_new_path(cr);
  Circle(cr, 102, 52 - bob, 2.2);
  Fill(cr, kOutline);
  cairo_new_path(cr);  // tusk
  cairo_move_to(cr, 106, 68 - bob);
  cairo_curve_to(cr, 112, 74 - bob, 118, 72 - bob, 120, 68 - bob);
  StrokeOutline(cr, 3, kCream);
  cairo_new_path(cr);
}

// ---- Scenery ----

namespace {

// A soft blob crown of leaves: circles given as (dx, dy, r) around (x, y).
void Crown(cairo_t* cr, double x, double y, const double (*blobs)[3], int n, Rgb light, Rgb dark, double top,
           double bottom) {
  cairo_new_path(cr);
  for (int i = 0; i < n; ++i) Circle(cr, x + blobs[i][0], y + blobs[i][1], blobs[i][2]);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The stroke comes before the fill, which then covers its inner half and the lines where the
  // circles cross. What remains is one dark rim of 2 pixels around the whole crown.
  StrokeOutline(cr, 4);
  FillGradient(cr, light, dark, top, bottom);
  cairo_new_path(cr);
}

// Here w is half the width at the foot; the trunk narrows to 0.45 of it at the top. The curves
// bend within 10 pixels of either end, which flares the roots.
void Trunk(cairo_t* cr, double x, double base, double top, double w, Rgb light, Rgb dark) {
  cairo_new_path(cr);
  cairo_move_to(cr, x - w, base);
  cairo_curve_to(cr, x - w * 0.6, base - 10, x - w * 0.5, top + 10, x - w * 0.45, top);
  cairo_line_to(cr, x + w * 0.45, top);
  cairo_curve_to(cr, x + w * 0.5, top + 10, x + w * 0.6, base - 10, x + w, base);
  cairo_close_path(cr);
  FillSolid(cr, light, dark, top, base, 2);
}

}  // namespace

void DrawTreePicture(cairo_t* cr, int w, int, const PictureParams& p) {
  // The tree stands on y = 148 in the middle of the picture, and the crowns are given upward from
  // that foot.
  const double x = w / 2.0, base = 148;
  const int kind = p.subject;
  // Comes before the kind is looked at: the stump is the same for every tree and uses its own
  // small picture with fixed coordinates.
  if (p.action == 2) {  // the stump left after a fall, foot at (32, 40) of its own picture
    DrawGroundShadow(cr, 32, 40, 20, 6);
    cairo_new_path(cr);
    cairo_move_to(cr, 20, 40);
    cairo_line_to(cr, 22, 24);
    cairo_line_to(cr, 42, 24);
    cairo_line_to(cr, 44, 40);
    cairo_close_path(cr);
    FillSolid(cr, Mix(kWood, kWhite, 0.15), Mix(kWood, kOutline, 0.3), 24, 40, 2);
    cairo_new_path(cr);
    PathEllipse(cr, 32, 24, 10, 4);
    FillSolid(cr, Hex(0xE8C48A), Hex(0xC99E62), 20, 28, 1.5);
    cairo_new_path(cr);
    PathEllipse(cr, 32, 24, 5, 2);
    StrokeOutline(cr, 1, Hex(0x9C6B3C));
    cairo_new_path(cr);
    return;
  }
  // A burned tree keeps the silhouette of its kind and changes only in colour, gaining embers and
  // losing details such as apples and the marks on the birch.
  const bool burned = p.action == 1;
  const Rgb bark = burned ? Hex(0x4A3A30) : kWood, barkDark = burned ? Hex(0x221A15) : Mix(kWood, kOutline, 0.35);
  DrawGroundShadow(cr, x, base, 40, 12);
  // Each kind its own silhouette: round oak, pine, tall birch, apple tree.
  switch (kind) {
    case 1: {
      Trunk(cr, x, base, base - 40, 8, bark, barkDark);
      for (int tier = 0; tier < 3; ++tier) {
        // The tiers are drawn from the bottom up, each narrower and overlapping the one below: a
        // tier is 56 high but the next starts 30 above it. The last has its lower edge at base -
        // 86, a half width of 24 and its tip at base - 142.
        const double bottom = base - 26 - tier * 30, half = 44 - tier * 10;
        cairo_new_path(cr);
        cairo_move_to(cr, x - half, bottom);
        cairo_curve_to(cr, x - half * 0.4, bottom - 10, x - 8, bottom - 46, x, bottom - 56);
        cairo_curve_to(cr, x + 8, bottom - 46, x + half * 0.4, bottom - 10, x + half, bottom);
        cairo_close_path(cr);
        if (burned)
          FillSolid(cr, Hex(0x3A332E), Hex(0x1C1814), bottom - 56, bottom, 2.5);
        else
          FillSolid(cr, Hex(0x5FA64A), Hex(0x2F6B2A), bottom - 56, bottom, 2.5);
      }
      break;
    }
    case 2: {
      Trunk(cr, x, base, base - 90, 7, burned ? bark : Hex(0xF1EEE6), burned ? barkDark : Hex(0xB9B2A6));
      if (!burned)
        for (int i = 0; i < 5; ++i) Line(cr, x - 4, base - 12 - i * 16, x + 1, base - 14 - i * 16, 2, kOutline, 0.8);
      const double blobs[][3] = {{-16, -100, 20}, {14, -104, 19}, {0, -122, 22}, {-4, -84, 16}, {12, -80, 14}};
      Crown(cr, x, base, blobs, 5, burned ? Hex(0x40382F) : Hex(0xB5D957), burned ? Hex(0x1F1A16) : Hex(0x6C9E2E),
            base - 144, base - 66);
      break;
    }
    case 3: {
      Trunk(cr, x, base, base - 50, 9, bark, barkDark);
      const double blobs[][3] = {{-26, -76, 24}, {24, -78, 24}, {0, -100, 30}, {-4, -62, 22}, {16, -60, 18}};
      Crown(cr, x, base, blobs, 5, burned ? Hex(0x40382F) : kMeadowLight, burned ? Hex(0x1F1A16) : kMeadowDark,
            base - 130, base - 40);
      if (!burned) {
        // Places on the crown relative to the foot, like the blobs above; each apple gets its own
        // gradient around its middle so that all are lit alike.
        const double apples[][2] = {{-20, -80}, {14, -92}, {26, -66}, {-6, -58}, {4, -108}, {-30, -64}};
        for (auto& a : apples) {
          cairo_new_path(cr);
          Circle(cr, x + a[0], base + a[1], 5);
          FillSolid(cr, Hex(0xF05A3C), Hex(0xB02A1C), base + a[1] - 5, base + a[1] + 5, 1.4);
        }
      }
      break;
    }
    default: {
      Trunk(cr, x, base, base - 56, 10, bark, barkDark);
      const double blobs[][3] = {{-28, -70, 26}, {26, -72, 25}, {0, -96, 32}, {-10, -58, 22}, {14, -56, 20}};
      Crown(cr, x, base, blobs, 5, burned ? Hex(0x40382F) : kMeadowLight, burned ? Hex(0x1F1A16) : kMeadowDark,
            base - 128, base - 36);
      break;
    }
  }
  if (burned) {
    for (int i = 0; i < 6; ++i) {  // glowing embers
      cairo_new_path(cr);
      // The remainder scatters the heights without random numbers: for i from 0 to 5 it gives 0,
      // 7, 14, 21, 28 and 5, so the picture comes out the same every time.
      Circle(cr, x - 24 + i * 10, base - 70 - (i * 37 % 30), 2.2);
      Fill(cr, Hex(0xFF8A3C), 0.8);
    }
  } else {
    cairo_new_path(cr);
    Circle(cr, x - 14, base - 104, 10);
    Fill(cr, Hex(0xE6F5A0), 0.35);
  }
}

namespace {

// The walls of a house seen from the south-west: a left wall, a front wall and a roof, on a footprint whose
// ground diamond has its middle at (cx, base).
void HouseBody(cairo_t* cr, double cx, double base, int kind, bool destroyed) {
  static const uint32_t walls[5] = {0xF3E2BE, 0xE9D3A7, 0xF0EEE8, 0xDDB98A, 0xE7D8C4};
  static const uint32_t roofs[5] = {0xC8452F, 0x3B6FB0, 0x7A5AA8, 0x4E8A2A, 0xB06A2A};
  // Wall and roof tables are read with the same index, and kinds from 5 on start over with the
  // first colours.
  const Rgb wall = Hex(walls[kind % 5]), roof = Hex(roofs[kind % 5]);
  const double hw = 60, d = 30, wallH = kind == 3 ? 48 : 56;
  // corners of the ground quad
  const double lx = cx - hw, rx = cx + hw, fy = base + d * 0.5, by = base - d * 0.5;
  // A destroyed house shares only its colours and its footprint with the standing one and returns
  // before any wall is drawn.
  if (destroyed) {
    cairo_new_path(cr);  // a heap of rubble with broken boards
    cairo_move_to(cr, lx, fy - 10);
    cairo_curve_to(cr, lx + 20, by - 30, rx - 30, by - 36, rx, fy - 12);
    cairo_line_to(cr, cx + 10, fy + 8);
    cairo_close_path(cr);
    FillSolid(cr, Mix(wall, kEarth, 0.4), Mix(wall, kOutline, 0.45), by - 36, fy + 8, 2);
    for (int i = 0; i < 5; ++i) {
      // The boards lie 22 apart, with their heights scattered by 0, 13, 6, 19 and 12. Even ones
      // rise by 10 toward their right end, odd ones drop by 8.
      const double bx = lx + 18 + i * 22, byy = fy - 18 - (i * 13 % 20);
      Limb(cr, bx, byy, bx + 18, byy - 10 + (i % 2) * 18, 4, i % 2 ? kWood : roof);
    }
    cairo_new_path(cr);  // the dark doorway where eyes shine
    PathEllipse(cr, cx - 20, base + 3, 14, 8);
    Fill(cr, Hex(0x1A120C), 0.9);
    return;
  }
  // left wall
  cairo_new_path(cr);
  // Left and front wall meet on the vertical edge at x = cx - 10, which is the corner nearest to
  // the viewer. Both use the same points there; moving one alone would open a gap.
  cairo_move_to(cr, lx, fy - d * 0.5);
  cairo_line_to(cr, cx - 10, fy);
  cairo_line_to(cr, cx - 10, fy - wallH);
  cairo_line_to(cr, lx, fy - d * 0.5 - wallH);
  cairo_close_path(cr);
  FillSolid(cr, wall, Mix(wall, kOutline, 0.2), fy - wallH - d, fy, 2);
  // front wall
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 10, fy);
  cairo_line_to(cr, rx, by + d * 0.2);
  cairo_line_to(cr, rx, by + d * 0.2 - wallH);
  cairo_line_to(cr, cx - 10, fy - wallH);
  cairo_close_path(cr);
  // Darker than the left wall over the same gradient span, which makes the corner between the two
  // readable.
  FillSolid(cr, Mix(wall, kOutline, 0.12), Mix(wall, kOutline, 0.32), fy - wallH - d, fy, 2);
  // roof: two slopes over the front wall's ridge
  const double ridgeY = fy - wallH - 44;
  cairo_new_path(cr);
  cairo_move_to(cr, lx - 8, fy - d * 0.5 - wallH + 4);
  cairo_line_to(cr, cx - 10 - 6, fy - wallH + 6);
  cairo_line_to(cr, cx + 14, ridgeY + 16);
  cairo_line_to(cr, lx + 18, ridgeY);
  cairo_close_path(cr);
  FillSolid(cr, Mix(roof, kWhite, 0.25), roof, ridgeY, fy - wallH + 6, 2);
  cairo_new_path(cr);
  // This slope shares the points at cx - 16 and cx + 14 with the one before it, so the two halves
  // join without a gap.
  cairo_move_to(cr, cx - 16, fy - wallH + 6);
  cairo_line_to(cr, rx + 8, by + d * 0.2 - wallH + 4);
  cairo_line_to(cr, rx - 16, ridgeY - 10);
  cairo_line_to(cr, cx + 14, ridgeY + 16);
  cairo_close_path(cr);
  FillSolid(cr, roof, Mix(roof, kOutline, 0.3), ridgeY - 10, fy - wallH + 6, 2);
  Line(cr, lx + 20, ridgeY + 2, cx + 12, ridgeY + 16, 2.5, kWhite, 0.4);
  // chimney
  cairo_new_path(cr);
  cairo_rectangle(cr, rx - 34, ridgeY - 18, 12, 22);
  FillSolid(cr, kStone, kStoneDark, ridgeY - 18, ridgeY + 4, 2);
  // door on the left wall, window on the front wall
  cairo_new_path(cr);
  PathRoundRect(cr, lx + 18, fy - d * 0.5 + 4 - 30, 16, 30, 5);
  FillSolid(cr, Mix(kWood, kWhite, 0.1), Mix(kWood, kOutline, 0.35), fy - 40, fy, 1.8);
  for (int i = 0; i < (kind == 2 ? 2 : 1); ++i) {
    // A second window, on kind 2, sits 34 to the right and 10 higher, roughly following the slant
    // of the front wall.
    const double wx = cx + 8 + i * 34, wy = fy - wallH * 0.72 - i * 10;
    cairo_new_path(cr);
    cairo_rectangle(cr, wx, wy - 4, 20, 18);
    FillSolid(cr, kSkyLight, kWater, wy - 4, wy + 14, 1.8);
    Line(cr, wx + 10, wy - 4, wx + 10, wy + 14, 1.5, kOutline);
  }
}

}  // namespace

void DrawHousePicture(cairo_t* cr, int w, int, const PictureParams& p) {
  cairo_save(cr);
  if (p.direction == 1) {  // the mirrored houses face the other way
    // Moving by the width and then flipping sends x to w - x, so the mirrored house stays inside
    // the picture: in one 200 wide, 30 lands on 170. The shadow is drawn after this and is
    // mirrored with it.
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  }
  DrawGroundShadow(cr, w / 2.0, 162, 76, 20);
  HouseBody(cr, w / 2.0, 160, p.subject, p.action == 1);
  cairo_restore(cr);
}

void DrawRockPicture(cairo_t* cr, int w, int, const PictureParams& p) {
  const double cx = w / 2.0, base = 76;
  DrawGroundShadow(cr, cx, base, 48, 12);
  const Rgb light = p.subject == 2 ? Hex(0xB7A58E) : kStone, dark = p.subject == 2 ? Hex(0x7D6A55) : kStoneDark;
  if (p.action == 1) {  // crumbled into a few stones
    // Each stone is x, y from the foot and a size s, drawn as an ellipse 1.2 s wide and 0.8 s high
    // to either side of its middle.
    const double stones[][3] = {{-30, -6, 10}, {-8, -4, 13}, {18, -8, 11}, {34, -2, 8}, {4, -18, 9}, {-20, -18, 7}};
    for (auto& st : stones) {
      cairo_new_path(cr);
      PathEllipse(cr, cx + st[0], base + st[1], st[2] * 1.2, st[2] * 0.8);
      FillSolid(cr, light, dark, base + st[1] - st[2], base + st[1] + st[2], 2);
    }
    return;
  }
  cairo_new_path(cr);
  // Three outlines of eight corners each, as offsets from the foot point with negative y upward.
  // The corners go round in order, so the path can simply be closed after the last.
  const double shapes[3][8][2] = {
      {{-44, 0}, {-40, -28}, {-18, -50}, {10, -56}, {34, -40}, {46, -12}, {36, 6}, {-20, 8}},
      {{-40, 2}, {-34, -20}, {-22, -36}, {4, -40}, {30, -30}, {44, -8}, {30, 8}, {-10, 10}},
      {{-46, 2}, {-36, -34}, {-10, -62}, {16, -58}, {38, -30}, {48, -4}, {30, 8}, {-24, 10}}};
  const auto& sh = shapes[p.subject % 3];
  cairo_move_to(cr, cx + sh[0][0], base + sh[0][1]);
  for (int i = 1; i < 8; ++i) cairo_line_to(cr, cx + sh[i][0], base + sh[i][1]);
  cairo_close_path(cr);
  FillSolid(cr, Mix(light, kWhite, 0.2), dark, base - 60, base + 10, 2.5);
  Line(cr, cx - 6, base - 40, cx + 8, base - 12, 2, dark, 0.7);
  Line(cr, cx + 8, base - 12, cx + 24, base - 4, 2, dark, 0.7);
  cairo_new_path(cr);
  PathEllipse(cr, cx - 16, base - 34, 10, 6);
  Fill(cr, kWhite, 0.3);
  if (p.subject == 1) {  // moss
    cairo_new_path(cr);
    PathEllipse(cr, cx + 10, base - 36, 16, 6);
    Fill(cr, kMeadow, 0.8);
  }
}

void DrawFencePicture(cairo_t* cr, int, int, const PictureParams& p) {
  // The ground line of each kind, from its left end to its right end (see objects.ini).
  const int kind = p.subject % 3;
  const bool stone = p.subject >= 3;
  double x0 = 16, y0 = 88, x1 = 112, y1 = 40;
  if (kind == 1) y0 = 40, y1 = 88;
  if (kind == 2) x0 = 40, y0 = 76, x1 = 88, y1 = 52;
  const double len = std::hypot(x1 - x0, y1 - y0);
  const int posts = std::max(2, int(len / 16) + 1);
  const double postH = stone ? 18 : 26;
  // Gives the point on the ground line at t, with 0 the left end and 1 the right end.
  auto at = [&](double t, double& x, double& y) { x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t; };
  if (stone) {  // a low wall of stones
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x1, y1 - postH);
    cairo_line_to(cr, x0, y0 - postH);
    cairo_close_path(cr);
    FillSolid(cr, kStone, kStoneDark, std::min(y0, y1) - postH, std::max(y0, y1), 2);
    for (int i = 0; i < posts * 2; ++i) {
      double x, y;
      // The half step puts each stone in the middle of its share of the wall, so none sticks out
      // at the ends. Even ones sit in the upper course and odd ones in the lower.
      at((i + 0.5) / (posts * 2), x, y);
      cairo_new_path(cr);
      PathEllipse(cr, x, y - postH * (i % 2 ? 0.3 : 0.7), 5, 3.5);
      FillSolid(cr, Mix(kStone, kWhite, 0.25), kStoneDark, y - postH, y, 1);
    }
    return;
  }
  // The rails come first so that the posts stand in front of them. They run 9 and 19 pixels above
  // the ground line, parallel to it.
  for (int rail = 0; rail < 2; ++rail) {
    const double h = rail == 0 ? 9 : 19;
    Limb(cr, x0, y0 - h, x1, y1 - h, 3.5, Mix(kWood, kWhite, 0.15));
  }
  for (int i = 0; i < posts; ++i) {
    double x, y;
    at(double(i) / (posts - 1), x, y);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 3, y);
    cairo_line_to(cr, x - 3, y - postH);
    cairo_line_to(cr, x, y - postH - 4);
    cairo_line_to(cr, x + 3, y - postH);
    cairo_line_to(cr, x + 3, y);
    cairo_close_path(cr);
    FillSolid(cr, Mix(kWood, kWhite, 0.2), Mix(kWood, kOutline, 0.3), y - postH - 4, y, 1.6);
  }
}

void DrawLakeFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p) {
  const double cx = w / 2.0, cy = h / 2.0, ph = double(frame) / std::max(1, frames);
  const double scales[4] = {1.0, 0.8, 0.58, 0.36};
  // Four sizes share one drawing: subject 0 has radii 104 and 50, subject 3 about 37 and 18. Bank
  // and ripples follow from these, so they shrink along.
  const double rx = 104 * scales[p.subject & 3], ry = 50 * scales[p.subject & 3];
  cairo_new_path(cr);  // the muddy bank
  PathEllipse(cr, cx, cy + 2, rx + 8, ry + 5);
  FillSolid(cr, kEarth, kEarthDark, cy - ry, cy + ry + 8, 2);
  cairo_new_path(cr);
  PathEllipse(cr, cx, cy, rx, ry);
  FillGradient(cr, kWater, kWaterDark, cy - ry, cy + ry);
  StrokeOutline(cr, 1.5, kWaterDark);
  cairo_new_path(cr);
  for (int i = 0; i < 4; ++i) {  // ripples drifting round
    // The ripples keep a quarter turn between them and go round once in each loop, on an ellipse
    // well inside the shore.
    const double a = kTau * (ph + i / 4.0);
    const double wx = cx + rx * 0.55 * std::cos(a), wy = cy + ry * 0.5 * std::sin(a);
    cairo_new_path(cr);
    cairo_move_to(cr, wx - 8 * scales[p.subject & 3] - 3, wy);
    cairo_curve_to(cr, wx - 3, wy - 3, wx + 3, wy - 3, wx + 8 * scales[p.subject & 3] + 3, wy);
    StrokeOutline(cr, 1.6, kWhite, 0.55);
  }
  cairo_new_path(cr);
  PathEllipse(cr, cx - rx * 0.35, cy - ry * 0.45, rx * 0.3, ry * 0.12);
  Fill(cr, kWhite, 0.3);
}

void DrawPileFrame(cairo_t* cr, int w, int, int frame, int, const PictureParams& p) {
  // Frame k shows k + 1 bars; the ground under the pile is centred at (64, 48).
  const double cx = w / 2.0, base = 48;
  DrawGroundShadow(cr, cx, base, 44, 10);
  const int bars = frame + 1;
  // Places in the order of stacking: three at the bottom, two above them, one on top. Later ones
  // are drawn over earlier ones, so the order matters, and with six entries in each table the
  // frame must stay below 6.
  static const double gold[6][2] = {{-34, 4}, {-4, 4}, {26, 4}, {-20, -7}, {10, -7}, {-6, -18}};
  static const double fish[6][2] = {{-24, 0}, {4, 2}, {30, -2}, {-10, -10}, {18, -10}, {4, -20}};
  for (int i = 0; i < bars; ++i) {
    if (p.subject == 0)
      DrawGoldBar(cr, cx + gold[i][0] - 10, base + gold[i][1], 0.95);
    else
      DrawSilverFish(cr, cx + fish[i][0], base - 6 + fish[i][1], 0.7, i % 2 == 1);
  }
}

void DrawLyingBarFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p) {
  const double cx = w / 2.0, base = h * 0.75, ph = double(frame) / std::max(1, frames);
  DrawGroundShadow(cr, cx, base, 16, 4);
  if (p.subject == 0)
    DrawGoldBar(cr, cx - 14, base, 0.75);
  else
    DrawSilverFish(cr, cx, base - 6, 0.55, false);
  // a glint sweeping over the treasure
  const double gx = cx - 18 + 36 * ph;
  Star(cr, gx, base - 10, 3 + 3 * std::sin(M_PI * ph), 0, kWhite);
}

// ---- Items, cursor, bonuses ----

void DrawItemIcon(cairo_t* cr, double cx, double cy, double size, int item) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // Coordinates below are offsets from the middle of that grid, so outlines scale along with the
  // shapes: size 36 gives a factor of 0.75. An item number without a case is drawn as the flute.
  const double k = size / 48;  // icons are drawn on a 48-pixel grid
  cairo_scale(cr, k, k);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  switch (item) {
    case 0: {  // bomb
      cairo_new_path(cr);
      Circle(cr, -2, 4, 15);
      FillSolid(cr, Hex(0x4A4F5C), Hex(0x1C1E24), -11, 19, 2.5);
      cairo_new_path(cr);
      cairo_rectangle(cr, 2, -15, 9, 7);
      FillSolid(cr, kStone, kStoneDark, -15, -8, 2);
      cairo_new_path(cr);
      cairo_move_to(cr, 7, -15);
      // The path is still in place after the stroke, so it must be cleared before the next part
      // begins.
      cairo_curve_to(cr, 10, -22, 16, -20, 17, -24);
      StrokeOutline(cr, 2.2, kWood);
      cairo_new_path(cr);
      Star(cr, 18, -25, 5, 0.3, kGoldLight);
      cairo_new_path(cr);
      PathEllipse(cr, -8, -2, 5, 3);
      Fill(cr, kWhite, 0.4);
      break;
    }
    case 1: {  // pump: a bellows with a nozzle
      cairo_new_path(cr);
      cairo_move_to(cr, -16, -12);
      cairo_line_to(cr, 8, -4);
      cairo_line_to(cr, 8, 6);
      cairo_line_to(cr, -16, 14);
      cairo_close_path(cr);
      FillSolid(cr, Hex(0xD98A4A), Hex(0x8A4A1E), -12, 14, 2);
      cairo_new_path(cr);
      cairo_rectangle(cr, 8, -3, 12, 8);
      FillSolid(cr, kGoldLight, kGoldDark, -3, 5, 2);
      Limb(cr, -16, -12, -22, -20, 3, kWood);
      Limb(cr, -16, 14, -22, 20, 3, kWood);
      break;
    }
    case 2: {  // torch
      Limb(cr, -8, 18, 4, -4, 6, kWood);
      Flame(cr, 6, -2, 22, 2);
      break;
    }
    case 3: {  // box: a boxing glove
      cairo_new_path(cr);
      PathRoundRect(cr, -14, -14, 26, 24, 11);
      FillSolid(cr, Hex(0xE8483A), Hex(0x9A1E16), -14, 10, 2.2);
      cairo_new_path(cr);
      PathRoundRect(cr, -12, 8, 20, 9, 3);
      FillSolid(cr, kWhite, Hex(0xC9CED3), 8, 17, 2);
      cairo_new_path(cr);
      PathEllipse(cr, -5, -6, 5, 3);
      Fill(cr, kWhite, 0.45);
      break;
    }
    case 4: {  // hammer
      Limb(cr, -12, 18, 6, -4, 5, kWood);
      cairo_new_path(cr);
      // cairo turns points into picture coordinates as they are added, so the head keeps its tilt
      // after the restore, while the gradient and the outline that follow use the unturned grid.
      cairo_save(cr);
      cairo_translate(cr, 8, -8);
      cairo_rotate(cr, -0.7);
      cairo_rectangle(cr, -14, -7, 28, 14);
      cairo_restore(cr);
      FillSolid(cr, kStone, kStoneDark, -18, 2, 2.2);
      break;
    }
    case 5: {  // tornado
      for (int i = 0; i < 5; ++i) {
        cairo_new_path(cr);
        // Five flat rings, each 7 lower and 3 narrower than the one above, from 16 down to 4,
        // shifted left and right by turns to give the funnel its twist.
        PathEllipse(cr, (i % 2 ? 2 : -2), -14 + i * 7, 16 - i * 3, 3.5);
        StrokeOutline(cr, 3.5, Hex(0x8FA8BD));
        StrokeOutline(cr, 1.8, Hex(0xE4EEF5));
      }
      cairo_new_path(cr);
      break;
    }
    case 6: {  // bell
      cairo_new_path(cr);
      cairo_move_to(cr, -16, 12);
      cairo_curve_to(cr, -12, 8, -14, -16, 0, -16);
      cairo_curve_to(cr, 14, -16, 12, 8, 16, 12);
      cairo_close_path(cr);
      FillSolid(cr, kGoldLight, kGoldDark, -16, 12, 2.2);
      cairo_new_path(cr);
      Circle(cr, 0, 14, 4);
      FillSolid(cr, kGold, kGoldDark, 10, 18, 1.6);
      cairo_new_path(cr);
      Circle(cr, 0, -18, 3);
      StrokeOutline(cr, 2);
      cairo_new_path(cr);
      break;
    }
    case 7: {  // whistle
      cairo_new_path(cr);
      PathRoundRect(cr, -18, -6, 26, 14, 6);
      FillSolid(cr, Hex(0xC9D6E0), Hex(0x7E98AD), -6, 8, 2);
      cairo_new_path(cr);
      Circle(cr, 8, 4, 9);
      FillSolid(cr, Hex(0xC9D6E0), Hex(0x7E98AD), -5, 13, 2);
      cairo_new_path(cr);
      Circle(cr, 8, 4, 3);
      Fill(cr, kOutline);
      for (int i = 0; i < 3; ++i) Line(cr, 16 + i * 2, -10 - i * 3, 21 + i * 2, -14 - i * 3, 1.6, kOutline);
      break;
    }
    case 8: {  // speaker: a loudspeaker cone
      cairo_new_path(cr);
      cairo_move_to(cr, -16, -6);
      cairo_line_to(cr, -8, -6);
      cairo_line_to(cr, 8, -16);
      cairo_line_to(cr, 8, 16);
      cairo_line_to(cr, -8, 6);
      cairo_line_to(cr, -16, 6);
      cairo_close_path(cr);
      FillSolid(cr, Hex(0x5570C0), kPanelBottom, -16, 16, 2.2);
      for (int i = 0; i < 2; ++i) {
        cairo_new_path(cr);
        // The arcs span 0.8 radians above and below the axis of the cone, with radii 8 and 14,
        // like sound leaving it.
        cairo_arc(cr, 8, 0, 8 + i * 6, -0.8, 0.8);
        StrokeOutline(cr, 2.2);
      }
      cairo_new_path(cr);
      break;
    }
    default: {  // flute
      cairo_save(cr);
      cairo_rotate(cr, -0.6);
      cairo_new_path(cr);
      PathRoundRect(cr, -22, -4, 44, 8, 4);
      FillSolid(cr, Hex(0xE8C48A), Hex(0xB08A4E), -4, 4, 2);
      for (int i = 0; i < 4; ++i) {
        cairo_new_path(cr);
        Circle(cr, -8 + i * 7, 0, 1.6);
        Fill(cr, kOutline);
      }
      cairo_restore(cr);
      break;
    }
  }
  cairo_restore(cr);
}

void DrawItemFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p) {
  const double ph = double(frame) / std::max(1, frames), s = std::sin(kTau * ph);
  if (p.action == 0) {  // lying on the map: a gentle hop with a glint
    DrawGroundShadow(cr, w / 2.0, h * 0.8, 14 - s, 4);
    DrawItemIcon(cr, w / 2.0, h / 2.0 - 2 - std::abs(s) * 3, 36, p.subject);
    // The glint lives in the first quarter of the loop: its size starts at 0, reaches 4 at phase
    // 0.125 and is back at 0 by 0.25. The body's hop goes on without it.
    if (ph < 0.25) Star(cr, w / 2.0 + 12, h / 2.0 - 14, 4 * std::sin(ph * 4 * M_PI), 0, kWhite);
  } else {  // in the item menu: a slow pulse
    // The size swings between 38 and 42 around the middle of the cell.
    DrawItemIcon(cr, w / 2.0, h / 2.0, 40 + 2 * s, p.subject);
  }
}

void DrawTornadoFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams&) {
  const double ph = double(frame) / std::max(1, frames), cx = w / 2.0;
  DrawGroundShadow(cr, cx, h - 12, 30, 8);
  for (int i = 0; i < 9; ++i) {
    // t climbs from 0 at the ground to 1 at the top. The squared term keeps the foot slim and
    // opens the funnel late: the half width is 14 at the ground, 23 at half height and 50 at the
    // top.
    const double t = i / 8.0, y = h - 18 - t * (h - 36), rx = 8 + 36 * t * t + 6;
    // The sway depends on height as well as time, so the rings do not move as one and a bend
    // travels along the funnel.
    const double wob = 8 * std::sin(kTau * (ph + t * 0.7));
    cairo_new_path(cr);
    PathEllipse(cr, cx + wob, y, rx, 5 + 3 * t);
    StrokeOutline(cr, 5, Hex(0x6F8799), 0.8);
    StrokeOutline(cr, 2.5, Hex(0xE4EEF5), 0.9);
  }
  for (int i = 0; i < 3; ++i) {  // leaves caught in it
    // The leaves circle twice in a loop, but their height uses half the angle and so rises and
    // falls once; both are back at their start when the loop closes.
    const double a = kTau * (ph * 2 + i / 3.0);
    cairo_new_path(cr);
    PathEllipse(cr, cx + 30 * std::cos(a), h * 0.45 + 20 * std::sin(a * 0.5), 4, 2.5);
    Fill(cr, kMeadow);
  }
}

namespace {

// The pointing hand of the cursor: the fingertip on (x, y), lit and outlined.
void Pointer(cairo_t* cr, double x, double y, double press) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 0, 22);
  cairo_line_to(cr, 5, 17);
  // Press draws only the two lowest points of the hand upward; the fingertip stays on the spot it
  // points at.
  cairo_line_to(cr, 9, 26 - press);
  cairo_line_to(cr, 13, 24 - press);
  cairo_line_to(cr, 9, 16);
  cairo_line_to(cr, 16, 16);
  cairo_close_path(cr);
  FillSolid(cr, kWhite, Hex(0xC9D6E0), 0, 26, 2);
  cairo_restore(cr);
}

// A wooden mallet striking down toward (x, y): the cursor's hit.
void Mallet(cairo_t* cr, double x, double y, double swing) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Turns about the lower end of the handle. At swing 0 the mallet leans about 52 degrees to the
  // left and at 0.9 it stands upright.
  cairo_rotate(cr, -0.9 + swing);
  Limb(cr, 0, 0, 0, -22, 4, kWood);
  cairo_new_path(cr);
  PathRoundRect(cr, -11, -30, 22, 12, 4);
  FillSolid(cr, Mix(kWood, kWhite, 0.3), Mix(kWood, kOutline, 0.2), -30, -18, 2);
  cairo_restore(cr);
}

}  // namespace

void DrawCursorFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p) {
  const double cx = w / 2.0, cy = h / 2.0, ph = double(frame) / std::max(1, frames);
  const int kind = p.subject;
  // kinds in the cursor table's order: interface, noaction, hit, getitem, then the items with their
  // "start" looks (bomb, pump, pump start, torch, torch start, box, box start, hammer, hammer start,
  // tornado, bell, bell start, whistle, whistle start, speaker, speaker start, flute, flute start)
  if (kind == 0) {
    Pointer(cr, cx, cy, 3 * std::sin(M_PI * ph));
    return;
  }
  if (kind == 1 || kind == 2) {
    // a ring on the spot the blow lands, and the mallet above it
    cairo_new_path(cr);
    PathEllipse(cr, cx, cy, 10, 5);
    StrokeOutline(cr, 3.5);
    StrokeOutline(cr, 2, kGoldLight);
    cairo_new_path(cr);
    // Kind 1 only rocks a little to both sides, while kind 2 makes one sweep through its frames,
    // from 0 toward 0.9.
    const double swing = kind == 1 ? 0.08 * std::sin(kTau * ph) : 0.9 * ph;
    Mallet(cr, cx + 8, cy - 2, swing);
    return;
  }
  if (kind == 3) {  // a grabbing hand opening and closing
    // 1 at the start of the loop and 0 at half time: the outer fingers then come in from 11 to 6
    // pixels off the middle and all three shorten by 4.
    const double open = 0.5 + 0.5 * std::cos(kTau * ph);
    for (int i = -1; i <= 1; ++i) Limb(cr, cx + i * 6, cy, cx + i * (6 + 5 * open), cy - 12 - 4 * open, 4, kCream);
    cairo_new_path(cr);
    PathEllipse(cr, cx, cy + 4, 10, 8);
    FillSolid(cr, kWhite, kCream, cy - 4, cy + 12, 2);
    return;
  }
  // This table and the next are read with the same index, kind - 4. Kind 6 gives entry 2: item 1,
  // the pump, in its working look. The order has to stay that of the kinds listed above.
  static const int kItemOf[18] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7, 8, 8, 9, 9};
  static const bool kStart[18] = {false, false, true, false, true, false, true, false, true,
                                  false, false, true, false, true, false, true, false, true};
  // A kind beyond the list is held at the last entry instead of reading past the tables.
  const int i = std::clamp(kind - 4, 0, 17);
  const double s = std::sin(kTau * ph);
  if (kStart[i]) {  // in use: the item works with a shake and a burst
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, 0.25 * s);
    DrawItemIcon(cr, 0, 0, 40, kItemOf[i]);
    cairo_restore(cr);
    for (int k = 0; k < 4; ++k) {
      // The ring of four turns by half a turn in each loop. Each star then stands where the one
      // two places ahead began, with the same tilt, so the loop closes.
      const double a = kTau * (k / 4.0 + ph * 0.5);
      Star(cr, cx + 24 * std::cos(a), cy + 24 * std::sin(a), 3.5, a, kGoldLight);
    }
  } else {
    DrawItemIcon(cr, cx, cy - 2 * std::abs(s), 38, kItemOf[i]);
    cairo_new_path(cr);  // the spot it acts on
    Circle(cr, cx, cy, 2.5);
    Fill(cr, kWhite);
  }
}

void DrawPowerBar(cairo_t* cr, int w, int h, const PictureParams& p) {
  // A horizontal bar in the top rows of the picture: green to red when full, dark when empty.
  cairo_new_path(cr);
  PathRoundRect(cr, 1, 1, w - 2, 10, 4);
  // Both looks have the same outline, so the game can lay one over the other. The colours run
  // across the width, with yellow at 0.6 between green and red.
  if (p.action == 0) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.82, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 0.98, 0.82, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.25, 0.15);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
  } else {
    Fill(cr, Hex(0x1E2638), 0.7);
    // Fill used the path up, so it is laid again for the outline below. The other branch fills
    // with the path preserved and needs no second one.
    PathRoundRect(cr, 1, 1, w - 2, 10, 4);
  }
  StrokeOutline(cr, 1.5);
  cairo_new_path(cr);
  (void)h;
}

void DrawBonusFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p) {
  const double ph = double(frame) / std::max(1, frames), s = std::sin(kTau * ph), cx = w / 2.0, cy = h / 2.0;
  DrawGroundShadow(cr, cx, h * 0.82, 14, 4);
  switch (p.subject) {
    case 0: {  // the angry fish, flapping its tail and frowning
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      // The fish is drawn around the middle of the cell and rocks by 0.2 radians to either side,
      // face and tail together. The tail also spreads by 3 pixels in time with it.
      cairo_rotate(cr, 0.2 * s);
      cairo_new_path(cr);
      PathEllipse(cr, 0, 0, 18, 12);
      FillSolid(cr, Hex(0xF07A3C), Hex(0xB03A1C), -12, 12, 2);
      cairo_new_path(cr);
      cairo_move_to(cr, -16, 0);
      cairo_line_to(cr, -28, -10 - 3 * s);
      cairo_line_to(cr, -28, 10 + 3 * s);
      cairo_close_path(cr);
      FillSolid(cr, Hex(0xF07A3C), Hex(0xB03A1C), -12, 12, 2);
      cairo_new_path(cr);
      Circle(cr, 8, -3, 3.5);
      Fill(cr, kWhite);
      cairo_new_path(cr);
      Circle(cr, 9, -3, 1.8);
      Fill(cr, kOutline);
      Line(cr, 4, -9, 12, -6, 2, kOutline);
      Line(cr, 10, 5, 16, 3, 1.8, kOutline);
      cairo_restore(cr);
      break;
    }
    case 1: {  // the turtle, legs paddling
      for (int i = 0; i < 4; ++i) {
        cairo_new_path(cr);
        // The index holds two choices: odd legs are on the right, and the first two are the lower
        // pair. The pairs paddle in opposite directions by 2 pixels, and the shell drawn later
        // hides where the legs join.
        PathEllipse(cr, cx + (i % 2 ? 12 : -12) + (i < 2 ? 1 : -1) * 2 * s, cy + (i < 2 ? 8 : -4), 5, 3.5);
        FillSolid(cr, Hex(0x9CC95A), Hex(0x5A8A2E), cy - 8, cy + 12, 1.5);
      }
      cairo_new_path(cr);
      Circle(cr, cx + 20, cy + 1, 6);
      FillSolid(cr, Hex(0x9CC95A), Hex(0x5A8A2E), cy - 5, cy + 7, 1.6);
      cairo_new_path(cr);
      Circle(cr, cx + 22, cy - 1, 1.3);
      Fill(cr, kOutline);
      cairo_new_path(cr);
      PathEllipse(cr, cx, cy, 16, 11);
      FillSolid(cr, Hex(0x7A9A3A), Hex(0x3E5A1C), cy - 11, cy + 11, 2);
      for (int i = -1; i <= 1; ++i) {
        cairo_new_path(cr);
        PathEllipse(cr, cx + i * 8, cy - 1, 3.5, 3);
        Fill(cr, Hex(0xB9D46C), 0.8);
      }
      break;
    }
    default: {  // trinkets of rising worth: mushroom, apple, cheese, then gems
      // The first two subjects are the fish and the turtle, so trinkets count from here: subject 2
      // is the mushroom, 5 the first gem. The bob is negative or zero, which lifts them off the
      // ground twice in a loop.
      const int t = p.subject - 2;
      const double bob = -3 * std::abs(s);
      if (t == 0) {
        cairo_new_path(cr);
        cairo_rectangle(cr, cx - 4, cy + bob, 8, 12);
        FillSolid(cr, kCream, Hex(0xD8C8A8), cy + bob, cy + bob + 12, 1.6);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy + bob + 2, 13, M_PI, kTau);
        cairo_close_path(cr);
        FillSolid(cr, Hex(0xE8483A), Hex(0x9A1E16), cy + bob - 11, cy + bob + 2, 2);
        for (int i = -1; i <= 1; ++i) {
          cairo_new_path(cr);
          Circle(cr, cx + i * 6, cy + bob - 4 - (i == 0 ? 3 : 0), 2);
          Fill(cr, kWhite);
        }
      } else if (t == 1) {
        cairo_new_path(cr);
        Circle(cr, cx, cy + bob + 2, 12);
        FillSolid(cr, Hex(0xF05A3C), Hex(0xB02A1C), cy + bob - 10, cy + bob + 14, 2);
        Limb(cr, cx, cy + bob - 9, cx + 2, cy + bob - 16, 2, kWood);
        cairo_new_path(cr);
        PathEllipse(cr, cx + 6, cy + bob - 13, 5, 2.5);
        Fill(cr, kMeadow);
      } else if (t == 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 14, cy + bob + 10);
        cairo_line_to(cr, cx + 14, cy + bob + 10);
        cairo_line_to(cr, cx + 14, cy + bob - 2);
        cairo_line_to(cr, cx - 14, cy + bob - 10);
        cairo_close_path(cr);
        FillSolid(cr, Hex(0xFFE27A), Hex(0xE0A420), cy + bob - 10, cy + bob + 10, 2);
        for (int i = 0; i < 3; ++i) {
          cairo_new_path(cr);
          Circle(cr, cx - 6 + i * 6, cy + bob + 3 - (i % 2) * 4, 2);
          Fill(cr, Hex(0xC98A20));
        }
      } else {
        // Padded at the front so that t can index it directly, the first gem being t = 3. Above 7
        // the last colour is used again, while the radius keeps growing with t: 13 for the first
        // gem, 14 for the next.
        static const uint32_t gems[8] = {0, 0, 0, 0x4FA3F0, 0x50D070, 0xE04A6A, 0xB060E0, 0xF0F0FF};
        const Rgb gem = Hex(gems[std::min(t, 7)]);
        const double r = 10 + t;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - r, cy + bob - 3);
        cairo_line_to(cr, cx - r * 0.5, cy + bob - r * 0.8);
        cairo_line_to(cr, cx + r * 0.5, cy + bob - r * 0.8);
        cairo_line_to(cr, cx + r, cy + bob - 3);
        cairo_line_to(cr, cx, cy + bob + r);
        cairo_close_path(cr);
        FillSolid(cr, Mix(gem, kWhite, 0.45), Mix(gem, kOutline, 0.3), cy + bob - r, cy + bob + r, 2);
        Line(cr, cx - r, cy + bob - 3, cx + r, cy + bob - 3, 1.2, kWhite, 0.6);
      }
      Star(cr, cx + 11, cy + bob - 12, 3 + 2 * std::max(0.0, s), ph * 3, kWhite);
      break;
    }
  }
}

// ---- Effects ----

namespace {

// Fades to nothing at the rim, so overlapping discs run together as one cloud. At 0.6 of the
// radius it still has 0.6 of its alpha, where an even fade would have 0.4, which makes the middle
// fuller.
void SoftDisc(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 0.6, c.r, c.g, c.b, alpha * 0.6);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  cairo_new_path(cr);
  Circle(cr, x, y, r);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void Leaf(cairo_t* cr, double x, double y, double size, double angle, Rgb light, Rgb dark) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The leaf is drawn around its own middle, so it turns in place. Size is half its length, and
  // the shading and the vein are set inside the turn and rotate with it.
  cairo_rotate(cr, angle);
  cairo_new_path(cr);
  cairo_move_to(cr, -size, 0);
  cairo_curve_to(cr, -size * 0.4, -size * 0.7, size * 0.4, -size * 0.7, size, 0);
  cairo_curve_to(cr, size * 0.4, size * 0.7, -size * 0.4, size * 0.7, -size, 0);
  cairo_close_path(cr);
  FillSolid(cr, light, dark, -size * 0.6, size * 0.6, 1.2);
  Line(cr, -size * 0.8, 0, size * 0.8, 0, 1, dark, 0.8);
  cairo_restore(cr);
}

void LittleBird(cairo_t* cr, double x, double y, double size, double flap) {
  cairo_new_path(cr);
  // Flap runs from 1 with the wing tips 0.6 of the size above the middle to -1 with them as far
  // below; the body point between them stays where it is.
  cairo_move_to(cr, x - size, y - size * 0.6 * flap);
  cairo_curve_to(cr, x - size * 0.5, y - size * 0.4, x - size * 0.2, y - size * 0.1, x, y + size * 0.15);
  cairo_curve_to(cr, x + size * 0.2, y - size * 0.1, x + size * 0.5, y - size * 0.4, x + size, y - size * 0.6 * flap);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  StrokeOutline(cr, size * 0.45);
  StrokeOutline(cr, size * 0.22, Hex(0x5A6A80));
  cairo_new_path(cr);
}

}  // namespace

void DrawEffectFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p) {
  const double ph = double(frame) / std::max(1, frames), cx = w / 2.0, cy = h / 2.0;
  const double s = std::sin(kTau * ph);
  switch (p.subject) {
    case kFxBirdCircle:
      for (int i = 0; i < 3; ++i) {
        const double a = kTau * (ph + i / 3.0);
        // The wings beat twice for each round, and adding i shifts the beat so that the three
        // birds do not flap together.
        LittleBird(cr, cx + 18 * std::cos(a), cy + 6 * std::sin(a), 6, std::sin(kTau * ph * 2 + i));
      }
      break;
    case kFxDust: {
      // The cloud grows from 8 toward 26 while its alpha falls from 0.7 toward 0.21, so the dust
      // seems to spread out and settle.
      const double r = 8 + 18 * ph, alpha = 0.7 * (1 - ph * 0.7);
      for (int i = 0; i < 4; ++i)
        SoftDisc(cr, cx + (i - 1.5) * r * 0.45, cy + (i % 2 ? 2 : -2), r * 0.7, Hex(0xD9C4A0), alpha);
      break;
    }
    case kFxSpark: {
      const double r = 12 * (1 - ph * 0.8);
      SoftDisc(cr, cx, cy, r * 1.3, Hex(0xFFD060), 0.7);
      Star(cr, cx, cy, r, ph * 2, Hex(0xFFF1A8));
      break;
    }
    case kFxBonusStar:
      SoftDisc(cr, cx, cy, 14, kGoldLight, 0.4 + 0.3 * s);
      // A star with five points looks the same after a fifth of a turn, so turning just that far
      // in each loop closes it without a jump.
      Star(cr, cx, cy, 9 + 3 * s, ph * kTau / 5, kGold);
      break;
    case kFxZzz:
      for (int i = 0; i < 3; ++i) {
        // Each letter runs through the same path a third of the loop apart, wrapping to the start
        // when it passes 1. Along the way it moves from lower left to upper right and grows from
        // size 10 to 18.
        const double t = std::fmod(ph + i / 3.0, 1.0);
        TextStyle z;
        z.size = 10 + 8 * t;
        z.outline = 2;
        z.top = kWhite;
        z.bottom = Hex(0xC9D6E0);
        DrawText(cr, "z", cx - 10 + 20 * t, h - 12 - (h - 24) * t, z);
      }
      break;
    case kFxLeaf:
      Leaf(cr, cx, cy, 9, kTau * ph, kMeadowLight, kMeadowDark);
      break;
    case kFxBird: {
      cairo_new_path(cr);
      PathEllipse(cr, cx, cy + 2, 5, 3.5);
      FillSolid(cr, Hex(0x8A6A4A), Hex(0x4A3420), cy - 2, cy + 6, 1.2);
      LittleBird(cr, cx, cy, 11, s);
      break;
    }
    case kFxMuchLeafs: {
      static const uint32_t light[4] = {0x8CC63F, 0x5FA64A, 0xB5D957, 0x8CC63F};
      static const uint32_t dark[4] = {0x4E8A2A, 0x2F6B2A, 0x6C9E2E, 0x4E8A2A};
      for (int i = 0; i < 10; ++i) {
        // The remainder gives the leaves five different speeds, from 0.6 to 1 of the full spread.
        // The 20 * ph * ph added to the height below pulls them down ever faster: 5 pixels at half
        // time, close to 20 at the end.
        const double a = kTau * i / 10 + 0.3, r = 10 + 44 * ph * (0.6 + 0.4 * ((i * 7) % 5) / 4.0);
        // Here the action is the tree kind and chooses the leaf colours; kinds 0 and 3 share
        // theirs.
        Leaf(cr, cx + r * std::cos(a), cy + r * std::sin(a) + 20 * ph * ph, 7, a + ph * 6, Hex(light[p.action & 3]),
             Hex(dark[p.action & 3]));
      }
      break;
    }
    case kFxEyes: {
      // The eyes are open up to phase 0.8, close at 0.9 and open again by 1. The small amounts
      // added to the heights below leave a thin slit when they are shut.
      const double open = ph > 0.8 ? std::abs(std::cos((ph - 0.8) * 5 * M_PI)) : 1.0;
      for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        PathEllipse(cr, cx + side * 6, cy, 4, 3.5 * open + 0.3);
        Fill(cr, Hex(0xFFF27A));
        cairo_new_path(cr);
        PathEllipse(cr, cx + side * 6 + 1, cy, 1.4, 2.5 * open + 0.2);
        Fill(cr, kOutline);
      }
      break;
    }
    case kFxSplash: {
      const double rise = std::sin(M_PI * ph);
      for (int i = 0; i < 7; ++i) {
        // The angles lie between a half and a full turn, where the sine is negative, so the drops
        // fan out upward. Rise lets them climb until half time and then fall back, while the fan
        // keeps widening.
        const double a = M_PI + M_PI * (i + 0.5) / 7, r = 8 + 20 * ph;
        SoftDisc(cr, cx + r * std::cos(a), cy + 14 + r * std::sin(a) * rise * 1.2, 4.5 * (1 - ph * 0.5), kWater, 0.9);
        SoftDisc(cr, cx + r * std::cos(a), cy + 14 + r * std::sin(a) * rise * 1.2, 2, kWhite, 0.9);
      }
      cairo_new_path(cr);
      PathEllipse(cr, cx, cy + 16, 6 + 20 * ph, 3 + 6 * ph);
      StrokeOutline(cr, 2, kWhite, 0.8 * (1 - ph));
      cairo_new_path(cr);
      break;
    }
    case kFxBubble: {
      const double r = 3 + 7 * ph;
      cairo_new_path(cr);
      Circle(cr, cx, cy + 8 - 14 * ph, r);
      // The last frame shows the burst: short rays from the radius out to one and a half times it.
      // The circle laid above is not filled then, as the first Line clears it.
      if (frame == frames - 1) {
        for (int i = 0; i < 6; ++i) {
          const double a = kTau * i / 6;
          Line(cr, cx + r * std::cos(a), cy - 6 + r * std::sin(a), cx + 1.5 * r * std::cos(a),
               cy - 6 + 1.5 * r * std::sin(a), 1.5, kWhite, 0.8);
        }
      } else {
        SetColour(cr, kSkyLight, 0.35);
        cairo_fill_preserve(cr);
        StrokeOutline(cr, 1.4, kWhite, 0.9);
        cairo_new_path(cr);
        Circle(cr, cx - r * 0.35, cy + 8 - 14 * ph - r * 0.35, r * 0.25);
        Fill(cr, kWhite, 0.9);
      }
      break;
    }
    case kFxBoard:
    case kFxStone: {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, kTau * ph);
      cairo_new_path(cr);
      if (p.subject == kFxBoard) {
        static const uint32_t roofs[5] = {0xC8452F, 0x3B6FB0, 0x7A5AA8, 0x4E8A2A, 0xB06A2A};
        // The action packs two choices: its remainder by 3 is the length, and a remainder of 2
        // also means a painted board, whose roof colour is the quotient. Action 5 gives a half
        // length of 14 in the second colour, the blue one.
        const double len = 8 + 3 * (p.action % 3);
        cairo_rectangle(cr, -len, -3, 2 * len, 6);
        const Rgb c = p.action % 3 == 2 ? Hex(roofs[(p.action / 3) % 5]) : kWood;
        FillSolid(cr, Mix(c, kWhite, 0.2), Mix(c, kOutline, 0.3), -3, 3, 1.5);
      } else {
        // The same remainder picks the size of a stone: 5, 7 or 9.
        const double r = 5 + 2 * (p.action % 3);
        cairo_move_to(cr, -r, -r * 0.3);
        cairo_line_to(cr, -r * 0.2, -r);
        cairo_line_to(cr, r, -r * 0.4);
        cairo_line_to(cr, r * 0.7, r * 0.8);
        cairo_line_to(cr, -r * 0.6, r * 0.7);
        cairo_close_path(cr);
        FillSolid(cr, Mix(kStone, kWhite, 0.2), kStoneDark, -r, r, 1.5);
      }
      cairo_restore(cr);
      break;
    }
    case kFxSmoke: {
      const double r = 12 + 16 * ph;
      for (int i = 0; i < 4; ++i)
        SoftDisc(cr, cx + (i - 1.5) * r * 0.45, cy - (i % 2) * 5, r * 0.75, Mix(Hex(0x4A5058), kWhite, ph * 0.45),
                 1.0 - ph * 0.5);
      // The fire inside the smoke lasts only for the first part: its alpha is 0.8 at the start,
      // 0.4 at phase 0.2 and reaches 0 at 0.4, where the test ends it.
      if (ph < 0.4) SoftDisc(cr, cx, cy, r * 0.6, Hex(0xFFB040), 0.8 * (1 - ph * 2.5));
      break;
    }
    case kFxLightField:
      SoftDisc(cr, cx, cy, w / 2.0 - 1, Hex(0xFFF1A8), 0.9);
      SoftDisc(cr, cx, cy, w / 4.0, kWhite, 0.9);
      break;
    default:
      break;
  }
}

// ---- HUD, panels and hints ----

void DrawHudPicture(cairo_t* cr, int w, int h, const PictureParams& p) {
  const double cx = w / 2.0, cy = h / 2.0;
  switch (p.subject) {
    case 0:
    case 1: {
      // The number is drawn first and shows through: only a frame with a name tab on its top edge.
      const double top = cy - 18, bottom = cy + 18;
      cairo_new_path(cr);
      PathRoundRect(cr, 4, top, w - 8, bottom - top, 18);
      StrokeOutline(cr, 6);
      StrokeOutline(cr, 3, kGold);
      cairo_new_path(cr);
      PathRoundRect(cr, cx - 38, top - 12, 76, 20, 10);
      FillGradient(cr, kPanelTop, kPanelBottom, top - 12, top + 8);
      StrokeOutline(cr, 2.5);
      StrokeOutline(cr, 1.2, kGold);
      cairo_new_path(cr);
      TextStyle t;
      t.size = 11;
      t.outline = 0;
      t.top = kGoldLight;
      t.bottom = kGold;
      DrawText(cr, p.subject == 0 ? "LEVEL" : "SCORE", cx, top - 2, t);
      for (int side = -1; side <= 1; side += 2)
        Star(cr, cx + side * (w / 2.0 - 18), cy, 6, 0, p.subject == 1 ? kGoldLight : Hex(0xC9D6E0));
      break;
    }
    case 2:
    case 3:
      // The faded bar is first drawn whole into a group and then painted at 0.3. Fading its parts
      // one by one would let the outline and the overlaps show through.
      if (p.subject == 3) cairo_push_group(cr);
      DrawGoldBar(cr, cx - 14, cy + 7, 0.7);
      if (p.subject == 3) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.3);
      }
      break;
    case 4:
    case 5:
      if (p.subject == 5) cairo_push_group(cr);
      DrawSilverFish(cr, cx + 2, cy, 0.55, false);
      if (p.subject == 5) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.3);
      }
      break;
    default:  // the flash of a bar being carried off
      for (int i = 0; i < 8; ++i) {
        const double a = kTau * i / 8;
        // Eight rays that start 8 pixels from the middle and end 4 short of the cell's edge,
        // leaving the centre to the star drawn over them.
        Line(cr, cx + 8 * std::cos(a), cy + 8 * std::sin(a), cx + (w / 2.0 - 4) * std::cos(a),
             cy + (h / 2.0 - 4) * std::sin(a), 3, kGoldLight, 0.8);
      }
      Star(cr, cx, cy, 12, 0, kWhite);
      break;
  }
}

void DrawItemSlotFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams&) {
  // Runs from 0 to 1 and back, which takes the alpha of the halo from 0.15 to 0.35. The halo is
  // laid first, so the face and the gold rim cover its inner part and leave a soft ring outside.
  const double ph = double(frame) / std::max(1, frames), glow = 0.5 + 0.5 * std::sin(kTau * ph);
  cairo_new_path(cr);
  Circle(cr, w / 2.0, h / 2.0, w / 2.0 - 4);
  StrokeOutline(cr, 6, kGoldLight, 0.15 + 0.2 * glow);
  FillGradient(cr, kPanelTop, kPanelBottom, 4, h - 4, 0.85);
  StrokeOutline(cr, 3.5);
  StrokeOutline(cr, 2, kGold);
  cairo_new_path(cr);
}

void DrawGamePanel(cairo_t* cr, int w, int h, const PictureParams& p) {
  DrawPanel(cr, 6, 6, w - 12, h - 12, 24);
  // In the order of subject; the mask keeps the index inside the four titles.
  static const char* kTitles[4] = {"Paused", "How to play", "Level complete!", "Game over"};
  Words(cr, kTitles[p.subject & 3], w / 2.0, 42, 30, kGoldLight, kGold);
  switch (p.subject) {
    case 0: {  // the guard dozing in the corner
      Coat dog = CoatOf(kGuardDog);
      cairo_save(cr);
      // The lying figure still uses its 64-pixel grid, here enlarged to about 83, so it fills the
      // space from 110 to about 27 pixels off the right and lower edges.
      cairo_translate(cr, w - 110, h - 110);
      cairo_scale(cr, 1.3, 1.3);
      DrawLyingFigure(cr, dog, 0, true, -1);
      cairo_restore(cr);
      break;
    }
    case 1:
      Paragraph(cr, p.text, w / 2.0, h / 2.0 - 10, 17, 27);
      break;
    case 2:
      Words(cr, "Treasure saved:", w / 2.0, 84, 17, kWhite, kWhite, false);
      // The two heaps stand near the lower corners, mirrored about the middle, which leaves the
      // centre of the panel empty.
      DrawGoldPile(cr, 70, h - 46, 0.6);
      DrawFishPile(cr, w - 70, h - 44, 0.6);
      break;
    default:
      DrawCatHead(cr, w / 2.0, 100, 0.55);
      break;
  }
}

void DrawHintPicture(cairo_t* cr, int w, int h, const PictureParams& p) {
  // A speech bubble with its words and, on the left, the thing it is about.
  cairo_new_path(cr);
  PathRoundRect(cr, 3, 3, w - 6, h - 6, 16);
  DropShadow(cr, 2, 3, 0.35);
  FillGradient(cr, Hex(0xFFFDF2), Hex(0xF2E6C4), 3, h - 3);
  StrokeOutline(cr, 3);
  StrokeOutline(cr, 1.5, kGold);
  cairo_new_path(cr);
  const double ix = 34, iy = h / 2.0;
  switch (p.subject) {
    case 0:
    case 11:
    case 14:
      DrawGoldBar(cr, ix - 16, iy + 6, 0.8);
      break;
    case 15:
      DrawSilverFish(cr, ix, iy, 0.6, false);
      break;
    case 1:
    case 5:
    case 12:
    case 13:
      DrawCatHead(cr, ix, iy, 0.36);
      break;
    case 2:
      Pointer(cr, ix - 6, iy - 14, 0);
      break;
    case 3:
      DrawItemIcon(cr, ix, iy, 40, 1);
      break;
    case 4:
      DrawItemIcon(cr, ix, iy, 40, 0);
      break;
    case 6:
      DrawTree(cr, ix, iy + 30, 0.55);
      break;
    case 7:
      DrawHouse(cr, ix, iy + 20, 0.34);
      break;
    case 8: {
      // A still of the animation: frame 0 of 8, standing and facing down. The move by 32 puts the
      // middle column of the 64-pixel grid on the icon's x.
      PictureParams worker{.subject = kWorkerVorlo, .action = kActStand, .direction = 3};
      cairo_save(cr);
      cairo_translate(cr, ix - 32, iy - 36);
      DrawCharacterFrame(cr, 64, 64, 0, 8, worker);
      cairo_restore(cr);
      break;
    }
    default: {
      PictureParams dog{.subject = kGuardDog, .action = p.subject == 10 ? kActSleep : kActStand, .direction = 5};
      cairo_save(cr);
      cairo_translate(cr, ix - 32, iy - 36);
      DrawCharacterFrame(cr, 64, 64, 0, 8, dog);
      cairo_restore(cr);
      break;
    }
  }
  // A hint without words is finished here, with its bubble and icon drawn.
  if (!p.text) return;
  std::vector<std::string> lines(1);
  for (const char* c = p.text; *c; ++c)
    if (*c == '\n')
      lines.emplace_back();
    else
      lines.back() += *c;
  // Lines are 20 apart, so half of that for each line after the first centres the block on iy:
  // three lines start 20 above it.
  const double top = iy - (lines.size() - 1) * 10.0;
  // One size serves all lines. It is carried from line to line and only shrinks, in steps of 0.5,
  // until the widest fits in w - 80 or the size reaches 8; a line still too long is then drawn as
  // it is.
  double size = 14;
  for (const std::string& line : lines)
    while (size > 8 && TextWidth(cr, line, size, true) > w - 80) size -= 0.5;
  for (size_t i = 0; i < lines.size(); ++i) {
    TextStyle t;
    t.size = size;
    t.bold = true;
    t.top = t.bottom = Hex(0x3A2A1A);
    t.outline = 0;
    // The words are centred in the space right of the icon, from 66 to w - 6: in a bubble 272 wide
    // that is 166.
    DrawText(cr, lines[i], 66 + (w - 72) / 2.0, top + 20.0 * i, t);
  }
}

void DrawArrowFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p) {
  const double ph = double(frame) / std::max(1, frames), bob = 5 * std::sin(kTau * ph);
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h / 2.0);
  // A quarter turn clockwise makes the downward arrow point left, for subject 1, and the other way
  // right, for subject 2. The bob is applied after it, so the arrow moves along its own axis and
  // not just up and down.
  cairo_rotate(cr, p.subject == 1 ? M_PI / 2 : p.subject == 2 ? -M_PI / 2 : 0);
  cairo_translate(cr, 0, bob);
  // pointing down: the tip at the bottom
  cairo_new_path(cr);
  cairo_move_to(cr, -8, -24);
  cairo_line_to(cr, 8, -24);
  cairo_line_to(cr, 8, 0);
  cairo_line_to(cr, 18, 0);
  cairo_line_to(cr, 0, 22);
  cairo_line_to(cr, -18, 0);
  cairo_line_to(cr, -8, 0);
  cairo_close_path(cr);
  FillSolid(cr, kGoldLight, Hex(0xE0A420), -24, 22, 2.5);
  cairo_restore(cr);
  // The head sits behind the arrow, on the side away from its tip.
  if (p.subject != 0) DrawCatHead(cr, w / 2.0 + (p.subject == 1 ? 12 : -12), h / 2.0, 0.18);
}

// ---- Menu ----

namespace {

// A small landscape for the level preview: meadow, a few trees, a house, the two piles and the number.
void PreviewCell(cairo_t* cr, double x, double y, int index) {
  cairo_save(cr);
  // The previews lie side by side in one picture, so whatever reaches past the 128-pixel cell is
  // cut off before it can show in the next.
  cairo_rectangle(cr, x, y, 128, 128);
  cairo_clip(cr);
  cairo_new_path(cr);
  PathRoundRect(cr, x + 4, y + 4, 120, 120, 12);
  FillGradient(cr, kSkyLight, kSky, y + 4, y + 60);
  cairo_new_path(cr);
  cairo_move_to(cr, x + 64, y + 40);
  cairo_line_to(cr, x + 124, y + 72);
  cairo_line_to(cr, x + 64, y + 104);
  cairo_line_to(cr, x + 4, y + 72);
  cairo_close_path(cr);
  FillSolid(cr, kMeadowLight, kMeadowDark, y + 40, y + 104, 2);
  // The seed depends on the index alone, so a level's preview looks the same however often and in
  // whatever order the cells are drawn.
  unsigned seed = 2166136261u ^ unsigned(index * 16777619u);
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Three to five trees: index 4 gets 4. The remainders keep their feet on the meadow, 24 to 103
  // across and 60 to 89 down the cell. A tree drawn later covers one drawn earlier.
  for (int i = 0; i < 3 + index % 3; ++i) DrawTree(cr, x + 24 + next() % 80, y + 60 + next() % 30, 0.28);
  if (index % 2) DrawHouse(cr, x + 40 + next() % 50, y + 80, 0.25);
  DrawGoldPile(cr, x + 44, y + 96, 0.35);
  DrawFishPile(cr, x + 86, y + 94, 0.35);
  TextStyle n;
  n.size = 26;
  n.top = kGoldLight;
  n.bottom = kGold;
  n.outline = 3;
  DrawText(cr, std::to_string(index + 1), x + 100, y + 24, n);
  // The frame is drawn after the clip is lifted and over the landscape, so trees and houses do not
  // cover it.
  cairo_restore(cr);
  cairo_new_path(cr);
  PathRoundRect(cr, x + 4, y + 4, 120, 120, 12);
  StrokeOutline(cr, 3);
  StrokeOutline(cr, 1.5, kGold);
  cairo_new_path(cr);
}

void HelpIllustration(cairo_t* cr, int page, double x, double y) {
  switch (page) {
    case 0:
      DrawGoldPile(cr, x - 40, y + 20, 0.8);
      DrawFishPile(cr, x + 40, y + 20, 0.8);
      break;
    case 1: {
      PictureParams cat{.subject = kThiefCat, .action = kActFly, .direction = 1};
      cairo_save(cr);
      cairo_translate(cr, x - 64, y - 40);
      cairo_scale(cr, 1.4, 1.4);
      // Frame 1 of 8 is phase 0.125, which puts the flying cat a quarter turn over and a little
      // off the ground: enough to look thrown in a still picture.
      DrawCharacterFrame(cr, 64, 64, 1, 8, cat);
      cairo_restore(cr);
      Pointer(cr, x + 10, y - 10, 0);
      break;
    }
    case 2:
      // Shows every second item, 0 to 8, at 40-pixel steps around x.
      for (int i = 0; i < 5; ++i) DrawItemIcon(cr, x - 80 + i * 40, y, 34, i * 2);
      break;
    default: {
      PictureParams w{.subject = kWorkerVorlo, .action = kActCarry, .direction = 5};
      PictureParams d{.subject = kGuardDog, .action = kActRun, .direction = 4};
      cairo_save(cr);
      cairo_translate(cr, x - 80, y - 44);
      DrawCharacterFrame(cr, 64, 64, 2, 8, w);
      // Adds to the move before it, so the dog stands 90 pixels to the right of the worker.
      cairo_translate(cr, 90, 0);
      DrawCharacterFrame(cr, 64, 64, 3, 8, d);
      cairo_restore(cr);
      break;
    }
  }
}

}  // namespace

void DrawMenuPicture(cairo_t* cr, int w, int h, const PictureParams& p) {
  const double cx = w / 2.0, cy = h / 2.0;
  switch (p.subject) {
    case kMenuPanel:
      DrawPanel(cr, 8, 8, w - 16, h - 16, 36);
      break;
    case kMenuLogo:
      DrawGoldPile(cr, cx - 70, h - 14, 0.9);
      DrawFishPile(cr, cx + 70, h - 12, 0.9);
      DrawCatHead(cr, cx, h - 46, 0.8);
      break;
    case kMenuWords:
      // Size 22 unless the picture is too low for it: a height of 30 gives 18. Missing words count
      // as empty ones.
      Words(cr, p.text ? p.text : "", cx, cy, std::min(22.0, h * 0.6), kWhite, Hex(0xF3ECD8));
      break;
    case kMenuHelpPage:
      cairo_new_path(cr);
      PathRoundRect(cr, 4, 4, w - 8, h - 8, 18);
      FillGradient(cr, Hex(0x2C3B70), Hex(0x1C2548), 4, h - 4, 0.9);
      StrokeOutline(cr, 2, kGold, 0.8);
      cairo_new_path(cr);
      HelpIllustration(cr, p.action, cx, 70);
      // The illustration takes the space down to y = 150; the words are centred in what is left,
      // raised by 12. For a height of 350 that is 150 + 100 - 12 = 238.
      Paragraph(cr, p.text, cx, 150 + (h - 150) / 2.0 - 12, 17, 26);
      break;
    case kMenuOptionsPage: {
      const char* labels[4] = {"Sound", "Music", "Colours", "Screen sync"};
      const double rows[4] = {32, 92, 156, 220};
      for (int i = 0; i < 4; ++i) Words(cr, labels[i], 78, rows[i], 19);
      break;
    }
    case kMenuVolume: {
      DrawTrough(cr, 2, 6, w - 4, h - 12);
      cairo_new_path(cr);
      // A wedge that rises from the lower left to the upper right, so that further right reads as
      // louder; its colour turns from green to gold the same way.
      cairo_move_to(cr, 10, h - 10);
      cairo_line_to(cr, w - 10, 10);
      cairo_line_to(cr, w - 10, h - 10);
      cairo_close_path(cr);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
      cairo_pattern_add_color_stop_rgba(g, 0, 0.55, 0.78, 0.25, 0.9);
      cairo_pattern_add_color_stop_rgba(g, 1, 0.95, 0.76, 0.18, 0.9);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
      break;
    }
    case kMenuKnob:
      cairo_new_path(cr);
      Circle(cr, cx, cy, w / 2.0 - 3);
      FillSolid(cr, kGoldLight, kGoldDark, 3, h - 3, 2.5);
      cairo_new_path(cr);
      Circle(cr, cx - 4, cy - 4, 4);
      Fill(cr, kWhite, 0.6);
      break;
    case kMenuWarning:
      DrawPanel(cr, 6, 6, w - 12, h - 12, 24);
      DrawCatHead(cr, 70, cy, 0.6);
      Paragraph(cr, p.text, cx + 40, cy, 18, 28);
      break;
    case kMenuPressKey:
      Words(cr, p.text ? p.text : "", cx, cy, 22, kGoldLight, kGold);
      break;
    // The player list. The menu draws the rows' names centred 95 + 22 k below the window's corner, takes
    // presses on rows from 82 + 22 k, moves the highlight picture in rows from 33 above the corner and
    // grabs the slider at (5, 6)-(29, 23) of its picture, which travels 24 pixels down from the corner.
    case kMenuPlayerWindow:
      DrawTrough(cr, 8, 78, 236, 100, 12);
      break;
    case kMenuPlayerSelected:
      cairo_new_path(cr);
      PathRoundRect(cr, 12, 116, 228, 24, 8);
      FillGradient(cr, kGoldLight, kGold, 116, 140, 0.45);
      StrokeOutline(cr, 1.5, kGold);
      cairo_new_path(cr);
      break;
    case kMenuScrollbar:
      DrawTrough(cr, 3, 3, 28, 47, 8);
      break;
    case kMenuSlider:
      cairo_new_path(cr);
      PathRoundRect(cr, 5, 6, 24, 17, 6);
      FillSolid(cr, kGoldLight, kGoldDark, 6, 23, 1.8);
      break;
    case kMenuSmallPanel:
      DrawPanel(cr, 4, 4, w - 8, h - 8, 18);
      // The title goes on top and an empty dark field, 32 high, is left below it for what is shown
      // or typed there.
      Words(cr, p.text ? p.text : "", cx, 28, 19, kGoldLight, kGold);
      cairo_new_path(cr);
      PathRoundRect(cr, 20, 54, w - 40, 32, 8);
      FillGradient(cr, Hex(0x141B36), Hex(0x1E2850), 54, 86, 0.8);
      cairo_new_path(cr);
      break;
    case kMenuPreviews:
      // Cells are numbered by rows, going on from the action: in a picture 512 wide with action 8,
      // row 1 and column 2 show index 8 + 4 + 2 = 14. Part cells at the right and lower edge are
      // left out.
      for (int row = 0; row < h / 128; ++row)
        for (int col = 0; col < w / 128; ++col) PreviewCell(cr, col * 128, row * 128, p.action + row * (w / 128) + col);
      break;
    case kMenuScrollUp:
    case kMenuScrollDown: {
      const bool up = p.subject == kMenuScrollUp;
      cairo_new_path(cr);
      PathRoundRect(cr, 1, 1, w - 2, h - 2, 5);
      FillSolid(cr, Hex(0x5570C0), kPanelBottom, 1, h - 1, 1.5);
      cairo_new_path(cr);
      cairo_move_to(cr, cx - 6, up ? cy + 3 : cy - 3);
      cairo_line_to(cr, cx + 6, up ? cy + 3 : cy - 3);
      cairo_line_to(cr, cx, up ? cy - 5 : cy + 5);
      cairo_close_path(cr);
      Fill(cr, kGoldLight);
      break;
    }
    case kMenuNotAvailable: {
      cairo_new_path(cr);
      PathRoundRect(cr, 4, 4, w - 8, h - 8, 12);
      Fill(cr, Hex(0x101828), 0.55);
      cairo_new_path(cr);
      // The shackle comes before the body of the padlock, which covers its open ends.
      cairo_arc(cr, cx, cy - 8, 16, M_PI, kTau);
      StrokeOutline(cr, 9);
      StrokeOutline(cr, 5, kStone);
      cairo_new_path(cr);
      PathRoundRect(cr, cx - 24, cy - 8, 48, 38, 6);
      FillSolid(cr, kGoldLight, kGoldDark, cy - 8, cy + 30, 2.5);
      cairo_new_path(cr);
      Circle(cr, cx, cy + 8, 4);
      Fill(cr, kOutline);
      break;
    }
    default:
      break;
  }
}

// ---- Editor ----

void DrawEditorPanel(cairo_t* cr, int w, int h, const PictureParams&) {
  cairo_rectangle(cr, 0, 0, w, h);
  FillGradient(cr, kPanelTop, kPanelBottom, 0, h);
  cairo_new_path(cr);
  Line(cr, 0, 1.5, w, 1.5, 3, kGold);
  Line(cr, 0, h - 1.5, w, h - 1.5, 3, kGold);
}

void DrawSpinEdit(cairo_t* cr, int w, int h, const PictureParams&) {
  cairo_new_path(cr);
  PathRoundRect(cr, 1, 5, 28, h - 10, 4);
  FillGradient(cr, Hex(0x141B36), Hex(0x1E2850), 5, h - 5);
  StrokeOutline(cr, 1.5, kGold);
  cairo_new_path(cr);
  for (int i = 0; i < 2; ++i) {  // up on top, down below, where the field's click areas are
    // ay is the middle of an arrow and dir the way it points. The upper one has its flat side at y
    // = 9 and its tip at 2, the lower one its flat side at 18 and its tip at 25.
    const double ay = i == 0 ? 6 : 21, dir = i == 0 ? -1 : 1;
    cairo_new_path(cr);
    cairo_move_to(cr, 30, ay - dir * 3);
    cairo_line_to(cr, 44, ay - dir * 3);
    cairo_line_to(cr, 37, ay + dir * 4);
    cairo_close_path(cr);
    FillSolid(cr, kGoldLight, kGoldDark, ay - 4, ay + 4, 1.2);
  }
  (void)w;
}

void DrawEditorButton(cairo_t* cr, int w, int h, const PictureParams& p) {
  // Action 1 is the chosen state: the face turns gold and the rim dark, where it is otherwise blue
  // with a gold rim.
  const bool on = p.action == 1;
  const double cx = w / 2.0, cy = h / 2.0;
  cairo_new_path(cr);
  PathRoundRect(cr, 1, 1, w - 2, h - 2, 6);
  FillGradient(cr, on ? kGoldLight : Hex(0x5570C0), on ? kGold : kPanelBottom, 1, h - 1);
  StrokeOutline(cr, 1.5, on ? kOutline : kGold);
  cairo_new_path(cr);
  cairo_save(cr);
  // Keeps the little figures inside the button: they may be larger than its face, and the clip
  // cuts them 2 pixels from the edge so the rim stays whole. The restore at the end lifts it.
  cairo_rectangle(cr, 2, 2, w - 4, h - 4);
  cairo_clip(cr);
  // Draws a standing frame of a character at half size, so its 64-pixel grid becomes 32, centred
  // across the button and moved up by 20 from the middle.
  auto figure = [&](int subject, int action, int direction) {
    PictureParams c{.subject = subject, .action = action, .direction = direction};
    cairo_save(cr);
    cairo_translate(cr, cx - 16, cy - 20);
    cairo_scale(cr, 0.5, 0.5);
    DrawCharacterFrame(cr, 64, 64, 0, 8, c);
    cairo_restore(cr);
  };
  switch (p.subject) {
    case kEdHouse:
      DrawHouse(cr, cx, cy + 10, 0.22);
      // On editor buttons the direction is not a facing but the number of the variant, printed in
      // the upper right corner. For items it is the item number itself.
      Words(cr, std::to_string(p.direction), w - 7, 8, 9);
      break;
    case kEdFence: {
      cairo_save(cr);
      cairo_translate(cr, 0, 2);
      cairo_scale(cr, 0.25, 0.25);
      // Variants are counted from 1 on the buttons but from 0 in the picture functions, hence the
      // 1 taken off. The 128-pixel picture is shrunk to 32 by the scale above.
      DrawFencePicture(cr, 128, 128, PictureParams{.subject = p.direction - 1});
      cairo_restore(cr);
      Words(cr, std::to_string(p.direction), w - 7, 8, 9);
      break;
    }
    case kEdTree:
      DrawTree(cr, cx, cy + 12, 0.26);
      Words(cr, std::to_string(p.direction), w - 7, 8, 9);
      break;
    case kEdLake:
      cairo_new_path(cr);
      PathEllipse(cr, cx, cy + 2, 12, 7);
      FillSolid(cr, kWater, kWaterDark, cy - 5, cy + 9, 1.5);
      break;
    case kEdRock:
      cairo_save(cr);
      cairo_translate(cr, 0, 6);
      cairo_scale(cr, 0.25, 0.25);
      DrawRockPicture(cr, 128, 96, PictureParams{.subject = p.direction - 1});
      cairo_restore(cr);
      Words(cr, std::to_string(p.direction), w - 7, 8, 9);
      break;
    case kEdGold:
      DrawGoldBar(cr, cx - 10, cy + 4, 0.65);
      break;
    case kEdSilver:
      DrawSilverFish(cr, cx, cy, 0.45, false);
      break;
    case kEdWorker:
      figure(kWorkerVorlo, kActStand, 3);
      break;
    case kEdWorker2:
      figure(kWorkerFriend, kActStand, 3);
      break;
    case kEdGuard:
      figure(kGuardDog, kActStand, 3);
      break;
    case kEdExit:
      Line(cr, cx - 7, cy - 7, cx + 7, cy + 7, 3.5, kWhite);
      Line(cr, cx + 7, cy - 7, cx - 7, cy + 7, 3.5, kWhite);
      break;
    case kEdGrass:
    case kEdGround:
      cairo_new_path(cr);
      cairo_move_to(cr, cx, cy - 8);
      cairo_line_to(cr, cx + 14, cy);
      cairo_line_to(cr, cx, cy + 8);
      cairo_line_to(cr, cx - 14, cy);
      cairo_close_path(cr);
      if (p.subject == kEdGrass)
        FillSolid(cr, kMeadowLight, kMeadowDark, cy - 8, cy + 8, 1.5);
      else
        FillSolid(cr, kEarth, kEarthDark, cy - 8, cy + 8, 1.5);
      break;
    case kEdGrassItem:
      for (int i = 0; i < 3; ++i) Line(cr, cx - 6 + i * 6, cy + 8, cx - 8 + i * 8, cy - 6 + (i % 2) * 4, 2, kMeadow);
      Words(cr, std::to_string(p.direction), w - 7, 8, 9);
      break;
    case kEdItem:
      DrawItemIcon(cr, cx, cy, 24, p.direction);
      break;
    case kEdSelect:
      Pointer(cr, cx - 5, cy - 10, 0);
      break;
    case kEdUp:
    case kEdDown: {
      const double dir = p.subject == kEdUp ? -1 : 1;
      cairo_new_path(cr);
      // One triangle serves both buttons: dir flips it, with the flat side 4 pixels behind the
      // middle and the tip 6 ahead.
      cairo_move_to(cr, cx - 8, cy - dir * 4);
      cairo_line_to(cr, cx + 8, cy - dir * 4);
      cairo_line_to(cr, cx, cy + dir * 6);
      cairo_close_path(cr);
      FillSolid(cr, kGoldLight, kGoldDark, cy - 6, cy + 6, 1.5);
      break;
    }
    default:
      // Covers the world buttons: the first shows 1, any other subject that gets here shows 2.
      Words(cr, p.subject == kEdWorld1 ? "1" : "2", cx, cy, 18, kGoldLight, kGold);
      break;
  }
  cairo_restore(cr);
}
}  // namespace datagen
