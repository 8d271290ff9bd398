// The current level as the game, the menu background and the editor see it. The level hand-over fills these
// from the pack's record and the editor's changes go back from them; nothing else reads a record directly.
// The grids are allocated and freed by the level object for the current N and W.
#pragma once

#include <cstdint>

#include "playerdata/LevelRecord.h"

extern int32_t WorldIndex;  // scenery set, 0 or 1
extern double CameraX;
extern double CameraY;
extern int32_t LevelWidth;  // playable area in pixels
extern int32_t LevelHeight;
extern int32_t LevelBonusCount;  // bonuses the level may still drop
extern TreasureTable LevelTreasureTable;
// The record keeps these as 16-bit values; the game holds each in a 32-bit slot.
extern int32_t LevelItemCounts[10];  // items hidden in trees, in item-slot order
extern int32_t LevelThiefCount;
extern int32_t LevelParam2;          // carried for the editor
extern int32_t ThiefReturnChance;    // 0..10
extern double LevelTimeLeft;         // countdown in seconds
extern int32_t GroundGridSize;       // N
extern int32_t ObjectGridSize;       // W = 4N
extern uint8_t* pCornerMap;          // (N - 1)^2
extern uint8_t* pGroundMap;          // N^2
extern uint16_t* pObjectGrid;        // W^2 level object codes
extern int32_t CurrentLevelIndex;    // in its pack, from 0
extern int32_t InventoryCounts[10];  // items the player holds, in item-slot order

// The most thieves, and items of one kind, a level holds: the editor's limits. Every thief looks at every other
// character in each sub-step, so a pack's larger counts would freeze the game; they are played with these.
constexpr int32_t kMaxLevelThieves = 200;
constexpr int32_t kMaxLevelItems = 100;
