// One level played to its end in this process: the program's own start-up, then the level started as the
// frame starts a level of a pack, then frame after frame of the real frame function with the player's hand
// on the mouse, until the countdown runs out (won) or every bar of a metal is stolen (lost).
//
// The process must be started with the headless environment already set (BRINDLEMOOR_HEADLESS,
// BRINDLEMOOR_ROOT, BRINDLEMOOR_SETTINGS and BRINDLEMOOR_FRAME_MS), because the game's long-lived objects read
// their files before main runs; the driver in main.cpp starts every level that way.
#pragma once

#include <cstdint>
#include <string>

namespace autoplay {

class Player;

struct LevelResult {
  bool played = false;  // the level existed and ran to an end
  bool won = false;
  int score = 0;  // the game's score when play ended, before the level-complete bonus
  int goldLeft = 0, goldTotal = 0, silverLeft = 0, silverTotal = 0;
  double timeLeft = 0;     // seconds of the countdown left when play ended
  uint32_t hintsSeen = 0;  // bit h: tutorial hint h was on the screen at some point
  long frames = 0;
  std::string error;
};

// Plays levels one after another in this process, each started afresh as the frame starts the first level of
// the next pack. Each level of each seed starts at its own time of the virtual clock, which the game seeds
// its random numbers from, so a run repeats exactly; a level also carries what a session carries from the
// levels played before it in the same process (the effects' timers, the cursor's), as the game does.
class Session {
 public:
  // pack: 1 or 2 (0 is the menu pack); level from 0.
  LevelResult Play(int pack, int level, int seed, Player& player);

 private:
  bool started_ = false;
};

// One result as a line of words, and back.
std::string FormatResult(int pack, int level, const std::string& strategy, int seed, const LevelResult& r);
bool ParseResult(const std::string& line, int* pack, int* level, std::string* strategy, int* seed, LevelResult* r);

}  // namespace autoplay
