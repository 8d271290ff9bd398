#include "world/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/crt/crt.h"
#include "tests/support/headless.h"
#include "world/AppState.h"
#include "world/Grid.h"
#include "world/GroundTiles.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

using testsupport::HeadlessGame;

// The level under test; in the game the game loop is the one level.
namespace {
CLevel Level;
}  // namespace

namespace {

// A level of ground size n with fresh grids, all grass.
void NewLevel(int n, int width, int height) {
  GroundGridSize = n;
  ObjectGridSize = 4 * n;
  LevelWidth = width;
  LevelHeight = height;
  LevelTreasureTable = TreasureTable{};
  Level.AllocGrids(Grass);
  UpdateLevelRect();
}

uint8_t& GroundAt(int col, int row) { return pGroundMap[row * GroundGridSize + col]; }
uint8_t& CornerAt(int col, int row) { return pCornerMap[row * (GroundGridSize - 1) + col]; }
uint16_t& CodeAt(int col, int row) { return pObjectGrid[row * ObjectGridSize + col]; }

bool IsGroundTile(uint8_t t) { return t == kTileGround || t == kTileGround1; }
bool IsGrassTile(uint8_t t) { return t == kTileGrass || t == kTileGrass1; }

}  // namespace

TEST(GroundTiles, TableCoversEveryCombination) {
  int ground = 0, grass = 0, transition = 0, none = 0;
  for (int flags = 0; flags < 256; ++flags) {
    uint8_t t = TileForFlags(static_cast<uint8_t>(flags));
    if (IsGroundTile(t))
      ++ground;
    else if (IsGrassTile(t))
      ++grass;
    else if (t < kTransitionTiles)
      ++transition;
    else if (t == kTileNone)
      ++none;
  }
  EXPECT_EQ(ground, 31);
  EXPECT_EQ(grass, 1);
  EXPECT_EQ(transition, 124);
  EXPECT_EQ(none, 100);
}

// Every combination of each transition tile, written out from the tile rules: W N E S are the Ground edge
// neighbours, L T B R the ground vertices. Plain ground takes all four edges or all four vertices, plain
// grass nothing; every other combination shows no tile.
TEST(GroundTiles, EachTransitionTileComesFromExactlyItsCombinations) {
  const std::vector<std::pair<int, std::vector<const char*>>> rows = {
      {0, {"WNL"}},
      {1, {"ESR"}},
      {2, {"WSB"}},
      {3, {"NET"}},
      {4, {"LT", "NLT", "SLT", "NSLT"}},
      {5, {"TR", "WTR", "ETR", "WETR"}},
      {6, {"BR", "NBR", "SBR", "NSBR"}},
      {7, {"LB", "WLB", "ELB", "WELB"}},
      {8,
       {"LTR", "WLTR", "NLTR", "ELTR", "SLTR", "WNLTR", "WELTR", "WSLTR", "NELTR", "NSLTR", "ESLTR", "WNELTR", "WNSLTR",
        "WESLTR", "NESLTR"}},
      {9,
       {"LBR", "WLBR", "NLBR", "ELBR", "SLBR", "WNLBR", "WELBR", "WSLBR", "NELBR", "NSLBR", "ESLBR", "WNELBR", "WNSLBR",
        "WESLBR", "NESLBR"}},
      {10,
       {"LTB", "WLTB", "NLTB", "ELTB", "SLTB", "WNLTB", "WELTB", "WSLTB", "NELTB", "NSLTB", "ESLTB", "WNELTB", "WNSLTB",
        "WESLTB", "NESLTB"}},
      {11,
       {"TBR", "WTBR", "NTBR", "ETBR", "STBR", "WNTBR", "WETBR", "WSTBR", "NETBR", "NSTBR", "ESTBR", "WNETBR", "WNSTBR",
        "WESTBR", "NESTBR"}},
      {12, {"B"}},
      {13, {"T"}},
      {14, {"R"}},
      {15, {"L"}},
      {16, {"WELT", "WNELT", "WESLT"}},
      {17, {"NSTR", "WNSTR", "NESTR"}},
      {18, {"NSLB", "WNSLB", "NESLB"}},
      {19, {"WEBR", "WNEBR", "WESBR"}},
      {20, {"S"}},
      {21, {"W"}},
      {22, {"E"}},
      {23, {"N"}},
      {24, {"ELT", "NELT"}},
      {25, {"NTR", "NETR"}},
      {26, {"WBR", "WSBR"}},
      {27, {"SLB", "WSLB"}},
      {28, {"ET"}},
      {29, {"WB"}},
      {30, {"SB"}},
      {31, {"NT"}},
      {32, {"WL"}},
      {33, {"SR"}},
      {34, {"NL"}},
      {35, {"ELR"}},
      {36, {"STR", "ESTR"}},
      {37, {"EBR", "ESBR"}},
      {38, {"WLT", "WNLT"}},
      {39, {"NLB", "WNLB"}},
  };
  auto flagsOf = [](const char* letters) {
    uint8_t f = 0;
    for (const char* c = letters; *c; ++c) f |= static_cast<uint8_t>(1 << std::string("WNESLTBR").find(*c));
    return f;
  };
  int expected[256];
  for (int& e : expected) e = kTileNone;
  for (const auto& [tile, combos] : rows)
    for (const char* c : combos) {
      ASSERT_EQ(expected[flagsOf(c)], kTileNone) << c << " is listed twice";
      expected[flagsOf(c)] = tile;
    }
  const uint8_t edges = flagsOf("WNES"), vertices = flagsOf("LTBR");
  for (int flags = 0; flags < 256; ++flags) {
    const uint8_t t = TileForFlags(static_cast<uint8_t>(flags));
    if ((flags & edges) == edges || (flags & vertices) == vertices)
      EXPECT_TRUE(IsGroundTile(t)) << flags;
    else if (flags == 0)
      EXPECT_TRUE(IsGrassTile(t));
    else
      EXPECT_EQ(t, expected[flags]) << "flags " << flags;
  }
}

TEST(GroundTiles, ChosenFromNeighboursAndCorners) {
  struct Case {
    const char* what;
    bool west, north, east, south;
    bool left, bottom;
    int tile;  // 40 and 50 stand for their pairs
  };
  const Case cases[] = {
      {"grass field", false, false, false, false, false, false, kTileGrass},
      {"four ground edges", true, true, true, true, false, true, kTileGround},
      {"west and left vertex", true, false, false, false, true, false, 32},
      {"west and bottom vertex", true, false, false, false, false, true, 29},
      {"west with left and bottom", true, false, false, false, true, true, 7},
      {"west and north without left vertex", true, true, false, false, false, false, kTileNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewLevel(5, 128, 64);
    const int col = 2, row = 2;
    if (c.west) GroundAt(col - 1, row) = Ground;
    if (c.north) GroundAt(col, row - 1) = Ground;
    if (c.east) GroundAt(col + 1, row) = Ground;
    if (c.south) GroundAt(col, row + 1) = Ground;
    if (c.left) CornerAt(col, row) = 1;
    if (c.bottom) CornerAt(col, row + 1) = 1;
    Level.BuildTileMap();
    uint8_t t = Level.TileAt(col, row);
    if (c.tile == kTileGround)
      EXPECT_TRUE(IsGroundTile(t)) << int(t);
    else if (c.tile == kTileGrass)
      EXPECT_TRUE(IsGrassTile(t)) << int(t);
    else
      EXPECT_EQ(t, c.tile);
  }
}

TEST(GroundTiles, EdgeCellsSeeOnlyTheirOwnSide) {
  NewLevel(4, 128, 64);
  std::memset(pGroundMap, Ground, 16);
  std::memset(pCornerMap, 1, 9);
  EXPECT_EQ(GroundNeighbourFlags(0, 1), NbNorth | NbEast | NbSouth | NbTop);
  EXPECT_EQ(GroundNeighbourFlags(1, 0), NbWest | NbEast | NbSouth | NbBottom);
  // Every Ground cell shows plain ground whatever its neighbours.
  Level.BuildTileMap();
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) EXPECT_TRUE(IsGroundTile(Level.TileAt(col, row)));
}

TEST(LevelGrids, AllocGridsFillsAndResets) {
  CursorX = CursorY = 5;
  LevelTreasureTable = TreasureTable{};
  LevelTreasureTable.Kinds[3] = 102;
  TreasureSprites.SilverBarAnim.NumFrames = 7;
  TreasureSlotSprites[3] = AnimationRecord{};
  GroundGridSize = 3;
  ObjectGridSize = 12;
  Level.AllocGrids(Grass);
  EXPECT_EQ(CursorX, 400);
  EXPECT_EQ(CursorY, 300);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pGroundMap[i], Grass);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pCornerMap[i], 0);
  for (int i = 0; i < 144; ++i) EXPECT_EQ(pObjectGrid[i] | pOccupancyGrid[i] | pCharacterGrid[i], 0);
  EXPECT_EQ(TreasureSlotSprites[3].NumFrames, 7);
}

TEST(LevelGrids, ResizeKeepsContentAtTheOrigin) {
  NewLevel(4, 128, 64);
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) CodeAt(col, row) = static_cast<uint16_t>(row * 16 + col + 1);
  GroundAt(3, 3) = Ground;
  GroundAt(1, 1) = Ground;
  CornerAt(2, 2) = 1;
  // Smaller: 128 x 64 pixels needs N = 4 already, so shrink by asking for a 3 x 3 grid through the height.
  EXPECT_TRUE(Level.Resize(64, 32));  // N = max(3, 3) = 3
  ASSERT_EQ(GroundGridSize, 3);
  ASSERT_EQ(ObjectGridSize, 12);
  EXPECT_EQ(LevelWidth, 64);
  EXPECT_EQ(CodeAt(11, 11), 11 * 16 + 11 + 1);
  EXPECT_EQ(GroundAt(1, 1), Ground);
  EXPECT_TRUE(Level.Resize(128, 64));  // back to N = 4: the cut rows and columns return as zeros
  ASSERT_EQ(GroundGridSize, 4);
  EXPECT_EQ(CodeAt(5, 5), 5 * 16 + 5 + 1);
  EXPECT_EQ(CodeAt(12, 0), 0);
  EXPECT_EQ(CodeAt(0, 15), 0);
  EXPECT_EQ(GroundAt(3, 3), 0);
  EXPECT_EQ(GroundAt(1, 1), Ground);
  EXPECT_EQ(CornerAt(2, 2), 0);
  EXPECT_TRUE(IsGroundTile(Level.TileAt(1, 1)));
}

TEST(LevelGrids, FootprintsOfTheListedCodesOnly) {
  NewLevel(5, 320, 160);
  TreeSprites.Placement[0] = PlacementRecord{0, 0, 0, 2, 1};
  HouseSprites.Placement[3] = PlacementRecord{0, 0, 0, 1, 1};
  FencePlacement[1] = PlacementRecord{0, 0, 0, kNoFootprint, 1};
  CodeAt(6, 6) = 21;    // Tree1: two columns
  CodeAt(10, 10) = 34;  // House4: never marked
  CodeAt(12, 12) = 82;  // Fence2 without footprint
  Level.MarkFootprints();
  const int w = ObjectGridSize;
  EXPECT_EQ(pOccupancyGrid[6 * w + 6], 21);
  EXPECT_EQ(pOccupancyGrid[6 * w + 7], 21);
  EXPECT_EQ(pOccupancyGrid[10 * w + 10], 0);
  EXPECT_EQ(pOccupancyGrid[12 * w + 12], 0);
}

TEST(LevelCamera, EdgeScrollAndClamp) {
  struct Case {
    const char* what;
    int cursorX, cursorY, state;
    double dx, dy;
  };
  const Case cases[] = {
      {"centre", 400, 300, Game, 0, 0},
      {"top left corner", 10, 10, Game, 6, 6},
      {"right and bottom", 790, 590, Game, -6, -6},
      {"y 590 in the editor", 400, 590, Editor, 0, 0},
      {"y 596 in the editor", 400, 596, Editor, 0, -6},
  };
  NewLevel(20, 1000, 600);  // room to scroll sideways and none up or down beyond the centre
  Level.ScrollSpeed = 3;
  FrameStep = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameState = c.state;
    const double startX = -(20 * 128 - 1000) / 2 - 100.0;
    CameraX = startX;
    CameraY = -(20 * 64 - 600) / 2;
    CursorX = c.cursorX;
    CursorY = c.cursorY;
    Level.Update();
    EXPECT_DOUBLE_EQ(CameraX, startX + c.dx);
    // A level 600 pixels high cannot scroll: both bounds coincide.
    EXPECT_DOUBLE_EQ(CameraY, -(20 * 64 - 600) / 2);
  }
  GameState = Menu;
  FrameStep = 0;
}

TEST(LevelCamera, UpdateCarriesOutEditorRequests) {
  NewLevel(4, 128, 64);
  CursorX = 400, CursorY = 300;
  LevelWidth = 640;
  EditorResizeRequest = 1;
  GroundChanged = 1;
  Level.Update();
  EXPECT_EQ(EditorResizeRequest, 0);
  EXPECT_EQ(GroundChanged, 0);
  EXPECT_EQ(GroundGridSize, 12);
  EXPECT_TRUE(IsGrassTile(Level.TileAt(11, 11)));
}

// Loading and drawing through the headless device, with small pictures written into a temporary game
// folder: each ground picture is a solid rectangle of its own colour.
class LevelDrawing : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;
  static constexpr uint32_t kBack = 0xFF102030;
  static uint32_t TileColour(int number) { return 0xFF000000u | (0x40u << 16) | static_cast<uint32_t>(number); }

  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("level");
    auto put = [](const std::string& path, int w, int h, uint32_t c) {
      ASSERT_TRUE(HeadlessGame::Write(path, testsupport::SolidDds(w, h, c)));
    };
    put("data\\editor\\grid.dds", 32, 16, 0xFF808080);
    put("data\\game\\interface\\border_h.dds", 128, 32, 0xFFFF0000);
    put("data\\game\\interface\\border_v.dds", 32, 128, 0xFF0000FF);
    const std::string bg = "data\\game\\worlds\\1\\background\\";
    for (int i = 1; i <= 5; ++i) put(bg + "grassitem" + std::to_string(i) + ".dds", 16, 16, 0xFF00F000u + i);
    put(bg + "grass.dds", 128, 64, 0xFF00A000);
    put(bg + "grass1.dds", 128, 64, 0xFF00B000);
    put(bg + "ground.dds", 128, 64, 0xFFA05000);
    put(bg + "ground1.dds", 128, 64, 0xFFB05000);
    for (int t = 1; t <= 40; ++t) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d.dds", t);
      put(bg + name, 128, 64, TileColour(t));
    }
  }
  static void TearDownTestSuite() {
    Level.ReleaseTextures();
    game.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(game->Ok());
    Level.ReleaseTextures();
    GameState = Menu;
    WorldIndex = 0;
  }
  void Frame() {
    Level.Clear(kBack);
    Level.BeginScene();
    Level.Render();
    Level.EndScene();
  }
  static uint32_t At(int x, int y) { return HeadlessGame::At(x, y); }
};
std::unique_ptr<HeadlessGame> LevelDrawing::game;

TEST_F(LevelDrawing, LoadsTheWorldAndListsWhatItLoaded) {
  NewLevel(3, 128, 64);
  ASSERT_EQ(Level.Init(0, 0, 0), 0);
  EXPECT_EQ(Level.TextureList.size(), 3u + 5u + 4u + 40u);
  EXPECT_NE(Level.TileSprites[39].Texture, nullptr);
  EXPECT_EQ(Level.LoadedWorld, 0);
  Level.ReleaseTextures();
  EXPECT_TRUE(Level.TextureList.empty());
  EXPECT_EQ(Level.GrassSprite.Texture, nullptr);

  // Any other world has no ground pictures and still loads.
  WorldIndex = 2;
  EXPECT_EQ(Level.LoadTextures(false), 0);
  EXPECT_EQ(Level.TextureList.size(), 3u);
  Level.ReleaseTextures();

  // The editor's ground set is missing from this folder: the first failure stops the load, and what came
  // before stays listed.
  WorldIndex = 0;
  GameState = Editor;
  EXPECT_EQ(Level.LoadTextures(false), E_FAIL);
  EXPECT_EQ(Level.TextureList.size(), 3u + 5u);
}

TEST_F(LevelDrawing, BuildTileMapReloadsOnAWorldChange) {
  WorldIndex = 2;
  NewLevel(3, 128, 64);
  ASSERT_EQ(Level.LoadTextures(false), 0);
  EXPECT_EQ(Level.GrassSprite.Texture, nullptr);
  WorldIndex = 0;
  Level.BuildTileMap();
  EXPECT_EQ(Level.LoadedWorld, 0);
  EXPECT_NE(Level.GrassSprite.Texture, nullptr);
}

TEST_F(LevelDrawing, GroundTilesSelectTheirPictures) {
  NewLevel(3, 128, 64);
  ASSERT_EQ(Level.LoadTextures(false), 0);
  std::memset(Level.TileMap, kTileNone, 9);
  Level.TileMap[2 * 3 + 2] = kTileGround;  // (2, 2)
  Level.TileMap[0 * 3 + 2] = 7;            // (2, 0): file 008
  Level.TileMap[2 * 3 + 0] = kTileGrass1;  // (0, 2)
  CameraX = 300;
  CameraY = 200;
  Frame();
  EXPECT_EQ(At(300, 264), kBack);  // (0, 0): no tile
  EXPECT_EQ(At(556, 264), 0xFFA05000u);
  EXPECT_EQ(At(428, 200), TileColour(8));
  EXPECT_EQ(At(428, 328), 0xFF00B000u);
}

TEST_F(LevelDrawing, BorderPiecesEndAtTheLevelRectangle) {
  NewLevel(20, 800, 600);
  ASSERT_EQ(Level.LoadTextures(false), 0);
  std::memset(Level.TileMap, kTileNone, 400);
  const int l = LevelRect.left, t = LevelRect.top;
  // Top edge at y 100, its pieces starting at x = 128 j: six whole ones and a last one 14 pixels wide.
  CameraX = -l + 40;
  CameraY = -t + 128;
  Frame();
  EXPECT_EQ(At(767, 110), 0xFFFF0000u);
  EXPECT_EQ(At(781, 110), 0xFFFF0000u);
  EXPECT_EQ(At(782, 110), kBack);
  // Left edge: four whole pieces and a last one 44 pixels high ending above y 256.
  CameraY = -t + 4 - 300;
  Frame();
  EXPECT_EQ(At(10, 255), 0xFF0000FFu);
  EXPECT_NE(At(10, 256), 0xFF0000FFu);
}

// Pieces off the screen are not drawn at all; those with a single pixel column or row on it still are.
TEST_F(LevelDrawing, BorderPiecesAtTheScreenEdgesAreDrawn) {
  NewLevel(20, 2000, 1200);
  ASSERT_EQ(Level.LoadTextures(false), 0);
  std::memset(Level.TileMap, kTileNone, 400);
  const int l = LevelRect.left, t = LevelRect.top;
  // The top edge at rows 100 to 131, its fourth piece starting at x = 799 or ending at x = 0.
  CameraY = -t + 128;
  for (const auto& [start, x] : {std::pair{799, 799}, std::pair{-127, 0}}) {
    SCOPED_TRACE(start);
    CameraX = start - l + 40 - 128 * 3;
    Frame();
    EXPECT_EQ(At(x, 110), 0xFFFF0000u);
  }
  // The left edge at columns 100 to 131, its fourth piece starting at y = 599 or ending at y = 0.
  CameraX = -l + 148;
  for (const auto& [start, y] : {std::pair{599, 599}, std::pair{-127, 0}}) {
    SCOPED_TRACE(start);
    CameraY = start - t + 4 - 128 * 3;
    Frame();
    EXPECT_EQ(At(110, y), 0xFF0000FFu);
  }
}

TEST_F(LevelDrawing, ABorderPieceWithNoWidthLeftIsNotDrawn) {
  // Widths of 9 to 18 past a multiple of 128 leave the last piece 0 to -9 pixels wide, heights below 45 the
  // same for the side pieces.
  for (int width : {128 * 6 + 9, 128 * 6 + 18}) {
    SCOPED_TRACE(width);
    Level.ReleaseTextures();
    NewLevel(20, width, 40);
    ASSERT_EQ(Level.LoadTextures(false), 0);
    std::memset(Level.TileMap, kTileNone, 400);
    CameraX = -LevelRect.left + 40;
    CameraY = -LevelRect.top + 128;
    Frame();
    EXPECT_EQ(At(767, 110), 0xFFFF0000u) << "the last whole piece";
    int stray = 0;
    for (int x = 768; x < 800; ++x) stray += At(x, 110) != kBack;
    // The side pieces start at y = 124 and would be 40 - 44 = -4 pixels high.
    for (int y = 100; y < 140; ++y) stray += At(static_cast<int>(LevelRect.left + CameraX) - 40, y) == 0xFF0000FFu;
    EXPECT_EQ(stray, 0);
  }
}

TEST_F(LevelDrawing, GrassDecorationsInEveryState) {
  NewLevel(3, 128, 64);
  ASSERT_EQ(Level.LoadTextures(false), 0);
  std::memset(Level.TileMap, kTileNone, 9);
  CodeAt(5, 5) = 13;
  CodeAt(5, 7) = 21;  // a tree: its picture is not loaded here, and it is never drawn outside the editor
  CameraX = 300;
  CameraY = 400;
  for (int state : {Menu, Game, Editor}) {
    SCOPED_TRACE(state);
    GameState = state;
    Frame();
    EXPECT_EQ(At(300 + CellToWorldX(5, 5) - 48, 400 + CellToWorldY(5, 5) - 24), 0xFF00F003u);
  }
}

// Only the cells near the screen are looked at for decorations: every one whose picture reaches the screen
// must still be drawn, at the screen's edges too, wherever the camera stands.
TEST_F(LevelDrawing, GrassDecorationsReachingTheScreenAreAllDrawn) {
  NewLevel(40, 5000, 2500);
  ASSERT_EQ(Level.LoadTextures(false), 0);
  std::memset(Level.TileMap, kTileNone, 40 * 40);
  plat::srand(11);
  std::vector<POINT> items;
  for (int row = 0; row < ObjectGridSize; ++row)
    for (int col = 0; col < ObjectGridSize; ++col)
      if (plat::rand() % 5 == 0) {
        CodeAt(col, row) = 13;
        items.push_back(POINT{col, row});
      }
  GameState = Game;
  std::vector<std::pair<double, double>> cameras = {{0, 0}, {-1700, -700}, {300, 250}, {-5100, -2300}};
  for (int i = 0; i < 16; ++i) cameras.emplace_back(-(plat::rand() % 5000) - 0.5, -(plat::rand() % 2500) - 0.25);
  for (const auto& [cameraX, cameraY] : cameras) {
    CameraX = cameraX;
    CameraY = cameraY;
    SCOPED_TRACE(testing::Message() << "camera " << CameraX << ", " << CameraY);
    Frame();
    int seen = 0;
    for (const POINT& c : items) {
      // A 16 x 16 picture centred on (x, y): the pixel of it nearest its centre that is on the screen.
      const int x = static_cast<int>(CameraX) + CellToWorldX(c.x, c.y) - 48;
      const int y = static_cast<int>(CameraY) + CellToWorldY(c.x, c.y) - 24;
      const int px = std::clamp(x, 0, 799), py = std::clamp(y, 0, 599);
      if (px < x - 8 || px > x + 7 || py < y - 8 || py > y + 7) continue;
      ++seen;
      ASSERT_EQ(At(px, py), 0xFF00F003u) << "cell " << c.x << ", " << c.y << " at " << x << ", " << y;
    }
    if (cameraX == -1700) {
      EXPECT_GT(seen, 200);
    }
  }
  GameState = Menu;
}

TEST_F(LevelDrawing, SelectionBlinkSwingsOnAnEmptyCell) {
  NewLevel(3, 128, 64);
  std::memset(Level.TileMap, kTileNone, 9);
  GameState = Editor;
  EditorSelectMode = 1;
  EditorSelectedCol = EditorSelectedRow = 4;
  Level.BlinkAlpha = 250;
  Level.BlinkStep = 2;
  FrameStep = 4;
  Frame();
  EXPECT_EQ(Level.BlinkAlpha, 255);
  EXPECT_EQ(Level.BlinkStep, -2);
  Frame();
  EXPECT_EQ(Level.BlinkAlpha, 247);
  Level.BlinkAlpha = 152;
  Frame();
  EXPECT_EQ(Level.BlinkAlpha, 150);
  EXPECT_EQ(Level.BlinkStep, 2);
  EditorSelectMode = 0;
  FrameStep = 0;
}
