// The drawing functions of the picture recipes, and the reusable figures they are made of.
#pragma once

#include <cairo.h>

#include "tools/datagen/Canvas.h"

namespace datagen {

// Parameters a recipe passes to its drawing function.
struct PictureParams {
  int style = 0;  // buttons: 0 the menu set, 1 the panel set
  int piece = 0;  // buttons: 0 left cap, 1 middle, 2 right cap
  int look = 0;   // buttons: 0 normal, 1 hover, 2 pressed, 3 disabled
  // Game pictures: what is drawn (a character, an item, an effect ...), in which action or state, facing
  // which way (the eight-direction index: left, right, up, down, down-left, down-right, up-left, up-right).
  int subject = 0, action = 0, direction = 0;
  const char* text = nullptr;  // words a picture carries, if any
};

using DrawFunction = void (*)(cairo_t* cr, int width, int height, const PictureParams& params);
// One frame of an animation sheet, drawn into the cell (0, 0, width, height).
using FrameFunction = void (*)(cairo_t* cr, int width, int height, int frame, int frames, const PictureParams& params);

void DrawLoadingScreen(cairo_t* cr, int width, int height, const PictureParams&);
void DrawProgressPiece(cairo_t* cr, int width, int height, const PictureParams&);
void DrawNamePicture(cairo_t* cr, int width, int height, const PictureParams&);
void DrawStudioLogo(cairo_t* cr, int width, int height, const PictureParams&);
void DrawTitleLogo(cairo_t* cr, int width, int height, const PictureParams&);
void DrawButtonPiece(cairo_t* cr, int width, int height, const PictureParams& params);
// The desktop icon, square.
void DrawAppIcon(cairo_t* cr, int width, int height, const PictureParams&);

// Figures, each standing on its base point (x, y) at the given scale (1: its size in the game world).
void DrawTree(cairo_t* cr, double x, double y, double scale);
void DrawHouse(cairo_t* cr, double x, double y, double scale);
void DrawGoldPile(cairo_t* cr, double x, double y, double scale);
void DrawFishPile(cairo_t* cr, double x, double y, double scale);
void DrawCatHead(cairo_t* cr, double x, double y, double scale);
void DrawGoldBar(cairo_t* cr, double x, double y, double scale);
void DrawSilverFish(cairo_t* cr, double x, double y, double scale, bool facingLeft);
void PathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void DrawGroundShadow(cairo_t* cr, double x, double y, double rx, double ry);
// Fills the current path light to dark over [y0, y1] and outlines it; clears the path.
void FillSolid(cairo_t* cr, Rgb light, Rgb dark, double y0, double y1, double outline);
// The game's name in gold letters, centred on (cx, cy).
void DrawTitleText(cairo_t* cr, double cx, double cy, double size);

}  // namespace datagen
