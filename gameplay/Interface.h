// The head-up display of a level in play: a fish-bar icon per gold and silver bar (at home, carried away
// and blinking, or stolen with a flash), the time left, the level number, the score, the item menu and the
// four in-game panels with the fade of the game picture they drive. It also runs the level countdown and
// reads the keyboard for the pause key and the any-key of the end panels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GE_Font.h"
#include "engine/SpriteRecords.h"
#include "gameplay/GamePanel.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/GameShared.h"
#include "world/MenuButton.h"

// One icon per bar of the level, gold first.
struct FishBarIcon {
  double Alpha = 0.0;    // of the stolen flash, 0..255
  double Scale = 1.0;    // of the stolen flash
  int32_t X = 0;         // screen x of the icon
  uint8_t Removing = 0;  // the flash is running
  uint8_t Gone = 0;      // the flash has ended
};

constexpr int kGameOverTextUnits = 100;
constexpr int32_t kIconRowY = 32;

// Screen x of gold icon i and silver icon i.
constexpr int32_t GoldIconX(int32_t i) { return 32 + 38 * i; }
constexpr int32_t SilverIconX(int32_t i) { return 776 - 38 * i; }

inline TextEffectState TextStateWithRate(double rate) {
  TextEffectState state;
  state.Rate = rate;
  return state;
}

class CInterface : public CBase {
 public:
  CInterface() = default;
  // ReleaseAll; the lists and fonts go with the object.
  ~CInterface() override;
  CInterface(const CInterface&) = delete;
  CInterface& operator=(const CInterface&) = delete;

  // Loads the fonts, texts, layout, HUD pictures and the item-slot sheet, creates the panels and their
  // buttons, then ResetForLevel. E_FAIL when the item-slot sheet or its animation cannot be read.
  int Init(int a, int b, int c) override;
  // The interface for the level just loaded: panels hidden, icons rebuilt, countdown and fade restarted.
  void ResetForLevel();
  // One frame, in the menu state and the game state.
  void Update() override;
  // The HUD, the item menu and the panels; nothing in the menu state.
  void Render() override;
  // Releases every texture, panel, button and text Init made; Init must run before the next use.
  void ReleaseAll();

  // ---- Panels (InterfacePanels.cpp) ----
  // The cursor's presses and releases over the interface, with its hit rectangle.
  void OnMouseDown(RECT r);
  void OnMouseUp(RECT r);
  // Called by Update once for every key that is down.
  void OnAnyKey();
  // Escape in the game state, and the Continue and help OK buttons.
  void TogglePause();
  // Update step 4: pause, level complete, game over, help.
  void UpdatePanels();
  // Render step 7.
  void RenderPanels();
  // The saved bars shown one by one under the settled level-complete panel, each paid as it appears.
  void RenderBarCount();

  // ---- Item menu (ItemMenu.cpp) ----
  // Adds and removes slots, hovers and pulses them and draws them; the game state only.
  void UpdateItemMenu();
  // Every frame: visible slots glide to their targets at 3 pixels per tick.
  void MoveItemSlots();
  void SpreadItems();
  void CloseItemGap(int32_t x);
  // Hover test of one slot (pointer strictly inside the rectangle moved by offsetX) and its pulse.
  static void PulseItemSlot(RECT r, double offsetX, uint8_t* hover, double* phase, double* scale);

  // The pause and help panels are shown (copied into the cursor by the frame).
  bool PausePanelShown() const { return PauseShown != 0; }
  bool HelpPanelShown() const { return HelpShown != 0; }

  std::vector<SpriteRecord*> SpriteList;  // the font pages and the HUD pictures ReleaseAll releases
  std::vector<SpriteSheet*> SheetList;    // the item-slot sheet
  int32_t QuitToMenu = 0;                 // the pause panel's Main menu button was pressed
  SpriteSheet PanelItemSheet;
  AnimationRecord PanelItemAnim;
  AnimationRecord ZzzAnim;  // own copy of the guard's zzz, drawn on the pause panel
  SpriteRecord GoldIcon, GoldEmptyIcon, SilverIcon, SilverEmptyIcon, LevelSprite, ScoreSprite, StolenFlash;
  GE_Font ScoreFont, LevelFont, TimeFont, ItemFont;
  RECT SlotRects[kItemSlots] = {};  // Left and Right relative to the slot's x, Top and Bottom absolute

  int32_t PauseShown = 0;
  CGamePanel* PausePanel = nullptr;
  int32_t PauseButtonsActive = 0;
  MenuButton* ContinueButton = nullptr;
  MenuButton* HelpButton = nullptr;
  MenuButton* MainMenuButton = nullptr;

  int32_t HelpShown = 0;
  CGamePanel* HelpPanel = nullptr;
  int32_t HelpButtonsActive = 0;
  int32_t HelpPending = 0;
  uint8_t FirstLevelHelp = 0;
  MenuButton* HelpOkButton = nullptr;

  int32_t LevelCompleteShown = 0;
  CGamePanel* LevelCompletePanel = nullptr;
  MenuButton* LevelCompleteOkButton = nullptr;
  double BonusTimer = 0.0;

  int32_t GameOverShown = 0;
  CGamePanel* GameOverPanel = nullptr;
  MenuButton* GameOverOkButton = nullptr;

  // In creation order: help OK, level-complete OK, game-over OK, Continue, Help, Main menu.
  std::vector<MenuButton*> PanelButtons;
  double Fade = 0.0;  // 0 dark .. 100 full light
  double FadeTarget = 0.0;
  uint8_t KeysNow[256] = {};
  uint8_t KeysPrev[256] = {};
  double BlinkValue = 0.0;  // 0..255 ramp of the blinking icons
  int32_t ScoreTextX = 0, LevelTextX = 0, ScoreSpriteX = 0, ScoreSpriteY = 0, LevelSpriteX = 0, LevelSpriteY = 0;

  int32_t SlotCentre = 400;
  int32_t SlotY = 0;
  int32_t SlotSpacing = 0;
  int32_t VisibleSlots = 0;
  int32_t PrevCounts[kItemSlots] = {};
  double SlotAlpha[kItemSlots] = {};
  double SlotX[kItemSlots] = {};  // exactly kSlotHidden: not shown
  double SlotTargetX[kItemSlots] = {};
  double SlotScale[kItemSlots] = {};
  double SlotPhase[kItemSlots] = {};

  int32_t LastGoldCounted = 0, LastSilverCounted = 0, GoldBonus = 0, SilverBonus = 0;
  int32_t GoldStolenSeen = 0, SilverStolenSeen = 0;  // stolen counts for which the last-fish sound played
  std::vector<FishBarIcon> Icons;
  std::unique_ptr<char16_t[]> GameOverGoldText, GameOverSilverText, GameOverStolenText;
  int32_t ZzzX = 0, ZzzY = 0;

  // The rolling texts' own states.
  TextEffectState TimeTextState = TextStateWithRate(0.1), LevelTextState = TextStateWithRate(0.1),
                  ScoreTextState = TextStateWithRate(0.1);
  TextEffectState GoldBonusTextState = TextStateWithRate(0.3), SilverBonusTextState = TextStateWithRate(0.3);
};

extern CInterface GameInterface;

// +1 or -1: the way BlinkValue moves; +1 at program start.
extern int32_t HudBlinkDirection;
// The countdown's last whole second, taken at the first game-state Update of the run; the timer ticks each
// time the truncated time left changes below 11 seconds.
extern int32_t CountdownLastSecond;
extern bool CountdownSecondTaken;
