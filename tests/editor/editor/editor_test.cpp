#include "editor/Editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/GE_Input.h"
#include "engine/GE_Timer.h"
#include "gameplay/GameLoop.h"
#include "platform/win/host.h"
#include "tests/support/headless.h"
#include "world/AppState.h"
#include "world/Grid.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

using testsupport::HeadlessGame;

namespace {

// Panel coordinates of a widget point to a 1-px screen rectangle with the panel at the bottom.
RECT At(int x, int y, int panelRow = kPanelBottomRow) { return RECT{x, y + panelRow, x, y + panelRow}; }

// ---- Widgets on their own ----

TEST(EditorSpinEdit, StepsWithinItsRangeButShowsAnyValue) {
  struct Case {
    const char* name;
    int min, max, step, value;
    int clickY;  // panel y; the field's centre is y 104
    bool changed;
    int after;
  };
  const Case cases[] = {
      {"above max, down", 0, 200, 1, 250, 107, true, 249}, {"above max, up", 0, 200, 1, 250, 92, true, 200},
      {"at max, up", 0, 200, 1, 200, 92, false, 200},      {"at min, down", 0, 200, 1, 0, 107, false, 0},
      {"below min, down", 1, 6, 1, 0, 107, true, 1},       {"below min, up", 1, 6, 1, 0, 92, true, 1},
      {"step 5 clamps", 0, 1000, 5, 998, 92, true, 1000},  {"below the field", 0, 200, 1, 50, 110, false, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSpinEdit f;
    f.Init(100, 104, nullptr, c.min, c.max, c.step);
    f.Value = c.value;
    EXPECT_EQ(f.Click(At(110, c.clickY), false), c.changed);
    EXPECT_EQ(f.Value, c.after);
  }
}

TEST(EditorSpinEdit, HalvesFollowThePanelSide) {
  EditorSpinEdit f;
  f.Init(100, 104, nullptr, 0, 10, 1);
  f.Value = 5;
  EXPECT_FALSE(f.Click(At(110, 92), true));  // the bottom panel's point, panel at the top
  EXPECT_TRUE(f.Click(At(110, 92, 0), true));
  EXPECT_EQ(f.Value, 6);
  // Edges touch: a rectangle ending on the lower half's top edge hits it.
  EXPECT_TRUE(f.Click(RECT{0, 0, 105, 99}, true));
  EXPECT_EQ(f.Value, 5);
}

class EditorButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    EditorMirrorHouses = 0;
    EditorSavedTool = 0;
  }
  uint8_t panelAtTop = 0, leave = 0, selectMode = 0;
  int32_t tool = 21, world = 0;
  bool Press(EditorButton& b, RECT r) { return b.Click(r, panelAtTop, tool, world, leave, selectMode); }
};

TEST_F(EditorButtons, SelectToolTakesTheMirroredToolWhenThereIsOne) {
  EditorButton house, tree;
  house.Init(122, 18, nullptr, nullptr, 31, static_cast<int>(EditorButtonKind::SelectTool), 36);
  tree.Init(294, 18, nullptr, nullptr, 21, static_cast<int>(EditorButtonKind::SelectTool), -1);
  selectMode = 1;
  EXPECT_TRUE(Press(house, At(122, 18)));
  EXPECT_EQ(tool, 31);
  EXPECT_EQ(house.On, 1);
  EXPECT_EQ(selectMode, 0);
  EditorMirrorHouses = 1;
  EXPECT_TRUE(Press(house, At(138, 34)));  // the corner, edges included
  EXPECT_EQ(tool, 36);
  EXPECT_TRUE(Press(tree, At(294, 18)));
  EXPECT_EQ(tool, 21);
  // Outside: nothing changes.
  tool = 5;
  EXPECT_FALSE(Press(tree, At(311, 18)));
  EXPECT_FALSE(Press(tree, At(294, 18, 0)));
  EXPECT_EQ(tool, 5);
}

TEST_F(EditorButtons, SelectModeTwiceRestoresTheTool) {
  EditorButton select;
  select.Init(18, 52, nullptr, nullptr, 0, static_cast<int>(EditorButtonKind::ToggleSelectMode), -1);
  tool = 83;
  EXPECT_FALSE(Press(select, At(18, 52)));
  EXPECT_EQ(selectMode, 1);
  EXPECT_EQ(select.On, 1);
  EXPECT_EQ(tool, kToolSelect);
  EXPECT_FALSE(Press(select, At(18, 52)));
  EXPECT_EQ(selectMode, 0);
  EXPECT_EQ(select.On, 0);
  EXPECT_EQ(tool, 83);
}

TEST_F(EditorButtons, SideWorldAndExit) {
  EditorButton side, worldButton, exitButton;
  side.Init(18, 18, nullptr, nullptr, 0, static_cast<int>(EditorButtonKind::TogglePanelSide), -1);
  worldButton.Init(52, 18, nullptr, nullptr, 0, static_cast<int>(EditorButtonKind::ToggleWorld), -1);
  exitButton.Init(780, 110, nullptr, nullptr, 0, static_cast<int>(EditorButtonKind::ExitEditor), -1);
  EXPECT_FALSE(Press(side, At(18, 18)));
  EXPECT_EQ(panelAtTop, 1);
  EXPECT_EQ(side.On, 1);
  EXPECT_FALSE(Press(side, At(18, 18, 0)));  // now at the top
  EXPECT_EQ(panelAtTop, 0);
  EXPECT_EQ(side.On, 0);

  world = 3;  // anything but 0 switches to 0
  EXPECT_FALSE(Press(worldButton, At(52, 18)));
  EXPECT_EQ(world, 0);
  EXPECT_EQ(worldButton.On, 0);
  EXPECT_FALSE(Press(worldButton, At(52, 18)));
  EXPECT_EQ(world, 1);
  EXPECT_EQ(worldButton.On, 1);

  selectMode = 1;
  EXPECT_FALSE(Press(exitButton, At(780, 110)));
  EXPECT_EQ(leave, 1);
  EXPECT_EQ(selectMode, 0);
  EXPECT_EQ(tool, 21);
}

// ---- The editor object, with its pictures in a temporary game folder ----

// A mouse whose next state the test sets.
class FakeMouse : public IDirectInputDevice8A {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetDataFormat(const DIDATAFORMAT*) override { return 0; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return 0; }
  HRESULT Acquire() override { return 0; }
  HRESULT Unacquire() override { return 0; }
  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (size != sizeof(DIMOUSESTATE2)) return E_FAIL;
    std::memcpy(data, &Next, sizeof Next);
    return 0;
  }
  DIMOUSESTATE2 Next{};
};

constexpr uint32_t kOn = 0xFF00FF00, kOff = 0xFFFF0000, kBack = 0xFF000000;

std::vector<std::string> EditorPictureNames() {
  std::vector<std::string> names = {"spinedit", "up", "down", "world1", "world2"};
  std::vector<std::string> pairs;
  for (int k = 1; k <= 5; ++k) pairs.push_back("house" + std::to_string(k));
  for (int k = 1; k <= 6; ++k) pairs.push_back("fence" + std::to_string(k));
  for (int k = 1; k <= 4; ++k) pairs.push_back("tree" + std::to_string(k));
  for (int k = 1; k <= 3; ++k) pairs.push_back("rock" + std::to_string(k));
  for (int k = 1; k <= 5; ++k) pairs.push_back("grassitem" + std::to_string(k));
  for (const char* n :
       {"lake",  "gold", "silver", "worker", "worker2", "guard", "exit",    "grass",   "ground", "bomb",
        "torch", "pump", "box",    "hammer", "tornado", "bell",  "whistle", "speaker", "flute",  "select"})
    pairs.push_back(n);
  for (const std::string& p : pairs) {
    names.push_back(p + "_on");
    names.push_back(p + "_off");
  }
  return names;
}

class EditorFixture : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;

  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("editor");
    // Panel strip i is a band of its own colour.
    ASSERT_TRUE(HeadlessGame::Write("data\\editor\\editor_panel.dds", testsupport::MakeDds(896, 128, [](int x, int) {
                                      return 0xFF000000u | (0x10u * (x / 128 + 1));
                                    })));
    for (const std::string& n : EditorPictureNames()) {
      const bool on = n.size() > 3 && n.compare(n.size() - 3, 3, "_on") == 0;
      ASSERT_TRUE(HeadlessGame::Write("data\\editor\\" + n + ".dds", testsupport::SolidDds(8, 8, on ? kOn : kOff)));
    }
    ASSERT_TRUE(HeadlessGame::Write("data\\game\\objects\\fence1.dds", testsupport::SolidDds(8, 8, 0xFFFFFFFF)));
  }
  static void TearDownTestSuite() { game.reset(); }

  void SetUp() override {
    ASSERT_TRUE(game->Ok());
    GameState = Editor;
    WorldIndex = 0;
    CameraX = CameraY = 0;
    GroundGridSize = 5;
    ObjectGridSize = 20;
    LevelWidth = 1000;
    LevelHeight = 700;
    LevelTreasureTable = TreasureTable{};
    GameLoop.AllocGrids(Grass);
    UpdateLevelRect();
    LevelThiefCount = 250;
    LevelParam2 = 7;
    ThiefReturnChance = 3;
    LevelTimeLeft = 90.9;
    LevelBonusCount = 12;
    for (int i = 0; i < 10; ++i) LevelItemCounts[i] = i + 1;
    EditorResizeRequest = GroundChanged = EditorRebuildRequest = LeaveEditorRequest = 0;
    editor = std::make_unique<CEditor>();
    ASSERT_EQ(editor->Init(0, 0, 0), 0);
    previousMouse = pMouse;
    pMouse = &mouse;
  }
  void TearDown() override {
    pMouse = previousMouse;
    editor->ReleaseResources();
    editor.reset();
    EditorSelectMode = 0;
  }

  uint16_t& Code(int col, int row) { return pObjectGrid[row * ObjectGridSize + col]; }
  // A screen point inside fine cell (col, row), the camera at 0; the picking formulas count rows from 4 above.
  static int PX(int col, int row) { return 16 * (col + row - 4) + 16; }
  static int PY(int col, int row) { return 8 * (ObjectGridSize + row - 4 - col); }
  // The system pointer to (x, y) of the client area, where the editor's pointer follows it.
  static void PointTo(int x, int y) {
    plat::win::HostEvent to;
    to.kind = plat::win::HostEvent::Kind::MouseTo;
    to.x = x;
    to.y = y;
    plat::win::InjectHostEvent(to);
  }
  // One editor frame with the given buttons held.
  void Frame(bool left, bool right = false) {
    mouse.Next = DIMOUSESTATE2{};
    mouse.Next.rgbButtons[0] = left ? 0x80 : 0;
    mouse.Next.rgbButtons[1] = right ? 0x80 : 0;
    editor->Update();
  }
  // Moves the pointer to (x, y) and clicks there: press in one frame, release in the next.
  void ClickAt(int x, int y) {
    PointTo(x, y);
    Frame(true);
    Frame(false);
  }
  // Fills slots 0 .. count-1 with piles of i + 1 bars on cells (i + 5, i + 6), gold and silver in turn.
  void Piles(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(editor->AddTreasureSlot(i + 5, i + 6, i % 2 ? 102 : 101, static_cast<uint8_t>(i + 1)));
      Code(i + 5, i + 6) = static_cast<uint16_t>(i % 2 ? 102 : 101);
    }
  }

  std::unique_ptr<CEditor> editor;
  FakeMouse mouse;
  IDirectInputDevice8A* previousMouse = nullptr;
};
std::unique_ptr<HeadlessGame> EditorFixture::game;

TEST_F(EditorFixture, InitLaysOutThePanelAndShowsTheLevel) {
  EXPECT_EQ(editor->Tool, kToolSelect);
  EXPECT_EQ(editor->PanelAtTop, 0);
  EXPECT_EQ(editor->ButtonList.size(), 45u);
  ASSERT_EQ(editor->SpinEditList.size(), 18u);
  EXPECT_EQ(editor->LoadedTextures.size(), 7u + 5u + 2u * 43u);
  EXPECT_EQ(editor->SpinEditList[7], &editor->Fields[17]);
  EXPECT_EQ(editor->SpinEditList[8], &editor->Fields[16]);
  EXPECT_EQ(editor->SpinEditList[10], &editor->Fields[9]);
  // Values are shown as they are, outside a field's range too.
  const int expected[18] = {0, 250, 7, 3, 90, 1000, 700, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(editor->Fields[i].Value, expected[i]) << "field " << i;
  EXPECT_EQ(editor->Buttons[1].On, 0);
  const RECT r = editor->InterfaceRect;
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.top, -1);
  EXPECT_EQ(r.right, 1);
  EXPECT_EQ(r.bottom, 1);
  for (const EditorButton* b : editor->ButtonList) EXPECT_EQ(b->On, 0);

  // A level change in the editor shows the new values; field 0 drops back to 0.
  WorldIndex = 1;
  LevelThiefCount = 0x10005;  // 16 bits wide
  editor->Fields[0].Value = 4;
  editor->RefreshWidgets();
  EXPECT_EQ(editor->Fields[1].Value, 5);
  EXPECT_EQ(editor->Fields[0].Value, 0);
  EXPECT_EQ(editor->Buttons[1].On, 1);
}

TEST_F(EditorFixture, AMissingPictureStopsInitWithoutWidgets) {
  editor->ReleaseResources();
  EXPECT_TRUE(editor->LoadedTextures.empty());
  EXPECT_TRUE(editor->ButtonList.empty());
  EXPECT_EQ(EditorDigitFont, nullptr);
  EXPECT_EQ(editor->PanelStrips[0].Texture, nullptr);

  const std::string gone = (game->Root() / "data" / "editor" / "fence3_off.dds").string();
  const std::string kept = gone + ".kept";
  ASSERT_EQ(std::rename(gone.c_str(), kept.c_str()), 0);
  CEditor other;
  other.Tool = 81;
  EXPECT_EQ(other.Init(0, 0, 0), E_FAIL);
  std::rename(kept.c_str(), gone.c_str());
  EXPECT_TRUE(other.ButtonList.empty());
  EXPECT_TRUE(other.SpinEditList.empty());
  EXPECT_EQ(other.Tool, 81);
  // Strips, singles, houses 1-5, fences 1-2 and fence 3's on picture.
  EXPECT_EQ(other.LoadedTextures.size(), 7u + 5u + 10u + 4u + 1u);
  other.ReleaseResources();
}

TEST_F(EditorFixture, InterfaceRectFromCursorIni) {
  ASSERT_TRUE(HeadlessGame::WriteText("data\\config\\cursor.ini",
                                      "[CursorRects]\nInterface_left=-4\nInterface_top=-2\nInterface_right=6\n"));
  editor->ReleaseResources();
  ASSERT_EQ(editor->Init(0, 0, 0), 0);
  std::remove((game->Root() / "data" / "config" / "cursor.ini").c_str());
  EXPECT_EQ(editor->InterfaceRect.left, -4);
  EXPECT_EQ(editor->InterfaceRect.top, -2);
  EXPECT_EQ(editor->InterfaceRect.right, 6);
  EXPECT_EQ(editor->InterfaceRect.bottom, 1);
}

TEST_F(EditorFixture, PanelFieldsWriteTheirTargets) {
  struct Case {
    int field;
    bool up;
    int32_t* target;
    int32_t expected;
  };
  const Case cases[] = {
      {1, false, &LevelThiefCount, 249}, {2, true, &LevelParam2, 8},          {3, false, &ThiefReturnChance, 2},
      {5, true, &LevelWidth, 1010},      {6, false, &LevelHeight, 690},       {7, true, &LevelItemCounts[0], 2},
      {9, true, &LevelItemCounts[2], 4}, {16, true, &LevelItemCounts[9], 11}, {17, false, &LevelBonusCount, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const EditorSpinEdit& f = editor->Fields[c.field];
    EXPECT_TRUE(editor->PanelClick(f.X + 10, f.Y + kPanelBottomRow + (c.up ? -10 : 2)));
    EXPECT_EQ(*c.target, c.expected);
  }
  const EditorSpinEdit& time = editor->Fields[4];
  EXPECT_TRUE(editor->PanelClick(time.X + 10, time.Y + kPanelBottomRow - 10));
  EXPECT_EQ(LevelTimeLeft, 95.0);

  // Every change of the size sets the resize request again.
  EditorResizeRequest = 0;
  const EditorSpinEdit& width = editor->Fields[5];
  EXPECT_TRUE(editor->PanelClick(width.X + 10, width.Y + kPanelBottomRow - 10));
  EXPECT_EQ(EditorResizeRequest, 1);
  // A press on nothing answers false.
  EXPECT_FALSE(editor->PanelClick(700, 472 + 125));
}

TEST_F(EditorFixture, PanelButtonsLightOneToolAndAskForTheWorld) {
  EXPECT_TRUE(editor->PanelClick(86, 490));  // lake
  EXPECT_EQ(editor->Tool, 71);
  EXPECT_TRUE(editor->PanelClick(638, 490));  // rock 1
  EXPECT_EQ(editor->Tool, 61);
  EXPECT_EQ(editor->Buttons[18].On, 1);
  EXPECT_EQ(editor->Buttons[2].On, 0);

  EXPECT_FALSE(editor->PanelClick(52, 490));
  EXPECT_EQ(WorldIndex, 1);
  EXPECT_EQ(EditorRebuildRequest, 1);
  EXPECT_EQ(editor->Buttons[1].On, 1);

  // The item row: flute, bomb, torch, then pump .. speaker.
  const int tools[] = {122, 111, 113, 115, 116, 117, 118, 119, 120, 121};
  const int xs[] = {298, 350, 402, 456, 510, 564, 618, 672, 726, 780};
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(editor->PanelClick(xs[i], 472 + 74));
    EXPECT_EQ(editor->Tool, tools[i]);
  }
  EXPECT_FALSE(editor->PanelClick(780, 472 + 110));
  EXPECT_EQ(LeaveEditorRequest, 1);
}

TEST_F(EditorFixture, FieldZeroEditsOnlyAPickedPile) {
  Piles(3);
  const EditorSpinEdit& f = editor->Fields[0];
  const int up = f.Y + kPanelBottomRow - 10;
  EXPECT_TRUE(editor->PanelClick(f.X + 10, up));
  EXPECT_EQ(f.Value, 1);
  EXPECT_EQ(LevelTreasureTable.Values[1], 2);

  // Pick the silver pile of two bars, then raise it.
  ClickAt(18, 472 + 52);
  ASSERT_EQ(EditorSelectMode, 1);
  const int x = PX(6, 7), y = PY(6, 7);
  ASSERT_EQ(ScreenToCellCol(x, y), 6);
  ASSERT_EQ(ScreenToCellRow(x, y), 7);
  ClickAt(x, y);
  EXPECT_EQ(EditorSelectedCode, 102);
  EXPECT_EQ(f.Value, 2);
  EXPECT_TRUE(editor->PanelClick(f.X + 10, up));
  EXPECT_EQ(LevelTreasureTable.Values[1], 3);
  EXPECT_EQ(LevelTreasureTable.Values[0], 1);

  // A pile on cell (0, 0) shares it with the free slots, which stay free.
  LevelTreasureTable = TreasureTable{};
  ASSERT_TRUE(editor->AddTreasureSlot(0, 0, 101, 2));
  EditorSelectedCol = EditorSelectedRow = 0;
  EditorSelectedCode = 101;
  EXPECT_TRUE(editor->PanelClick(f.X + 10, up));
  EXPECT_EQ(LevelTreasureTable.Values[0], f.Value);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(LevelTreasureTable.Values[i], 0) << i;
  EditorSelectedCol = 6;
  EditorSelectedRow = 7;

  // An empty cell keeps the selection.
  ClickAt(PX(10, 10), PY(10, 10));
  EXPECT_EQ(EditorSelectedCol, 6);
  EXPECT_EQ(EditorSelectedRow, 7);
}

TEST_F(EditorFixture, TreasureSlotsStayPacked) {
  Piles(5);
  for (int i = 0; i < 5; ++i) TreasureSlotSprites[i].NumFrames = 100 + i;
  ASSERT_TRUE(editor->RemoveTreasureSlot(7, 8));
  const TreasureTable& t = LevelTreasureTable;
  EXPECT_EQ(t.Values[2], 4);
  EXPECT_EQ(t.Kinds[2], 102);
  EXPECT_EQ(t.Cells[2][0], 8);
  EXPECT_EQ(t.Cells[2][1], 9);
  EXPECT_EQ(TreasureSlotSprites[2].NumFrames, 103);
  EXPECT_EQ(t.Values[3], 5);
  EXPECT_EQ(TreasureSlotSprites[3].NumFrames, 104);
  for (int i = 4; i < 10; ++i) EXPECT_EQ(t.Values[i], 0) << i;
  EXPECT_FALSE(editor->RemoveTreasureSlot(12, 12));

  // A gold click on a silver pile turns the same slot into gold of 4 bars.
  editor->PaintTool(PX(6, 7), PY(6, 7), 101);
  EXPECT_EQ(t.Kinds[1], 101);
  EXPECT_EQ(t.Values[1], 4);
  EXPECT_EQ(Code(6, 7), 101);

  // Painting an object over a pile keeps its slot; erasing removes both.
  editor->PaintTool(PX(5, 6), PY(5, 6), 83);
  EXPECT_EQ(Code(5, 6), 83);
  EXPECT_EQ(t.Values[0], 1);
  editor->PaintTool(PX(6, 7), PY(6, 7), kToolErase);
  EXPECT_EQ(Code(6, 7), 0);
  EXPECT_EQ(t.Cells[1][0], 8);
  EXPECT_EQ(t.Values[3], 0);
}

TEST_F(EditorFixture, AFullTableRefusesEveryPile) {
  Piles(10);
  const TreasureTable before = LevelTreasureTable;
  EXPECT_FALSE(editor->AddTreasureSlot(7, 8, 102, 4));  // an existing pile's cell too
  editor->PaintTool(PX(12, 12), PY(12, 12), 102);
  EXPECT_EQ(Code(12, 12), 0);
  EXPECT_EQ(std::memcmp(&before, &LevelTreasureTable, sizeof before), 0);
}

TEST_F(EditorFixture, GroundAndCorners) {
  struct Case {
    const char* name;
    int x, y, tool;
    int groundCol, groundRow, ground;  // -1: no ground cell changes
    int cornerRow, cornerCol, corner;  // -1: no corner changes
  };
  // Ground cell (2, 2) of a 5 x 5 ground grid is centred at (256, 128).
  const Case cases[] = {
      {"whole cell", 256, 128, 2, 2, 2, 2, -1, -1, -1},
      {"left corner", 192, 128, 2, -1, -1, -1, 2, 2, 1},
      {"top corner", 240, 104, 2, -1, -1, -1, 2, 3, 1},
      {"right corner", 288, 128, 2, -1, -1, -1, 3, 3, 1},
      {"bottom corner", 240, 152, 2, -1, -1, -1, 3, 2, 1},
      {"near an edge, no corner", 208, 120, 2, -1, -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameLoop.AllocGrids(Grass);
    std::vector<uint8_t> ground(pGroundMap, pGroundMap + 25), corners(pCornerMap, pCornerMap + 16);
    if (c.ground >= 0) ground[c.groundRow * 5 + c.groundCol] = static_cast<uint8_t>(c.ground);
    if (c.corner >= 0) corners[c.cornerRow * 4 + c.cornerCol] = static_cast<uint8_t>(c.corner);
    GroundChanged = 0;
    editor->PaintTool(c.x, c.y, c.tool);
    EXPECT_EQ(GroundChanged, 1);
    EXPECT_EQ(std::vector<uint8_t>(pGroundMap, pGroundMap + 25), ground);
    EXPECT_EQ(std::vector<uint8_t>(pCornerMap, pCornerMap + 16), corners);
  }
  // Grass clears a corner again.
  editor->PaintTool(192, 128, 2);
  editor->PaintTool(192, 128, 1);
  EXPECT_EQ(pCornerMap[2 * 4 + 2], 0);
}

TEST_F(EditorFixture, PointsOffTheMapWriteNothing) {
  // Far outside every grid: the corner, ground and object writes are refused.
  const std::vector<uint16_t> objects(pObjectGrid, pObjectGrid + 400);
  const std::vector<uint8_t> ground(pGroundMap, pGroundMap + 25), corners(pCornerMap, pCornerMap + 16);
  for (int tool : {1, 2, 21, 101, kToolErase})
    for (auto [x, y] : {std::pair{-3000, 128}, std::pair{3000, 128}, std::pair{256, -3000}, std::pair{256, 3000},
                        std::pair{-20, -20}, std::pair{560, 300}}) {
      editor->PaintTool(x, y, tool);
    }
  EXPECT_EQ(std::vector<uint16_t>(pObjectGrid, pObjectGrid + 400), objects);
  EXPECT_EQ(std::vector<uint8_t>(pGroundMap, pGroundMap + 25), ground);
  EXPECT_EQ(std::vector<uint8_t>(pCornerMap, pCornerMap + 16), corners);
  EXPECT_EQ(LevelTreasureTable.Values[0], 0);
}

TEST_F(EditorFixture, PaintPointIsTheInterfaceRectCentre) {
  // Centre (16, 9): the half pixels go to the left and the bottom edge.
  editor->InterfaceRect = RECT{0, 0, 33, 17};
  // The left vertex of cell (6, 6) as the picking formulas see it: one pixel up or left is another cell.
  const int x = PX(6, 6) - 16, y = PY(6, 6);
  ASSERT_EQ(ScreenToCellRow(x, y - 1), 5);
  ASSERT_EQ(ScreenToCellCol(x - 1, y), 5);
  editor->PaintTool(x - 16, y - 9, 21);
  EXPECT_EQ(Code(6, 6), 21);
}

TEST_F(EditorFixture, PointerFollowsTheSystemPointerClampedAndActsOnRelease) {
  PointTo(420, 290);
  Frame(false);
  EXPECT_EQ(CursorX, 420);
  EXPECT_EQ(CursorY, 290);
  // Clamped to the screen, both ends included.
  ScreenWidth = 500;
  ScreenHeight = 400;
  for (auto [px, py, wantX, wantY] :
       {std::tuple{650, 450, 500, 400}, std::tuple{500, 400, 500, 400}, std::tuple{0, 0, 0, 0}}) {
    PointTo(px, py);
    Frame(false);
    EXPECT_EQ(CursorX, wantX) << px;
    EXPECT_EQ(CursorY, wantY) << py;
  }
  ScreenWidth = 800;
  ScreenHeight = 600;

  // The tool after Init is 254: a click writes it into the cell, on release only.
  const int x = PX(6, 6), y = PY(6, 6);
  PointTo(x, y);
  Frame(true);
  EXPECT_EQ(editor->LeftHeld, 1);
  EXPECT_EQ(Code(6, 6), 0);
  Frame(false);
  EXPECT_EQ(Code(6, 6), kToolSelect);

  // A release over the panel presses its button instead of painting.
  ClickAt(86, 472 + 18);
  EXPECT_EQ(editor->Tool, 71);
  ClickAt(x, y);
  EXPECT_EQ(Code(6, 6), 71);
}

TEST_F(EditorFixture, RightButtonErasesOrSwapsGroundEveryFrame) {
  const int x = PX(6, 6), y = PY(6, 6);
  Code(6, 6) = 21;
  PointTo(x, y);
  Frame(false, true);
  EXPECT_EQ(Code(6, 6), 0);
  Code(6, 6) = 21;
  Frame(false, true);
  EXPECT_EQ(Code(6, 6), 0);

  editor->Tool = 1;  // grass: the right button paints ground
  PointTo(256, 128);
  Frame(false, true);
  EXPECT_EQ(pGroundMap[2 * 5 + 2], 2);
  editor->Tool = 2;
  Frame(false, true);
  EXPECT_EQ(pGroundMap[2 * 5 + 2], 1);
}

TEST_F(EditorFixture, PanelSideBoundary) {
  struct Case {
    uint8_t atTop;
    int y;
    bool over;
  };
  for (const Case& c : {Case{0, 472, false}, Case{0, 473, true}, Case{1, 127, true}, Case{1, 128, false}}) {
    editor->PanelAtTop = c.atTop;
    CursorY = c.y;
    EXPECT_EQ(editor->CursorOverPanel(), c.over) << int(c.atTop) << " " << c.y;
  }
}

TEST_F(EditorFixture, RenderDrawsThePanelWidgetsAndGhost) {
  auto frame = [&] {
    editor->Clear(kBack);
    editor->BeginScene();
    editor->Render();
    editor->EndScene();
  };
  CursorX = 400;
  CursorY = 200;
  frame();
  EXPECT_EQ(HeadlessGame::At(10, 590), 0xFF000010u);   // strip 0 at the bottom
  EXPECT_EQ(HeadlessGame::At(790, 590), 0xFF000070u);  // strip 6
  EXPECT_EQ(HeadlessGame::At(86, 490), kOff);          // lake button, unlit
  EXPECT_EQ(HeadlessGame::At(10, 100), kBack);

  editor->PanelClick(86, 490);
  editor->PanelClick(18, 490);  // panel to the top
  ASSERT_EQ(editor->PanelAtTop, 1);
  frame();
  EXPECT_EQ(HeadlessGame::At(86, 18), kOn);
  EXPECT_EQ(HeadlessGame::At(10, 590), kBack);

  // The fence ghost: half transparent, centred beside the cursor by its placement.
  editor->Tool = 81;
  FencePlacement[0] = PlacementRecord{20, 10, 0, 1, 1};
  ASSERT_NE(FenceSprites[0].Texture, nullptr);
  frame();
  const uint32_t ghost = HeadlessGame::At(400 + 20 - 6, 200 + 10 - 16);
  EXPECT_GT(ghost & 0xFF, 0xA0u);
  EXPECT_LT(ghost & 0xFF, 0xC0u);
  // Over the panel there is no ghost.
  CursorY = 100;
  frame();
  EXPECT_EQ(HeadlessGame::At(400 + 20 - 6, 100 + 10 - 16), 0xFF000040u);  // panel strip 3
  FencePlacement[0] = PlacementRecord{};
}

}  // namespace

namespace {

TEST_F(EditorFixture, CursorRunsForwardWhileHeldAndHidesForTheEraser) {
  AnimationRecord& cursor = CursorSprites.Anims[CursorInterface];
  const AnimationRecord saved = cursor;
  cursor = AnimationRecord{3, 4, 0.0, 8, 8, 1.0};
  FrameStep = 1;
  CursorX = 400;
  CursorY = 200;
  editor->LeftHeld = 1;
  for (int i = 0; i < 5; ++i) editor->Render();
  EXPECT_EQ(cursor.Frame, 3.0);  // stops at the last frame
  editor->LeftHeld = 0;
  editor->Render();
  EXPECT_EQ(cursor.Frame, 2.0);
  // The eraser over the map shows its marker instead; over the panel the cursor is back.
  editor->Tool = kToolErase;
  editor->Render();
  EXPECT_EQ(cursor.Frame, 2.0);
  CursorY = 500;
  editor->Render();
  EXPECT_EQ(cursor.Frame, 1.0);
  FrameStep = 0;
  cursor = saved;
}

}  // namespace
