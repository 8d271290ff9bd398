/*
 * Animates and draws a picture whose size and opacity follow from a phase, an amplitude and a fade
 * speed. Open or Close sets these, Animate advances them by UiStep on the branch chosen by
 * Closing, and Render draws with the resulting Scale and Alpha. The panel owns its textures and
 * releases them on destruction.
 */
#include "gameplay/GamePanel.h"

#include <algorithm>
#include <cmath>

#include "engine/GE_BitmapLoader.h"
#include "engine/GE_Timer.h"
#include "world/Colour.h"
#include "world/SoundBank.h"

namespace {

void PlayPanelSound() { PlayEffect(pSoundEsc); }

// The wobble keeps the constants as they were tuned (3.14 and 1.57, not pi and pi / 2).
double WobbleScale(double amplitude, double phase) {
  // With amplitude 1, the opening phase 5 gives a scale near 0 and the closing phase -2.5 gives
  // about 0.97. The clamp keeps a larger amplitude from turning the picture over.
  return std::max(0.0, 1.0 + amplitude * std::sin(0.33 * (3.14 * phase - 1.57)));
}

}  // namespace

CGamePanel::CGamePanel(const char* path, bool sliced, const AnimationRecord* anim) : Sliced(sliced ? 1 : 0) {
  if (sliced) {
    LoadSlicedTexture(&Sheet, path);
    if (anim) Anim = *anim;
  } else {
    LoadTexture(&Sprite, path);
  }
}

CGamePanel::~CGamePanel() {
  if (Sprite.Texture) Sprite.Texture->Release();
  Sprite = SpriteRecord{};
  for (IDirect3DTexture8* page : Sheet.Pages)
    if (page) page->Release();
  Sheet.Pages.clear();
}

void CGamePanel::Open(double alphaSpeed, double amplitude, double phase) {
  PlayPanelSound();
  Scale = 0.0;
  Closing = 0;
  Alpha = 0.0;
  AlphaSpeed = alphaSpeed;
  Amplitude = amplitude;
  Phase = phase;
}

void CGamePanel::Close(double alphaSpeed, double amplitude, double phase) {
  PlayPanelSound();
  AlphaSpeed = alphaSpeed;
  Closing = 1;
  Settled = 0;
  Amplitude = amplitude;
  Phase = phase;
}

void CGamePanel::Animate() {
  const double t = UiStep;
  if (Closing) {
    Phase += 0.05 * t;
    Scale = WobbleScale(Amplitude, Phase);
    // At a speed of 15 the alpha is gone after 17 units, when the scale has shrunk to about 0.21
    // and before the sine makes it grow again.
    Alpha = std::max(0.0, Alpha - AlphaSpeed * t);
    return;
  }
  Phase += 0.07 * t;
  // The clamp lands on exactly 0, which the equality test below needs. Scale then becomes exactly
  // 1, and Render turns smoothing off.
  if (Amplitude > 0.0) Amplitude = std::max(0.0, Amplitude - 0.02 * t);
  if (Amplitude == 0.0) Settled = 1;
  Scale = WobbleScale(Amplitude, Phase);
  Alpha = std::min(255.0, Alpha + AlphaSpeed * t);
}

void CGamePanel::Render(double x, double y) {
  const uint32_t colour = WhiteWithAlpha(Alpha);
  const float scale[2] = {static_cast<float>(Scale), static_cast<float>(Scale)};
  const bool smooth = Scale != 1.0;
  if (Sliced) {
    DrawAnimatedSprite(Sheet, &Anim, x, y, UiStep, true, true, -1.0, false, true, true, colour, nullptr, scale, nullptr,
                       0.0f, smooth);
  } else {
    DrawSprite(Sprite, x, y, false, true, colour, nullptr, nullptr, scale, nullptr, 0.0f, smooth);
  }
}

void CGamePanel::Reset() {
  Scale = Alpha = AlphaSpeed = Amplitude = Phase = 0.0;
  Closing = Settled = 0;
}
