#include "gameplay/GameCursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Input.h"
#include "engine/GE_Timer.h"
#include "engine/GE_Window.h"
#include "gameplay/Interface.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "platform/win/win.h"
#include "world/AppState.h"
#include "world/Colour.h"
#include "world/DefinitionNumbers.h"
#include "world/GameShared.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"

CursorMenuHooks MenuMouseHooks;

namespace {

constexpr const char* kCursorIni = "data\\config\\cursor.ini";

constexpr int32_t kHeldKinds[kItemSlots] = {
    kCursorWithBomb,    kCursorWithPump, kCursorWithTorch,   kCursorWithBox,     kCursorWithHammer,
    kCursorWithTornado, kCursorWithBell, kCursorWithWhistle, kCursorWithSpeaker, kCursorWithFlute};

// The keys are read in this order; the Interface rectangle comes last.
struct RectKey {
  const char* Name;
  CursorRectIndex Index;
};
constexpr RectKey kRectKeys[kCursorRectCount] = {
    {"General", kRectGeneral},     {"TakeItemInMap", kRectTakeItemInMap}, {"TakeItemInMenu", kRectTakeItemInMenu},
    {"WithBomb", kRectWithBomb},   {"WithTorch", kRectWithTorch},         {"WithPump", kRectWithPump},
    {"WithBox", kRectWithBox},     {"WithHammer", kRectWithHammer},       {"WithTornado", kRectWithTornado},
    {"WithBell", kRectWithBell},   {"WithWhistle", kRectWithWhistle},     {"WithSpeaker", kRectWithSpeaker},
    {"WithFlute", kRectWithFlute}, {"Interface", kRectInterface}};

CursorRectIndex RectOfKind(int32_t kind) {
  switch (kind) {
    case kCursorTakeItemInMap:
      return kRectTakeItemInMap;
    case kCursorInMenuBomb:
    case kCursorInMenuPump:
    case kCursorInMenuTorch:
      return kRectTakeItemInMenu;
    case kCursorWithBomb:
      return kRectWithBomb;
    case kCursorWithTorch:
      return kRectWithTorch;
    case kCursorWithPump:
      return kRectWithPump;
    case kCursorWithBox:
      return kRectWithBox;
    case kCursorWithHammer:
      return kRectWithHammer;
    case kCursorWithTornado:
      return kRectWithTornado;
    case kCursorWithBell:
      return kRectWithBell;
    case kCursorWithWhistle:
      return kRectWithWhistle;
    case kCursorWithSpeaker:
      return kRectWithSpeaker;
    case kCursorWithFlute:
      return kRectWithFlute;
    case kCursorInterface:
      return kRectInterface;
    default:
      return kRectGeneral;
  }
}

// The strips of the item-in-hand kinds: the item itself and its use animation (the bomb and the tornado have
// none).
struct HeldSprites {
  CursorSpriteIndex Item;
  CursorSpriteIndex Use;
};
HeldSprites SpritesOfHeldKind(int32_t kind) {
  switch (kind) {
    case kCursorWithBomb:
      return {CursorItemBomb, CursorItemBomb};
    case kCursorWithTorch:
      return {CursorItemTorch, CursorItemTorchStart};
    case kCursorWithPump:
      return {CursorItemPump, CursorItemPumpStart};
    case kCursorWithBox:
      return {CursorItemBox, CursorItemBoxStart};
    case kCursorWithHammer:
      return {CursorItemHammer, CursorItemHammerStart};
    case kCursorWithTornado:
      return {CursorItemTornado, CursorItemTornado};
    case kCursorWithBell:
      return {CursorItemBell, CursorItemBellStart};
    case kCursorWithWhistle:
      return {CursorItemWhistle, CursorItemWhistleStart};
    case kCursorWithSpeaker:
      return {CursorItemSpeaker, CursorItemSpeakerStart};
    default:
      return {CursorItemFlute, CursorItemFluteStart};
  }
}

bool IsTimedKind(int32_t kind) {
  return kind == kCursorWithTorch || kind == kCursorWithPump || kind == kCursorWithBox || kind == kCursorWithHammer ||
         kind == kCursorWithSpeaker;
}

bool Down(const DIMOUSESTATE2& m) { return (m.rgbButtons[0] & 0x80) != 0; }

void RestartPowerSound() {
  if (!pSoundPower) return;
  pSoundPower->Stop();
  PlayEffect(pSoundPower);
}

void StopPowerSound() {
  if (pSoundPower) pSoundPower->Stop();
}

// A speed that is not a finite number would leave an animation frame that never reaches its end.
double ReadSpeed(const char* key) {
  char text[20] = {};
  GetPrivateProfileStringA("CURSOR", key, "1", text, sizeof(text), kCursorIni);
  double v = plat::ParseDouble(text);
  return std::isfinite(v) ? v : 1.0;
}

void ReadRect(const char* name, RECT* r) {
  auto get = [name](const char* suffix, int def) {
    std::string key = std::string(name) + suffix;
    return static_cast<LONG>(ReadDefinitionInt("CursorRects", key.c_str(), def, kCursorIni));
  };
  r->left = get("_left", -1);
  r->top = get("_top", -1);
  r->right = get("_right", 1);
  r->bottom = get("_bottom", 1);
}

}  // namespace

int32_t HeldKindOfSlot(int32_t slot) { return slot >= 0 && slot < kItemSlots ? kHeldKinds[slot] : kCursorGeneral; }

CGameCursor::CGameCursor() = default;
CGameCursor::~CGameCursor() = default;

int CGameCursor::Init(int x, int y, int /*z*/) {
  CursorX = x;
  CursorY = y;
  Reset();
  HitAnimSpeed = ReadSpeed("Hit_AnimSpeed");
  HitBackAnimSpeed = ReadSpeed("Hit_BackAnimSpeed");
  for (const RectKey& k : kRectKeys) ReadRect(k.Name, &Rects[k.Index]);
  return 0;
}

void CGameCursor::Reset() {
  ChargePower = 0;
  HitReleased = CanTake = TakeClick = TakingFromMenu = 0;
  BombRequest = PumpRequest = TornadoRequest = BellRequest = WhistleRequest = 0;
  BoxRequest = HammerRequest = SpeakerRequest = FluteRequest = TorchRequest = 0;
  PausePanelOpen = HelpPanelOpen = KindForced = ButtonHeld = 0;
  PumpStartPlaying = TorchStartPlaying = BoxStartPlaying = HammerStartPlaying = SpeakerStartPlaying = 0;
  BellUsed = WhistleUsed = FluteUsed = 0;
  BombComboCount = PumpComboCount = LastFishBothShown = TorchTreeCount = TorchThiefCount = 0;
  BoxComboCount = HammerComboCount = LastGoldFishShown = LastSilverFishShown = SpeakerComboCount = 0;
  StrongClickCount = 0;
  Kind = kCursorGeneral;
  // The item menu raises these as it draws, after the cursor's update: a level starts with none left over.
  std::fill(std::begin(ItemSlotHover), std::end(ItemSlotHover), uint8_t{0});
  PowerBackAlpha = 0;
  CursorAlpha = 255;
  BlinkDirection = 1;
  BellRepeats = 4;
  WhistleRepeats = 4;
}

void CGameCursor::Update() {
  PrevMouse = Mouse;
  std::memset(&Mouse, 0, sizeof Mouse);
  if (!pMouse || FAILED(pMouse->GetDeviceState(sizeof Mouse, &Mouse))) std::memset(&Mouse, 0, sizeof Mouse);

  // The pointer is the system pointer's place in the picture, in full screen too: doubled relative motion
  // would drift away from where the desktop, a tablet or a remote desktop puts the pointer, and clicks
  // would land off what is drawn under it.
  const POINT pointer = GE_Window::PointerInClient();
  CursorX = pointer.x;
  CursorY = pointer.y;
  if (FullScreen) {
    CursorX = std::clamp<int32_t>(CursorX, 0, ScreenWidth);
    CursorY = std::clamp<int32_t>(CursorY, 0, ScreenHeight);
  }

  TakeClick = 0;
  if (LevelTimeUp || GameOver) Kind = kCursorInterface;
  if (PausePanelOpen || HelpPanelOpen || GameState == AppState::Menu) {
    if (Kind != kCursorInterface) {
      SavedKind = Kind;
      Kind = kCursorInterface;
      KindForced = 1;
    }
  } else if (KindForced) {
    KindForced = 0;
    Kind = SavedKind;
  }

  if (IsTimedKind(Kind)) {
    ItemTimer -= FrameStep;
    if (ItemTimer < kBlinkFrom) {
      CursorAlpha = 255 - Blink;
      Blink += BlinkDirection * 30 * FrameStep;
      if (Blink > 255) {
        Blink = 255;
        BlinkDirection = -1;
      } else if (Blink < 0) {
        Blink = 0;
        BlinkDirection = 1;
      }
    }
    if (ItemTimer < 0) {
      Kind = kCursorGeneral;
      ItemTimer = 0;
    }
  } else {
    CursorAlpha = 255;
  }

  UpdateHitRect();
  if (Mouse.lX != 0 || Mouse.lY != 0) SelectKind();
  bool now = Down(Mouse), before = Down(PrevMouse);
  if (now && !before)
    OnPress();
  else if (now && before)
    GrowHitPower();
  else if (!now && before)
    OnRelease();
  UpdateHitRect();
}

void CGameCursor::UpdateHitRect() {
  const RECT& r = Rects[RectOfKind(Kind)];
  CursorHitRect = {CursorX + r.left, CursorY + r.top, CursorX + r.right, CursorY + r.bottom};
}

void CGameCursor::SelectKind() {
  if (GameState == AppState::Menu && MenuMouseHooks.OnMouseMove && Menu)
    MenuMouseHooks.OnMouseMove(Menu, CursorHitRect);
  if (Kind == kCursorInterface || (Kind >= kCursorWithBomb && Kind <= kCursorWithFlute) || TakingFromMenu || ButtonHeld)
    return;
  Kind = kCursorGeneral;
  if (CanTake) Kind = kCursorTakeItemInMap;
  for (int i = 0; i < kItemSlots; ++i)
    if (ItemSlotHover[i]) Kind = kCursorInMenuBomb + i;
}

void CGameCursor::OnPress() {
  // The item being taken out of the menu is already counted off; a second take would lose it.
  if (TakingFromMenu) return;
  SelectKind();
  ChargePower = -1;
  ButtonHeld = 1;
  AnimationRecord* anims = CursorSprites.Anims;
  // A timed item shows its start animation and is used by the game loop at once.
  auto startTimedItem = [&](CursorSpriteIndex start, uint8_t& startPlaying, uint8_t& request, GE_Sound* click) {
    anims[start].Frame = 0;
    startPlaying = 1;
    request = 1;
    PlayEffect(click);
  };
  // The bell, the whistle and the flute sound only at their first press.
  auto callOnce = [&](uint8_t& used, int32_t& repeats, int32_t times, CursorSpriteIndex start, uint8_t& request,
                      GE_Sound* click) {
    if (!used) {
      repeats = times;
      anims[start].Frame = 0;
      request = 1;
      PlayEffect(click);
    }
    used = 1;
  };
  switch (Kind) {
    case kCursorGeneral:
      ChargePower = 0;
      RestartPowerSound();
      anims[CursorHit].Frame = 10;
      HitReleased = 0;
      break;
    case kCursorTakeItemInMap:
      TakeClick = CanTake;
      break;
    case kCursorWithBomb:
      Kind = kCursorGeneral;
      BombRequest = 1;
      PlayEffect(pSoundClickBomb);
      break;
    case kCursorWithTorch:
      startTimedItem(CursorItemTorchStart, TorchStartPlaying, TorchRequest, pSoundClickNoisemaker);
      break;
    case kCursorWithPump:
      startTimedItem(CursorItemPumpStart, PumpStartPlaying, PumpRequest, pSoundClickPump);
      break;
    case kCursorWithBox:
      startTimedItem(CursorItemBoxStart, BoxStartPlaying, BoxRequest, pSoundClickMuffler);
      break;
    case kCursorWithHammer:
      startTimedItem(CursorItemHammerStart, HammerStartPlaying, HammerRequest, pSoundClickHammer);
      break;
    case kCursorWithSpeaker:
      startTimedItem(CursorItemSpeakerStart, SpeakerStartPlaying, SpeakerRequest, pSoundClickSpeaker);
      break;
    case kCursorWithTornado:
      TornadoRequest = 1;
      Kind = kCursorGeneral;
      break;
    case kCursorWithBell:
      callOnce(BellUsed, BellRepeats, 1, CursorItemBellStart, BellRequest, pSoundClickBell);
      break;
    case kCursorWithWhistle:
      callOnce(WhistleUsed, WhistleRepeats, 3, CursorItemWhistleStart, WhistleRequest, pSoundClickWhistle);
      break;
    case kCursorWithFlute:
      callOnce(FluteUsed, FluteRepeats, 3, CursorItemFluteStart, FluteRequest, pSoundClickFlute);
      break;
    case kCursorInterface:
      if (GameState == AppState::Menu) {
        if (MenuMouseHooks.OnMouseDown && Menu) MenuMouseHooks.OnMouseDown(Menu, CursorHitRect, 0);
      } else if (Interface) {
        Interface->OnMouseDown(CursorHitRect);
      }
      break;
    default:
      if (Kind >= kCursorInMenuBomb && Kind <= kCursorInMenuFlute) {
        int slot = Kind - kCursorInMenuBomb;
        if (InventoryCounts[slot] <= 0) {
          Kind = kCursorGeneral;  // nothing to take: the press is spent
          break;
        }
        StrongClickCount = 0;
        InventoryCounts[slot] -= 1;
        TakingFromMenu = 1;
        PlayEffect(pSoundGetitemfrommenu);
        switch (slot) {
          case kSlotPump:
            PumpComboCount = 0;
            break;
          case kSlotTorch:
            TorchTreeCount = 0;
            TorchThiefCount = 0;
            break;
          case kSlotBox:
            BoxComboCount = 0;
            break;
          case kSlotHammer:
            HammerComboCount = 0;
            break;
          case kSlotSpeaker:
            SpeakerComboCount = 0;
            break;
          default:
            break;
        }
        if (slot == kSlotPump || slot == kSlotTorch || slot == kSlotBox || slot == kSlotHammer || slot == kSlotSpeaker)
          ItemTimer = kTimedItemTicks;
      }
      break;
  }
}

void CGameCursor::GrowHitPower() {
  if (Kind != kCursorGeneral || ChargePower < 0) return;
  ChargePower = std::min(ChargePower + FrameStep * 0.5, kMaxPower);
}

void CGameCursor::OnRelease() {
  if (Kind == kCursorGeneral && ChargePower >= 0) {
    HitReleased = 1;
    HitPower = static_cast<int32_t>(ChargePower);
    StopPowerSound();
  }
  ChargePower = 0;
  ButtonHeld = 0;
  if (Kind == kCursorInterface) {
    if (GameState == AppState::Menu) {
      if (MenuMouseHooks.OnMouseUp && Menu) MenuMouseHooks.OnMouseUp(Menu, CursorHitRect);
    } else if (Interface) {
      Interface->OnMouseUp(CursorHitRect);
    }
  }
}

void CGameCursor::Render() {
  const bool draw = RenderPass == 1;
  const double frameTime = draw ? 0.0 : FrameStep;
  SpriteSheet* strips = CursorSprites.Strips;
  AnimationRecord* anims = CursorSprites.Anims;
  auto playFor = [&](CursorSpriteIndex i, bool loop, bool forward, uint32_t colour, double time) {
    DrawAnimatedSprite(strips[i], &anims[i], CursorX, CursorY, time, draw, loop, -1.0, false, forward, true, colour);
  };
  auto play = [&](CursorSpriteIndex i, bool loop, bool forward, uint32_t colour = 0xFFFFFFFFu) {
    playFor(i, loop, forward, colour, frameTime);
  };
  // The take animation stays at its start while the take waits, then plays through once; true at its end.
  auto takeEnded = [&](bool waiting) {
    AnimationRecord& get = anims[CursorGetItem];
    if (waiting) {
      get.Frame = 0;
      play(CursorGetItem, true, true);
      return false;
    }
    play(CursorGetItem, false, true);
    return get.Frame >= get.NumFrames;
  };

  switch (Kind) {
    case kCursorGeneral: {
      AnimationRecord& hit = anims[CursorHit];
      if (ChargePower > 0 && !HitReleased) {
        hit.AnimSpeed = HitAnimSpeed;
        play(CursorHit, false, true);
        const double barX = CursorX - 24, barY = CursorY - 22;
        if (ChargePower > 5) {
          PowerBackColour = WhiteWithAlpha(PowerBackAlpha);
          PowerBackAlpha = std::min(PowerBackAlpha + frameTime * 9, 255.0);
          if (draw) DrawSprite(CursorSprites.PowerEmpty, barX, barY, false, false, PowerBackColour);
        }
        if (draw) {
          RECT source{0, 0, static_cast<LONG>(ChargePower), 64};
          DrawSprite(CursorSprites.Power, barX, barY, false, false, 0xFFFFFFFFu, nullptr, &source);
        }
      } else if (HitReleased) {
        hit.AnimSpeed = HitBackAnimSpeed;
        play(CursorHit, false, false);
        if (hit.Frame <= 0) {
          HitReleased = 0;
          SelectKind();
        }
        PowerBackAlpha = 0;
      } else {
        play(CursorNoAction, true, true);
      }
      break;
    }
    case kCursorTakeItemInMap:
      if (takeEnded(CanTake)) {
        Kind = kCursorGeneral;
        // Still holding the button from the take: the press goes on as a hit.
        if (Down(Mouse) && Down(PrevMouse)) {
          RestartPowerSound();
          anims[CursorHit].Frame = 10;
          HitReleased = 0;
          ButtonHeld = 1;
          ChargePower = 0;
        }
      }
      break;
    case kCursorWithBomb:
    case kCursorWithTornado:
      play(SpritesOfHeldKind(Kind).Item, true, true);
      break;
    case kCursorWithTorch:
    case kCursorWithPump:
    case kCursorWithBox:
    case kCursorWithHammer:
    case kCursorWithSpeaker: {
      uint8_t* playing = Kind == kCursorWithTorch    ? &TorchStartPlaying
                         : Kind == kCursorWithPump   ? &PumpStartPlaying
                         : Kind == kCursorWithBox    ? &BoxStartPlaying
                         : Kind == kCursorWithHammer ? &HammerStartPlaying
                                                     : &SpeakerStartPlaying;
      HeldSprites s = SpritesOfHeldKind(Kind);
      uint32_t colour = WhiteWithAlpha(CursorAlpha);
      if (*playing) {
        play(s.Use, false, true, colour);
        if (anims[s.Use].NumFrames <= anims[s.Use].Frame) *playing = 0;
      } else {
        play(s.Item, true, true, colour);
      }
      break;
    }
    case kCursorWithBell:
    case kCursorWithWhistle:
    case kCursorWithFlute: {
      uint8_t* used = Kind == kCursorWithBell ? &BellUsed : Kind == kCursorWithWhistle ? &WhistleUsed : &FluteUsed;
      int32_t* repeats = Kind == kCursorWithBell      ? &BellRepeats
                         : Kind == kCursorWithWhistle ? &WhistleRepeats
                                                      : &FluteRepeats;
      HeldSprites s = SpritesOfHeldKind(Kind);
      if (*used) {
        play(s.Use, true, true);
        AnimationRecord& use = anims[s.Use];
        if (use.NumFrames <= use.Frame) {
          *repeats -= 1;
          if (*repeats > 0) {
            use.Frame = 0;
          } else {
            *used = 0;
            Kind = kCursorGeneral;  // the item is spent
          }
        }
      } else {
        play(s.Item, true, true);
      }
      break;
    }
    case kCursorInterface:
      // Panels and menus fade on the interface clock, which runs while the game is paused.
      playFor(CursorInterface, false, HoverFlag && !ButtonHeld, 0xFFFFFFFFu, UiStep);
      break;
    default:
      if (Kind >= kCursorInMenuBomb && Kind <= kCursorInMenuFlute && takeEnded(!TakingFromMenu)) {
        Kind = HeldKindOfSlot(Kind - kCursorInMenuBomb);
        TakingFromMenu = 0;
      }
      break;
  }
}
