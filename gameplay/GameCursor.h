// The mouse pointer of the menu and of the game: reads the DirectInput mouse once a frame, chooses what the
// pointer means (its kind), charges and releases hits, takes items from the map and from the item menu, uses
// the item in hand, and passes presses over panels and the menu on. It only leaves requests for the game loop,
// which applies them in the same frame.
#pragma once

#include <cstdint>

#include "platform/input/dinput.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"

class CInterface;
class CMenu;

// What the pointer means. The taking kind of item-menu slot i is kCursorInMenuBomb + i; the item-in-hand
// kinds follow the cursor definitions, which put the torch before the pump.
enum CursorKind : int32_t {
  kCursorGeneral = 0,
  kCursorTakeItemInMap = 1,
  kCursorInMenuBomb = 2,
  kCursorInMenuPump = 3,
  kCursorInMenuTorch = 4,
  kCursorInMenuBox = 5,
  kCursorInMenuHammer = 6,
  kCursorInMenuTornado = 7,
  kCursorInMenuBell = 8,
  kCursorInMenuWhistle = 9,
  kCursorInMenuSpeaker = 10,
  kCursorInMenuFlute = 11,
  kCursorWithBomb = 12,
  kCursorWithTorch = 13,
  kCursorWithPump = 14,
  kCursorWithBox = 15,
  kCursorWithHammer = 16,
  kCursorWithTornado = 17,
  kCursorWithBell = 18,
  kCursorWithWhistle = 19,
  kCursorWithSpeaker = 20,
  kCursorWithFlute = 21,
  kCursorInterface = 22,
  kCursorKindCount = 23
};

// The item-in-hand kind of an item-menu slot (ItemSlot order).
int32_t HeldKindOfSlot(int32_t slot);

// The hit rectangles of the kinds, relative to the pointer, in the order the cursor keeps them.
enum CursorRectIndex : int32_t {
  kRectGeneral,
  kRectTakeItemInMap,
  kRectTakeItemInMenu,
  kRectWithBomb,
  kRectWithTorch,
  kRectWithPump,
  kRectInterface,
  kRectWithBox,
  kRectWithHammer,
  kRectWithTornado,
  kRectWithBell,
  kRectWithWhistle,
  kRectWithSpeaker,
  kRectWithFlute,
  kCursorRectCount
};

// The menu sits above the gameplay, so the cursor reaches it only through these; the shell points them at
// CMenu::OnMouseMove, OnMouseDown and OnMouseUp. An unset hook, or a null Menu, drops the event.
struct CursorMenuHooks {
  void (*OnMouseMove)(CMenu* menu, RECT pointer) = nullptr;
  void (*OnMouseDown)(CMenu* menu, RECT pointer, int button) = nullptr;
  void (*OnMouseUp)(CMenu* menu, RECT pointer) = nullptr;
};
extern CursorMenuHooks MenuMouseHooks;

class CGameCursor : public CBase {
 public:
  CGameCursor();
  ~CGameCursor() override;

  // Pointer to (x, y), Reset, then the speeds and rectangles of data\config\cursor.ini. Always 0.
  int Init(int x, int y, int z) override;
  void Update() override;
  // RenderPass 0 advances the animations without drawing; RenderPass 1 draws without advancing.
  void Render() override;

  // Level start: clears the charge, the requests, the forced kind, the use animations and the combo counters.
  void Reset();

  // Steps of Update.
  void SelectKind();
  void OnPress();
  void OnRelease();
  void GrowHitPower();
  void UpdateHitRect();

  double ChargePower = 0;  // 0..63 while charging; -1 when no hit can charge
  uint8_t HitReleased = 0;
  uint8_t CanTake = 0;    // written by the game loop each frame
  uint8_t TakeClick = 0;  // read by the game loop
  uint8_t TakingFromMenu = 0;
  // Item-use requests, cleared by the game loop when it applies them.
  uint8_t BombRequest = 0, PumpRequest = 0, TornadoRequest = 0, BellRequest = 0, WhistleRequest = 0, BoxRequest = 0,
          HammerRequest = 0, SpeakerRequest = 0, FluteRequest = 0, TorchRequest = 0;
  uint8_t PausePanelOpen = 0, HelpPanelOpen = 0;  // copies of the interface's flags, set by the frame
  int32_t Kind = kCursorGeneral;
  int32_t SavedKind = kCursorGeneral;  // restored when a forced Interface kind ends
  CInterface* Interface = nullptr;     // set by the frame
  CMenu* Menu = nullptr;               // set by the frame
  // The game loop's combo and last-fish counters; the cursor only zeroes them.
  int32_t BombComboCount = 0, PumpComboCount = 0, LastFishBothShown = 0, TorchTreeCount = 0, TorchThiefCount = 0,
          BoxComboCount = 0, HammerComboCount = 0, LastGoldFishShown = 0, LastSilverFishShown = 0,
          SpeakerComboCount = 0, StrongClickCount = 0;
  uint8_t ButtonHeld = 0;  // keeps the kind fixed from a press to its release
  uint8_t PumpStartPlaying = 0, TorchStartPlaying = 0, BoxStartPlaying = 0, HammerStartPlaying = 0,
          SpeakerStartPlaying = 0;
  uint8_t BellUsed = 0, WhistleUsed = 0, FluteUsed = 0;
  double ItemTimer = 0;  // ticks left for a timed item in hand
  RECT Rects[kCursorRectCount] = {};
  uint32_t PowerBackColour = 0;
  double PowerBackAlpha = 0;
  double HitAnimSpeed = 0, HitBackAnimSpeed = 0;
  uint8_t KindForced = 0;
  int32_t BellRepeats = 0, WhistleRepeats = 0, FluteRepeats = 0;
  double CursorAlpha = 0;
  double Blink = 0;
  int32_t BlinkDirection = 0;
  DIMOUSESTATE2 Mouse = {};
  DIMOUSESTATE2 PrevMouse = {};

  static constexpr double kMaxPower = 63.0;
  static constexpr double kTimedItemTicks = 510.0;
  static constexpr double kBlinkFrom = 127.5;
};
