// The level as a place: the ground's pictures and tile map, the level grids (allocated, resized and freed
// here), the camera, and the editor's requests to resize the map or rebuild the ground. The game loop is
// the one level: it draws the ground behind the menu, the game and the editor.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "world/GameObject.h"

// The pointer on screen, written by the game cursor or, in the editor, by the editor; the camera's edge
// scroll and everything that picks read it.
extern int32_t CursorX;
extern int32_t CursorY;
// Editor requests carried out by the level's Update: the level size changed, the ground was painted.
extern uint8_t EditorResizeRequest;
extern uint8_t GroundChanged;
// The editor's select mode and the fine cell it picked; the level view blinks that cell.
extern uint8_t EditorSelectMode;
extern int32_t EditorSelectedCol;
extern int32_t EditorSelectedRow;

constexpr int kTileSpriteCount = 40;
constexpr int kGrassItemCount = 5;

class CLevel : public CBase {
 public:
  CLevel();
  ~CLevel() override;
  CLevel(const CLevel&) = delete;
  CLevel& operator=(const CLevel&) = delete;

  // LoadTextures(true); the integers are ignored.
  int Init(int a, int b, int c) override;
  // Camera edge scroll and clamp, then the editor's resize and ground requests. Once per frame.
  void Update() override;
  // Ground, border, grass decorations and, in the editor, the object pictures.
  void Render() override;

  // 0, or E_FAIL at the first picture that cannot be loaded (what was loaded stays listed).
  HRESULT LoadTextures(bool allocGrids);
  void ReleaseTextures();
  // Frees and reallocates every grid for the current N and W; ground cells take `fill`.
  void AllocGrids(uint8_t fill);
  // Reloads the ground pictures when the world changed, then recomputes the level rectangle and the tiles.
  void BuildTileMap();
  // New level size in pixels; the grids keep their content at column 0, row 0. Answers true.
  bool Resize(int width, int height);
  // Occupancy marks of the trees, houses, lakes and fences of the object grid, for the editor.
  void MarkFootprints();

  // Tile number of coarse cell (col, row), or kTileNone outside the map.
  uint8_t TileAt(int col, int row) const;

  std::vector<SpriteRecord*> TextureList;
  SpriteRecord GrassSprite, Grass1Sprite, GroundSprite, Ground1Sprite;
  SpriteRecord TileSprites[kTileSpriteCount];
  SpriteRecord GrassItemSprites[kGrassItemCount];
  SpriteRecord GridSprite, BorderHSprite, BorderVSprite;
  uint8_t* TileMap = nullptr;  // N x N, index row * N + col
  bool ShowTrees = true;
  bool ShowRocks = true;
  int32_t LoadedWorld = 0;
  double ScrollSpeed = 3.0;  // pixels per tick
  // The editor's selection blink: alpha swings between 150 and 255.
  double BlinkAlpha = 150.0;
  int32_t BlinkStep = 2;

 private:
  HRESULT Load(SpriteRecord* sprite, const char* path);
  void FreeGrids();
  void DrawGround();
  void DrawBorder();
  void QueueGrassItems();
  void QueueEditorPictures();
  // The editor's picture of one placed object, from the object classes' sprite tables.
  void QueueObjectPicture(int code, int col, int row, double x, double y, int depth, uint32_t colour);
};
