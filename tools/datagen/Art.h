// The drawing functions of the picture recipes, and the reusable figures they are made of.
#pragma once

#include <cairo.h>

namespace datagen {

// Parameters a recipe passes to its drawing function.
struct PictureParams {
  int style = 0;  // buttons: 0 the menu set, 1 the panel set
  int piece = 0;  // buttons: 0 left cap, 1 middle, 2 right cap
  int look = 0;   // buttons: 0 normal, 1 hover, 2 pressed, 3 disabled
};

using DrawFunction = void (*)(cairo_t* cr, int width, int height, const PictureParams& params);

void DrawLoadingScreen(cairo_t* cr, int width, int height, const PictureParams&);
void DrawProgressPiece(cairo_t* cr, int width, int height, const PictureParams&);
void DrawNamePicture(cairo_t* cr, int width, int height, const PictureParams&);
void DrawStudioLogo(cairo_t* cr, int width, int height, const PictureParams&);
void DrawTitleLogo(cairo_t* cr, int width, int height, const PictureParams&);
void DrawButtonPiece(cairo_t* cr, int width, int height, const PictureParams& params);

// Figures, each standing on its base point (x, y) at the given scale (1: its size in the game world).
void DrawTree(cairo_t* cr, double x, double y, double scale);
void DrawHouse(cairo_t* cr, double x, double y, double scale);
void DrawGoldPile(cairo_t* cr, double x, double y, double scale);
void DrawFishPile(cairo_t* cr, double x, double y, double scale);
void DrawCatHead(cairo_t* cr, double x, double y, double scale);
// The game's name in gold letters, centred on (cx, cy).
void DrawTitleText(cairo_t* cr, double cx, double cy, double size);

}  // namespace datagen
