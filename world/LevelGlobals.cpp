/*
 * Defines the shared state of the current level; numbers start at zero and grid pointers at null,
 * which the level's code treats as an empty map.
 */
#include "world/LevelGlobals.h"

int32_t WorldIndex = 0;
double CameraX = 0;
double CameraY = 0;
int32_t LevelWidth = 0;
int32_t LevelHeight = 0;
int32_t LevelBonusCount = 0;
TreasureTable LevelTreasureTable{};
int32_t LevelItemCounts[10] = {};
int32_t LevelThiefCount = 0;
int32_t LevelParam2 = 0;
int32_t ThiefReturnChance = 0;
double LevelTimeLeft = 0;
int32_t GroundGridSize = 0;
int32_t ObjectGridSize = 0;
uint8_t* pCornerMap = nullptr;
uint8_t* pGroundMap = nullptr;
uint16_t* pObjectGrid = nullptr;
int32_t CurrentLevelIndex = 0;
int32_t InventoryCounts[10] = {};
