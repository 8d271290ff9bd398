// Level packs from their text sources: one source file per pack, a [level] section per level with its
// header fields by name, an optional [ground] and [corners] map and an [objects] list of codes and cells.
// data/README.md describes the form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "playerdata/LevelRecord.h"

namespace datagen {

// Where a level's parts were written, so a broken rule can name its line (0: not known).
struct LevelLines {
  int level = 0;
  int ordinal = 0;                    // the level's place in its pack, from 1
  std::map<std::string, int> fields;  // header field name -> line
  std::map<size_t, int> objects;      // object grid index -> line
  std::vector<int> groundRows;        // [ground] row -> line
};

struct LevelProblem {
  int line;
  std::string message;
};

// Every rule a level delivered with the game keeps: sizes and grid sides, value ranges, zero reserved
// bytes, known object codes inside the map and apart from each other, treasure slots that match the piles,
// and a ground tile for every grass cell.
std::vector<LevelProblem> CheckLevel(const LevelRecord& level, const LevelLines& lines = {});

// The sixth level of a pack (not of the menu pack) lays two bars of its first gold pile out loose for the
// worker to fetch: that pile needs two bars, and both cells must lie inside the map, clear of other objects.
std::vector<LevelProblem> CheckLooseBarLayout(const LevelRecord& level, const LevelLines& lines = {});

// The source of the menu pack ("formenu.txt"), whose levels run behind the menu only.
bool IsMenuPack(const std::string& fileName);

struct PackSource {
  std::vector<LevelRecord> levels;
  std::vector<std::string> errors;  // "file:line: message", empty when the source is good
};
PackSource ParsePackSource(const std::string& text, const std::string& fileName);

// Name of a code that a level's object grid may hold, or null when the grid may not hold it.
const char* GridCodeName(uint16_t code);

}  // namespace datagen
