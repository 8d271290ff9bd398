// Object definitions and texture residency: reads every placement and animation definition into the sprite
// tables once per game, and at every level start brings exactly the textures the level needs into memory and
// releases the rest, by need flags that the game loop sets while it builds the level. The editor loads the
// pictures of every placeable object instead.
#pragma once

#include <cstdint>
#include <vector>

#include "world/GameObject.h"
#include "world/PlacementRecord.h"
#include "world/SpriteTables.h"

// Shows a loading-screen step. The shell sets it; while it is null the residency pass shows nothing.
extern void (*LoadingStepHook)(int32_t step);

class CInitGame : public CBase {
 public:
  // Loads the two game fonts (their failures are only reported by the loader).
  CInitGame();
  // Frees the lists only: the textures stay in the tables until ReleaseTextures or the next residency pass.
  ~CInitGame() override = default;

  // The residency pass; the arguments are ignored. Always 0.
  int Init(int a, int b, int c) override;
  void Update() override {}
  void Render() override {}

  // MoveX, MoveY, MoveZ, SizeX, SizeY of the section; a missing key gives its default.
  static void ReadPlacement(PlacementRecord* out, const char* section, const char* file);
  void LoadObjectDefinitions();
  // 0, or E_FAIL at the first definition that cannot be read (the loader has reported it).
  HRESULT LoadAnimations();

  void LoadEditorTextures();
  void ReleaseTextures();
  void LoadOrReleaseTexture(SpriteRecord* record, const char* path, const RECT* source, bool release);
  void LoadOrReleaseTextureSet(SpriteSheet* sheet, const char* path, bool release);

  std::vector<SpriteRecord*> TextureList;
  std::vector<SpriteSheet*> TextureSetList;

  bool NeedTree[4] = {};
  bool NeedHouse[10] = {};  // House1, House1R, House2, House2R, ... House5R
  bool NeedFence[6] = {};
  bool NeedGoldPile = false;
  bool NeedSilverPile = false;
  bool NeedWorker = false;
  bool NeedWorker2 = false;
  bool NeedGuard = false;
  bool NeedItem[10] = {};  // item-slot order
  bool NeedLake = false;
  bool NeedRock[3] = {};
  bool BonusesNeeded = false;
  bool MenuMode = false;  // the level runs behind the menu

 private:
  // Eight or four strips: base + direction suffix + ".dds".
  void DirectionSet(SpriteSheet* sheets, int count, const char* base, bool release);
};
