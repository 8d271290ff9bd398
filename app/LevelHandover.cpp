/*
 * Copies the current level between its record in the player data and the globals that the game and
 * the editor work on. Loading sets the sizes, makes the grids, fills them and then derives the
 * tile map; storing reverses the copy and saves the pack. Both act on whichever level the profile
 * has selected, so a caller that changes level stores before selecting and loads after.
 */
#include "app/LevelHandover.h"

#include <algorithm>
#include <cstring>

#include "app/AppObjects.h"
#include "editor/Editor.h"
#include "engine/GE_Log.h"
#include "gameplay/GameLoop.h"
#include "world/AppState.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"

namespace {

// The record's grid and the level's may differ in size when either was damaged; copy what both hold.
template <class T>
void CopyGrid(T* to, size_t toCells, const T* from, size_t fromCells) {
  // Sizes count cells, not bytes. If one side has 100 cells and the other 81, the first 81 are
  // copied; a null side copies nothing.
  if (to && from) std::memcpy(to, from, std::min(toCells, fromCells) * sizeof(T));
}

// A side of 0 or less gives no cells, so the corner map of an empty ground, side -1, does not
// become one cell.
size_t Square(long long side) { return side > 0 ? static_cast<size_t>(side) * static_cast<size_t>(side) : 0; }

// A pack's count above what a level holds is played at the limit, and the log says so.
int32_t Held(uint32_t count, int32_t most, const char* what) {
  // Compared as unsigned, so a huge count cannot turn negative and slip under the limit. With a
  // limit of 10, 7 stays 7 and 12 becomes 10.
  if (count <= static_cast<uint32_t>(most)) return static_cast<int32_t>(count);
  if (pLog)
    pLog->Write("Pack %u, level %d: %u %s, more than a level holds; %d are played\n", TheProfile().GetPackIndex(),
                CurrentLevelIndex + 1, count, what, most);
  return most;
}

}  // namespace

void LoadCurrentLevel(bool full) {
  ProfileStore& profile = TheProfile();
  const LevelRecord* record = profile.CurrentLevel();
  // Without a current record the globals keep the previous level's values.
  if (!record) return;
  WorldIndex = static_cast<int32_t>(record->WorldIndex);
  CurrentLevelIndex = static_cast<int32_t>(profile.CurrentLevelSlot());
  static const char* const kItemNames[10] = {"bombs",     "pumps", "torches",  "boxes",    "hammers",
                                             "tornadoes", "bells", "whistles", "speakers", "flutes"};
  // Slots 0 to 8 come from ItemCounts; slot 9 is the flutes, which the record keeps in its own
  // field.
  for (int i = 0; i < 10; ++i)
    LevelItemCounts[i] = Held(i < 9 ? record->ItemCounts[i] : record->FluteCount, kMaxLevelItems, kItemNames[i]);
  LevelTimeLeft = static_cast<double>(record->TimeSeconds);
  LevelWidth = record->Width;
  LevelHeight = record->Height;
  LevelTreasureTable = record->Treasure;
  // Both sizes must be set before the grids are allocated below, and the copies later use them as
  // the destination's cell counts.
  GroundGridSize = record->GroundGridSize;
  ObjectGridSize = record->ObjectGridSize;
  // A world picture that fails to load ends the level's Init before it allocates the grids; they must still
  // take the new size before the record's grids are copied in.
  if (!full || GameLoop.Init(0, 0, 0) != 0) GameLoop.AllocGrids(Grass);
  CameraX = record->CameraStartX;
  CameraY = record->CameraStartY;
  LevelBonusCount = record->BonusCount;
  LevelThiefCount = Held(record->ThiefCount, kMaxLevelThieves, "thieves");
  LevelParam2 = record->Param2;
  ThiefReturnChance = record->ThiefReturnChance;
  const long long n = GroundGridSize, w = ObjectGridSize;
  // Corners have one cell less per side than the ground: a ground size of 65 gives 4225 ground
  // cells and 4096 corners.
  CopyGrid(pCornerMap, Square(n - 1), record->CornerMap.data(), record->CornerMap.size());
  CopyGrid(pGroundMap, Square(n), record->GroundMap.data(), record->GroundMap.size());
  CopyGrid(pObjectGrid, Square(w), record->ObjectGrid.data(), record->ObjectGrid.size());
  // Runs after the copies, so that it works from the new level's maps.
  GameLoop.BuildTileMap();
  std::fill(std::begin(InventoryCounts), std::end(InventoryCounts), 0);
  // The editor's widgets are refreshed last, once the globals hold the new level.
  if (GameState == Editor) {
    LevelEditor.RefreshWidgets();
    LevelEditor.PackNumber = static_cast<int32_t>(profile.GetPackIndex());
  }
}

void StoreEditedLevel() {
  ProfileStore& profile = TheProfile();
  LevelRecord* record = profile.CurrentLevel();
  if (!record) return;
  // Replaces only the low 16 bits and keeps the upper half: 0x00030001 with world 2 becomes
  // 0x00030002.
  record->WorldIndex = (record->WorldIndex & 0xFFFF0000u) | (static_cast<uint32_t>(WorldIndex) & 0xFFFFu);
  // The fraction is dropped, 90.7 to 90. Passing through a signed integer keeps a negative time
  // from being converted straight to unsigned, which C++ leaves undefined.
  record->TimeSeconds = static_cast<uint32_t>(static_cast<long long>(LevelTimeLeft));
  for (int i = 0; i < 9; ++i) record->ItemCounts[i] = static_cast<uint16_t>(LevelItemCounts[i]);
  // The flute count is stored as 32 bits: the two reserved bytes after it are cleared.
  record->FluteCount = static_cast<uint16_t>(LevelItemCounts[9]);
  record->Reserved[0] = record->Reserved[1] = 0;
  record->Width = static_cast<uint16_t>(LevelWidth);
  record->Height = static_cast<uint16_t>(LevelHeight);
  record->BonusCount = LevelBonusCount;
  record->GroundGridSize = static_cast<uint16_t>(GroundGridSize);
  record->ObjectGridSize = static_cast<uint16_t>(ObjectGridSize);
  record->ThiefCount = static_cast<uint16_t>(LevelThiefCount);
  record->Param2 = static_cast<uint16_t>(LevelParam2);
  record->ThiefReturnChance = static_cast<uint16_t>(ThiefReturnChance);
  const long long n = GroundGridSize, w = ObjectGridSize;
  // Resized and zeroed before the copies, so the record takes the level's present sizes and a cell
  // without a source stays 0.
  record->CornerMap.assign(Square(n - 1), 0);
  record->GroundMap.assign(Square(n), 0);
  record->ObjectGrid.assign(Square(w), 0);
  CopyGrid(record->CornerMap.data(), record->CornerMap.size(), pCornerMap, Square(n - 1));
  CopyGrid(record->GroundMap.data(), record->GroundMap.size(), pGroundMap, Square(n));
  CopyGrid(record->ObjectGrid.data(), record->ObjectGrid.size(), pObjectGrid, Square(w));
  record->Treasure = LevelTreasureTable;
  // Saved last, when the record is complete.
  profile.SavePack();
}
