// The report of a run of the automatic player: the results of every level, strategy and seed as a table
// (Markdown for people, CSV for tools), a plot of the win rate by level for each strategy, and the checks
// that keep the packs playable.
#pragma once

#include <string>
#include <vector>

#include "tools/autoplay/Session.h"

namespace autoplay {

struct Run {
  int pack = 0, level = 0, seed = 0;
  std::string strategy;
  LevelResult result;
};

struct PackInfo {
  std::string name;  // the pack file's name without its folder and extension
  int levels = 0;
};

// levels.md, levels.csv and curve.png in folder; false with a message on stderr when a file cannot be written.
bool WriteReport(const std::string& folder, const std::vector<PackInfo>& packs,
                 const std::vector<std::string>& strategies, const std::vector<Run>& runs);

// The rules the shipped packs keep, one message per broken one: the skilled player wins every level it played,
// the idle player loses every level from the fourth on, and every run ended.
std::vector<std::string> CheckRuns(const std::vector<Run>& runs);

// Every hint of the tutorial (the first ten levels of a pack) came up at least once in the runs of its level.
std::vector<std::string> CheckHints(const std::vector<Run>& runs);

}  // namespace autoplay
