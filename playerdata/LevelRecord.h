// A level as the packs store it: the fixed 596-byte record and its three grids, and the pack file
// that holds a list of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The ten treasure slots. Its memory layout is that of record bytes 16..147, so the level hand-over can
// copy it whole.
struct TreasureTable {
  uint8_t Values[10];    // bars per slot; 0 = free slot
  uint8_t Filler[2];     // carried through
  int32_t Cells[10][2];  // fine-grid column, row
  int32_t Kinds[10];     // 101 gold pile, 102 silver pile
};
static_assert(sizeof(TreasureTable) == 132);
static_assert(offsetof(TreasureTable, Filler) == 10);
static_assert(offsetof(TreasureTable, Cells) == 12);
static_assert(offsetof(TreasureTable, Kinds) == 92);

constexpr size_t kLevelRecordSize = 596;
constexpr size_t kTreasureOffset = 16;
constexpr size_t kReservedOffset = 186;
constexpr size_t kReservedSize = 398;  // bytes 186..583, kept as read
constexpr size_t kGridSlotsSize = 12;  // bytes 584..595, meaningless in a file
static_assert(kReservedOffset + kReservedSize + kGridSlotsSize == kLevelRecordSize);

constexpr uint32_t kPackMagic = 13858;
constexpr uint32_t kPackVersion = 16;
constexpr size_t kPackHeaderSize = 12;

// Largest ground grid the reader accepts; the editor's biggest level (10000 x 10000 pixels) needs 314.
constexpr uint32_t kMaxGroundGridSize = 400;

struct LevelRecord {
  uint32_t WorldIndex = 0;
  int32_t CameraStartX = 0;
  int32_t CameraStartY = 0;
  int32_t BonusCount = 0;
  TreasureTable Treasure{};
  uint16_t ItemCounts[9] = {};  // bomb .. speaker
  uint16_t ThiefCount = 0;
  uint16_t Param2 = 0;
  uint16_t ThiefReturnChance = 0;
  uint32_t TimeSeconds = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t GroundGridSize = 0;  // N
  uint16_t ObjectGridSize = 0;  // W = 4N
  uint16_t FluteCount = 0;
  std::array<uint8_t, kReservedSize> Reserved{};

  std::vector<uint8_t> CornerMap;    // (N - 1)^2
  std::vector<uint8_t> GroundMap;    // N^2
  std::vector<uint16_t> ObjectGrid;  // W^2

  // Grid cell counts for the record's N and W.
  size_t CornerCells() const;
  size_t GroundCells() const;
  size_t ObjectCells() const;
  // Gives each grid the size its N and W call for (new cells are 0).
  void SizeGrids();
};

// N for a level of the given size in pixels.
constexpr uint32_t GroundGridSizeFor(uint32_t width, uint32_t height) {
  uint32_t byHeight = height / 32 + 2, byWidth = width / 64 + 2;
  return byHeight > byWidth ? byHeight : byWidth;
}

// The one level of a new pack: 1200 x 800 pixels of grass, no objects.
LevelRecord MakeDefaultLevel();

struct PackReadResult {
  bool HeaderOk = false;      // 12 bytes with the right magic
  bool Damaged = false;       // a level was incomplete or inconsistent; reading stopped there
  uint32_t DamagedLevel = 0;  // its index
  uint32_t LevelCount = 0;    // as the header gives it
  size_t DamagedOffset = 0;   // where the damaged level starts in the image
};

// Reads a pack image. Each level must be whole and self-consistent (2 <= N <= 400, W = 4N, N as its size
// gives, grids within the bytes); at the first one that is not, the levels before it are kept.
PackReadResult ReadPack(const uint8_t* data, size_t size, std::vector<LevelRecord>& levels);

// The pack image of the levels: header, then each record and its grids.
std::vector<uint8_t> WritePack(const std::vector<LevelRecord>& levels);
