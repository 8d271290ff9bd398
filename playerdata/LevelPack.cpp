/*
 * Turns pack images into lists of levels and back. Reading takes the header, then for each level
 * the fixed record, a check of its sizes against each other, a check that its grids fit in the
 * bytes left, and then the grids themselves. Writing emits the same fields in the same order, so
 * ReadRecord and WriteRecord must change together. No grid length is stored on its own: both
 * directions derive it from the record's two grid sizes.
 */
#include <algorithm>

#include "playerdata/ByteCursor.h"
#include "playerdata/LevelRecord.h"

using playerdata::ByteReader;
using playerdata::ByteWriter;

size_t LevelRecord::CornerCells() const {
  size_t n = GroundGridSize;
  // Without the test an N of 0 would wrap to a huge count.
  return n ? (n - 1) * (n - 1) : 0;
}
// Widened first, because two uint16_t values multiply as int and 65535 * 65535 does not fit one.
size_t LevelRecord::GroundCells() const { return size_t{GroundGridSize} * GroundGridSize; }
size_t LevelRecord::ObjectCells() const { return size_t{ObjectGridSize} * ObjectGridSize; }

// Set both grid sizes before calling this. A resize keeps cells by their flat index, so after a
// change of N the old rows no longer line up.
void LevelRecord::SizeGrids() {
  CornerMap.resize(CornerCells());
  GroundMap.resize(GroundCells());
  ObjectGrid.resize(ObjectCells());
}

LevelRecord MakeDefaultLevel() {
  LevelRecord level;
  level.ThiefCount = 1;
  level.Param2 = 1;
  level.ThiefReturnChance = 1;
  level.TimeSeconds = 60;
  level.Width = 1200;
  level.Height = 800;
  // For 1200 x 800: 800 / 32 + 2 = 27 and 1200 / 64 + 2 = 20, so N is 27 and W is 108.
  level.GroundGridSize = static_cast<uint16_t>(GroundGridSizeFor(level.Width, level.Height));
  level.ObjectGridSize = static_cast<uint16_t>(4 * level.GroundGridSize);
  level.SizeGrids();
  std::fill(level.GroundMap.begin(), level.GroundMap.end(), uint8_t{1});  // all grass
  return level;
}

namespace {

// Consumes the 596 bytes of one record in file order. After a failure the && chains skip the
// remaining reads, and the level is left partly filled, so the caller must drop it.
bool ReadRecord(ByteReader& r, LevelRecord& level) {
  TreasureTable& t = level.Treasure;
  bool ok = r.U32(level.WorldIndex) && r.I32(level.CameraStartX) && r.I32(level.CameraStartY) &&
            r.I32(level.BonusCount) && r.Bytes(t.Values, sizeof t.Values) && r.Bytes(t.Filler, sizeof t.Filler);
  for (auto& cell : t.Cells) ok = ok && r.I32(cell[0]) && r.I32(cell[1]);
  for (auto& kind : t.Kinds) ok = ok && r.I32(kind);
  for (auto& count : level.ItemCounts) ok = ok && r.U16(count);
  return ok && r.U16(level.ThiefCount) && r.U16(level.Param2) && r.U16(level.ThiefReturnChance) &&
         r.U32(level.TimeSeconds) && r.U16(level.Width) && r.U16(level.Height) && r.U16(level.GroundGridSize) &&
         r.U16(level.ObjectGridSize) && r.U16(level.FluteCount) &&
         r.Bytes(level.Reserved.data(), level.Reserved.size()) && r.Skip(kGridSlotsSize);
}

// The cap on N also bounds the memory one level can ask for: at 400 the three grids take 159201 +
// 160000 + 5120000 bytes.
bool SizesConsistent(const LevelRecord& level) {
  uint32_t n = level.GroundGridSize;
  return n >= 2 && n <= kMaxGroundGridSize && level.ObjectGridSize == 4 * n && level.Width >= 1 && level.Height >= 1 &&
         n == GroundGridSizeFor(level.Width, level.Height);
}

bool ReadObjectGrid(ByteReader& r, std::vector<uint16_t>& grid) {
  for (auto& code : grid)
    if (!r.U16(code)) return false;
  return true;
}

// Must come to exactly 596 bytes, since ReadPack finds the grids and the next level by position
// alone.
void WriteRecord(const LevelRecord& level, ByteWriter& w) {
  const TreasureTable& t = level.Treasure;
  w.U32(level.WorldIndex);
  w.I32(level.CameraStartX);
  w.I32(level.CameraStartY);
  w.I32(level.BonusCount);
  w.Bytes(t.Values, sizeof t.Values);
  w.Bytes(t.Filler, sizeof t.Filler);
  for (const auto& cell : t.Cells) {
    w.I32(cell[0]);
    w.I32(cell[1]);
  }
  for (int32_t kind : t.Kinds) w.I32(kind);
  for (uint16_t count : level.ItemCounts) w.U16(count);
  w.U16(level.ThiefCount);
  w.U16(level.Param2);
  w.U16(level.ThiefReturnChance);
  w.U32(level.TimeSeconds);
  w.U16(level.Width);
  w.U16(level.Height);
  w.U16(level.GroundGridSize);
  w.U16(level.ObjectGridSize);
  w.U16(level.FluteCount);
  w.Bytes(level.Reserved.data(), level.Reserved.size());
  w.Zeros(kGridSlotsSize);
}

// Writes exactly `cells` entries, so the file always matches the record's N and W even if a grid was
// left at another size.
template <typename T, typename Put>
void WriteGrid(const std::vector<T>& grid, size_t cells, ByteWriter& w, Put put) {
  // A longer grid is cut and a shorter one padded: 700 cells where 729 are due get 29 zero cells.
  size_t have = std::min(grid.size(), cells);
  for (size_t i = 0; i < have; ++i) put(w, grid[i]);
  w.Zeros((cells - have) * sizeof(T));
}

}  // namespace

PackReadResult ReadPack(const uint8_t* data, size_t size, std::vector<LevelRecord>& levels) {
  PackReadResult result;
  levels.clear();
  ByteReader r(data, size);
  uint32_t magic = 0, version = 0, count = 0;
  if (!r.U32(magic) || !r.U32(version) || !r.U32(count) || magic != kPackMagic) return result;
  result.HeaderOk = true;
  result.LevelCount = count;
  // The stored count is outside input: levels are appended one by one as they prove whole.
  for (uint32_t i = 0; i < count; ++i) {
    // Taken before any read, because a failed read moves the cursor to the end.
    const size_t start = r.Position();
    LevelRecord level;
    bool ok = ReadRecord(r, level) && SizesConsistent(level);
    if (ok) {
      // Object cells take two bytes each: N = 27 gives 676 + 729 + 2 * 11664 = 24733. Checking
      // this before SizeGrids avoids allocating for grids the image does not hold.
      size_t gridBytes = level.CornerCells() + level.GroundCells() + 2 * level.ObjectCells();
      ok = gridBytes <= r.Remaining();
    }
    if (ok) {
      level.SizeGrids();
      ok = r.Bytes(level.CornerMap.data(), level.CornerMap.size()) &&
           r.Bytes(level.GroundMap.data(), level.GroundMap.size()) && ReadObjectGrid(r, level.ObjectGrid);
    }
    if (!ok) {
      result.Damaged = true;
      // Equals the number of levels kept so far.
      result.DamagedLevel = i;
      result.DamagedOffset = start;
      break;
    }
    levels.push_back(std::move(level));
  }
  return result;
}

std::vector<uint8_t> WritePack(const std::vector<LevelRecord>& levels) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U32(kPackMagic);
  w.U32(kPackVersion);
  // This count sits at bytes 8..11, where ProfileStore::SavePack overwrites it for a damaged pack.
  w.U32(static_cast<uint32_t>(levels.size()));
  for (const LevelRecord& level : levels) {
    WriteRecord(level, w);
    auto putByte = [](ByteWriter& bw, uint8_t v) { bw.U8(v); };
    WriteGrid(level.CornerMap, level.CornerCells(), w, putByte);
    WriteGrid(level.GroundMap, level.GroundCells(), w, putByte);
    WriteGrid(level.ObjectGrid, level.ObjectCells(), w, [](ByteWriter& bw, uint16_t v) { bw.U16(v); });
  }
  return out;
}
