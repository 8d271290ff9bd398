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

// How an item in hand is used: at once, for a while with its use animation (the timed items), or as a call
// whose use animation repeats (sounded only at the first press).
enum class ItemUse { Once, Timed, Call };

constexpr SoundId kSilent = kSoundBankSize;

// Everything the cursor does differently for each item in hand, in item-slot order: its kind and hit
// rectangle, the strips of the item and of its use (the bomb and the tornado have none), the request it
// raises, the click it sounds, the start or use flag and the repeats of its use animation, and the game
// loop's counters a take from the item menu zeroes.
struct HeldItem {
  CursorKind Kind;
  CursorRectIndex Rect;
  CursorSpriteIndex Item, Use;
  ItemUse How;
  uint8_t CGameCursor::*Request;
  SoundId Click;
  uint8_t CGameCursor::*Flag = nullptr;     // timed: the start animation plays; call: the item was used
  int32_t CGameCursor::*Repeats = nullptr;  // call only
  int32_t Times = 0;                        // call only: the use animation's plays
  int32_t CGameCursor::*Combos[2] = {nullptr, nullptr};
};
using C = CGameCursor;
// clang-format off
const HeldItem kHeldItems[kItemSlots] = {
    {kCursorWithBomb,    kRectWithBomb,    CursorItemBomb,    CursorItemBomb,         ItemUse::Once,
     &C::BombRequest,    kSoundClickBomb,       nullptr,                 nullptr,            0,
     {nullptr, nullptr}},
    {kCursorWithPump,    kRectWithPump,    CursorItemPump,    CursorItemPumpStart,    ItemUse::Timed,
     &C::PumpRequest,    kSoundClickPump,       &C::PumpStartPlaying,    nullptr,            0,
     {&C::PumpComboCount, nullptr}},
    {kCursorWithTorch,   kRectWithTorch,   CursorItemTorch,   CursorItemTorchStart,   ItemUse::Timed,
     &C::TorchRequest,   kSoundClickNoisemaker, &C::TorchStartPlaying,   nullptr,            0,
     {&C::TorchTreeCount, &C::TorchThiefCount}},
    {kCursorWithBox,     kRectWithBox,     CursorItemBox,     CursorItemBoxStart,     ItemUse::Timed,
     &C::BoxRequest,     kSoundClickMuffler,    &C::BoxStartPlaying,     nullptr,            0,
     {&C::BoxComboCount, nullptr}},
    {kCursorWithHammer,  kRectWithHammer,  CursorItemHammer,  CursorItemHammerStart,  ItemUse::Timed,
     &C::HammerRequest,  kSoundClickHammer,     &C::HammerStartPlaying,  nullptr,            0,
     {&C::HammerComboCount, nullptr}},
    {kCursorWithTornado, kRectWithTornado, CursorItemTornado, CursorItemTornado,      ItemUse::Once,
     &C::TornadoRequest, kSilent,               nullptr,                 nullptr,            0,
     {nullptr, nullptr}},
    {kCursorWithBell,    kRectWithBell,    CursorItemBell,    CursorItemBellStart,    ItemUse::Call,
     &C::BellRequest,    kSoundClickBell,       &C::BellUsed,            &C::BellRepeats,    1,
     {nullptr, nullptr}},
    {kCursorWithWhistle, kRectWithWhistle, CursorItemWhistle, CursorItemWhistleStart, ItemUse::Call,
     &C::WhistleRequest, kSoundClickWhistle,    &C::WhistleUsed,         &C::WhistleRepeats, 3,
     {nullptr, nullptr}},
    {kCursorWithSpeaker, kRectWithSpeaker, CursorItemSpeaker, CursorItemSpeakerStart, ItemUse::Timed,
     &C::SpeakerRequest, kSoundClickSpeaker,    &C::SpeakerStartPlaying, nullptr,            0,
     {&C::SpeakerComboCount, nullptr}},
    {kCursorWithFlute,   kRectWithFlute,   CursorItemFlute,   CursorItemFluteStart,   ItemUse::Call,
     &C::FluteRequest,   kSoundClickFlute,      &C::FluteUsed,           &C::FluteRepeats,   3,
     {nullptr, nullptr}},
};
// clang-format on

// The item in hand of a kind; null for the kinds that hold none.
const HeldItem* HeldItemOfKind(int32_t kind) {
  for (const HeldItem& h : kHeldItems)
    if (h.Kind == kind) return &h;
  return nullptr;
}

void PlayClick(SoundId id) {
  if (id != kSilent) PlayEffect(SoundBank[id]);
}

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
  if (const HeldItem* held = HeldItemOfKind(kind)) return held->Rect;
  switch (kind) {
    case kCursorTakeItemInMap:
      return kRectTakeItemInMap;
    case kCursorInMenuBomb:
    case kCursorInMenuPump:
    case kCursorInMenuTorch:
      return kRectTakeItemInMenu;
    case kCursorInterface:
      return kRectInterface;
    default:
      return kRectGeneral;
  }
}

// A press with an item in hand.
void UseHeldItem(CGameCursor& c, const HeldItem& held) {
  AnimationRecord& use = CursorSprites.Anims[held.Use];
  switch (held.How) {
    case ItemUse::Once:
      c.Kind = kCursorGeneral;
      c.*held.Request = 1;
      PlayClick(held.Click);
      break;
    case ItemUse::Timed:
      // The start animation shows while the game loop uses the item at once.
      use.Frame = 0;
      c.*held.Flag = 1;
      c.*held.Request = 1;
      PlayClick(held.Click);
      break;
    case ItemUse::Call:
      if (!(c.*held.Flag)) {
        c.*held.Repeats = held.Times;
        use.Frame = 0;
        c.*held.Request = 1;
        PlayClick(held.Click);
      }
      c.*held.Flag = 1;
      break;
  }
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

int32_t HeldKindOfSlot(int32_t slot) { return slot >= 0 && slot < kItemSlots ? kHeldItems[slot].Kind : kCursorGeneral; }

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

  const HeldItem* held = HeldItemOfKind(Kind);
  if (held && held->How == ItemUse::Timed) {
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
  if (const HeldItem* held = HeldItemOfKind(Kind)) {
    UseHeldItem(*this, *held);
    return;
  }
  switch (Kind) {
    case kCursorGeneral:
      ChargePower = 0;
      RestartPowerSound();
      CursorSprites.Anims[CursorHit].Frame = 10;
      HitReleased = 0;
      break;
    case kCursorTakeItemInMap:
      TakeClick = CanTake;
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
        const HeldItem& taken = kHeldItems[slot];
        for (int32_t CGameCursor::*combo : taken.Combos)
          if (combo) this->*combo = 0;
        if (taken.How == ItemUse::Timed) ItemTimer = kTimedItemTicks;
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

  if (const HeldItem* held = HeldItemOfKind(Kind)) {
    switch (held->How) {
      case ItemUse::Once:
        play(held->Item, true, true);
        break;
      case ItemUse::Timed: {
        uint8_t& playing = this->*held->Flag;
        const uint32_t colour = WhiteWithAlpha(CursorAlpha);
        if (playing) {
          play(held->Use, false, true, colour);
          if (anims[held->Use].NumFrames <= anims[held->Use].Frame) playing = 0;
        } else {
          play(held->Item, true, true, colour);
        }
        break;
      }
      case ItemUse::Call: {
        if (this->*held->Flag) {
          play(held->Use, true, true);
          AnimationRecord& use = anims[held->Use];
          if (use.NumFrames <= use.Frame) {
            if (--(this->*held->Repeats) > 0) {
              use.Frame = 0;
            } else {
              this->*held->Flag = 0;
              Kind = kCursorGeneral;  // the item is spent
            }
          }
        } else {
          play(held->Item, true, true);
        }
        break;
      }
    }
    return;
  }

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
