// Floating scores: the short text ("20", "3000", "VERYSTRONGHIT") that rises above whatever scored, fades in,
// stays a moment and fades out. The game loop owns them, steps them once per sub-step and destroys the dead.
#pragma once

#include <cstdint>
#include <string>

#include "world/GameObject.h"

struct FlyScoreParams {
  std::string Text;
  double X = 0, Y = 0;             // map coordinates
  double VX = 0, VY = 0;           // pixels per tick
  double FadeIn = 0, FadeOut = 0;  // alpha per tick
  double MaxAlpha = 0;
  int32_t HoldTicks = 0;
};

// The settings every score of the game uses: no sideways drift, FlyScoreVy upwards, a fast fade-in, a slower
// fade-out and 150 ticks at full alpha, the text 80 pixels above the object at (x, y).
FlyScoreParams GameFlyScoreParams(const char* text, double x, double y);

class CFlyScore : public CBase {
 public:
  explicit CFlyScore(FlyScoreParams params);
  ~CFlyScore() override = default;

  int Init(int a, int b, int c) override;  // nothing to do; 0
  // One sub-step of SubStep ticks.
  void Update() override;
  // Draws with FlyScoreFont while RenderPass is set.
  void Render() override;

  double X = 0, Y = 0;
  double Alpha = 0;
  double FadeIn = 0, FadeOut = 0;
  double HoldTicks = 0;  // still to stay at full alpha
  double MaxAlpha = 0;
  double VX = 0, VY = 0;
  int32_t Phase = 1;  // 1 appearing or holding, 0 disappearing
  int32_t Dead = 0;   // 1 when gone: the owner destroys it
  std::string Text;
};
