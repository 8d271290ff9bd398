// A picture over the level in play (pause, help, level complete, game over) that opens with an elastic
// wobble while it fades in, and closes by shrinking while it fades out. Its owner steps it on UiStep, so it
// moves while the game is paused, and lets its buttons take presses only once it has settled.
#pragma once

#include <cstdint>

#include "engine/GE_Render.h"
#include "engine/SpriteRecords.h"

// Every panel opens and closes with these.
constexpr double kPanelAlphaSpeed = 15.0;
constexpr double kPanelAmplitude = 1.0;
constexpr double kPanelOpenPhase = 5.0;
constexpr double kPanelClosePhase = -2.5;

class CGamePanel : public GE_Render {
 public:
  // One texture (sliced false), or a sliced strip played with a copy of anim. A picture that cannot be loaded
  // has been reported by the loader; the panel then draws nothing.
  CGamePanel(const char* path, bool sliced, const AnimationRecord* anim);
  ~CGamePanel();
  CGamePanel(const CGamePanel&) = delete;
  CGamePanel& operator=(const CGamePanel&) = delete;

  // Both play the panel sound. Open keeps Settled as it was.
  void Open(double alphaSpeed, double amplitude, double phase);
  void Close(double alphaSpeed, double amplitude, double phase);
  // One step of the opening or closing by UiStep.
  void Animate();
  // Centred at (x, y), scaled by Scale, with alpha Alpha.
  void Render(double x, double y);
  // Every number and flag back to 0; the picture stays.
  void Reset();

  double Scale = 0.0;
  double Alpha = 0.0;
  double AlphaSpeed = 0.0;
  double Amplitude = 0.0;
  double Phase = 0.0;
  int32_t Closing = 0;
  int32_t Settled = 0;
  int32_t Sliced = 0;
  SpriteRecord Sprite;
  SpriteSheet Sheet;
  AnimationRecord Anim;
};
