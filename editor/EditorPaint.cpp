// The editor's frame: the mouse, the panel clicks, and painting the tools into the level's grids and its
// treasure table.
#include <cstdint>

#include "editor/Editor.h"
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Input.h"
#include "engine/GE_Window.h"
#include "world/AppState.h"
#include "world/Grid.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

// DirectInput sets the high bit of a button's byte while it is held; the other bits say nothing
// about it.
bool Down(const DIMOUSESTATE2& m, int button) { return (m.rgbButtons[button] & 0x80) != 0; }

// Both ends are included, so the cursor may rest at ScreenWidth itself. The value comes in as 64
// bits and is narrowed only once it lies within the 32-bit limits.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<int32_t>(v);
}

// Points off the map give cells outside the grids; such a paint or pick is refused.
bool InObjectGrid(int col, int row) {
  // ObjectAt tests nothing, so this has to pass first; a missing grid is refused as well.
  return pObjectGrid && col >= 0 && row >= 0 && col < ObjectGridSize && row < ObjectGridSize;
}

// Cells are stored row by row: in a grid 100 wide, column 3 of row 2 is element 203. The reference
// lets callers write the cell too.
uint16_t& ObjectAt(int col, int row) {
  return pObjectGrid[static_cast<size_t>(row) * static_cast<size_t>(ObjectGridSize) + static_cast<size_t>(col)];
}

// Gives the slot the animation of its pile kind; any other kind leaves the slot's sprite as it
// was.
void CopyTemplate(int slot, int kind) {
  if (kind == kCodeGoldPile) TreasureSlotSprites[slot] = TreasureSprites.GoldBarAnim;
  if (kind == kCodeSilverPile) TreasureSlotSprites[slot] = TreasureSprites.SilverBarAnim;
}

}  // namespace

void CEditor::Update() {
  // Last frame's state must be kept before the new read, since a click is found by comparing the
  // two.
  PrevMouse = Mouse;
  // Cleared first, so that without a mouse device every button counts as up.
  Mouse = DIMOUSESTATE2{};
  if (pMouse) pMouse->GetDeviceState(sizeof Mouse, &Mouse);

  // The editor's pointer is where the system pointer is, as the game's is: doubled relative motion left it
  // far from the mouse in a window.
  const POINT pointer = GE_Window::PointerInClient();
  CursorX = Clamp(pointer.x, 0, ScreenWidth);
  CursorY = Clamp(pointer.y, 0, ScreenHeight);
  LeftHeld = Down(Mouse, 0) ? 1 : 0;

  // The right button erases while held, or paints the other ground kind with a ground tool.
  if (Down(Mouse, 1))
    PaintTool(CursorX, CursorY, Tool == kToolGrass ? kToolGround : Tool == kToolGround ? kToolGrass : kToolErase);

  // The left button acts once, in the frame it goes from down to up, while the right button above
  // paints in each frame it is held.
  if (!(Down(PrevMouse, 0) && !Down(Mouse, 0))) return;
  if (CursorOverPanel()) {
    PanelClick(CursorX, CursorY);
    return;
  }
  if (EditorSelectMode) {
    const int col = ScreenToCellCol(CursorX, CursorY), row = ScreenToCellRow(CursorX, CursorY);
    if (!InObjectGrid(col, row)) return;
    const int code = ObjectAt(col, row);
    // A click on an empty cell keeps the earlier pick.
    if (code == 0) return;
    EditorSelectedCol = col;
    EditorSelectedRow = row;
    EditorSelectedCode = code;
    // The count field takes the pile's own count, so the next step on it starts from there.
    if (IsTreasureCode(code)) Fields[0].Value = GetTreasureCount(col, row);
    return;
  }
  PaintTool(CursorX, CursorY, Tool);
}

bool CEditor::PanelClick(int x, int y) {
  // Moves the click rectangle to the cursor: with sides at -2 and 2, a click at x = 100 tests 98
  // to 102.
  const RECT r{InterfaceRect.left + x, InterfaceRect.top + y, InterfaceRect.right + x, InterfaceRect.bottom + y};
  // Click writes the world through a reference but returns true only for tool buttons, so a world
  // change is noticed by comparing with this copy.
  const int32_t oldWorld = WorldIndex;
  bool handled = false;
  for (EditorButton* b : ButtonList) {
    if (!b->Click(r, PanelAtTop, Tool, WorldIndex, LeaveEditorRequest, EditorSelectMode)) continue;
    // The pressed tool is the only lit one.
    for (EditorButton* other : ButtonList) {
      if (other == b) continue;
      const auto kind = static_cast<EditorButtonKind>(other->Kind);
      if (kind == EditorButtonKind::SelectTool || kind == EditorButtonKind::ToggleSelectMode) other->On = 0;
    }
    handled = true;
    break;
  }
  if (WorldIndex != oldWorld) EditorRebuildRequest = 1;

  for (int i = 0; i < kEditorFieldCount; ++i) {
    if (!Fields[i].Click(r, PanelAtTop != 0)) continue;
    handled = true;
    const int32_t v = Fields[i].Value;
    // Keeps the low 16 bits: 65537 would become 1, and -1 would become 65535.
    auto u16 = [v] { return static_cast<int32_t>(static_cast<uint16_t>(v)); };
    switch (i) {
      case 0:
        // Free slots are left alone: they all sit at cell (0, 0), and a value would make them piles.
        if (EditorSelectMode && IsTreasureCode(EditorSelectedCode))
          for (int s = 0; s < 10; ++s)
            if (LevelTreasureTable.Values[s] != 0 && LevelTreasureTable.Cells[s][0] == EditorSelectedCol &&
                LevelTreasureTable.Cells[s][1] == EditorSelectedRow)
              LevelTreasureTable.Values[s] = static_cast<uint8_t>(v);
        break;
      case 1:
        LevelThiefCount = u16();
        break;
      case 2:
        LevelParam2 = u16();
        break;
      case 3:
        ThiefReturnChance = u16();
        break;
      case 4:
        LevelTimeLeft = static_cast<double>(v);
        break;
      case 5:
        // Only the size and the request flag are set here; this method leaves the grids themselves
        // alone.
        EditorResizeRequest = 1;
        LevelWidth = v;
        break;
      case 6:
        EditorResizeRequest = 1;
        LevelHeight = v;
        break;
      // Field 17 needs its own case: the default would give it item index 10, one past the 0 to 9
      // that fields 7 to 16 use.
      case 17:
        LevelBonusCount = v;
        break;
      default:  // 7 .. 16: the item counts in item-slot order
        LevelItemCounts[i - 7] = u16();
        break;
    }
  }
  return handled;
}

void CEditor::PaintTool(int x, int y, int tool) {
  // The point the interface rectangle centres on; an odd width or height rounds toward its left and bottom.
  const int cx = InterfaceRect.left - (InterfaceRect.left - InterfaceRect.right) / 2;
  // With sides at -2 and 3, the x centre is -2 + 2 = 0 and the y centre is 3 - 2 = 1.
  const int cy = InterfaceRect.bottom - (InterfaceRect.bottom - InterfaceRect.top) / 2;
  const double px = static_cast<double>(x) + cx, py = static_cast<double>(y) + cy;
  const int col = ScreenToCellCol(px, py), row = ScreenToCellRow(px, py);

  if (tool == kToolGrass || tool == kToolGround) {
    const int n = GroundGridSize;
    const int gc = ScreenToGroundCol(px, py), gr = ScreenToGroundRow(px, py);
    // The ground cell itself is painted only if points 32 px to either side and 16 px above and
    // below still fall in it. Nearer to its border the click is meant for a corner.
    const bool wholeCell = ScreenToGroundCol(px - 32, py) == gc && ScreenToGroundCol(px + 32, py) == gc &&
                           ScreenToGroundRow(px, py - 16) == gr && ScreenToGroundRow(px, py + 16) == gr;
    if (wholeCell) {
      if (pGroundMap && gc >= 0 && gr >= 0 && gc < n && gr < n)
        pGroundMap[static_cast<size_t>(gr) * n + gc] = static_cast<uint8_t>(tool);
    } else {
      // A ground cell spans 4 by 4 object cells, so inside it these run from 0 to 3. Column 11 in
      // ground column 2 gives 3, the right side, hence corner column 3.
      const int dc = col - 4 * gc, dr = row - 4 * gr;
      int cr = -1, cc = -1;
      // Only the four outermost object cells name a corner. Along the rest of the border both
      // indices stay -1 and the range test below stores nothing.
      if (dc == 0 && dr == 0) {
        cr = gr;
        cc = gc;
      } else if (dc == 3 && dr == 0) {
        cr = gr;
        cc = gc + 1;
      } else if (dc == 3 && dr == 3) {
        cr = gr + 1;
        cc = gc + 1;
      } else if (dc == 0 && dr == 3) {
        cr = gr + 1;
        cc = gc;
      }
      // This map has n - 1 corners to a row, not n: with n = 25, row 2, column 3 is element 51.
      if (pCornerMap && cr >= 0 && cc >= 0 && cr < n - 1 && cc < n - 1)
        pCornerMap[static_cast<size_t>(cr) * (n - 1) + cc] = tool == kToolGrass ? 0 : 1;
    }
    GroundChanged = 1;
    return;
  }

  if (!InObjectGrid(col, row)) return;
  if (IsTreasureCode(tool)) {
    // The slot comes first, and the cell gets its code only if there was room, so no pile is drawn
    // into the grid without a table entry. A new pile starts at 4.
    if (AddTreasureSlot(col, row, tool, 4)) ObjectAt(col, row) = static_cast<uint16_t>(tool);
  } else if (tool == kToolErase) {
    // The result is ignored because most objects have no slot; the cell is cleared either way.
    RemoveTreasureSlot(col, row);
    ObjectAt(col, row) = 0;
  } else {
    ObjectAt(col, row) = static_cast<uint16_t>(tool);
  }
}

bool CEditor::AddTreasureSlot(int col, int row, int kind, uint8_t value) {
  TreasureTable& t = LevelTreasureTable;
  // Used slots are packed from the front, so a value in the last one means a full table. The test
  // precedes the lookup, so a full table also refuses to repaint a pile it already holds.
  if (t.Values[9] != 0) return false;
  int slot = FindTreasureSlot(col, row);
  if (slot < 0) {
    // Ends at a free slot at the latest by index 9, which the test above found empty.
    for (slot = 0; slot < 10 && t.Values[slot] != 0; ++slot) {
    }
    t.Cells[slot][0] = col;
    t.Cells[slot][1] = row;
  }
  // A nonzero value is what marks the slot as used, so adding with value 0 would leave it free.
  t.Values[slot] = value;
  t.Kinds[slot] = kind;
  CopyTemplate(slot, kind);
  return true;
}

bool CEditor::RemoveTreasureSlot(int col, int row) {
  TreasureTable& t = LevelTreasureTable;
  const int slot = FindTreasureSlot(col, row);
  if (slot < 0) return false;
  // Closes the gap so the used slots stay packed: with piles in 0 to 4, removing 2 moves 3 to 2
  // and 4 to 3, and slot 4 takes the empty slot 5.
  for (int i = slot; i < 9; ++i) {
    t.Values[i] = t.Values[i + 1];
    t.Kinds[i] = t.Kinds[i + 1];
    t.Cells[i][0] = t.Cells[i + 1][0];
    t.Cells[i][1] = t.Cells[i + 1][1];
    TreasureSlotSprites[i] = TreasureSlotSprites[i + 1];
  }
  // Nothing moves into the last slot, so it is cleared by hand; otherwise a full table would hold
  // its last pile twice and go on refusing new ones.
  t.Values[9] = 0;
  t.Kinds[9] = 0;
  t.Cells[9][0] = t.Cells[9][1] = 0;
  return true;
}
