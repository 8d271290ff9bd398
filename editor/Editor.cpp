// The editor object: its pictures, the panel layout, the widgets and the drawing of panel, ghost, cursor and
// caption.
#include "editor/Editor.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/GE_BitmapLoader.h"
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Timer.h"
#include "gameplay/InitGame.h"
#include "imagelib/SystemFont.h"
#include "platform/ini/ini.h"
#include "world/GameShared.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

// Runs the level editor's screen: a tool panel docked at the top or bottom, a see-through ghost of
// the chosen tool, the cursor and a caption. Init loads the pictures and registers the widgets in
// ButtonList and SpinEditList, Render walks those lists, and ReleaseResources empties them and
// drops the textures. Widget positions are stored as if the panel were at the top, and PanelRow's
// offset is added whenever one is drawn or tested. RefreshWidgets copies the level's globals into
// the number fields; a click on a field changes just that field's Value.
uint8_t EditorMirrorHouses = 0;
int32_t EditorSelectedCode = 0;
// The tool in hand when select mode was switched on, put back when the same button switches it
// off.
int32_t EditorSavedTool = 0;
// Points at DigitFont between Init and ReleaseResources and owns nothing. While it is null, number
// fields are drawn without their digits.
GE_Font* EditorDigitFont = nullptr;

CEditor LevelEditor;

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
// White with a top byte of 0xB4, that is 180 of 255, or about 70 per cent.
constexpr uint32_t kGhostColour = 0xB4FFFFFF;

int32_t PanelRow(bool panelAtTop) { return panelAtTop ? 0 : kPanelBottomRow; }

RECT Shifted(RECT r, int32_t dy) { return RECT{r.left, r.top + dy, r.right, r.bottom + dy}; }

// A double countdown shown as whole seconds; a value no field can hold shows as the nearest one that can.
int32_t WholeSeconds(double seconds) {
  // Only NaN differs from itself. It has to be caught first, because it passes both range checks
  // below and converting it to an integer is undefined.
  if (!(seconds == seconds)) return 0;
  if (seconds >= 2147483647.0) return 2147483647;
  if (seconds <= -2147483648.0) return -2147483647 - 1;
  // Cuts towards zero, so 59.9 seconds shows as 59.
  return static_cast<int32_t>(seconds);
}

}  // namespace

// ---- EditorButton ----

int EditorButton::Init(int x, int y, SpriteRecord* pictureOff, SpriteRecord* pictureOn, int toolId, int kind,
                       int altToolId) {
  // A 32 x 32 square centred on the given point; Draw adds the 16 back to find the centre again.
  HitRect = RECT{x - 16, y - 16, x + 16, y + 16};
  Kind = kind;
  ToolId = toolId;
  // -1 means the tool has no mirrored counterpart.
  AltToolId = altToolId;
  PictureOff = pictureOff;
  PictureOn = pictureOn;
  On = 0;
  return 0;
}

// True means a tool was picked. The other kinds do their work through the references and still
// return false, so a caller cannot read false as a missed click.
bool EditorButton::Click(RECT r, uint8_t& panelAtTop, int32_t& tool, int32_t& worldIndex, uint8_t& leaveEditorRequest,
                         uint8_t& selectMode) {
  if (!GE_Physics::RectsOverlap(r, Shifted(HitRect, PanelRow(panelAtTop != 0)))) return false;
  switch (static_cast<EditorButtonKind>(Kind)) {
    case EditorButtonKind::SelectTool:
      tool = EditorMirrorHouses && AltToolId != -1 ? AltToolId : ToolId;
      On = 1;
      selectMode = 0;
      return true;
    case EditorButtonKind::TogglePanelSide:
      panelAtTop = panelAtTop ? 0 : 1;
      // On follows the new state, so the picture shows which side the panel is on now.
      On = panelAtTop;
      return false;
    case EditorButtonKind::ToggleWorld:
      worldIndex = worldIndex == 0 ? 1 : 0;
      On = worldIndex != 0 ? 1 : 0;
      return false;
    case EditorButtonKind::ExitEditor:
      leaveEditorRequest = 1;
      selectMode = 0;
      return false;
    case EditorButtonKind::ToggleSelectMode:
      selectMode = selectMode ? 0 : 1;
      On = selectMode;
      if (selectMode) {
        // Saved before the next line overwrites it; the other order would lose the tool.
        EditorSavedTool = tool;
        tool = kToolSelect;
      } else {
        tool = EditorSavedTool;
      }
      return false;
  }
  return false;
}

void EditorButton::Draw(bool panelAtTop) {
  SpriteRecord* picture = On ? PictureOn : PictureOff;
  if (!picture) return;
  DrawSprite(*picture, HitRect.left + 16, HitRect.top + 16 + PanelRow(panelAtTop), false, true, kOpaqueWhite);
}

// ---- EditorSpinEdit ----

int EditorSpinEdit::Init(int x, int y, SpriteRecord* picture, int min, int max, int step) {
  // Value starts at the lower limit until RefreshWidgets or a click changes it.
  Value = Min = min;
  Max = max;
  Step = step;
  X = x;
  Y = y;
  Picture = picture;
  // Two 15 x 9 arrows, one above the other with a one-pixel gap, to the right of the field's
  // centre.
  UpRect = RECT{x + 5, y - 15, x + 20, y - 6};
  DownRect = RECT{x + 5, y - 5, x + 20, y + 4};
  return 0;
}

// Tests the down arrow first and returns once the value has changed, so a click touching both
// arrows counts once. Value can start outside the limits, since RefreshWidgets does not clamp it:
// the first field, at 0 with a minimum of 1, goes to 1 on either arrow. The result tells whether
// Value changed, not whether the field was hit.
bool EditorSpinEdit::Click(RECT r, bool panelAtTop) {
  const int32_t dy = PanelRow(panelAtTop);
  const int32_t old = Value;
  if (GE_Physics::RectsOverlap(r, Shifted(DownRect, dy))) {
    Value -= Step;
    if (Value < Min) Value = Min;
  }
  if (Value != old) return true;
  if (GE_Physics::RectsOverlap(r, Shifted(UpRect, dy))) {
    Value += Step;
    // A step may overshoot: 998 with step 5 and maximum 1000 becomes 1003 and is cut to 1000.
    if (Value > Max) Value = Max;
  }
  return Value != old;
}

void EditorSpinEdit::Draw(bool panelAtTop) {
  const int32_t offset = PanelRow(panelAtTop);
  if (Picture) DrawSprite(*Picture, X, Y + offset, false, true, kOpaqueWhite);
  if (!EditorDigitFont) return;
  // Enough for the longest 32-bit number, 11 characters with its sign, and the closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", Value);
  EditorDigitFont->DrawTextA(text, X - 14, Y + offset - 6, 1.0, false, true, kOpaqueWhite);
}

// ---- CEditor ----

CEditor::CEditor() = default;
CEditor::~CEditor() = default;

// Ignores its arguments. It returns E_FAIL at the first missing picture, with those already loaded
// noted in LoadedTextures for ReleaseResources to drop. Buttons and fields are added to lists that
// ReleaseResources clears, so that call belongs between two Inits.
int CEditor::Init(int, int, int) {
  EditorMirrorHouses = 0;
  delete InitGame;  // an entry without the matching exit must not leak the previous set
  InitGame = new CInitGame();
  InitGame->LoadEditorTextures();

  for (int i = 0; i < kPanelStripCount; ++i) {
    // Each strip is a 128 x 128 piece of one wide picture, so strip 2 covers x from 256 to 384.
    const RECT strip{128 * i, 0, 128 * i + 128, 128};
    if (FAILED(LoadTexture(&PanelStrips[i], "data\\editor\\editor_panel.dds", &strip))) return E_FAIL;
    // Noted after a successful load, so the list holds just records that were filled.
    LoadedTextures.push_back(&PanelStrips[i]);
  }

  if (!EditorDigitFont) {
    DigitFont.Load("data\\editor\\digit_font.dds", "data\\editor\\digit_font.ufpt");
    EditorDigitFont = &DigitFont;
  }

  auto load = [this](SpriteRecord* record, const std::string& name) {
    const std::string path = "data\\editor\\" + name + ".dds";
    if (FAILED(LoadTexture(record, path.c_str()))) return false;
    LoadedTextures.push_back(record);
    return true;
  };
  auto loadPair = [&load](EditorPicturePair* pair, const std::string& name) {
    return load(&pair->On, name + "_on") && load(&pair->Off, name + "_off");
  };
  struct Single {
    SpriteRecord* Record;
    const char* Name;
  };
  for (const Single& s : {Single{&SpinEditPicture, "spinedit"}, Single{&UpPicture, "up"}, Single{&DownPicture, "down"},
                          Single{&World1Picture, "world1"}, Single{&World2Picture, "world2"}})
    if (!load(s.Record, s.Name)) return E_FAIL;
  // On picture first, then off, in this order: a missing one ends the load there.
  std::vector<std::pair<EditorPicturePair*, std::string>> pairs;
  // Element k takes the file number k + 1: HousePictures[0] loads from house1_on and house1_off.
  auto numbered = [&pairs](EditorPicturePair* set, int count, const char* base) {
    for (int k = 0; k < count; ++k) pairs.emplace_back(&set[k], base + std::to_string(k + 1));
  };
  numbered(HousePictures, 5, "house");
  numbered(FencePictures, 6, "fence");
  numbered(TreePictures, 4, "tree");
  pairs.emplace_back(&LakePicture, "lake");
  numbered(RockPictures, 3, "rock");
  pairs.emplace_back(&GoldPicture, "gold");
  pairs.emplace_back(&SilverPicture, "silver");
  pairs.emplace_back(&WorkerPicture, "worker");
  pairs.emplace_back(&Worker2Picture, "worker2");
  pairs.emplace_back(&GuardPicture, "guard");
  pairs.emplace_back(&ExitPicture, "exit");
  pairs.emplace_back(&GrassPicture, "grass");
  pairs.emplace_back(&GroundPicture, "ground");
  numbered(GrassItemPictures, 5, "grassitem");
  // Item pictures are kept in item-slot order but loaded in the item row's order, the flute last.
  static constexpr ItemSlot kItemLoadOrder[kItemSlots] = {kSlotBomb,    kSlotTorch,   kSlotPump, kSlotBox,
                                                          kSlotHammer,  kSlotTornado, kSlotBell, kSlotWhistle,
                                                          kSlotSpeaker, kSlotFlute};
  static constexpr const char* kItemNames[kItemSlots] = {"bomb",    "pump", "torch",   "box",     "hammer",
                                                         "tornado", "bell", "whistle", "speaker", "flute"};
  // kItemNames is indexed by slot, so its order must follow the slot values and not the load order
  // above.
  for (ItemSlot slot : kItemLoadOrder) pairs.emplace_back(&ItemPictures[slot], kItemNames[slot]);
  pairs.emplace_back(&SelectPicture, "select");
  for (const auto& [pictures, name] : pairs)
    if (!loadPair(pictures, name)) return E_FAIL;

  PanelAtTop = 0;
  Tool = kToolSelect;

  // The panel's buttons in drawing and click-test order.
  int b = 0;
  // Each call takes the next element of Buttons, so the order of the calls below fixes every
  // button's index.
  auto button = [&](int x, int y, SpriteRecord* off, SpriteRecord* on, int tool, EditorButtonKind kind, int alt = -1) {
    Buttons[b].Init(x, y, off, on, tool, static_cast<int>(kind), alt);
    ButtonList.push_back(&Buttons[b]);
    ++b;
  };
  auto tool = [&](int x, int y, EditorPicturePair& p, int toolId, int alt = -1) {
    button(x, y, &p.Off, &p.On, toolId, EditorButtonKind::SelectTool, alt);
  };
  button(18, 18, &UpPicture, &DownPicture, 0, EditorButtonKind::TogglePanelSide);
  // This has to stay the second button, because RefreshWidgets sets its state as Buttons[1].
  button(52, 18, &World1Picture, &World2Picture, 0, EditorButtonKind::ToggleWorld);
  tool(86, 18, LakePicture, kCodeLake1);
  // Relies on the five house codes, and the five mirrored ones, being consecutive: i = 2 stands at
  // x = 190 with kCodeHouse1 + 2 and kCodeHouse1R + 2.
  for (int i = 0; i < 5; ++i) tool(122 + 34 * i, 18, HousePictures[i], kCodeHouse1 + i, kCodeHouse1R + i);
  for (int i = 0; i < 4; ++i) tool(294 + 34 * i, 18, TreePictures[i], kCodeTree1 + i);
  for (int i = 0; i < 6; ++i) tool(432 + 34 * i, 18, FencePictures[i], kCodeFence1 + i);
  for (int i = 0; i < 3; ++i) tool(638 + 34 * i, 18, RockPictures[i], kCodeRock1 + i);
  tool(742, 18, GoldPicture, kCodeGoldPile);
  tool(776, 18, SilverPicture, kCodeSilverPile);
  button(18, 52, &SelectPicture.Off, &SelectPicture.On, 0, EditorButtonKind::ToggleSelectMode);
  tool(52, 52, GrassPicture, kToolGrass);
  tool(86, 52, GroundPicture, kToolGround);
  for (int i = 0; i < 5; ++i) tool(122 + 34 * i, 52, GrassItemPictures[i], kCodeGrassItem1 + i);
  tool(494, 110, WorkerPicture, kCodeWorker);
  tool(528, 110, Worker2Picture, kCodeWorker2);
  tool(562, 110, GuardPicture, kCodeGuard);
  // The item row, left to right.
  struct ItemTool {
    int X;
    ItemSlot Slot;
  };
  static constexpr ItemTool kItemRow[kItemSlots] = {
      {298, kSlotFlute},  {350, kSlotBomb},    {402, kSlotTorch}, {456, kSlotPump},    {510, kSlotBox},
      {564, kSlotHammer}, {618, kSlotTornado}, {672, kSlotBell},  {726, kSlotWhistle}, {780, kSlotSpeaker}};
  // Each tool takes picture and code from the same slot, so moving an entry of the row cannot mix
  // them up.
  for (const ItemTool& t : kItemRow) tool(t.X, 74, ItemPictures[t.Slot], kItemSlotCodes[t.Slot]);
  button(780, 110, &ExitPicture.Off, &ExitPicture.On, 0, EditorButtonKind::ExitEditor);

  struct FieldDef {
    int X, Y, Min, Max, Step;
  };
  constexpr int T = kMaxLevelThieves, I = kMaxLevelItems;
  // The index gives a field its meaning, and RefreshWidgets depends on it: 0 to 6 are level
  // parameters, 7 to 16 the item counts in slot order, 17 the bonus count. Slot order is not left
  // to right: field 8 sits at x = 464 and field 9 at 412.
  static constexpr FieldDef kFields[kEditorFieldCount] = {
      {34, 104, 1, 6, 1},     {88, 104, 0, T, 1},         {142, 104, 1, 10000, 1},    {196, 104, 0, 10, 1},
      {250, 104, 0, 1000, 5}, {304, 104, 800, 10000, 10}, {358, 104, 600, 10000, 10}, {360, 52, 0, I, 1},
      {464, 52, 0, I, 1},     {412, 52, 0, I, 1},         {516, 52, 0, I, 1},         {568, 52, 0, I, 1},
      {620, 52, 0, I, 1},     {672, 52, 0, I, 1},         {724, 52, 0, I, 1},         {776, 52, 0, I, 1},
      {308, 52, 0, I, 1},     {412, 104, 0, 1000, 1}};
  // Drawing order: the level parameters, the bonus count, then the items left to right.
  static constexpr int kDrawOrder[kEditorFieldCount] = {0, 1, 2, 3, 4, 5, 6, 17, 16, 7, 9, 8, 10, 11, 12, 13, 14, 15};
  // kDrawOrder must name every index exactly once; a missing one would leave its field without
  // limits and out of the list.
  for (int i : kDrawOrder) {
    const FieldDef& f = kFields[i];
    Fields[i].Init(f.X, f.Y, &SpinEditPicture, f.Min, f.Max, f.Step);
    SpinEditList.push_back(&Fields[i]);
  }

  EditorSelectMode = 0;
  // Comes after the loop because each field's Init resets Value to its minimum.
  RefreshWidgets();

  const char* cursorIni = "data\\config\\cursor.ini";
  // The profile call returns an unsigned number, so the 32-bit signed cast brings negatives back.
  // Without it, -1 would become 4294967295 where LONG is wider than 32 bits.
  auto rectKey = [cursorIni](const char* key, int fallback) {
    return static_cast<LONG>(static_cast<int32_t>(GetPrivateProfileIntA("CursorRects", key, fallback, cursorIni)));
  };
  InterfaceRect = RECT{rectKey("Interface_left", -1), rectKey("Interface_top", -1), rectKey("Interface_right", 1),
                       rectKey("Interface_bottom", 1)};
  return 0;
}

void CEditor::RefreshWidgets() {
  // Keeps the low 16 bits, so 70000 would show as 4464 and -1 as 65535.
  auto u16 = [](int32_t v) { return static_cast<int32_t>(static_cast<uint16_t>(v)); };
  Fields[0].Value = 0;
  Fields[1].Value = u16(LevelThiefCount);
  Fields[2].Value = u16(LevelParam2);
  Fields[3].Value = u16(ThiefReturnChance);
  Fields[4].Value = WholeSeconds(LevelTimeLeft);
  Fields[5].Value = LevelWidth;
  Fields[6].Value = LevelHeight;
  // Item slot i belongs to field 7 + i, matching the table in Init.
  for (int i = 0; i < 10; ++i) Fields[7 + i].Value = u16(LevelItemCounts[i]);
  Fields[17].Value = LevelBonusCount;
  Buttons[1].On = WorldIndex == 1 ? 1 : 0;
}

void CEditor::ReleaseResources() {
  // The font's page is not in LoadedTextures, so it is released separately.
  if (DigitFont.Page.Texture) {
    DigitFont.Page.Texture->Release();
    DigitFont.Page.Texture = nullptr;
  }
  EditorDigitFont = nullptr;
  for (SpriteRecord* r : LoadedTextures) {
    if (!r->Texture) continue;
    r->Texture->Release();
    // Clearing the pointer lets a repeated call, or a record listed twice, skip a texture already
    // released.
    r->Texture = nullptr;
  }
  LoadedTextures.clear();
  // The lists hold pointers into Buttons and Fields, so clearing them frees no widget.
  ButtonList.clear();
  SpinEditList.clear();
  delete InitGame;
  InitGame = nullptr;
}

// The panel's side decides the test. With the panel at the bottom, the row kPanelBottomRow itself
// still counts as level.
bool CEditor::CursorOverPanel() const { return PanelAtTop ? CursorY < kPanelHeight : CursorY > kPanelBottomRow; }

// Draws from back to front: panel, buttons, fields, ghost, then the cursor or erase marker, and
// the caption last.
void CEditor::Render() {
  const int32_t row = PanelRow(PanelAtTop != 0);
  for (int i = 0; i < kPanelStripCount; ++i) DrawSprite(PanelStrips[i], 128 * i, row, false, false, kOpaqueWhite);
  for (EditorButton* b : ButtonList) b->Draw(PanelAtTop != 0);
  for (EditorSpinEdit* f : SpinEditList) f->Draw(PanelAtTop != 0);

  const bool overPanel = CursorOverPanel();
  // No ghost over the panel, where a click goes to the widgets instead of placing something.
  if (!overPanel) DrawGhost();
  if (Tool == kToolErase && !overPanel) {
    // The erase tool's marker: a plain square, no picture needed.
    SpriteRecord marker;
    marker.Width = marker.Height = 16;
    DrawSprite(marker, CursorX, CursorY, false, false, kGhostColour);
  } else {
    DrawAnimatedSprite(CursorSprites.Strips[CursorInterface], &CursorSprites.Anims[CursorInterface], CursorX, CursorY,
                       FrameStep, true, false, -1, false, LeftHeld != 0, true, kOpaqueWhite);
  }

  if (pSystemFont) {
    char caption[64];
    // The index counts from 0, so the first level is shown as Level 1.
    std::snprintf(caption, sizeof caption, "Pack %d, Level %d", PackNumber, CurrentLevelIndex + 1);
    RECT rect{650, 20, 0, 0};
    pSystemFont->Begin();
    pSystemFont->DrawTextA(caption, -1, &rect, 0, kOpaqueWhite);
    pSystemFont->End();
  }
}

// Picks the sprite by the tool's code and draws it at the cursor, moved by the placement record of
// that sprite. A tool that none of the tests accepts gets no ghost.
void CEditor::DrawGhost() {
  const int tool = Tool;
  auto picture = [this](const SpriteRecord& s, const PlacementRecord& p) {
    DrawSprite(s, CursorX + p.MoveX - 6, CursorY + p.MoveY - 16, false, true, kGhostColour);
  };
  // Animated ghosts: looping ones advance by the frame step, standing ones keep their frame.
  auto animated = [this](const SpriteSheet& sheet, AnimationRecord* anim, const PlacementRecord& p, bool advance) {
    // Uses the same offsets as the still pictures above. A frame step of 0 is what keeps the
    // standing figures on their frame.
    DrawAnimatedSprite(sheet, anim, CursorX + p.MoveX - 6, CursorY + p.MoveY - 16, advance ? FrameStep : 0.0, true,
                       advance, -1, false, true, true, kGhostColour);
  };
  if (IsTreeCode(tool)) {
    picture(TreeSprites.Normal[TreeKind(tool)], TreeSprites.Placement[TreeKind(tool)]);
  } else if (IsMirroredHouseCode(tool)) {
    picture(HouseSprites.Mirrored[HouseKind(tool)], HouseSprites.MirroredPlacement[HouseKind(tool)]);
  } else if (IsHouseCode(tool)) {
    picture(HouseSprites.Normal[HouseKind(tool)], HouseSprites.Placement[HouseKind(tool)]);
  } else if (IsRockCode(tool)) {
    picture(RockSprites.Normal[RockKind(tool)], RockSprites.Placement[RockKind(tool)]);
  } else if (tool == kCodeLake1) {
    animated(LakeSprites.Lake[0], &LakeSprites.LakeAnim[0], LakeSprites.Placement[0], true);
  } else if (IsFenceCode(tool)) {
    picture(FenceSprites[FenceKind(tool)], FencePlacement[FenceKind(tool)]);
  } else if (tool == kCodeGoldPile) {
    // Set before each draw, so a frame left by an earlier draw does not carry over; the silver
    // pile does the same.
    TreasureSprites.GoldBarAnim.Frame = 3;
    animated(TreasureSprites.GoldBars, &TreasureSprites.GoldBarAnim, TreasureSprites.GoldBarPlacement, true);
  } else if (tool == kCodeSilverPile) {
    TreasureSprites.SilverBarAnim.Frame = 3;
    animated(TreasureSprites.SilverBars, &TreasureSprites.SilverBarAnim, TreasureSprites.SilverBarPlacement, true);
  } else if (tool == kCodeWorker) {
    animated(WorkerSprites.Stand[0], &WorkerSprites.StandAnim, WorkerSprites.Placement, false);
  } else if (tool == kCodeWorker2) {
    animated(Worker2Sprites.Stand[0], &Worker2Sprites.StandAnim, Worker2Sprites.Placement, false);
  } else if (tool == kCodeGuard) {
    animated(GuardSprites.Stand[0], &GuardSprites.StandAnim, GuardSprites.Placement, false);
  } else if (int slot = SlotOfItemCode(tool); slot >= 0) {
    // The tables are indexed by slot, and the check for slot >= 0 keeps other codes from reaching
    // them.
    ItemSpriteTable* t = ItemSpriteTables[slot];
    animated(t->InMap, &t->InMapAnim, t->Placement, false);
  }
}
