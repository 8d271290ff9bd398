// The level editor: a tool panel of buttons and numeric fields over the map, painting of ground, corners,
// objects and treasure piles straight into the level globals, and its own cursor and tool ghost. The frame
// runs it while GameState is Editor; the shell stores the edited level back into its pack on leaving.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GE_Font.h"
#include "engine/GE_Render.h"
#include "engine/SpriteRecords.h"
#include "platform/input/dinput.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/LevelObjectCode.h"

class CInitGame;

// Tools are level object codes, but for the two ground kinds.
constexpr int32_t kToolGrass = 1;
constexpr int32_t kToolGround = 2;
constexpr int32_t kToolSelect = kCodeSelect;
constexpr int32_t kToolErase = kCodeErase;

// The panel: 128 px high, at screen row 0 or row 472.
constexpr int32_t kPanelHeight = 128;
constexpr int32_t kPanelBottomRow = 472;

constexpr int kEditorButtonCount = 45;
constexpr int kEditorFieldCount = 18;
constexpr int kPanelStripCount = 7;

// While set, the house buttons choose the mirrored houses. The window procedure toggles it (key R).
extern uint8_t EditorMirrorHouses;
// The object code of the cell picked in select mode.
extern int32_t EditorSelectedCode;
// The tool remembered while select mode is on.
extern int32_t EditorSavedTool;
// The digit font once it is loaded; the fields draw with it.
extern GE_Font* EditorDigitFont;

enum class EditorButtonKind : int32_t {
  SelectTool = 1,
  TogglePanelSide = 2,
  ToggleWorld = 4,
  ExitEditor = 5,
  ToggleSelectMode = 6,
};

class EditorButton : public GE_Render {
 public:
  // (x, y) is the centre in panel coordinates. Always 0.
  int Init(int x, int y, SpriteRecord* pictureOff, SpriteRecord* pictureOn, int toolId, int kind, int altToolId);
  // r is a screen rectangle; edges touching count as a press. True only when a SelectTool button was pressed.
  bool Click(RECT r, uint8_t& panelAtTop, int32_t& tool, int32_t& worldIndex, uint8_t& leaveEditorRequest,
             uint8_t& selectMode);
  void Draw(bool panelAtTop);

  uint8_t On = 0;
  int32_t Kind = 0;
  RECT HitRect{0, 0, 0, 0};  // panel coordinates
  int32_t ToolId = 0;
  int32_t AltToolId = -1;
  SpriteRecord* PictureOff = nullptr;
  SpriteRecord* PictureOn = nullptr;
};

class EditorSpinEdit : public GE_Render {
 public:
  // Value starts at min. Always 0.
  int Init(int x, int y, SpriteRecord* picture, int min, int max, int step);
  // The lower half steps down, the upper half up, each kept within Min..Max. True when Value changed.
  bool Click(RECT r, bool panelAtTop);
  void Draw(bool panelAtTop);

  int32_t Value = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Step = 0;
  RECT UpRect{0, 0, 0, 0};  // panel coordinates
  RECT DownRect{0, 0, 0, 0};
  int32_t X = 0;  // centre, panel coordinates
  int32_t Y = 0;
  SpriteRecord* Picture = nullptr;
};

// The two pictures of a button: lit and unlit.
struct EditorPicturePair {
  SpriteRecord On;
  SpriteRecord Off;
};

class CEditor : public CBase {
 public:
  CEditor();
  ~CEditor() override;
  CEditor(const CEditor&) = delete;
  CEditor& operator=(const CEditor&) = delete;

  // Loads the editor's pictures and lays out the panel; the integers are ignored. 0, or E_FAIL at the first
  // picture that cannot be loaded (the panel is then left without widgets).
  int Init(int a, int b, int c) override;
  // Mouse, cursor, panel clicks and painting. Once per frame.
  void Update() override;
  // Panel, widgets, tool ghost, cursor and caption. Once per frame, after the level has drawn.
  void Render() override;

  // Releases the pictures and the digit font and empties the widget lists; called when the editor is left.
  void ReleaseResources();
  // The fields take the level globals' values again; the world button shows the world.
  void RefreshWidgets();

  // (x, y) on screen. True when a SelectTool button was pressed or a field changed.
  bool PanelClick(int x, int y);
  void PaintTool(int x, int y, int tool);
  // False when the table is full.
  bool AddTreasureSlot(int col, int row, int kind, uint8_t value);
  // False when no slot lies at the cell.
  bool RemoveTreasureSlot(int col, int row);

  // The cursor is over the panel rather than the map.
  bool CursorOverPanel() const;

  int32_t PackNumber = 0;  // shown in the caption
  uint8_t PanelAtTop = 0;
  int32_t Tool = 0;
  std::vector<SpriteRecord*> LoadedTextures;
  SpriteRecord PanelStrips[kPanelStripCount];
  SpriteRecord UpPicture, DownPicture, World1Picture, World2Picture;
  EditorPicturePair HousePictures[5], FencePictures[6], TreePictures[4], LakePicture, RockPictures[3];
  EditorPicturePair WorkerPicture, Worker2Picture, GuardPicture, ExitPicture, GrassPicture, GroundPicture;
  EditorPicturePair GrassItemPictures[5];
  SpriteRecord SpinEditPicture;
  EditorPicturePair GoldPicture, SilverPicture, SelectPicture;
  EditorPicturePair ItemPictures[10];  // item-slot order: bomb, pump, torch, box, hammer, tornado, bell, ...
  GE_Font DigitFont;
  std::vector<EditorButton*> ButtonList;
  EditorButton Buttons[kEditorButtonCount];
  std::vector<EditorSpinEdit*> SpinEditList;
  EditorSpinEdit Fields[kEditorFieldCount];
  uint8_t LeftHeld = 0;
  CInitGame* InitGame = nullptr;
  DIMOUSESTATE2 Mouse{};
  DIMOUSESTATE2 PrevMouse{};
  RECT InterfaceRect{0, 0, 0, 0};  // relative to the point a click acts on

 private:
  void DrawGhost();
};

// The one editor. (The state enumerator Editor already names the editor state.)
extern CEditor LevelEditor;
