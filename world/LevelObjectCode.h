// Every object code of the game by name: what a cell of the level's object grid holds, what Init is told to
// build, and what the editor paints; the families' ranges and the kind of picture a code stands for.
#pragma once

#include <cstdint>

enum LevelObjectCode : int32_t {
  kCodeEmpty = 0,
  // Decorations drawn by the level; no map object.
  kCodeGrassItem1 = 11,
  kCodeGrassItem2 = 12,
  kCodeGrassItem3 = 13,
  kCodeGrassItem4 = 14,
  kCodeGrassItem5 = 15,
  kCodeTree1 = 21,
  kCodeTree2 = 22,
  kCodeTree3 = 23,
  kCodeTree4 = 24,
  kCodeHouse1 = 31,
  kCodeHouse2 = 32,
  kCodeHouse3 = 33,
  kCodeHouse4 = 34,
  kCodeHouse5 = 35,
  // The mirrored pictures of House1 .. House5.
  kCodeHouse1R = 36,
  kCodeHouse2R = 37,
  kCodeHouse3R = 38,
  kCodeHouse4R = 39,
  kCodeHouse5R = 40,
  kCodeRock1 = 61,
  kCodeRock2 = 62,
  kCodeRock3 = 63,
  // The only lake code stored in the grid; Lake2 .. Lake4 are a lake's sizes while it is pumped dry.
  kCodeLake1 = 71,
  kCodeLake2 = 72,
  kCodeLake3 = 73,
  kCodeLake4 = 74,
  kCodeFence1 = 81,
  kCodeFence2 = 82,
  kCodeFence3 = 83,
  kCodeFence4 = 84,
  kCodeFence5 = 85,
  kCodeFence6 = 86,
  kCodeGoldPile = 101,
  kCodeSilverPile = 102,
  kCodeBomb = 111,
  kCodeTorch = 113,
  kCodePump = 115,
  kCodeBox = 116,
  kCodeHammer = 117,
  kCodeTornado = 118,  // also the code of a released tornado
  kCodeBell = 119,
  kCodeWhistle = 120,
  kCodeSpeaker = 121,
  kCodeFlute = 122,
  kCodeThief = 131,  // built by the game loop only
  kCodeWorker = 141,
  kCodeWorker2 = 142,
  kCodeGuard = 151,
  // Bonuses, built from bonus requests only.
  kCodeAngryFish = 161,
  kCodeTurtle = 162,
  kCodeDummi = 163,
  kCodeDummi0 = 164,
  kCodeDummi1 = 165,
  kCodeDummi2 = 166,
  kCodeDummi3 = 167,
  kCodeDummi4 = 168,
  kCodeDummi5 = 169,
  kCodeDummi6 = 170,
  kCodeDummi7 = 171,
  // Editor tools only.
  kCodeSelect = 254,
  kCodeErase = 255,
};

constexpr bool IsGrassItemCode(int code) { return code >= kCodeGrassItem1 && code <= kCodeGrassItem5; }
constexpr bool IsTreeCode(int code) { return code >= kCodeTree1 && code <= kCodeTree4; }
constexpr bool IsHouseCode(int code) { return code >= kCodeHouse1 && code <= kCodeHouse5R; }
constexpr bool IsMirroredHouseCode(int code) { return code >= kCodeHouse1R && code <= kCodeHouse5R; }
constexpr bool IsRockCode(int code) { return code >= kCodeRock1 && code <= kCodeRock3; }
constexpr bool IsLakeCode(int code) { return code >= kCodeLake1 && code <= kCodeLake4; }
constexpr bool IsFenceCode(int code) { return code >= kCodeFence1 && code <= kCodeFence6; }
constexpr bool IsTreasureCode(int code) { return code == kCodeGoldPile || code == kCodeSilverPile; }
constexpr bool IsItemCode(int code) {
  return code == kCodeBomb || code == kCodeTorch || (code >= kCodePump && code <= kCodeFlute);
}
constexpr bool IsWorkerCode(int code) { return code == kCodeWorker || code == kCodeWorker2; }
constexpr bool IsBonusCode(int code) { return code >= kCodeAngryFish && code <= kCodeDummi7; }

// The index of a code within its family, as the family's sprite and section tables are kept. A mirrored house
// has the kind of the house it mirrors.
constexpr int GrassItemKind(int code) { return code - kCodeGrassItem1; }
constexpr int TreeKind(int code) { return code - kCodeTree1; }
constexpr int HouseKind(int code) { return (code - kCodeHouse1) % 5; }
constexpr int RockKind(int code) { return code - kCodeRock1; }
constexpr int LakeSize(int code) { return code - kCodeLake1; }
constexpr int FenceKind(int code) { return code - kCodeFence1; }
constexpr int BonusKind(int code) { return code - kCodeAngryFish; }
