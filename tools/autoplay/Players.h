// The automatic players. Each frame a player looks at the map as the screen shows it (where the thieves,
// items and bonuses stand, the power bar, the item menu) and moves a hand on the mouse: the pointer travels at
// a hand's speed, the left button goes down and up, and both reach the game as real input through the window
// layer. Nothing is done to the game's objects directly.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace autoplay {

// The mouse in a hand: the pointer glides towards its goal at a limited speed; the button changes at most once
// a frame, so the device sees every press and every release.
class Hand {
 public:
  explicit Hand(double pixelsPerMs) : speed_(pixelsPerMs) {}

  void Goal(double x, double y);
  void Press() { wantDown_ = true; }
  void Release() { wantDown_ = false; }
  bool Down() const { return down_; }
  bool WantsDown() const { return wantDown_; }
  // Whether the pointer has reached its goal (within a pixel).
  bool AtGoal() const;
  double X() const { return x_; }
  double Y() const { return y_; }

  // Once a frame, before the frame runs: moves the pointer and sends what changed.
  void Step(double ms);

 private:
  double speed_;
  double x_ = 400, y_ = 300, goalX_ = 400, goalY_ = 300;
  int sentX_ = -1, sentY_ = -1;
  bool down_ = false, wantDown_ = false;
};

class Player {
 public:
  virtual ~Player() = default;
  // One frame of play, before the frame runs; ms is the frame's length.
  virtual void Frame(Hand& hand, double ms) = 0;
  // The speed of this player's hand, pixels per millisecond.
  virtual double HandSpeed() const { return 2.0; }
};

// "idle", "casual", "skilled", or "tutor" (follows the tutorial's hints); null for any other name.
std::unique_ptr<Player> MakePlayer(const std::string& strategy, uint32_t seed);
const std::vector<std::string>& StrategyNames();

}  // namespace autoplay
