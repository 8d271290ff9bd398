/*
 * Checks the byte format of level packs by writing records with WritePack, reading bytes back with
 * ReadPack and comparing the two. A pack is a 12-byte header (magic, second word, level count)
 * followed by the levels, each a 596-byte record and three grids whose sizes follow from the
 * level's own dimensions. The first tests pin absolute offsets, so a matching mistake in reader
 * and writer cannot hide. The later ones feed altered or shortened bytes to ReadPack and check how
 * many levels it keeps and what it reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "playerdata/LevelRecord.h"
#include "test_levels.h"

namespace {

constexpr size_t kRecord = 12;  // offset of the first record in a pack

TEST(LevelPack, DefaultPackBytes) {
  // 25341 is 12 for the header, 596 for the record, 26*26 = 676 for the corner grid, 27*27 = 729
  // for the ground grid and 2*108*108 = 23328 for the object grid. Everything not set below must
  // be zero.
  std::vector<uint8_t> expected(25341, 0);
  Put32(expected, 0, 13858);
  Put32(expected, 4, 16);
  Put32(expected, 8, 1);
  Put16(expected, kRecord + 166, 1);  // thieves
  Put16(expected, kRecord + 168, 1);
  Put16(expected, kRecord + 170, 1);  // return chance
  Put32(expected, kRecord + 172, 60);
  Put16(expected, kRecord + 176, 1200);
  Put16(expected, kRecord + 178, 800);
  Put16(expected, kRecord + 180, 27);
  Put16(expected, kRecord + 182, 108);
  const size_t ground = kRecord + 596 + 676;
  std::fill(expected.begin() + ground, expected.begin() + ground + 729, 1);

  EXPECT_EQ(WritePack({MakeDefaultLevel()}), expected);
}

TEST(LevelPack, RecordLayout) {
  // The pattern level supplies the grids. The fields set below take the first and last element of
  // each array, so a wrong element size or array length moves at least one checked offset.
  LevelRecord level = PatternLevel(1200, 800, 3);
  // Four different bytes, so a swapped byte order would show.
  level.WorldIndex = 0x01020304;
  level.CameraStartX = -5;
  level.CameraStartY = 700;
  level.BonusCount = 3;
  level.Treasure.Values[0] = 9;
  level.Treasure.Values[9] = 4;
  level.Treasure.Filler[0] = 0xAA;
  level.Treasure.Filler[1] = 0xBB;
  level.Treasure.Cells[0][0] = 11;
  level.Treasure.Cells[0][1] = 12;
  level.Treasure.Cells[9][1] = 99;
  level.Treasure.Kinds[0] = 101;
  level.Treasure.Kinds[9] = 102;
  level.ItemCounts[0] = 1;
  level.ItemCounts[8] = 9;
  level.ThiefCount = 6;
  level.Param2 = 7;
  level.ThiefReturnChance = 8;
  level.TimeSeconds = 90;
  level.FluteCount = 5;
  level.Reserved[0] = 0xC1;
  level.Reserved[kReservedSize - 1] = 0xC2;

  const std::vector<uint8_t> b = WritePack({level});
  struct Field {
    size_t offset, size;
    uint32_t value;
  };
  // Offsets are relative to the record. Cells[9][1] is the twentieth 4-byte value from 28, so it
  // sits at 28 + 19*4 = 104. The negative camera start -5 is stored as 0xFFFFFFFB. The last three
  // entries are grid slots, which are written as zero.
  const Field fields[] = {
      {0, 4, 0x01020304}, {4, 4, 0xFFFFFFFB}, {8, 4, 700},   {12, 4, 3},   {16, 1, 9},    {25, 1, 4},
      {26, 1, 0xAA},      {27, 1, 0xBB},      {28, 4, 11},   {32, 4, 12},  {104, 4, 99},  {108, 4, 101},
      {144, 4, 102},      {148, 2, 1},        {164, 2, 9},   {166, 2, 6},  {168, 2, 7},   {170, 2, 8},
      {172, 4, 90},       {176, 2, 1200},     {178, 2, 800}, {180, 2, 27}, {182, 2, 108}, {184, 2, 5},
      {186, 1, 0xC1},     {583, 1, 0xC2},     {584, 4, 0},   {588, 4, 0},  {592, 4, 0},
  };
  for (const Field& f : fields) EXPECT_EQ(Get(b, kRecord + f.offset, f.size), f.value) << "offset " << f.offset;
  // Grids follow the record: corner, ground, then the object codes as u16.
  EXPECT_EQ(b[kRecord + 596], level.CornerMap[0]);
  EXPECT_EQ(b[kRecord + 596 + 676], level.GroundMap[0]);
  // The extra 2 skips the first object code, so this also proves that each code takes two bytes.
  EXPECT_EQ(Get(b, kRecord + 596 + 676 + 729 + 2, 2), level.ObjectGrid[1]);
  EXPECT_EQ(b.size(), kRecord + 596 + 676 + 729 + 2 * 108 * 108);
}

TEST(LevelPack, RoundTrips) {
  struct Case {
    const char* name;
    std::vector<LevelRecord> levels;
    uint32_t secondWord;
  };
  const Case cases[] = {
      {"no levels", {}, 16},
      {"second word ignored", {PatternLevel(1200, 800, 1)}, 7},
      {"levels of different sizes", {PatternLevel(800, 600, 2), PatternLevel(4000, 2000, 3)}, 16},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = WritePack(c.levels);
    // The reader must accept a value other than 16 here.
    Put32(bytes, 4, c.secondWord);
    std::vector<LevelRecord> read;
    PackReadResult result = ReadPack(bytes.data(), bytes.size(), read);
    EXPECT_TRUE(result.HeaderOk) << c.name;
    EXPECT_FALSE(result.Damaged) << c.name;
    ASSERT_EQ(read.size(), c.levels.size()) << c.name;
    // The writer puts 16 in the second word whatever was read, so the input is set back before the
    // comparison.
    Put32(bytes, 4, 16);
    EXPECT_EQ(WritePack(read), bytes) << c.name;
  }
}

TEST(LevelPack, ReservedBytesSurviveAndGridSlotsAreDropped) {
  std::vector<uint8_t> bytes = WritePack({PatternLevel(1200, 800, 4)});
  // Fills the reserved bytes 186 to 583 and the three 4-byte grid slots 584 to 595 with a changing
  // pattern, so that bytes lost or moved would be noticed.
  for (size_t i = 186; i < 596; ++i) bytes[kRecord + i] = static_cast<uint8_t>(i * 13 + 1);
  std::vector<LevelRecord> read;
  ReadPack(bytes.data(), bytes.size(), read);
  ASSERT_EQ(read.size(), 1u);
  std::vector<uint8_t> again = WritePack(read);
  for (size_t i = 584; i < 596; ++i) bytes[kRecord + i] = 0;
  EXPECT_EQ(again, bytes);
  // Bytes after the last level are not part of the pack.
  bytes.resize(bytes.size() + 40, 0x5A);
  // The vector still holds the level from the first read. The result equals a one-level pack only
  // if ReadPack replaces the contents instead of appending.
  ReadPack(bytes.data(), bytes.size(), read);
  EXPECT_EQ(WritePack(read), again);
}

TEST(LevelPack, BadHeaderGivesNoLevels) {
  std::vector<uint8_t> good = WritePack({PatternLevel(1200, 800, 5)});
  std::vector<uint8_t> wrongMagic = good;
  Put32(wrongMagic, 0, 13859);
  // No bytes at all, one byte less than the 12-byte header, and a full pack whose magic is off by
  // one.
  const std::vector<uint8_t> inputs[] = {{}, std::vector<uint8_t>(good.begin(), good.begin() + 11), wrongMagic};
  for (const auto& in : inputs) {
    // Starts with one level in it, so the check for empty proves that ReadPack clears the output
    // even when it refuses the header.
    std::vector<LevelRecord> read(1);
    PackReadResult result = ReadPack(in.data(), in.size(), read);
    EXPECT_FALSE(result.HeaderOk);
    EXPECT_TRUE(read.empty());
  }
}

// Damage in the second level: the first is kept, reading stops there.
TEST(LevelPack, DamagedLevelStopsThePack) {
  const LevelRecord first = PatternLevel(1200, 800, 6), second = PatternLevel(2000, 1000, 7);
  const std::vector<uint8_t> good = WritePack({first, second});
  const size_t rec = kRecord + 596 + 676 + 729 + 2 * 108 * 108;  // second record
  const size_t n2 = GroundGridSizeFor(2000, 1000);
  // For a ground grid of N by N the corner grid is N-1 by N-1, as with 27 and 26 in the default
  // level.
  const size_t corner = rec + 596, ground = corner + (n2 - 1) * (n2 - 1);
  using Mutate = std::function<void(std::vector<uint8_t>&)>;
  // Overwrites the stored grid sizes of the second level: N, the ground side, at 180 and W, the
  // object side, at 182. The inner lambda captures by copy because it outlives the parameters.
  auto sizes = [rec](uint16_t n, uint16_t w) {
    return [=](std::vector<uint8_t>& b) {
      Put16(b, rec + 180, n);
      Put16(b, rec + 182, w);
    };
  };
  auto cut = [](size_t at) { return [=](std::vector<uint8_t>& b) { b.resize(at); }; };
  struct Case {
    const char* name;
    Mutate mutate;
    size_t levels;
    uint32_t damaged;
  };
  // Each bad size is meant to fail on one rule. N 1 comes with a matching W of 4. For N 65535, 4*N
  // is 262140, which is 65532 in 16 bits, so a check done in 16 bits would let it through. N+1
  // with W 4N+4 agrees with itself but not with 2000 by 1000. The inflated count keeps both levels
  // and reports index 2, where the third should begin.
  const Case cases[] = {
      {"N 0", sizes(0, 0), 1, 1},
      {"N 1", sizes(1, 4), 1, 1},
      {"N 65535", sizes(65535, 65532), 1, 1},
      {"W not 4N", sizes(static_cast<uint16_t>(n2), static_cast<uint16_t>(4 * n2 - 1)), 1, 1},
      {"N not from the size", sizes(static_cast<uint16_t>(n2 + 1), static_cast<uint16_t>(4 * n2 + 4)), 1, 1},
      {"width 0", [=](std::vector<uint8_t>& b) { Put16(b, rec + 176, 0); }, 1, 1},
      {"height 0", [=](std::vector<uint8_t>& b) { Put16(b, rec + 178, 0); }, 1, 1},
      {"cut in the record", cut(rec + 300), 1, 1},
      {"cut in the corner grid", cut(corner + 5), 1, 1},
      {"cut in the ground grid", cut(ground + 5), 1, 1},
      {"cut in the object grid", cut(good.size() - 1), 1, 1},
      {"count far above the levels", [](std::vector<uint8_t>& b) { Put32(b, 8, 0xFFFFFFFF); }, 2, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.mutate(bytes);
    std::vector<LevelRecord> read;
    PackReadResult result = ReadPack(bytes.data(), bytes.size(), read);
    EXPECT_TRUE(result.Damaged) << c.name;
    EXPECT_EQ(result.DamagedLevel, c.damaged) << c.name;
    ASSERT_EQ(read.size(), c.levels) << c.name;
    // Compares the serialised bytes, which covers all stored fields and grids of the surviving
    // level at once.
    EXPECT_EQ(WritePack({read[0]}), WritePack({first})) << c.name;
  }
}

}  // namespace
