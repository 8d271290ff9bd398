// A level of the given ground size with zeroed grids, set into the level globals for one test and taken
// out again afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "world/GameObject.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"

struct WorldGrids {
  explicit WorldGrids(int n, int width = 1200, int height = 800)
      : w(4 * n),
        occupancy(static_cast<size_t>(w) * w),
        characters(static_cast<size_t>(w) * w),
        path(static_cast<size_t>(w + 2) * (w + 2)) {
    GroundGridSize = n;
    ObjectGridSize = w;
    LevelWidth = width;
    LevelHeight = height;
    CameraX = CameraY = 0;
    pOccupancyGrid = occupancy.data();
    pCharacterGrid = characters.data();
    pPathGrid = path.data();
    UpdateLevelRect();
  }
  ~WorldGrids() {
    pOccupancyGrid = pCharacterGrid = nullptr;
    pPathGrid = nullptr;
    GroundGridSize = ObjectGridSize = 0;
  }
  uint8_t& Occ(int col, int row) { return occupancy[static_cast<size_t>(row) * w + col]; }
  uint8_t& Chr(int col, int row) { return characters[static_cast<size_t>(row) * w + col]; }

  int w;
  std::vector<uint8_t> occupancy, characters;
  std::vector<PathNode> path;
};

// A map object that reacts to nothing, as the scenery classes without reactions are built; the path search
// uses nothing of the object, so it also walks.
class InertObject : public CGameObject {
 public:
  int Init(int, int, int) override { return 0; }
  void Update() override {}
  void Render() override {}
  bool Hit(int l, int t, int r, int b, int p) override { return DefaultHit(l, t, r, b, p); }
  bool PickTest(int l, int t, int r, int b, bool* k) override { return DefaultHit(l, t, r, b, k); }
  bool Explode(int x, int y) override { return DefaultExplode(x, y); }
  bool Burn(int l, int t, int r, int b) override { return DefaultBurn(l, t, r, b); }
};
