/*
 * Each key press joins the typed-word buffer in Input, then goes to the handler for the current
 * GameState, which acts through FrameTargets or sets a request flag for the next frame.
 * DebugCheatsOn swaps the game's typed words for single letters. Characters take a separate path
 * and reach only the menu.
 */
#include "app/Keyboard.h"

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Input.h"
#include "platform/text/codepage.h"

namespace {

// The level as it is stored, restarted.
void Restart(FrameTargets& t) {
  // The grids are refilled before the level starts on them; false skips the full Init.
  t.LoadCurrentLevel(false);
  t.GameStartLevel();
  t.InterfaceResetForLevel();
}

void MenuKey(FrameTargets& t) {
  if (Input.MatchTypedWord(DebugCheatsOn ? "QZ" : "MORVIDAK")) {
    t.UnlockPackLevels();
    t.PlayCheatSound();
  }
  if (DebugCheatsOn && Input.MatchTypedWord("BRIX")) {
    // Flipped before the device is rebuilt, so the rebuild sees the new mode.
    FullScreen = !FullScreen;
    t.ReInitDevice(ScreenWidth, ScreenHeight, ColorDepth, VSyncOn);
  }
}

void GameKey(FrameTargets& t, uint32_t key) {
  bool restart = DebugCheatsOn ? key == 'R' : Input.MatchTypedWord("GLAMPOV");
  bool next = DebugCheatsOn ? key == 'N' : Input.MatchTypedWord("WODRIKUNSA");
  bool back = DebugCheatsOn ? key == 'B' : Input.MatchTypedWord("PRULMIZ");
  if (restart) {
    Restart(t);
    t.PlayCheatSound();
  }
  if (next && !t.IsLastLevel()) {
    t.StepLevelForward();
    Restart(t);
    t.PlayCheatSound();
  }
  if (back && t.LevelIndex() > 0) {
    t.StepLevelBackward();
    Restart(t);
    t.PlayCheatSound();
  }
  // Only a request: GameBranch switches to the editor at the end of its next frame.
  if (DebugCheatsOn && key == 'E') EnterEditorRequest = 1;
}

void EditorKey(FrameTargets& t, uint32_t key) {
  switch (key) {
    case 'R':
      t.EditorToggleMirrorHouses();
      break;
    case 'T':
      t.LevelToggleTrees();
      break;
    case 'Y':
      t.LevelToggleRocks();
      break;
    case 'N':
      if (!t.IsLastLevel()) {
        // Stored before the step, because StoreEditedLevel writes to whichever level is current;
        // afterwards it would overwrite the neighbour.
        t.StoreEditedLevel();
        t.StepLevelForward();
        t.LoadCurrentLevel(false);
        t.PlayCheatSound();
      }
      break;
    case 'B':
      if (t.LevelIndex() > 0) {
        t.StoreEditedLevel();
        t.StepLevelBackward();
        t.LoadCurrentLevel(false);
        t.PlayCheatSound();
      }
      break;
    case 'C':
      t.CopyLevel();
      t.PlayCheatSound();
      break;
    case 'V':
      // Reloaded from its record even without a copied level, so unsaved edits are dropped.
      t.PasteLevel();
      t.LoadCurrentLevel(false);
      t.PlayCheatSound();
      break;
    case 'L': {
      t.StoreEditedLevel();
      int next = t.PackIndex() + 1;
      // Returns to the level last selected in that pack. With three packs, pack 2 gives next = 3,
      // so nothing is selected and the stored level is simply reloaded.
      if (next < t.PackCount()) t.SelectLevel(next, t.PackLevelIndex(next), false);
      t.LoadCurrentLevel(false);
      t.PlayCheatSound();
      break;
    }
    case 'K': {
      t.StoreEditedLevel();
      int previous = t.PackIndex() - 1;
      if (previous >= 0) t.SelectLevel(previous, t.PackLevelIndex(previous), false);
      t.LoadCurrentLevel(false);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void HandleKeyDown(FrameTargets& t, uint32_t key) {
  // Appended before the dispatch, so a word matches on the press of its last letter.
  Input.AppendTypedKey(static_cast<char>(key));
  switch (GameState) {
    case Menu:
      MenuKey(t);
      break;
    case Game:
      GameKey(t, key);
      break;
    case Editor:
      EditorKey(t, key);
      break;
    default:
      break;
  }
}

void HandleChar(FrameTargets& t, uint8_t character, int codePage) {
  if (GameState != Menu) return;
  char text[2] = {static_cast<char>(character), 0};
  char16_t units[2] = {0, 0};
  // Converts one byte without a terminator: under code page 1250, 0xE8 becomes U+010D. Only the
  // first unit is passed on.
  MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, 1, units, 2);
  t.MenuOnChar(units[0]);
}
