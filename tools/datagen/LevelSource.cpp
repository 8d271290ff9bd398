/*
 * Turns the text of a level pack into level records and holds each record to the rules the game's
 * map depends on. Parser reads the text line by line into a draft, and when the next level begins
 * or the text ends, it builds a record from the draft and passes it to CheckLevel. The sixth level
 * of a pack other than the menu pack also goes through CheckLooseBarLayout. The draft remembers
 * the source line of fields, rows and objects, so a rule broken in the finished record is still
 * reported where it was written. One error anywhere empties the whole pack's list of levels.
 */
#include "tools/datagen/LevelSource.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "world/GroundTiles.h"
#include "world/LevelGlobals.h"
#include "world/LevelObjectCode.h"

namespace datagen {

namespace {

struct CodeInfo {
  uint16_t code;
  const char* name;
  // Two objects must be at least the larger of their two spacings apart, so a small object beside
  // a house keeps the house's distance.
  int spacing;  // cells kept free around the object's anchor, so footprints stay apart
};

// The codes a level's object grid may hold.
constexpr CodeInfo kGridCodes[] = {
    {kCodeGrassItem1, "GrassItem1", 1},
    {kCodeGrassItem2, "GrassItem2", 1},
    {kCodeGrassItem3, "GrassItem3", 1},
    {kCodeGrassItem4, "GrassItem4", 1},
    {kCodeGrassItem5, "GrassItem5", 1},
    {kCodeTree1, "Tree1", 3},
    {kCodeTree2, "Tree2", 3},
    {kCodeTree3, "Tree3", 3},
    {kCodeTree4, "Tree4", 3},
    {kCodeHouse1, "House1", 6},
    {kCodeHouse2, "House2", 6},
    {kCodeHouse3, "House3", 6},
    {kCodeHouse4, "House4", 6},
    {kCodeHouse5, "House5", 6},
    {kCodeHouse1R, "House1R", 6},
    {kCodeHouse2R, "House2R", 6},
    {kCodeHouse3R, "House3R", 6},
    {kCodeHouse4R, "House4R", 6},
    {kCodeHouse5R, "House5R", 6},
    {kCodeRock1, "Rock1", 3},
    {kCodeRock2, "Rock2", 3},
    {kCodeRock3, "Rock3", 3},
    {kCodeLake1, "Lake1", 8},
    {kCodeFence1, "Fence1", 2},
    {kCodeFence2, "Fence2", 2},
    {kCodeFence3, "Fence3", 2},
    {kCodeFence4, "Fence4", 2},
    {kCodeFence5, "Fence5", 2},
    {kCodeFence6, "Fence6", 2},
    {kCodeGoldPile, "GoldPile", 3},
    {kCodeSilverPile, "SilverPile", 3},
    {kCodeBomb, "Bomb", 2},
    {kCodeTorch, "Torch", 2},
    {kCodePump, "Pump", 2},
    {kCodeBox, "Box", 2},
    {kCodeHammer, "Hammer", 2},
    {kCodeTornado, "Tornado", 2},
    {kCodeBell, "Bell", 2},
    {kCodeWhistle, "Whistle", 2},
    {kCodeSpeaker, "Speaker", 2},
    {kCodeFlute, "Flute", 2},
    {kCodeWorker, "Worker", 2},
    {kCodeWorker2, "Worker2", 2},
    {kCodeGuard, "Guard", 2},
};

// Returns a pointer into the constant table, valid for the whole run, or nullptr for a code the
// table lacks. CheckLevel takes nullptr as the sign of a code that may not stand in a grid.
const CodeInfo* FindCode(uint16_t code) {
  for (const CodeInfo& c : kGridCodes)
    if (c.code == code) return &c;
  return nullptr;
}

// The match is exact, including case: "House1R" is found, "house1r" is not.
const CodeInfo* FindCodeByName(const std::string& name) {
  for (const CodeInfo& c : kGridCodes)
    if (name == c.name) return &c;
  return nullptr;
}

constexpr uint16_t kGold = kCodeGoldPile, kSilver = kCodeSilverPile;

// Item counts of the header, in the order of the record's ItemCounts with the flute last.
constexpr const char* kItemNames[10] = {"bomb",    "pump", "torch",   "box",     "hammer",
                                        "tornado", "bell", "whistle", "speaker", "flute"};

// A field without a recorded line falls back to the line of its [level] heading, so a message
// still points into the right level.
int LineOf(const LevelLines& lines, const std::string& field) {
  auto it = lines.fields.find(field);
  return it != lines.fields.end() ? it->second : lines.level;
}

// The key is the cell's index in the object grid, row * side + column, the same index under which
// Finish records the line.
int ObjectLine(const LevelLines& lines, size_t index) {
  auto it = lines.objects.find(index);
  return it != lines.objects.end() ? it->second : lines.level;
}

std::string CellText(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }

// Whether the world point of a fine cell lies inside the playable rectangle, as the level centres it in its
// diamond.
bool InsideMap(const LevelRecord& level, int col, int row) {
  // The fine grid has four cells to each ground cell's side. One column moves the point 16 right
  // and 8 up, one row 16 right and 8 down; adding w keeps y from going negative within the grid.
  // With n = 20, w = 80 and a size of 800 x 600, left is 928 and top 364, so cell (40, 40) at
  // (1280, 640) is inside, while (0, 0) at (0, 640) is not.
  const int64_t n = level.GroundGridSize, w = level.ObjectGridSize;
  const int64_t left = (n * 128 - level.Width) / 2 + 48, right = left + level.Width;
  const int64_t top = (n * 64 - level.Height) / 2 + 24, bottom = top + level.Height;
  const int64_t x = int64_t(col + row) * 16, y = (w + row - col) * 8;
  // The comparisons are strict: a point exactly on the edge counts as outside.
  return left < x && x < right && top < y && y < bottom;
}

// The sixth level of a pack lays two bars of its first gold pile out loose at these cells, for the worker
// to carry home.
constexpr int kLooseBarCells[2][2] = {{-10, -10}, {0, 9}};
// Compared with the level's ordinal, which counts from 1.
constexpr int kLooseBarLevel = 6;

}  // namespace

// The result is nullptr for a code outside the table. The messages below build strings from it, so
// they call it only with codes already found there.
const char* GridCodeName(uint16_t code) {
  const CodeInfo* c = FindCode(code);
  return c ? c->name : nullptr;
}

// Collects every problem it meets instead of stopping at the first. The exceptions are wrong grid
// sides or grid sizes, after which it returns at once, because the later loops index the grids by
// those sides.
std::vector<LevelProblem> CheckLevel(const LevelRecord& level, const LevelLines& lines) {
  std::vector<LevelProblem> out;
  auto fail = [&out](int line, std::string message) { out.push_back({line, std::move(message)}); };
  // Both limits are allowed values. Everything is widened to 64 bits first, so UINT32_MAX can
  // serve as a limit beside signed fields.
  auto range = [&](const char* field, int64_t value, int64_t lo, int64_t hi) {
    if (value < lo || value > hi)
      fail(LineOf(lines, field), std::string(field) + " " + std::to_string(value) + " is outside " +
                                     std::to_string(lo) + " to " + std::to_string(hi));
  };
  range("World", level.WorldIndex, 0, 1);
  range("Width", level.Width, 800, 10000);
  range("Height", level.Height, 600, 10000);
  range("Time", level.TimeSeconds, 1, UINT32_MAX);
  range("Thieves", level.ThiefCount, 0, 200);
  range("Param2", level.Param2, 1, 10000);
  range("ThiefReturnChance", level.ThiefReturnChance, 0, 10);
  range("Bonuses", level.BonusCount, 0, 1000);
  for (int i = 0; i < 10; ++i) {
    // The record keeps the flute apart from the other nine counts, so index 9 of the names reads
    // FluteCount.
    int64_t count = i < 9 ? level.ItemCounts[i] : level.FluteCount;
    if (count > 100) fail(LineOf(lines, "Items"), std::string("item count of ") + kItemNames[i] + " above 100");
  }
  if (std::any_of(level.Reserved.begin(), level.Reserved.end(), [](uint8_t b) { return b != 0; }) ||
      level.Treasure.Filler[0] || level.Treasure.Filler[1])
    fail(lines.level, "reserved bytes are not 0");

  const uint32_t n = level.GroundGridSize, w = level.ObjectGridSize;
  // The sides are derived values: they must equal what the width and height give, with the object
  // grid four times as fine as the ground grid.
  if (n != GroundGridSizeFor(level.Width, level.Height) || w != 4 * n) {
    fail(lines.level, "grid sides " + std::to_string(n) + " and " + std::to_string(w) + " do not match the size " +
                          std::to_string(level.Width) + " x " + std::to_string(level.Height));
    return out;
  }
  // Matching sides do not prove that the vectors were sized to them, and the loops below index
  // without bounds checks.
  if (level.CornerMap.size() != level.CornerCells() || level.GroundMap.size() != level.GroundCells() ||
      level.ObjectGrid.size() != level.ObjectCells()) {
    fail(lines.level, "grids do not have the sizes of the grid sides");
    return out;
  }
  if (std::any_of(level.GroundMap.begin(), level.GroundMap.end(), [](uint8_t g) { return g != 1 && g != 2; }))
    fail(LineOf(lines, "ground"), "ground cells must be grass (1) or ground (2)");
  if (std::any_of(level.CornerMap.begin(), level.CornerMap.end(), [](uint8_t c) { return c > 1; }))
    fail(LineOf(lines, "corners"), "corner flags must be 0 or 1");

  // The game draws nothing for a grass cell whose neighbours and corners have no tile, and the frame is not
  // cleared beneath the map, so such a cell would show as a hole. Ask the game's own chooser; it reads the
  // level globals, and packs are converted on several threads at once.
  if (std::all_of(level.GroundMap.begin(), level.GroundMap.end(), [](uint8_t g) { return g == 1 || g == 2; })) {
    static std::mutex globalsLock;
    const std::lock_guard<std::mutex> hold(globalsLock);
    // The globals are put back before the lock is released, so the check leaves the game's state
    // as it found it. The grids are copied because the globals point to writable bytes while the
    // record is const.
    const int32_t savedSize = GroundGridSize;
    uint8_t *const savedGround = pGroundMap, *const savedCorners = pCornerMap;
    std::vector<uint8_t> ground = level.GroundMap, corners = level.CornerMap;
    GroundGridSize = int32_t(n);
    pGroundMap = ground.data();
    pCornerMap = corners.data();
    for (uint32_t row = 0; row < n; ++row)
      for (uint32_t col = 0; col < n; ++col) {
        if (ground[size_t(row) * n + col] == 2) continue;  // bare ground has its own pictures
        const uint8_t flags = GroundNeighbourFlags(int(col), int(row));
        if (TileForFlags(flags) != kTileNone) continue;
        // A level read without a [ground] section has no row lines, so the message then points to
        // the level's heading.
        const int line = row < lines.groundRows.size() ? lines.groundRows[row] : LineOf(lines, "ground");
        // The ordinal is 0 when the caller gave none, and the prefix is then left out.
        const std::string which = lines.ordinal ? "level " + std::to_string(lines.ordinal) + ": " : "";
        fail(line, which + "grass cell " + CellText(int(col), int(row)) +
                       " has no ground tile for its neighbours and corners");
      }
    GroundGridSize = savedSize;
    pGroundMap = savedGround;
    pCornerMap = savedCorners;
  }

  struct Placed {
    size_t index;
    int col, row, spacing;
  };
  std::vector<Placed> placed;
  int gold = 0, silver = 0;
  for (size_t i = 0; i < level.ObjectGrid.size(); ++i) {
    const uint16_t code = level.ObjectGrid[i];
    if (code == 0) continue;
    // The grid is stored row by row: with a side of 80, index 165 is column 5, row 2.
    const int col = int(i % w), row = int(i / w);
    const CodeInfo* info = FindCode(code);
    if (!info) {
      fail(ObjectLine(lines, i),
           "code " + std::to_string(code) + " at " + CellText(col, row) + " is no object a level's grid may hold");
      // An unknown code has no spacing, so it takes no part in the distance check below.
      continue;
    }
    if (!InsideMap(level, col, row))
      fail(ObjectLine(lines, i), std::string(info->name) + " at " + CellText(col, row) + " lies outside the map");
    gold += code == kGold;
    silver += code == kSilver;
    placed.push_back({i, col, row, info->spacing});
  }
  // Each pair is compared once. The list follows grid order, so the message lands on the object
  // later in the grid, which need not be the later one in the text.
  for (size_t a = 0; a < placed.size(); ++a)
    for (size_t b = a + 1; b < placed.size(); ++b) {
      const Placed &p = placed[a], &q = placed[b];
      const int need = std::max(p.spacing, q.spacing);
      // The distance is the larger of the column and row differences, so the kept area is a
      // square. A tree (3) and a house (6) need 6: differences of 5 and 2 are too close, 6 and 0
      // are enough.
      if (std::max(std::abs(p.col - q.col), std::abs(p.row - q.row)) < need)
        fail(ObjectLine(lines, q.index), std::string(GridCodeName(level.ObjectGrid[q.index])) + " at " +
                                             CellText(q.col, q.row) + " stands closer than " + std::to_string(need) +
                                             " cells to " + GridCodeName(level.ObjectGrid[p.index]) + " at " +
                                             CellText(p.col, p.row));
    }

  // Treasure slots: the used ones first, each on a pile of its own kind; every pile has one.
  const TreasureTable& t = level.Treasure;
  // Set at the first slot with no bars; a used slot after it breaks the rule that used slots come
  // first.
  bool freeSeen = false;
  std::vector<size_t> slotCells;
  for (int s = 0; s < 10; ++s) {
    const int col = t.Cells[s][0], row = t.Cells[s][1], kind = t.Kinds[s];
    // A bar count of 0 is what marks a slot as free, so its cell and kind must be 0 too.
    if (t.Values[s] == 0) {
      freeSeen = true;
      if (col || row || kind) fail(lines.level, "free treasure slot " + std::to_string(s) + " is not empty");
      continue;
    }
    if (freeSeen) fail(lines.level, "treasure slot " + std::to_string(s) + " is used after a free slot");
    if (col < 0 || row < 0 || uint32_t(col) >= w || uint32_t(row) >= w) {
      fail(lines.level, "treasure slot " + std::to_string(s) + " lies outside the grid");
      // The cell is used as a grid index below, so a slot outside the grid goes no further.
      continue;
    }
    const size_t index = size_t(row) * w + col;
    const int line = ObjectLine(lines, index);
    if (t.Values[s] > 6) fail(line, "treasure slot " + std::to_string(s) + " holds more than 6 bars");
    // The kind is tested first because the next branch looks up its name, which is sure to exist
    // only for the two pile codes.
    if (kind != kGold && kind != kSilver)
      fail(line, "treasure slot " + std::to_string(s) + " has kind " + std::to_string(kind));
    else if (level.ObjectGrid[index] != kind)
      fail(line, "treasure slot " + std::to_string(s) + " at " + CellText(col, row) + " is not on a " +
                     GridCodeName(uint16_t(kind)));
    if (std::find(slotCells.begin(), slotCells.end(), index) != slotCells.end())
      fail(line, "two treasure slots at " + CellText(col, row));
    // The cell is recorded even when the slot had another fault, so its pile is not also reported
    // as having no slot.
    slotCells.push_back(index);
  }
  // The reverse direction: the loop above starts from the slots and would miss a pile that none of
  // them names.
  for (const Placed& p : placed) {
    const uint16_t code = level.ObjectGrid[p.index];
    if ((code == kGold || code == kSilver) && std::find(slotCells.begin(), slotCells.end(), p.index) == slotCells.end())
      fail(ObjectLine(lines, p.index),
           std::string(GridCodeName(code)) + " at " + CellText(p.col, p.row) + " has no treasure slot");
  }
  if (gold == 0 || silver == 0) fail(lines.level, "a level needs at least one gold and one silver pile");
  return out;
}

// Checks the cells where the two loose bars will lie, which the object grid does not hold and
// CheckLevel therefore cannot see. It returns quietly when the grid has the wrong size or no gold
// pile, since CheckLevel reports both.
std::vector<LevelProblem> CheckLooseBarLayout(const LevelRecord& level, const LevelLines& lines) {
  std::vector<LevelProblem> out;
  const uint32_t w = level.ObjectGridSize;
  if (level.ObjectGrid.size() != level.ObjectCells()) return out;
  // The first gold pile is the first in the grid's row order, where the game builds it first.
  size_t pile = level.ObjectGrid.size();
  // The second condition ends the search at the first hit; the grid's size stands for "not found".
  for (size_t i = 0; i < level.ObjectGrid.size() && pile == level.ObjectGrid.size(); ++i)
    if (level.ObjectGrid[i] == kGold) pile = i;
  if (pile == level.ObjectGrid.size()) return out;  // every level has one; CheckLevel says so
  const int col = int(pile % w), row = int(pile / w);
  const int line = ObjectLine(lines, pile);
  int bars = 0;
  // Finds the slot through its cell and kind, because slots follow the order of the text while the
  // pile was chosen by grid order.
  for (int s = 0; s < 10; ++s)
    if (level.Treasure.Kinds[s] == kGold && level.Treasure.Cells[s][0] == col && level.Treasure.Cells[s][1] == row)
      bars = level.Treasure.Values[s];
  if (bars < 2) {
    out.push_back({line, "the first gold pile of this level needs two bars or more: two of them are laid out loose"});
    return out;
  }
  for (const auto& offset : kLooseBarCells) {
    // The offsets count from the pile: for a pile at (30, 30) the bars lie at (20, 20) and (30,
    // 39). The results may be negative, which InsideMap handles since it only computes a point.
    const int c = col + offset[0], r = row + offset[1];
    const std::string where = "the loose bar at " + CellText(c, r) + " of the first gold pile at " + CellText(col, row);
    if (!InsideMap(level, c, r)) {
      out.push_back({line, where + " lies outside the map"});
      continue;
    }
    // A bar lies on the map like a pile: other objects keep their distance.
    for (size_t i = 0; i < level.ObjectGrid.size(); ++i) {
      const CodeInfo* info = FindCode(level.ObjectGrid[i]);
      if (!info || info->spacing <= 1) continue;  // grass decoration takes no room
      const int oc = int(i % w), orow = int(i / w);
      // A bar needs at least a gold pile's spacing of 3, even from a box whose own spacing is 2.
      // The pile itself is also visited here but passes, being 10 and 9 cells from its bars.
      const int need = std::max(info->spacing, FindCode(kGold)->spacing);
      if (std::max(std::abs(oc - c), std::abs(orow - r)) < need)
        out.push_back({ObjectLine(lines, i), std::string(info->name) + " at " + CellText(oc, orow) +
                                                 " stands closer than " + std::to_string(need) + " cells to " + where});
    }
  }
  return out;
}

namespace {

// The carriage return is stripped as well, so text with Windows line ends parses the same. A blank
// line gives an empty string.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole string must be a number: "12x", "+5" and a value beyond 64 bits all fail. On "12x" the
// output has already been written, so callers may rely on it only when the result is true.
bool ParseInt(const std::string& s, int64_t& out) {
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && !s.empty();
}

enum class Block { None, Header, Ground, Corners, Objects };

// Column and row stay 64 bits wide and unchecked, because the side of the grid is worked out only
// in Finish.
struct PendingObject {
  int line;
  uint16_t code;
  int64_t col, row, bars;
};

// One level while its lines are read.
struct LevelDraft {
  LevelLines lines;
  // Holds accepted values only; lines.fields also names fields whose value was refused.
  std::map<std::string, int64_t> numbers;
  std::vector<std::pair<int, std::string>> ground, corners;  // line, row text
  // 0 means the section was not given. Section also uses these to refuse a second one.
  int groundLine = 0, cornersLine = 0;
  std::vector<PendingObject> objects;
  // In the order of kItemNames; an item the level does not name stays 0.
  int64_t items[10] = {};
  bool cameraGiven = false;
  int64_t camera[2] = {};
};

// These limits only keep the casts in Finish from losing bits; the game's own limits are in
// CheckLevel. Thieves = 70000 is refused while parsing, whereas 300 fits the field and fails later
// against the limit of 200.
struct FieldInfo {
  const char* name;
  int64_t max;  // the largest value the record's field can hold
  bool required;
};
constexpr FieldInfo kFields[] = {
    {"World", UINT32_MAX, true},
    {"Width", UINT16_MAX, true},
    {"Height", UINT16_MAX, true},
    {"Time", UINT32_MAX, true},
    {"Thieves", UINT16_MAX, true},
    {"Param2", UINT16_MAX, true},
    {"ThiefReturnChance", UINT16_MAX, true},
    {"Bonuses", INT32_MAX, true},
};

// Reads one pack and is then used up, since Run moves the result out.
class Parser {
 public:
  explicit Parser(const std::string& file) : file_(file), playable_(!IsMenuPack(file)) {}

  void Error(int line, const std::string& message) {
    errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
  }

  // Sends each line to the handler of the open block. Blank lines and comment lines are skipped
  // but still counted, so line numbers match the text.
  PackSource Run(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
      ++lineNo;
      std::string line = Trim(raw);
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '[') {
        Section(lineNo, line);
        continue;
      }
      switch (block_) {
        case Block::None:
          Error(lineNo, "text before the first [level]");
          break;
        case Block::Header:
          Header(lineNo, line);
          break;
        case Block::Ground:
          draft_.ground.push_back({lineNo, line});
          break;
        case Block::Corners:
          draft_.corners.push_back({lineNo, line});
          break;
        case Block::Objects:
          Object(lineNo, line);
          break;
      }
    }
    // A level is normally finished by the next [level]; the last one has none after it.
    if (inLevel_) Finish();
    if (result_.levels.empty() && errors_.empty()) Error(lineNo, "the pack holds no level");
    result_.errors = errors_;
    // A pack is all or nothing: the good levels are dropped too, so a caller never gets a list
    // with gaps.
    if (!errors_.empty()) result_.levels.clear();
    return std::move(result_);
  }

 private:
  void Section(int lineNo, const std::string& line) {
    if (line == "[level]") {
      // The previous level must be finished before the draft is replaced, because Finish reads the
      // draft.
      if (inLevel_) Finish();
      draft_ = LevelDraft{};
      draft_.lines.level = lineNo;
      inLevel_ = true;
      block_ = Block::Header;
      return;
    }
    if (!inLevel_) {
      Error(lineNo, line + " before the first [level]");
      return;
    }
    if (line == "[ground]" && !draft_.groundLine) {
      draft_.groundLine = lineNo;
      block_ = Block::Ground;
    } else if (line == "[corners]" && !draft_.cornersLine) {
      draft_.cornersLine = lineNo;
      block_ = Block::Corners;
    } else if (line == "[objects]" && block_ != Block::Objects) {
      block_ = Block::Objects;
    } else {
      // The open block stays as it was, so the lines that follow are still read as part of it.
      Error(lineNo, "unknown or repeated section " + line);
    }
  }

  void Header(int lineNo, const std::string& line) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      Error(lineNo, "expected Field = value");
      return;
    }
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (draft_.lines.fields.count(key)) {
      Error(lineNo, key + " is given twice");
      return;
    }
    // Recorded before the value is read, so a field with a bad value counts as given and Finish
    // does not call it missing as well.
    draft_.lines.fields[key] = lineNo;
    if (key == "Items") {
      Items(lineNo, value);
      return;
    }
    if (key == "Camera") {
      std::vector<std::string> w = Words(value);
      if (w.size() != 2 || !ParseInt(w[0], draft_.camera[0]) || !ParseInt(w[1], draft_.camera[1]) ||
          std::abs(draft_.camera[0]) > INT32_MAX || std::abs(draft_.camera[1]) > INT32_MAX)
        Error(lineNo, "Camera takes two whole numbers: x y");
      draft_.cameraGiven = true;
      return;
    }
    for (const FieldInfo& f : kFields)
      if (key == f.name) {
        int64_t v = 0;
        if (!ParseInt(value, v))
          Error(lineNo, key + " takes a whole number, not \"" + value + "\"");
        else if (v < 0 || v > f.max)
          Error(lineNo, key + " " + value + " does not fit its field");
        else
          draft_.numbers[key] = v;
        return;
      }
    Error(lineNo, "unknown field " + key);
  }

  void Items(int lineNo, const std::string& value) {
    std::string list = value;
    // Commas become spaces, so "bomb 2, pump 1" gives four words, read as two pairs.
    std::replace(list.begin(), list.end(), ',', ' ');
    std::vector<std::string> w = Words(list);
    if (w.size() % 2) {
      Error(lineNo, "Items takes pairs: name count, ...");
      return;
    }
    for (size_t i = 0; i < w.size(); i += 2) {
      auto it = std::find_if(std::begin(kItemNames), std::end(kItemNames), [&](const char* n) { return w[i] == n; });
      int64_t count = 0;
      if (it == std::end(kItemNames))
        Error(lineNo, "unknown item " + w[i]);
      else if (!ParseInt(w[i + 1], count) || count < 0 || count > UINT16_MAX)
        Error(lineNo, "item count \"" + w[i + 1] + "\" does not fit its field");
      else
        draft_.items[it - std::begin(kItemNames)] = count;
    }
  }

  void Object(int lineNo, const std::string& line) {
    // Accepts a table name or a plain number as the object. A number not in the table passes here
    // and is reported by CheckLevel at this line. Zero is refused, because 0 in the grid means an
    // empty cell.
    std::vector<std::string> w = Words(line);
    if (w.size() != 3 && w.size() != 4) {
      Error(lineNo, "expected: Name column row [bars]");
      return;
    }
    PendingObject o{lineNo, 0, 0, 0, 0};
    int64_t number = 0;
    if (const CodeInfo* c = FindCodeByName(w[0]))
      o.code = c->code;
    else if (ParseInt(w[0], number) && number > 0 && number <= UINT16_MAX)
      o.code = uint16_t(number);
    else {
      Error(lineNo, "unknown object " + w[0]);
      return;
    }
    if (!ParseInt(w[1], o.col) || !ParseInt(w[2], o.row)) {
      Error(lineNo, "column and row must be whole numbers");
      return;
    }
    const bool pile = o.code == kGold || o.code == kSilver;
    // True when a pile lacks its bar count or another object has one.
    if (pile != (w.size() == 4)) {
      Error(lineNo, pile ? "a pile needs its bar count" : "only piles take a bar count");
      return;
    }
    // A count of 0 would mark the treasure slot as free, and 255 is the most its byte can hold.
    // The rule of at most 6 bars is applied in CheckLevel.
    if (pile && (!ParseInt(w[3], o.bars) || o.bars < 1 || o.bars > 255)) {
      Error(lineNo, "bar count \"" + w[3] + "\" is not a count of bars");
      return;
    }
    draft_.objects.push_back(o);
  }

  // Turns the finished draft into a record, then holds it to the rules.
  void Finish() {
    inLevel_ = false;
    LevelDraft& d = draft_;
    // Compared again further down to see whether this level has failed since. Earlier errors do
    // not stop the work here, as Run drops all levels for them anyway.
    const size_t errorsBefore = errors_.size();
    for (const FieldInfo& f : kFields)
      if (f.required && !d.numbers.count(f.name) && !d.lines.fields.count(f.name))
        Error(d.lines.level, std::string("the level has no ") + f.name);
    if (errors_.size() != errorsBefore) return;

    LevelRecord level;
    level.WorldIndex = uint32_t(d.numbers["World"]);
    level.Width = uint16_t(d.numbers["Width"]);
    level.Height = uint16_t(d.numbers["Height"]);
    level.TimeSeconds = uint32_t(d.numbers["Time"]);
    level.ThiefCount = uint16_t(d.numbers["Thieves"]);
    level.Param2 = uint16_t(d.numbers["Param2"]);
    level.ThiefReturnChance = uint16_t(d.numbers["ThiefReturnChance"]);
    level.BonusCount = int32_t(d.numbers["Bonuses"]);
    for (int i = 0; i < 9; ++i) level.ItemCounts[i] = uint16_t(d.items[i]);
    level.FluteCount = uint16_t(d.items[9]);
    const uint32_t n = GroundGridSizeFor(level.Width, level.Height), w = 4 * n;
    // Tested before the sides are narrowed to 16 bits and the grids are sized.
    if (n > kMaxGroundGridSize) {
      Error(d.lines.level, "the level is too large");
      return;
    }
    level.GroundGridSize = uint16_t(n);
    level.ObjectGridSize = uint16_t(w);
    level.SizeGrids();
    // Grass is the default, so a level without a [ground] section is a plain meadow.
    std::fill(level.GroundMap.begin(), level.GroundMap.end(), uint8_t{1});
    if (d.cameraGiven) {
      level.CameraStartX = int32_t(d.camera[0]);
      level.CameraStartY = int32_t(d.camera[1]);
    } else {
      // The view of 800 x 600 pixels centred on the playable rectangle.
      const int32_t left = (int32_t(n) * 128 - level.Width) / 2 + 48, top = (int32_t(n) * 64 - level.Height) / 2 + 24;
      // The start is the negated upper left corner of the view. With n = 20 and a size of 800 x
      // 600, left is 928 and top 364, and the camera starts at (-928, -364).
      level.CameraStartX = -(left + level.Width / 2 - 400);
      level.CameraStartY = -(top + level.Height / 2 - 300);
    }

    Map(d.ground, d.groundLine, n, "[ground]", {{'.', 1}, {':', 2}}, level.GroundMap);
    if (d.groundLine) d.lines.fields["ground"] = d.groundLine;
    for (const auto& row : d.ground) d.lines.groundRows.push_back(row.first);
    d.lines.ordinal = ++levelsSeen_;
    // The corner map has one row and one column fewer than the ground: a ground side of 20 needs
    // 19 rows of 19 flags.
    Map(d.corners, d.cornersLine, n - 1, "[corners]", {{'.', 0}, {'+', 1}}, level.CornerMap);
    if (d.cornersLine) d.lines.fields["corners"] = d.cornersLine;

    int slot = 0;
    for (const PendingObject& o : d.objects) {
      if (o.col < 0 || o.row < 0 || o.col >= int64_t(w) || o.row >= int64_t(w)) {
        Error(o.line,
              "cell " + CellText(int(o.col), int(o.row)) + " lies outside the grid of side " + std::to_string(w));
        continue;
      }
      const size_t index = size_t(o.row) * w + size_t(o.col);
      // A nonzero cell was filled by an earlier line of this level, and that line is named in the
      // message.
      if (level.ObjectGrid[index]) {
        Error(o.line, "cell " + CellText(int(o.col), int(o.row)) + " is taken by line " +
                          std::to_string(d.lines.objects[index]));
        continue;
      }
      level.ObjectGrid[index] = o.code;
      d.lines.objects[index] = o.line;
      if (o.code == kGold || o.code == kSilver) {
        if (slot == 10) {
          Error(o.line, "a level holds at most ten piles");
          continue;
        }
        // Slots are filled in the order of the text without gaps, which gives CheckLevel its used
        // slots first.
        level.Treasure.Values[slot] = uint8_t(o.bars);
        level.Treasure.Cells[slot][0] = int32_t(o.col);
        level.Treasure.Cells[slot][1] = int32_t(o.row);
        level.Treasure.Kinds[slot] = o.code;
        ++slot;
      }
    }
    // The rules are checked only on a record that was built completely; otherwise one bad row or
    // object would bring a trail of follow-on messages.
    if (errors_.size() != errorsBefore) return;
    for (const LevelProblem& p : CheckLevel(level, d.lines)) Error(p.line, p.message);
    if (playable_ && d.lines.ordinal == kLooseBarLevel)
      for (const LevelProblem& p : CheckLooseBarLayout(level, d.lines)) Error(p.line, p.message);
    if (errors_.size() == errorsBefore) result_.levels.push_back(std::move(level));
  }

  // Translates rows of symbols into grid values. The grid must already hold side * side cells. A
  // section that was not given leaves the grid's defaults in place.
  void Map(const std::vector<std::pair<int, std::string>>& rows, int sectionLine, uint32_t side, const char* what,
           const std::map<char, uint8_t>& symbols, std::vector<uint8_t>& grid) {
    if (!sectionLine) return;
    if (rows.size() != side) {
      Error(sectionLine, std::string(what) + " has " + std::to_string(rows.size()) + " rows; the level needs " +
                             std::to_string(side));
      return;
    }
    for (uint32_t r = 0; r < side; ++r) {
      const auto& [lineNo, text] = rows[r];
      if (text.size() != side) {
        Error(lineNo, "row of " + std::to_string(text.size()) + " cells; the level needs " + std::to_string(side));
        // The other rows are still read, so each bad row gets its own message.
        continue;
      }
      for (uint32_t c = 0; c < side; ++c) {
        auto it = symbols.find(text[c]);
        if (it == symbols.end()) {
          Error(lineNo, std::string("unknown cell '") + text[c] + "' in " + what);
          // One message is enough for a row, even if more of its symbols are unknown.
          break;
        }
        grid[size_t(r) * side + c] = it->second;
      }
    }
  }

  std::string file_;
  bool playable_;  // levels of the menu pack are never played as a pack's levels
  std::vector<std::string> errors_;
  PackSource result_;
  LevelDraft draft_;
  bool inLevel_ = false;
  int levelsSeen_ = 0;
  Block block_ = Block::None;
};

}  // namespace

// Looks only at the part after the last slash or backslash, so "packs/formenu.txt" counts as the
// menu pack. The comparison is case-sensitive.
bool IsMenuPack(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  return name == "formenu.txt";
}

// Each call gets a fresh Parser, so no draft, error or level count carries over from one pack to
// the next.
PackSource ParsePackSource(const std::string& text, const std::string& fileName) { return Parser(fileName).Run(text); }

}  // namespace datagen
