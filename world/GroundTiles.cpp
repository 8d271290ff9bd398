/*
 * Turns the surroundings of a coarse cell into a tile number in two steps: the ground and corner
 * maps give eight neighbour flags, and the flags index a table. The rules below are the readable
 * form of that table; the first lookup expands them into 256 entries, so a later cell costs one
 * read. The answer depends on the flags alone, except that plain grass and plain ground pick one
 * of two variants with a random draw.
 */
#include "world/GroundTiles.h"

#include <array>

#include "platform/crt/crt.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"

namespace {

constexpr uint8_t kEdges = NbWest | NbNorth | NbEast | NbSouth;
constexpr uint8_t kVertices = NbLeft | NbTop | NbBottom | NbRight;

// How the free flags of a row may be set.
enum class Free : uint8_t { Any, NotAll };  // NotAll: any but all of them together

// A row matches when all of set is present and nothing outside set and free is. For tile 4, L | T
// is 0x30 and N | S is 0x0A, so 0x30, 0x32, 0x38 and 0x3A match.
struct TileRule {
  uint8_t tile;  // 50 and 40 stand for their random pair
  uint8_t set;
  uint8_t free;
  Free how;
};

constexpr uint8_t W = NbWest, N = NbNorth, E = NbEast, S = NbSouth;
constexpr uint8_t L = NbLeft, T = NbTop, B = NbBottom, R = NbRight;

// Every flag neither set nor free must be clear. The rows do not overlap (the two ground rows agree).
constexpr TileRule kRules[] = {
    {kTileGround, W | N | E | S, kVertices, Free::Any},
    {kTileGround, L | T | B | R, kEdges, Free::Any},
    {kTileGrass, 0, 0, Free::Any},
    {0, W | N | L, 0, Free::Any},
    {1, E | S | R, 0, Free::Any},
    {2, W | S | B, 0, Free::Any},
    {3, N | E | T, 0, Free::Any},
    {4, L | T, N | S, Free::Any},
    {5, T | R, W | E, Free::Any},
    {6, B | R, N | S, Free::Any},
    {7, L | B, W | E, Free::Any},
    {8, L | T | R, kEdges, Free::NotAll},
    {9, L | B | R, kEdges, Free::NotAll},
    {10, L | T | B, kEdges, Free::NotAll},
    {11, T | B | R, kEdges, Free::NotAll},
    {12, B, 0, Free::Any},
    {13, T, 0, Free::Any},
    {14, R, 0, Free::Any},
    {15, L, 0, Free::Any},
    {16, W | E | L | T, N | S, Free::NotAll},
    {17, N | S | T | R, W | E, Free::NotAll},
    {18, N | S | L | B, W | E, Free::NotAll},
    {19, W | E | B | R, N | S, Free::NotAll},
    {20, S, 0, Free::Any},
    {21, W, 0, Free::Any},
    {22, E, 0, Free::Any},
    {23, N, 0, Free::Any},
    {24, E | L | T, N, Free::Any},
    {25, N | T | R, E, Free::Any},
    {26, W | B | R, S, Free::Any},
    {27, S | L | B, W, Free::Any},
    {28, E | T, 0, Free::Any},
    {29, W | B, 0, Free::Any},
    {30, S | B, 0, Free::Any},
    {31, N | T, 0, Free::Any},
    {32, W | L, 0, Free::Any},
    {33, S | R, 0, Free::Any},
    {34, N | L, 0, Free::Any},
    {35, E | L | R, 0, Free::Any},
    {36, S | T | R, E, Free::Any},
    {37, E | B | R, S, Free::Any},
    {38, W | L | T, N, Free::Any},
    {39, N | L | B, W, Free::Any},
};

bool Matches(const TileRule& rule, uint8_t flags) {
  if ((flags & rule.set) != rule.set) return false;
  if (flags & ~(rule.set | rule.free)) return false;
  uint8_t free = flags & rule.free;
  switch (rule.how) {
    case Free::Any:
      return true;
    case Free::NotAll:
      // With all its free flags present, a NotAll row would claim a combination that belongs to
      // plain ground: tile 16 with both N and S has all four edges.
      return free != rule.free;
  }
  return false;
}

// The tile of every combination, with 40 and 50 standing for their pairs.
const std::array<uint8_t, 256>& TileTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int flags = 0; flags < 256; ++flags) {
      // A combination without a rule keeps kTileNone. W | E alone is 5, which no row accepts, so
      // such a cell stays undrawn.
      t[flags] = kTileNone;
      for (const TileRule& rule : kRules)
        if (Matches(rule, static_cast<uint8_t>(flags))) {
          t[flags] = rule.tile;
          break;
        }
    }
    return t;
  }();
  return table;
}

// Does no bounds check: callers test column and row first.
bool IsGround(int col, int row, int n) { return pGroundMap[static_cast<size_t>(row) * n + col] == Ground; }

// A corner entry of the corner map (stride N - 1), when its index lies inside the map.
bool CornerSet(int col, int row, int n) {
  // A map of one cell has stride 0, so the index test below fails for every index and nothing is
  // read.
  long long stride = n - 1;
  long long index = static_cast<long long>(row) * stride + col;
  return index >= 0 && index < stride * stride && pCornerMap[index] != 0;
}

}  // namespace

uint8_t GroundNeighbourFlags(int col, int row) {
  int n = GroundGridSize;
  // A cell outside the map reports no neighbours, which TileForFlags turns into plain grass.
  if (n <= 0 || col < 0 || row < 0 || col >= n || row >= n) return 0;
  uint8_t flags = 0;
  if (pGroundMap) {
    if (col >= 1 && IsGround(col - 1, row, n)) flags |= NbWest;
    if (row >= 1 && IsGround(col, row - 1, n)) flags |= NbNorth;
    if (col < n - 1 && IsGround(col + 1, row, n)) flags |= NbEast;
    if (row < n - 1 && IsGround(col, row + 1, n)) flags |= NbSouth;
  }
  if (pCornerMap) {
    if (col >= 1 && row >= 1 && CornerSet(col, row, n)) flags |= NbLeft;
    if (row >= 1 && CornerSet(col + 1, row, n)) flags |= NbTop;
    if (col >= 1 && CornerSet(col, row + 1, n)) flags |= NbBottom;
    if (col >= 1 && row >= 1 && CornerSet(col + 1, row + 1, n)) flags |= NbRight;
  }
  return flags;
}

uint8_t TileForFlags(uint8_t flags) {
  uint8_t tile = TileTable()[flags];
  if (tile == kTileGround) return (plat::rand() % 2) ? kTileGround : kTileGround1;
  if (tile == kTileGrass) return (plat::rand() % 2) ? kTileGrass : kTileGrass1;
  return tile;
}

uint8_t ChooseTile(int col, int row) { return TileForFlags(GroundNeighbourFlags(col, row)); }
