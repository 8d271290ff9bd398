#include "gameplay/FlyScore.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

FlyScoreParams GameFlyScoreParams(const char* text, double x, double y) {
  FlyScoreParams p;
  p.Text = text ? text : "";
  p.X = x;
  p.Y = y - 80.0;
  p.VX = 0.0;
  p.VY = FlyScoreVy;
  p.FadeIn = 15.0;
  p.FadeOut = 8.0;
  p.MaxAlpha = 255.0;
  p.HoldTicks = 150;
  return p;
}

CFlyScore::CFlyScore(FlyScoreParams params)
    : X(params.X),
      Y(params.Y),
      FadeIn(params.FadeIn),
      FadeOut(params.FadeOut),
      HoldTicks(params.HoldTicks),
      MaxAlpha(params.MaxAlpha),
      VX(params.VX),
      VY(params.VY),
      Text(std::move(params.Text)) {}

int CFlyScore::Init(int, int, int) { return 0; }

void CFlyScore::Update() {
  const double s = SubStep;
  if (s == 0.0) return;
  Y += s * VY;
  X += s * VX;
  if (Phase == 1) {
    Alpha += s * FadeIn;
    // The hold counts only on steps that would carry the alpha past its maximum.
    if (Alpha > MaxAlpha) {
      Alpha = MaxAlpha;
      HoldTicks -= s;
      if (HoldTicks <= 0.0) Phase = 0;
    }
  } else {
    Alpha -= s * FadeOut;
    if (Alpha < 0.0) {
      Dead = 1;
      Alpha = 0.0;
    }
  }
}

void CFlyScore::Render() {
  if (!RenderPass) return;
  // A maximum above 255 must not spill into the colour bytes; the colour keeps it within the alpha byte.
  FlyScoreFont.DrawTextA(Text.c_str(), CameraX + X - 48.0, CameraY + Y - 24.0, 1.0, false, true, WhiteWithAlpha(Alpha));
}
