// Level sources: a good one becomes the records the game reads; a bad one is refused with its file and line.

#include <gtest/gtest.h>

#include <string>

#include "playerdata/LevelRecord.h"
#include "tools/datagen/LevelSource.h"

namespace {

// An 800 x 600 level: N = 20, W = 80; the playable rectangle's centre is cell (40, 43).
const std::string kGood =
    "# a comment\n"              // 1
    "[level]\n"                  // 2
    "World = 1\n"                // 3
    "Width = 800\n"              // 4
    "Height = 600\n"             // 5
    "Time = 90\n"                // 6
    "Thieves = 5\n"              // 7
    "Param2 = 1\n"               // 8
    "ThiefReturnChance = 2\n"    // 9
    "Bonuses = 4\n"              // 10
    "Items = pump 2, flute 1\n"  // 11
    "[objects]\n"                // 12
    "GoldPile 40 43 4\n"         // 13
    "SilverPile 44 47 3\n"       // 14
    "Tree1 36 39\n"              // 15
    "151 46 41\n";               // 16

// Changes the first occurrence only and works on a copy, so kGood stays as it is. A pattern that
// is not found fails the test, since the case would otherwise run on the unchanged good source.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(LevelSource, GoodSourceGivesTheRecordsThePackReaderReadsBack) {
  std::string ground;
  // Builds 20 rows of 20 cells, all grass except the first cell of row 3.
  for (int r = 0; r < 20; ++r) ground += std::string(r == 3 ? ":" : ".") + std::string(19, '.') + "\n";
  // The [ground] section belongs to the level it follows, so the second level gets the map and the
  // first goes without one.
  const std::string source = kGood + Replace(kGood, "World = 1", "World = 0") + "[ground]\n" + ground;
  datagen::PackSource pack = datagen::ParsePackSource(source, "good.txt");
  // The text after << is evaluated only when the check fails, so errors[0] is not read from an
  // empty list.
  ASSERT_TRUE(pack.errors.empty()) << pack.errors[0];
  ASSERT_EQ(pack.levels.size(), 2u);

  const LevelRecord& a = pack.levels[0];
  EXPECT_EQ(a.WorldIndex, 1u);
  EXPECT_EQ(a.Width, 800);
  EXPECT_EQ(a.Height, 600);
  EXPECT_EQ(a.GroundGridSize, 20);
  EXPECT_EQ(a.ObjectGridSize, 80);
  EXPECT_EQ(a.TimeSeconds, 90u);
  EXPECT_EQ(a.ThiefCount, 5);
  EXPECT_EQ(a.ThiefReturnChance, 2);
  EXPECT_EQ(a.BonusCount, 4);
  // Items with a place in ItemCounts and the flute come from the same Items line but end up in
  // different fields.
  EXPECT_EQ(a.ItemCounts[1], 2);  // pump
  EXPECT_EQ(a.FluteCount, 1);
  // The grid is stored row by row, so the cell at column 40, row 43 has index 43 * 80 + 40 = 3480.
  // Object names become codes here, and the bare 151 of the source is kept as it is.
  EXPECT_EQ(a.ObjectGrid[43 * 80 + 40], 101);
  EXPECT_EQ(a.ObjectGrid[47 * 80 + 44], 102);
  EXPECT_EQ(a.ObjectGrid[39 * 80 + 36], 21);
  EXPECT_EQ(a.ObjectGrid[41 * 80 + 46], 151);
  // Piles take the treasure slots in the order written.
  EXPECT_EQ(a.Treasure.Values[0], 4);
  // A treasure cell holds the column first and then the row, the reverse of the order in the grid
  // index. Kinds repeats the code that stands in the grid.
  EXPECT_EQ(a.Treasure.Cells[0][0], 40);
  EXPECT_EQ(a.Treasure.Cells[0][1], 43);
  EXPECT_EQ(a.Treasure.Kinds[0], 101);
  EXPECT_EQ(a.Treasure.Values[1], 3);
  EXPECT_EQ(a.Treasure.Kinds[1], 102);
  // The source has two piles, so the third slot is free, which a value of 0 marks.
  EXPECT_EQ(a.Treasure.Values[2], 0);
  // Without a [ground] map the level is all grass; the camera shows the middle of the level.
  EXPECT_EQ(std::count(a.GroundMap.begin(), a.GroundMap.end(), 1), 400);
  // The level is as large as the 800 x 600 view, so half the level less half the view is 0 on both
  // axes and the constant part remains, negated.
  EXPECT_EQ(a.CameraStartX, -(928 + 400 - 400));
  EXPECT_EQ(a.CameraStartY, -(364 + 300 - 300));

  const LevelRecord& b = pack.levels[1];
  EXPECT_EQ(b.GroundMap[3 * 20], 2);
  EXPECT_EQ(b.GroundMap[3 * 20 + 1], 1);

  // The levels go through the pack format and back. Comparing the second one also shows that the
  // reader finds a record that is not at the start of the file.
  const std::vector<uint8_t> file = WritePack(pack.levels);
  std::vector<LevelRecord> back;
  const PackReadResult read = ReadPack(file.data(), file.size(), back);
  EXPECT_TRUE(read.HeaderOk);
  EXPECT_FALSE(read.Damaged);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].ObjectGrid, b.ObjectGrid);
  EXPECT_TRUE(datagen::CheckLevel(back[0]).empty());
}

TEST(LevelSource, BadSourcesAreRefusedNamingFileAndLine) {
  // One change to kGood with the line and the text the first error must give. The message is a
  // fragment, so wording around it may change freely.
  struct Case {
    std::string from, to;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"Width = 800", "Width = 700", 4, "Width 700 is outside 800 to 10000"},
      {"Height = 600", "Height = 10001", 5, "Height 10001 is outside 600 to 10000"},
      {"World = 1", "World = 2", 3, "World 2 is outside 0 to 1"},
      {"Time = 90", "Time = 0", 6, "Time 0 is outside"},
      {"Thieves = 5", "Thieves = 201", 7, "Thieves 201 is outside 0 to 200"},
      {"Thieves = 5", "Thieves = 70000", 7, "does not fit its field"},
      {"Param2 = 1", "Param2 = 0", 8, "Param2 0 is outside 1 to 10000"},
      {"ThiefReturnChance = 2", "ThiefReturnChance = 11", 9, "ThiefReturnChance 11 is outside 0 to 10"},
      {"Bonuses = 4", "Bonuses = 1001", 10, "Bonuses 1001 is outside 0 to 1000"},
      {"Items = pump 2, flute 1", "Items = pump 101", 11, "item count of pump above 100"},
      {"Items = pump 2, flute 1", "Items = rope 1", 11, "unknown item rope"},
      {"Time = 90", "Time = soon", 6, "takes a whole number"},
      {"Time = 90", "Timer = 90", 6, "unknown field Timer"},
      {"Time = 90\n", "", 2, "the level has no Time"},
      {"GoldPile 40 43 4", "GoldPile 40 43 7", 13, "holds more than 6 bars"},
      {"GoldPile 40 43 4", "GoldPile 40 43", 13, "a pile needs its bar count"},
      {"Tree1 36 39", "Tree1 36 39 2", 15, "only piles take a bar count"},
      {"Tree1 36 39", "Shrub 36 39", 15, "unknown object Shrub"},
      {"Tree1 36 39", "131 36 39", 15, "code 131 at (36, 39) is no object a level's grid may hold"},
      {"Tree1 36 39", "Tree1 2 2", 15, "Tree1 at (2, 2) lies outside the map"},
      {"Tree1 36 39", "Tree1 90 2", 15, "lies outside the grid of side 80"},
      {"Tree1 36 39", "Tree1 41 44", 15, "closer than 3 cells to GoldPile at (40, 43)"},
      {"Tree1 36 39", "House1 36 39", 13, "closer than 6 cells to House1 at (36, 39)"},
      {"Tree1 36 39", "Tree1 40 43", 15, "is taken by line 13"},
      {"SilverPile 44 47 3", "GoldPile 44 47 3", 2, "at least one gold and one silver pile"},
      {"151 46 41\n", "151 46 41\n[ground]\n....................\n", 17, "[ground] has 1 rows; the level needs 20"},
      {"[level]", "Width = 800\n[level]", 2, "text before the first [level]"},
      {"[objects]", "[things]", 12, "unknown or repeated section [things]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    datagen::PackSource pack = datagen::ParsePackSource(Replace(kGood, c.from, c.to), "lv.txt");
    // A failed ASSERT ends the whole test, so the cases after it do not run. It is needed here
    // because errors[0] is read below.
    ASSERT_FALSE(pack.errors.empty());
    EXPECT_TRUE(pack.levels.empty());
    const std::string& e = pack.errors[0];
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the error begins with this file and line.
    EXPECT_EQ(e.rfind("lv.txt:" + std::to_string(c.line) + ": ", 0), 0u) << e;
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
}

TEST(LevelSource, GroundRowsAreCheckedCellByCell) {
  std::string ground;
  for (int r = 0; r < 20; ++r) ground += std::string(r == 5 ? "x" : ".") + std::string(r == 7 ? 18 : 19, '.') + "\n";
  datagen::PackSource pack = datagen::ParsePackSource(kGood + "[ground]\n" + ground, "lv.txt");
  // Two errors are expected because the first bad row must not stop the check of the rows after
  // it.
  ASSERT_EQ(pack.errors.size(), 2u);
  EXPECT_EQ(pack.errors[0], "lv.txt:23: unknown cell 'x' in [ground]");
  EXPECT_EQ(pack.errors[1], "lv.txt:25: row of 19 cells; the level needs 20");
}

// Ground at (5, 5) and (4, 6) leaves (4, 5) and (5, 6) with two ground sides and no tile, until the corner patch
// on their shared vertex joins the two sides.
TEST(LevelSource, GrassCellsWithoutAGroundTileAreRefused) {
  std::string ground, corners;
  for (int r = 0; r < 20; ++r) {
    std::string row(20, '.');
    // Sets one ground cell in each of two rows, (5, 5) and (4, 6), so that they touch at a corner
    // only.
    if (r == 5 || r == 6) row[r == 5 ? 5 : 4] = ':';
    ground += row + "\n";
  }
  // The corner map has 19 rows of 19, one less each way than the ground map. Its single patch is
  // at column 5 of row 6.
  for (int r = 0; r < 19; ++r) corners += (r == 6 ? ".....+" + std::string(13, '.') : std::string(19, '.')) + "\n";
  datagen::PackSource bad = datagen::ParsePackSource(kGood + "[ground]\n" + ground, "lv.txt");
  ASSERT_EQ(bad.errors.size(), 2u);
  EXPECT_EQ(bad.errors[0], "lv.txt:23: level 1: grass cell (4, 5) has no ground tile for its neighbours and corners");
  EXPECT_EQ(bad.errors[1], "lv.txt:24: level 1: grass cell (5, 6) has no ground tile for its neighbours and corners");
  datagen::PackSource good =
      datagen::ParsePackSource(kGood + "[ground]\n" + ground + "[corners]\n" + corners, "lv.txt");
  EXPECT_TRUE(good.errors.empty()) << good.errors[0];
}

// Rules on a finished record, as a pack read back from disk is checked.
TEST(LevelSource, CheckLevelFindsBrokenRecords) {
  datagen::PackSource pack = datagen::ParsePackSource(kGood, "lv.txt");
  ASSERT_EQ(pack.levels.size(), 1u);
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing. Each
    // gets a copy of the good record and damages it in place.
    void (*breakIt)(LevelRecord&);
    const char* message;
  };
  const Case cases[] = {
      {"reserved byte", [](LevelRecord& l) { l.Reserved[100] = 1; }, "reserved bytes are not 0"},
      {"slot after a free one",
       [](LevelRecord& l) {
         // Values, kinds and cells are swapped together, so the silver pile's slot stays whole and
         // merely moves from 1 to 2. The gap at slot 1 is then what is wrong with the record.
         std::swap(l.Treasure.Values[1], l.Treasure.Values[2]);
         std::swap(l.Treasure.Kinds[1], l.Treasure.Kinds[2]);
         std::swap(l.Treasure.Cells[1], l.Treasure.Cells[2]);
       },
       "treasure slot 2 is used after a free slot"},
      {"slot kind and pile differ", [](LevelRecord& l) { l.Treasure.Kinds[0] = 102; }, "is not on a SilverPile"},
      {"pile without a slot",
       [](LevelRecord& l) {
         // Clears the slot completely but leaves the pile's code in the grid, so the grid and the
         // treasure table disagree about (44, 47).
         l.Treasure.Values[1] = 0, l.Treasure.Kinds[1] = 0, l.Treasure.Cells[1][0] = l.Treasure.Cells[1][1] = 0;
       },
       "SilverPile at (44, 47) has no treasure slot"},
      {"grid side", [](LevelRecord& l) { l.ObjectGridSize = 79; }, "do not match the size 800 x 600"},
      {"ground kind", [](LevelRecord& l) { l.GroundMap[7] = 3; }, "ground cells must be grass (1) or ground (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for every case, so that the damage of one does not reach the next.
    LevelRecord level = pack.levels[0];
    c.breakIt(level);
    const auto problems = datagen::CheckLevel(level);
    ASSERT_FALSE(problems.empty());
    // One broken field can lead to several problems, so the expected message may stand anywhere in
    // the list.
    bool found = false;
    for (const auto& p : problems) found = found || p.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << problems[0].message;
  }
}

}  // namespace

// The sixth level of a pack lays two bars of its first gold pile out loose at (col - 10, row - 10) and
// (col, row + 9): (30, 33) and (40, 52) for the pile at (40, 43).
TEST(LevelSource, SixthLevelKeepsTheCellsOfItsLooseBarsClear) {
  // Puts five good levels in front of the one under test, which makes it the sixth.
  auto pack = [](const std::string& sixth) {
    std::string text;
    for (int i = 0; i < 5; ++i) text += kGood;
    return text + sixth;
  };
  const int sixthStart = 5 * 16;  // kGood has 16 lines
  EXPECT_TRUE(datagen::ParsePackSource(pack(kGood), "lv.txt").errors.empty());
  struct Case {
    std::string from, to;
    int line;
    const char* message;
  };
  // In the second case the tree at (31, 34) is one cell from the loose bar at (30, 33), whereas
  // the tree of kGood at (36, 39) is six away. In the third, the pile at (20, 55) is itself
  // allowed but its bar at (10, 45) is not. That replacement spans two lines and keeps two, so the
  // numbering holds.
  const Case cases[] = {
      {"GoldPile 40 43 4", "GoldPile 40 43 1", 13, "needs two bars or more"},
      {"Tree1 36 39", "Tree1 31 34", 15, "Tree1 at (31, 34) stands closer than 3 cells to the loose bar at (30, 33)"},
      {"GoldPile 40 43 4\nSilverPile 44 47 3", "GoldPile 20 55 4\nSilverPile 44 47 3", 13,
       "the loose bar at (10, 45) of the first gold pile at (20, 55) lies outside the map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const datagen::PackSource bad = datagen::ParsePackSource(pack(Replace(kGood, c.from, c.to)), "lv.txt");
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_EQ(bad.errors[0].rfind("lv.txt:" + std::to_string(sixthStart + c.line) + ": ", 0), 0u) << bad.errors[0];
    EXPECT_NE(bad.errors[0].find(c.message), std::string::npos) << bad.errors[0];
    // The menu pack's levels only run behind the menu, where nothing is laid out.
    EXPECT_TRUE(datagen::ParsePackSource(pack(Replace(kGood, c.from, c.to)), "data/levels/formenu.txt").errors.empty());
  }
}
