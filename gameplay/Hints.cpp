/*
 * Decides per level which hint pictures and arrows are visible, where they point and how opaque
 * they are, then draws them. Update branches on CurrentLevelIndex and moves the alphas a little
 * with Show or Hide; Render later reads the arrays it filled. Pending marks a hint as still
 * wanted, and Done keeps track of a hint that has had its turn. Reset has to run before a level,
 * since it restores the waits and forgets the objects of the last one.
 */
#include "gameplay/Hints.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GE_Timer.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/AppState.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"
#include "world/objects/Guard.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"

namespace {

constexpr const char* kInterfaceIni = "data\\config\\interface.ini";
constexpr double kFadePerTick = 4.0;
// A single-precision half turn, a hair more than pi, so the pointer hint's arrow points up.
constexpr float kArrowUpAngle = 3.1419096f;

bool InLevelArea(const CGameObject* o) {
  return IsInLevelRect(static_cast<int>(o->X), static_cast<int>(o->Y), false, false);
}

// The bars of a pile that still count for the last-bar hints: on the map, on the pile or brought back by a
// worker. last is the highest such index, -1 when there is none.
int CountBars(const CTreasures* pile, int* last) {
  // A bar counts once, however many of its flags are set. One held by a thief alone is not
  // counted, so a result of 0 means that no bar is left lying or on its way back.
  int count = 0;
  *last = -1;
  for (size_t i = 0; i < pile->Bars.size(); ++i) {
    const TreasureBar& b = pile->Bars[i];
    if (b.OnMap || b.AtPile || b.CarriedByWorker) {
      ++count;
      *last = static_cast<int>(i);
    }
  }
  return count;
}

// Gives null for an index outside the pile, so a remembered index can be looked up without
// checking it first.
const TreasureBar* BarAt(const CTreasures* pile, int index) {
  if (index < 0 || static_cast<size_t>(index) >= pile->Bars.size()) return nullptr;
  return &pile->Bars[index];
}

}  // namespace

CHints::CHints() {
  for (int k = 0; k < kHintTimers; ++k) {
    char text[20] = {};
    std::string key = "Hint" + std::to_string(k);
    GetPrivateProfileStringA("HintWaitTime", key.c_str(), "", text, sizeof(text), kInterfaceIni);
    // Scaled into the units that SubStep counts down: a setting of 10 becomes 850. It is read
    // once, and Reset copies it into WaitLeft for each new run.
    WaitTime[k] = plat::ParseDouble(text) * 85;
  }
}

CHints::~CHints() = default;

// The arguments are not used, and the result is always 0.
int CHints::Init(int, int, int) {
  Reset();
  return 0;
}

void CHints::Reset() {
  for (int k = 0; k < kHintTimers; ++k) WaitLeft[k] = WaitTime[k];
  for (int h = 0; h < kHintCount; ++h) {
    PictureAlpha[h] = ArrowAlpha[h] = 0;
    // Off screen until the hint gets its first real position.
    HintX[h] = HintY[h] = -300;
    Pending[h] = Done[h] = 0;
  }
  // Each arrow has its own animation state. The array also has an entry at kHintCount, used for
  // the second arrow of hint 11.
  for (AnimationRecord& a : ArrowAnims) a = HintSprites.ArrowAnim;
  for (int h : {0, 1, 3, 6, 7, 8, 9, 10, 11, 14}) Pending[h] = 1;
  // On level 1 the pointer hint is wanted from the start; on level 0 it is raised later, once hint
  // 1 has been followed.
  Pending[2] = CurrentLevelIndex == 1;
  // These point at map objects owned elsewhere, so they are dropped and not deleted.
  for (CThief*& t : FirstThieves) t = nullptr;
  for (CGameObject*& p : FirstPumps) p = nullptr;
  GoldCarrier = SilverCarrier = nullptr;
  FirstTree = FirstHouse = FirstWorker = nullptr;
  FirstGuard = nullptr;
  GoldPile = SilverPile = nullptr;
  TreeItemsReleased = 0;
  ThiefPumped[0] = ThiefPumped[1] = 0;
}

// One fade step, not a switch: it has to be called on each update for as long as the hint should
// show. At 4 per unit a full fade takes about 64 units of UiStep.
void CHints::Show(int hint) {
  PictureAlpha[hint] = std::min(PictureAlpha[hint] + kFadePerTick * UiStep, 255.0);
  ArrowAlpha[hint] = std::min(ArrowAlpha[hint] + kFadePerTick * UiStep, 255.0);
}

void CHints::Hide(int hint) {
  PictureAlpha[hint] = std::max(PictureAlpha[hint] - kFadePerTick * UiStep, 0.0);
  ArrowAlpha[hint] = std::max(ArrowAlpha[hint] - kFadePerTick * UiStep, 0.0);
}

// Hint and timer numbers are separate: hint 2 runs on timer 0 in level 0 and on timer 1 in level
// 1. A timer that has run out stays below 0, so further calls keep clearing Pending until Reset.
void CHints::Wait(int hint, int timer) {
  WaitLeft[timer] -= SubStep;
  if (WaitLeft[timer] < 0) Pending[hint] = 0;
}

// Turns a world position into a screen position by adding the camera. An object at X 500 with
// CameraX -200 and dx -48 puts the hint at 252. It is repeated on each update because both can
// move.
void CHints::PointAt(int hint, const CGameObject* object, int dx, int dy) {
  HintX[hint] = static_cast<int32_t>(object->X + CameraX + dx);
  HintY[hint] = static_cast<int32_t>(object->Y + CameraY + dy);
}

void CHints::Update() {
  if (GameState != AppState::Game) return;
  auto followPointer = [this] {
    HintX[2] = CursorX;
    HintY[2] = CursorY + 65;
  };
  switch (CurrentLevelIndex) {
    case 0:
      UpdateLevel0();
      break;
    case 1:
      Wait(2, 1);
      Pending[2] ? Show(2) : Hide(2);
      followPointer();
      break;
    case 2:
      if (Done[7]) break;
      if (FirstHouse && Pending[7]) {
        Show(7);
        Wait(7, 2);
        PointAt(7, FirstHouse, -48, -99);
      } else {
        Hide(7);
        // The hint keeps following the house while it fades, or it would slide over the map when
        // the camera moves.
        if (FirstHouse) PointAt(7, FirstHouse, -48, -99);
        if (PictureAlpha[7] == 0) Done[7] = 1;
      }
      break;
    case 3:
      UpdateLevel3();
      break;
    case 4:
      if (!FirstTree) break;
      if (Pending[6]) {
        Show(6);
        Wait(6, 3);
        // Two released items end the hint early; otherwise the timer does.
        if (TreeItemsReleased >= 2) Pending[6] = 0;
      } else {
        Hide(6);
      }
      PointAt(6, FirstTree, -48, -99);
      break;
    case 5:
      if (!FirstWorker) break;
      if (Pending[8]) {
        Show(8);
        Wait(8, 4);
      } else {
        Hide(8);
      }
      PointAt(8, FirstWorker, -48, -114);
      break;
    case 6:
      if (!FirstGuard) break;
      Pending[9] ? Show(9) : Hide(9);
      PointAt(9, FirstGuard, -48, -99);
      if (FirstGuard->State == GuardState::Asleep) {
        // The first sleep ends hint 9 for good, so it does not come back when the guard wakes.
        // Hint 10 returns with each sleep on this level.
        Pending[9] = 0;
        Show(10);
      } else {
        Hide(10);
      }
      PointAt(10, FirstGuard, -48, -99);
      break;
    case 7:
      if (!FirstGuard) break;
      if (Pending[10] && FirstGuard->State == GuardState::Asleep) {
        Show(10);
        // Records that the hint has begun. Without it, the alpha of 0 before the first sleep would
        // already cancel the hint below.
        Done[10] = 1;
      } else {
        Hide(10);
      }
      PointAt(10, FirstGuard, -48, -99);
      // Only the first sleep of the level gets the hint.
      if (PictureAlpha[10] == 0 && Done[10]) Pending[10] = 0;
      break;
    case 8:
    case 9:
      UpdateLevels8And9();
      break;
    default:
      break;
  }
}

// A chain of three hints: 0 stays until the first thief is inside the level, 1 until that thief
// leaves WalkToBar, and 2 until timer 0 runs out. A hint hands over by clearing its own Pending or
// having it cleared, and fades while the next appears.
void CHints::UpdateLevel0() {
  if (!Done[0]) {
    Pending[0] ? Show(0) : Hide(0);
    HintX[0] = 400;
    HintY[0] = 230;
  }
  CThief* thief = FirstThieves[0];
  if (!Done[1] && thief) {
    if (InLevelArea(thief) && Pending[1]) {
      Pending[0] = 0;
      Show(1);
      if (thief->State != ThiefState::WalkToBar) Pending[1] = 0;
      if (PictureAlpha[0] == 0) Done[0] = 1;
    } else {
      Hide(1);
      // This branch also runs before the thief has entered. Pending[1] is then still set, which
      // keeps hint 2 from starting too soon.
      if (!Pending[1]) Pending[2] = 1;
    }
    PointAt(1, thief, -48, -119);
  }
  if (Pending[2]) {
    Show(2);
    Wait(2, 0);
    // Once hint 1 has faded, Done[1] closes the block above, which would otherwise raise hint 2
    // again after its wait had ended.
    if (PictureAlpha[1] == 0) Done[1] = 1;
  } else {
    Hide(2);
  }
  HintX[2] = CursorX;
  HintY[2] = CursorY + 65;
}

// Hint 3 points at a pump while none is held, and hint 4 appears once one is held and two thieves
// have come in. Pending[5] overrides both and points at the thieves in turn.
void CHints::UpdateLevel3() {
  const bool holdsPump = InventoryCounts[kSlotPump] != 0;
  if (!holdsPump && Pending[3] && !Pending[5]) {
    for (CGameObject* pump : FirstPumps) {
      if (!pump) continue;
      Show(3);
      PointAt(3, pump, -48, -99);
      break;
    }
  } else {
    Hide(3);
  }

  // A latch: once both have been inside together, hint 4 stays wanted even if one leaves.
  if (FirstThieves[0] && FirstThieves[1] && InLevelArea(FirstThieves[0]) && InLevelArea(FirstThieves[1]))
    Pending[4] = 1;
  if (holdsPump && Pending[4] && !Pending[5])
    Show(4);
  else
    Hide(4);
  HintX[4] = 400;
  HintY[4] = 500;

  CThief* first = FirstThieves[0];
  CThief* second = FirstThieves[1];
  if (first && Pending[5]) {
    if (first->State == ThiefState::Pumped) ThiefPumped[0] = 1;
    if (second && second->State == ThiefState::Pumped) ThiefPumped[1] = 1;
    // The second thief gets the arrow only after the first has been pumped. When both have been,
    // or the first alone if there is no second, the flags are cleared and the round starts over.
    if (!ThiefPumped[0]) {
      Show(5);
      PointAt(5, first, -48, -119);
    } else if (second && !ThiefPumped[1]) {
      Show(5);
      PointAt(5, second, -48, -119);
    } else {
      ThiefPumped[0] = ThiefPumped[1] = 0;
    }
  } else {
    Hide(5);
    if (PictureAlpha[5] == 0) ThiefPumped[0] = ThiefPumped[1] = 0;
  }
}

// Hint 11 goes first and holds back the rest until it has faded. On level 9 its condition is never
// true, so with its alpha at 0 it is finished on the first update.
void CHints::UpdateLevels8And9() {
  if (!Done[11]) {
    if (CurrentLevelIndex == 8 && LevelTimeLeft > 38) {
      Pending[11] = 1;
      Show(11);
    } else {
      Hide(11);
      if (PictureAlpha[11] == 0) {
        Done[11] = 1;
        Pending[11] = 0;
      }
    }
    if (SilverPile) PointAt(11, SilverPile, -38, -84);
  }
  if (Pending[11]) return;
  if (FirstThieves[0]) {
    // Hints 12 to 15 exclude one another by testing the others' alphas. Gold is handled before
    // silver, so if both could start in the same update, hint 12 wins.
    UpdateCarrierHint(12, GoldPile, &LastGoldBar, &GoldCarrier, 13, 14, 15);
    UpdateCarrierHint(13, SilverPile, &LastSilverBar, &SilverCarrier, 12, 14, 15);
  }
  // On level 8 this hint has no time limit. On level 9 it depends on Pending[14], which timer 5
  // clears.
  UpdateLastBarHint(14, GoldPile, GoldBarPos, CurrentLevelIndex == 8 || Pending[14], 12, 13, 15, -18, -69);
  UpdateLastBarHint(15, SilverPile, SilverBarPos, true, 12, 13, 14, -48, -99);
}

// Works in two stages. While one bar is left, its index is remembered; when a thief picks that bar
// up the count falls to 0, and the remembered index tells which thief to point at.
void CHints::UpdateCarrierHint(int hint, CTreasures* pile, int32_t* lastBar, CThief** carrier, int other1, int other2,
                               int other3) {
  // Another visible hint of the group blocks this one completely, even its fading.
  if (!pile || PictureAlpha[other1] != 0 || PictureAlpha[other2] != 0 || PictureAlpha[other3] != 0) return;
  int last = -1;
  int count = CountBars(pile, &last);
  bool show = false;
  if (count == 1) {
    if (!pile->Bars[last].CarriedByWorker) *lastBar = last;
  } else if (count == 0) {
    // A remembered index from a level with more bars names no bar here: nothing to point at.
    const TreasureBar* bar = BarAt(pile, *lastBar);
    if (bar && bar->CarriedByThief && !bar->CarriedByWorker) {
      show = true;
      Show(hint);
      *carrier = FindCarriedItem(pile, *lastBar);
      if (*carrier) PointAt(hint, *carrier, -38, -99);
    }
  }
  if (!show) {
    Hide(hint);
    if (*carrier) PointAt(hint, *carrier, -38, -99);
  }
}

// Points at the last bar left, at the pile or on its cell, and stores that world position in
// barPos. When the bar is taken, the hint can still fade out at the stored place, shifted with the
// camera.
void CHints::UpdateLastBarHint(int hint, CTreasures* pile, double* barPos, bool shown, int other1, int other2,
                               int other3, int hideDx, int hideDy) {
  if (!pile || PictureAlpha[other1] != 0 || PictureAlpha[other2] != 0 || PictureAlpha[other3] != 0) return;
  int last = -1;
  int count = CountBars(pile, &last);
  if (shown && count == 1 && !pile->Bars[last].CarriedByWorker) {
    if (hint == 14 && CurrentLevelIndex == 9) Wait(hint, 5);
    Show(hint);
    const TreasureBar& bar = pile->Bars[last];
    if (bar.AtPile) {
      PointAt(hint, pile, -18, -69);
      barPos[0] = pile->X;
      barPos[1] = pile->Y;
    } else {
      double wx = CellToWorldX(bar.Col, bar.Row), wy = CellToWorldY(bar.Col, bar.Row);
      HintX[hint] = static_cast<int32_t>(wx + CameraX - 48);
      HintY[hint] = static_cast<int32_t>(wy + CameraY - 99);
      barPos[0] = wx;
      barPos[1] = wy;
    }
  } else {
    Hide(hint);
    HintX[hint] = static_cast<int32_t>(barPos[0] + CameraX + hideDx);
    HintY[hint] = static_cast<int32_t>(barPos[1] + CameraY + hideDy);
  }
}

// The state has to be tested as well, because a thief gets Pile and BarIndex when it chooses a
// target. Several may therefore name the same bar while only walking towards it.
CThief* CHints::FindCarriedItem(const CTreasures* pile, int barIndex) const {
  for (CThief* t : FirstThieves)
    if (t && t->Pile == pile && t->BarIndex == barIndex &&
        (t->State == ThiefState::Take || t->State == ThiefState::Carry))
      return t;
  return nullptr;
}

void CHints::Render() {
  if (GameState != AppState::Game || Paused) return;
  auto draw = [this](std::initializer_list<int> hints) {
    for (int h : hints) DrawHint(h);
  };
  switch (CurrentLevelIndex) {
    case 0:
      draw({0, 1, 2});
      break;
    case 1:
      draw({2});
      break;
    case 2:
      draw({7});
      break;
    case 3:
      draw({3, 4, 5});
      break;
    case 4:
      draw({6});
      break;
    case 5:
      draw({8});
      break;
    case 6:
    case 7:
      draw({9, 10});
      break;
    case 8:
    case 9:
      draw({11, 12, 13, 14, 15});
      break;
    default:
      break;
  }
}

void CHints::DrawHint(int hint) {
  // The pointer hint hangs below its anchor, the others stand above theirs. With the pointer at Y
  // 200, the anchor is 265 and the picture is drawn at 335.
  double px = HintX[hint] + 30, py = hint == 2 ? HintY[hint] + 70 : HintY[hint] - 50;
  // The guard and worker pictures are wide; keep them on screen.
  if (hint == 8 || hint == 9 || hint == 10) px = std::clamp(px, 110.0, 690.0);
  DrawSprite(HintSprites.Pictures[hint], px, py, false, true, WhiteWithAlpha(PictureAlpha[hint]));

  const uint32_t arrowColour = WhiteWithAlpha(ArrowAlpha[hint]);
  auto arrow = [&](AnimationRecord* anim, double x, double y, float angle) {
    DrawAnimatedSprite(HintSprites.Arrow, anim, x, y, FrameStep, true, true, -1.0, false, true, true, arrowColour,
                       nullptr, nullptr, nullptr, angle);
  };
  // The arrow uses the unclamped position, so it still marks the object when a wide picture has
  // been pushed inwards.
  const double x = HintX[hint], y = HintY[hint];
  if (hint == 2) {
    arrow(&ArrowAnims[hint], x, y, kArrowUpAngle);
  } else if (hint == 11) {
    arrow(&ArrowAnims[hint], x - 30, y, 0.0f);
    // A separate animation record, since drawing both arrows from one would advance it twice per
    // frame.
    arrow(&ArrowAnims[kHintCount], x + 80, y, 0.0f);
  } else if (hint >= 12) {
    arrow(&ArrowAnims[hint], x - 30, y, 0.0f);
  } else {
    arrow(&ArrowAnims[hint], x, y, 0.0f);
  }
}
