// One sub-step of every map object on a large level: the character grid is rebuilt for each object and
// every thief and guard gets the footprints of all the other characters, so the cost grows with the square
// of the characters. And one path search across the largest map the game ships, which visits most of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gameplay/GameLoop.h"
#include "platform/crt/crt.h"
#include "tests/world/world_grids.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"

namespace {

void BuildBenchLevel(CGameLoop* loop, int thieves) {
  GroundGridSize = 40;
  ObjectGridSize = 160;
  LevelWidth = 4000;
  LevelHeight = 2000;
  LevelTreasureTable = {};
  LevelThiefCount = thieves;
  GameState = Game;
  loop->AllocGrids(Grass);
  UpdateLevelRect();
  const int w = ObjectGridSize;
  for (int row = 20; row < w - 20; row += 9)
    for (int col = 20; col < w - 20; col += 11) pObjectGrid[row * w + col] = 21 + (row + col) % 4;
  for (int slot = 0; slot < 2; ++slot) {
    const int col = 70 + 20 * slot, row = 80;
    LevelTreasureTable.Values[slot] = 10;
    LevelTreasureTable.Cells[slot][0] = col;
    LevelTreasureTable.Cells[slot][1] = row;
    LevelTreasureTable.Kinds[slot] = 101 + slot;
    pObjectGrid[row * w + col] = static_cast<uint16_t>(101 + slot);
  }
  for (int i = 0; i < 4; ++i) pObjectGrid[(60 + 10 * i) * w + 60] = 151;
  for (int i = 0; i < 2; ++i) pObjectGrid[(60 + 10 * i) * w + 100] = 141;
  plat::srand(1);
  loop->BuildLevel();
  loop->CreateThieves();
}

void BM_UpdateObjects(benchmark::State& state) {
  auto loop = std::make_unique<CGameLoop>();
  BuildBenchLevel(loop.get(), static_cast<int>(state.range(0)));
  SubStep = 1.0;
  for (auto _ : state) loop->UpdateObjects();
  state.counters["objects"] = static_cast<double>(loop->Objects.size());
}
BENCHMARK(BM_UpdateObjects)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

// A 2800 x 1800 map (232 fine cells a side) with trees and rocks about, searched corner to corner.
void BM_FindPathAcrossTheMap(benchmark::State& state) {
  WorldGrids level(58, 2800, 1800);
  const int w = level.w;
  for (int row = 4; row < w - 4; row += 7)
    for (int col = 3 + row % 5; col < w - 4; col += 9)
      for (int k = 0; k < 4; ++k) level.Occ(col + k % 2, row + k / 2) = 21;
  InertObject walker;
  std::vector<POINT> walk;
  for (auto _ : state) benchmark::DoNotOptimize(walker.FindPath(&walk, 1, 1, w - 2, w - 2, false, true));
  state.counters["steps"] = static_cast<double>(walk.size());
}
BENCHMARK(BM_FindPathAcrossTheMap)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("BRINDLEMOOR_HEADLESS", "1", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
