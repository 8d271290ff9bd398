/*
 * Owns the level's pictures and grids and moves the camera over them. LoadTextures fills the
 * sprite records and, on request, allocates the grids; BuildTileMap then derives TileMap from the
 * ground and corner maps and must run again after either changes. Other code asks for work by
 * setting EditorResizeRequest or GroundChanged, which the next Update clears and carries out. The
 * grid sides are shared globals from which indexes are computed, so a side and its grids have to
 * change together.
 */
#include "world/Level.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/GE_BitmapLoader.h"
#include "engine/GE_Timer.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "platform/time/time.h"
#include "world/AppState.h"
#include "world/Grid.h"
#include "world/GroundTiles.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

int32_t CursorX = 0;
int32_t CursorY = 0;
uint8_t EditorResizeRequest = 0;
uint8_t GroundChanged = 0;
uint8_t EditorSelectMode = 0;
int32_t EditorSelectedCol = 0;
int32_t EditorSelectedRow = 0;

namespace {

// Sizes from the level globals may be anything the editor or a pack put there; a negative side is empty.
size_t Area(long long side) { return side > 0 ? static_cast<size_t>(side) * static_cast<size_t>(side) : 0; }

template <class T>
T* NewZeroed(size_t count) {
  // The empty parentheses zero the elements; without them the numbers would start undefined.
  return new T[count]();
}

// Takes the pointer by reference so that the caller's own variable becomes null, which makes a
// second call harmless.
template <class T>
void Free(T*& p) {
  delete[] p;
  p = nullptr;
}

// Copies the overlapping top-left square of an old grid into a new one of another side.
template <class T>
void CopyAnchored(const T* from, long long oldSide, T* to, long long newSide) {
  if (!from || !to || oldSide <= 0 || newSide <= 0) return;
  long long side = std::min(oldSide, newSide);
  // Copies row by row because the two strides differ. From side 10 to side 14, ten rows of ten
  // elements move and the rest of the target keeps its values.
  for (long long row = 0; row < side; ++row)
    std::memcpy(to + row * newSide, from + row * oldSide, static_cast<size_t>(side) * sizeof(T));
}

std::string TileName(const std::string& folder, int number) {
  char name[16];
  // Pads to three digits for numbers up to 99: 9 gives 009.dds and 10 gives 010.dds.
  std::snprintf(name, sizeof name, number <= 9 ? "00%d.dds" : "0%d.dds", number);
  return folder + name;
}

}  // namespace

CLevel::CLevel() {
  pObjectGrid = nullptr;
  char text[257] = {};
  GetPrivateProfileStringA("Param", "ScrollSpeed", "3", text, sizeof text, "data\\config\\interface.ini");
  ScrollSpeed = plat::ParseDouble(text);
}

CLevel::~CLevel() {
  ReleaseTextures();
  FreeGrids();
}

void CLevel::FreeGrids() {
  Free(TileMap);
  Free(pCornerMap);
  Free(pGroundMap);
  Free(pObjectGrid);
  Free(pOccupancyGrid);
  Free(pCharacterGrid);
  Free(pPathGrid);
}

int CLevel::Init(int, int, int) { return LoadTextures(true); }

HRESULT CLevel::Load(SpriteRecord* sprite, const char* path) {
  if (GE_BitmapLoader::LoadTexture(sprite, path) != 0) return E_FAIL;
  // Listed only after a successful load, so ReleaseTextures visits just the records that were
  // filled here. The list borrows the records and does not own them.
  TextureList.push_back(sprite);
  return 0;
}

HRESULT CLevel::LoadTextures(bool allocGrids) {
  // Reseeds on each call, including the reload in BuildTileMap, so the random tile variants differ
  // from run to run.
  plat::srand(static_cast<unsigned int>(plat::time()));
  ShowTrees = ShowRocks = true;
  if (Load(&GridSprite, "data\\editor\\grid.dds") || Load(&BorderHSprite, "data\\game\\interface\\border_h.dds") ||
      Load(&BorderVSprite, "data\\game\\interface\\border_v.dds"))
    return E_FAIL;
  LoadedWorld = WorldIndex;
  if (WorldIndex == 0 || WorldIndex == 1) {
    const std::string world = WorldIndex == 0 ? "data\\game\\worlds\\1\\" : "data\\game\\worlds\\2\\";
    const std::string editor = WorldIndex == 0 ? "data\\editor\\world1\\" : "data\\editor\\world2\\";
    const std::string background = world + "background\\";
    for (int i = 0; i < kGrassItemCount; ++i) {
      std::string path = background + "grassitem" + std::to_string(i + 1) + ".dds";
      if (Load(&GrassItemSprites[i], path.c_str())) return E_FAIL;
    }
    std::string tiles;
    if (GameState == Editor) {
      std::string grass = editor + "grass.dds", ground = editor + "ground.dds";
      // The editor loads one picture into both variants, so the random choice between them does
      // not show there.
      if (Load(&GrassSprite, grass.c_str()) || Load(&Grass1Sprite, grass.c_str()) ||
          Load(&GroundSprite, ground.c_str()) || Load(&Ground1Sprite, ground.c_str()))
        return E_FAIL;
      tiles = editor;
    } else {
      std::string grass = background + "grass.dds", grass1 = background + "grass1.dds";
      std::string ground = background + "ground.dds", ground1 = background + "ground1.dds";
      if (Load(&GrassSprite, grass.c_str()) || Load(&Grass1Sprite, grass1.c_str()) ||
          Load(&GroundSprite, ground.c_str()) || Load(&Ground1Sprite, ground1.c_str()))
        return E_FAIL;
      tiles = background;
    }
    for (int t = 0; t < kTileSpriteCount; ++t)
      if (Load(&TileSprites[t], TileName(tiles, t + 1).c_str())) return E_FAIL;
  }
  if (allocGrids) AllocGrids(Grass);
  return 0;
}

void CLevel::ReleaseTextures() {
  for (SpriteRecord* sprite : TextureList) {
    if (sprite->Texture) sprite->Texture->Release();
    sprite->Texture = nullptr;
  }
  // Emptying the list lets a reload add the same records again without duplicates.
  TextureList.clear();
}

void CLevel::AllocGrids(uint8_t fill) {
  // The centre of the 800 x 600 screen; a pointer left near 0, 0 would make Update scroll at once.
  CursorX = 400;
  CursorY = 300;
  FreeGrids();
  const long long n = GroundGridSize, w = ObjectGridSize;
  // Left uninitialised, unlike the other grids: BuildTileMap has to fill it before anything reads
  // it.
  TileMap = new uint8_t[Area(n)];
  pCornerMap = NewZeroed<uint8_t>(Area(n - 1));
  pGroundMap = new uint8_t[Area(n)];
  std::fill_n(pGroundMap, Area(n), fill);
  pObjectGrid = NewZeroed<uint16_t>(Area(w));
  pOccupancyGrid = NewZeroed<uint8_t>(Area(w));
  pCharacterGrid = NewZeroed<uint8_t>(Area(w));
  pPathGrid = NewZeroed<PathNode>(Area(w + 2));
  for (int slot = 0; slot < 10; ++slot) {
    // Each pile slot gets its own copy of the animation record, because the editor view sets the
    // frame per slot from the number of bars. Slots of other kinds are left alone.
    if (LevelTreasureTable.Kinds[slot] == kCodeGoldPile)
      TreasureSlotSprites[slot] = TreasureSprites.GoldBarAnim;
    else if (LevelTreasureTable.Kinds[slot] == kCodeSilverPile)
      TreasureSlotSprites[slot] = TreasureSprites.SilverBarAnim;
  }
}

void CLevel::BuildTileMap() {
  if (LoadedWorld != WorldIndex) {
    ReleaseTextures();
    LoadTextures(false);  // a failure has shown its box; the level draws what it has
    // LoadTextures can fail before it records the world; setting it here keeps later rebuilds from
    // repeating the failed load.
    LoadedWorld = WorldIndex;
  }
  UpdateLevelRect();
  const int n = GroundGridSize;
  if (!TileMap || n <= 0) return;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      size_t i = static_cast<size_t>(row) * n + col;
      if (pGroundMap && pGroundMap[i] == Ground)
        TileMap[i] = (plat::rand() % 2) ? kTileGround : kTileGround1;
      else
        TileMap[i] = ChooseTile(col, row);
    }
}

uint8_t CLevel::TileAt(int col, int row) const {
  const int n = GroundGridSize;
  if (!TileMap || col < 0 || row < 0 || col >= n || row >= n) return kTileNone;
  return TileMap[static_cast<size_t>(row) * n + col];
}

// On entry GroundGridSize and ObjectGridSize must still describe the existing grids, since they
// give the strides for the copies. Ground, corners and objects are carried over; occupancy,
// characters and paths start again from zero.
bool CLevel::Resize(int width, int height) {
  LevelWidth = width;
  LevelHeight = height;
  const long long oldN = GroundGridSize, oldW = ObjectGridSize;
  // The larger need of the two directions sets the square's side. For 1600 x 1200, 25 + 2 and 37 +
  // 2 give n = 39 and w = 156.
  const long long n = std::max(width / 64 + 2, height / 32 + 2), w = 4 * n;
  GroundGridSize = static_cast<int32_t>(n);
  ObjectGridSize = static_cast<int32_t>(w);

  Free(pOccupancyGrid);
  Free(pCharacterGrid);
  Free(pPathGrid);
  Free(TileMap);
  pOccupancyGrid = NewZeroed<uint8_t>(Area(w));
  pCharacterGrid = NewZeroed<uint8_t>(Area(w));
  pPathGrid = NewZeroed<PathNode>(Area(w + 2));
  TileMap = NewZeroed<uint8_t>(Area(n));

  uint8_t* corners = NewZeroed<uint8_t>(Area(n - 1));
  CopyAnchored(pCornerMap, oldN - 1, corners, n - 1);
  Free(pCornerMap);
  pCornerMap = corners;
  uint8_t* ground = NewZeroed<uint8_t>(Area(n));
  CopyAnchored(pGroundMap, oldN, ground, n);
  Free(pGroundMap);
  pGroundMap = ground;
  uint16_t* objects = NewZeroed<uint16_t>(Area(w));
  CopyAnchored(pObjectGrid, oldW, objects, w);
  Free(pObjectGrid);
  pObjectGrid = objects;

  // Comes last because it reads the new ground and corner maps and fills the new TileMap.
  BuildTileMap();
  return true;
}

void CLevel::MarkFootprints() {
  const int w = ObjectGridSize;
  if (!pObjectGrid || w <= 0) return;
  for (int row = 0; row < w; ++row)
    for (int col = 0; col < w; ++col) {
      const int code = pObjectGrid[static_cast<size_t>(row) * w + col];
      const PlacementRecord* placement = nullptr;
      if (code >= kCodeTree1 && code <= kCodeTree3)
        placement = &TreeSprites.Placement[TreeKind(code)];
      else if (code >= kCodeHouse1 && code <= kCodeHouse3)
        placement = &HouseSprites.Placement[HouseKind(code)];
      else if (code >= kCodeLake1 && code <= kCodeLake3)
        placement = &LakeSprites.Placement[LakeSize(code)];
      else if (code >= kCodeFence1 && code <= kCodeFence3)
        placement = &FencePlacement[FenceKind(code)];
      // Codes outside the ranges above have no placement and are skipped, as are kinds marked as
      // having no footprint.
      if (!placement || placement->SizeX == kNoFootprint) continue;
      // One refused footprint ends the whole pass, leaving the cells after it unmarked.
      if (!OccupyFootprint(static_cast<uint8_t>(code), col, row, *placement)) return;
    }
}

void CLevel::Update() {
  const double s = FrameStep * ScrollSpeed;
  if (CursorX < 20) CameraX += s;
  if (CursorX > 780) CameraX -= s;
  if (CursorY < 20) CameraY += s;
  if (CursorY > (GameState == Editor ? 595 : 580)) CameraY -= s;

  const long long n = GroundGridSize;
  // The ground diamond is larger than the playable area, which sits in its middle. With n = 39 and
  // a width of 1600, marginX is (4992 - 1600) / 2 = 1696, so CameraX stays between -2496 and
  // -1696.
  const long long marginX = (n * 128 - LevelWidth) / 2, marginY = (n * 64 - LevelHeight) / 2;
  CameraX = std::min(CameraX, static_cast<double>(-marginX));
  // Applied second, so it wins when the level is narrower than the screen and the two limits
  // cross.
  CameraX = std::max(CameraX, static_cast<double>(800 - marginX - LevelWidth));
  CameraY = std::min(CameraY, static_cast<double>(-marginY));
  CameraY = std::max(CameraY, static_cast<double>(600 - marginY - LevelHeight));

  // Runs after the clamp, so the camera is held to the new grid size only from the next Update on.
  if (EditorResizeRequest) {
    EditorResizeRequest = 0;
    Resize(LevelWidth, LevelHeight);
  }
  if (GroundChanged) {
    GroundChanged = 0;
    BuildTileMap();
  }
}
