// Construction, the start of a game and of a level, and the level build.
#include "gameplay/GameLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/GE_Render.h"
#include "engine/GE_Sound.h"
#include "engine/GE_String.h"
#include "gameplay/Effects.h"
#include "gameplay/FlyScore.h"
#include "gameplay/InitGame.h"
#include "gameplay/Messages.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "platform/time/time.h"
#include "playerdata/SettingsFolder.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"
#include "world/objects/Fence.h"
#include "world/objects/Guard.h"
#include "world/objects/House.h"
#include "world/objects/Items.h"
#include "world/objects/Lake.h"
#include "world/objects/Rock.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"
#include "world/objects/Tree.h"
#include "world/objects/Worker.h"

// Sets up play and fills a level's map. StartGame loads the definitions once and then calls
// StartLevel, which a later level calls again on its own. StartLevel first tears the old level
// down, then has the object grid turned into objects, items hidden in the trees and thieves added.
// While objects are created they raise the Need flags of InitGame, and InitGame->Init runs after
// the last of them, when the flags are complete. Objects owns what is on the map; Trees, the
// trees' HiddenItems and the hint pointers just refer to it, so they have to be cleared along with
// it.
CGameLoop GameLoop;

namespace {

constexpr const char* kInterfaceIni = "data\\config\\interface.ini";
constexpr const char* kStringTable = "data\\config\\unistring.uini";

// The item each draw of HideItemsInTrees stands for; the counts to hide are kept in item-slot order.
constexpr int32_t kHiddenItemCodes[kItemSlots] = {kCodeTorch,   kCodePump, kCodeBomb,    kCodeBox,     kCodeHammer,
                                                  kCodeTornado, kCodeBell, kCodeWhistle, kCodeSpeaker, kCodeFlute};

void SeedFromClock() { plat::srand(static_cast<unsigned>(plat::time())); }

}  // namespace

// The comparison is strict, so a whole step leaves no empty remainder: 2.5 gives 1, 1, 0.5, while
// 2.0 gives 1, 1 and not 1, 1, 0.
std::vector<double> CutIntoSubSteps(double frameStep) {
  std::vector<double> steps;
  double t = frameStep;
  while (t > 1.0) {
    steps.push_back(1.0);
    t -= 1.0;
  }
  steps.push_back(t);
  return steps;
}

// Rounding down after adding 1 gives a share whose total exceeds the bonus count: 10 bonuses over
// 4 houses and rocks is 3.5, so 3 each, room for 12. With at least as many houses and rocks as
// bonuses the share is a flat 3.
int32_t ShareBonuses(int32_t bonusCount, int32_t houseRockCount) {
  if (houseRockCount >= bonusCount) return 3;
  // Without houses or rocks nothing drops bonuses; the count comes from the pack, so keep the share an int.
  if (houseRockCount <= 0) return 3;
  // The cap is applied while the value is still a double; 2147483647 bonuses over one house would
  // give 2147483648, which does not fit the int.
  return static_cast<int32_t>(std::min(static_cast<double>(bonusCount) / houseRockCount + 1.0, 2147483647.0));
}

// Both limits of the middle band belong to it: 21 earns 5, 22 and 45 earn 10, 46 earns 20.
int32_t ThiefHitPoints(int32_t power) {
  if (power > 45) return 20;
  if (power >= 22) return 10;
  return 5;
}

// A plain cast would round towards zero; floor sends a depth of -0.5 to layer -1, not 0.
int EffectLayer(double depth) { return static_cast<int>(std::floor(depth)); }

CGameLoop::CGameLoop() {
  SeedFromClock();
  char text[64] = {};
  // A missing key falls back to -0.1, given as text because the profile call returns text that is
  // parsed afterwards.
  GetPrivateProfileStringA("FlyScore", "vy", "-0.1", text, sizeof text, kInterfaceIni);
  FlyScoreVy = plat::ParseDouble(text);
  for (int i = 0; i < kMessageCount; ++i) {
    // The keys count from 1 while the array counts from 0, so Message1 lands in Messages[0];
    // ShowMessage undoes the same shift.
    char key[16];
    std::snprintf(key, sizeof key, "Message%d", i + 1);
    ReadUiniString("Messages", key, u"PLAY", Messages[i], kMessageLength, kStringTable);
  }
  ReadShowHints();
}

void CGameLoop::ReadShowHints() {
  // The profile store makes the settings folder when it is first used, which may come after this object is
  // built; until then the switch is read again when play begins.
  showHintsRead_ = !SettingsFolder.empty();
  const std::string config = SettingsFolder + "Config.ini";
  // Hints are on unless the file says 0, since a missing file or key reads as 1.
  ShowHints = GetPrivateProfileIntA("CONFIG", "ShowHints", 1, config.c_str()) != 0;
}

CGameLoop::~CGameLoop() {
  // ReleaseGame leaves the floating scores and message letters alone, so they are freed separately
  // here.
  ReleaseGame();
  for (CFlyScore* score : FlyScores) delete score;
  FlyScores.clear();
  FreeMessages(MessageLetters, MessageQueue);
}

// InitGame and Particles are overwritten without a check, so ReleaseGame has to come between two
// calls. Both exist before StartLevel, which uses InitGame to collect what the level needs.
int CGameLoop::StartGame() {
  // The definitions and the first level read a thousand keys: one version of each file, checked once.
  plat::ini::ReadBatch batch;
  if (!showHintsRead_) ReadShowHints();
  Cursor.Init(400, 300, 0);
  InitGame = new CInitGame();
  Particles = new CGameParticles();
  Particles->Init(0, 0, 0);
  InitGame->LoadObjectDefinitions();
  InitGame->LoadAnimations();
  StartLevel();
  return 0;
}

void CGameLoop::StartLevel() {
  plat::ini::ReadBatch batch;
  // A game-over tune must not run on into the next level.
  GE_Sound::StopAllEffects();
  Cursor.Reset();
  // From here until Hints.Reset the hint pointers may refer to deleted objects. The reset must
  // also come before BuildLevel, because CreateObject fills just the pointers that are null.
  DestroyObjects();
  for (CFlyScore* score : FlyScores) delete score;
  FlyScores.clear();
  ResetMessages(MessageLetters, MessageQueue);
  if (LoadingStepHook) LoadingStepHook(3);
  SeedFromClock();
  GoldTotal = SilverTotal = 0;
  LeftArrowAlpha = RightArrowAlpha = 0;
  CGameParticles::Clear();
  Hints.Reset();
  Message13Shown = StrongHitSeen = false;

  if (InitGame) {
    CInitGame& g = *InitGame;
    // Cleared before the build, since CreateObject and HideItemsInTrees can raise these flags but
    // do not lower them; otherwise the needs of the previous level would add up with this one's.
    std::fill(std::begin(g.NeedTree), std::end(g.NeedTree), false);
    std::fill(std::begin(g.NeedHouse), std::end(g.NeedHouse), false);
    std::fill(std::begin(g.NeedFence), std::end(g.NeedFence), false);
    std::fill(std::begin(g.NeedItem), std::end(g.NeedItem), false);
    std::fill(std::begin(g.NeedRock), std::end(g.NeedRock), false);
    g.NeedGoldPile = g.NeedSilverPile = g.NeedWorker = g.NeedWorker2 = g.NeedLake = false;
    g.NeedGuard = true;  // the whistle and the bell can bring guards into any level
    g.BonusesNeeded = LevelBonusCount > 0;
    g.MenuMode = GameState == Menu;
  }
  // Back to the plain worker for each level; a second worker or a bell, lying or hidden, switches
  // it during the build.
  WorkerKind = kCodeWorker;
  // The order matters: thieves follow the map objects in Objects, and InitGame->Init comes after
  // both, once the Need flags are final.
  BuildLevel();
  CreateThieves();
  if (InitGame) InitGame->Init(0, 0, 0);
  if (LoadingStepHook) LoadingStepHook(11);
  Cursor.Kind = kCursorGeneral;

  // The level that teaches the workers starts with two bars of the first gold pile lying loose.
  if (CurrentLevelIndex == 5) {
    // Stops at the first gold pile in creation order. With that pile at (40, 40), its bars move to
    // (30, 30) and (40, 49), and AtPile 0 marks them as no longer on it.
    for (CGameObject* object : Objects) {
      if (object->TypeId != ObjectType::Treasures) continue;
      auto* pile = static_cast<CTreasures*>(object);
      if (pile->Code != kCodeGoldPile) continue;
      // A pile of one bar (the pack decides) lays out only that one.
      if (pile->Bars.size() >= 1) {
        pile->Bars[0].Col = pile->Col - 10;
        pile->Bars[0].Row = pile->Row - 10;
        pile->Bars[0].AtPile = 0;
      }
      if (pile->Bars.size() >= 2) {
        pile->Bars[1].Col = pile->Col;
        pile->Bars[1].Row = pile->Row + 9;
        pile->Bars[1].AtPile = 0;
      }
      break;
    }
  }
}

int CGameLoop::BuildLevel() {
  Trees.clear();
  HouseRockCount = 0;
  const int w = ObjectGridSize;
  if (pObjectGrid) {
    // The grid is stored row by row: with a size of 60, column 3 of row 2 is cell 123. Items are
    // hidden after the whole grid is read, when Trees is complete, and the bonus share likewise
    // waits for the final HouseRockCount.
    for (int row = 0; row < w; ++row)
      for (int col = 0; col < w; ++col) CreateObject(col, row, pObjectGrid[row * w + col]);
  }
  HideItemsInTrees();
  BonusesPerObject = ShareBonuses(LevelBonusCount, HouseRockCount);
  return 0;
}

// Works in two passes over the code: the first picks the class, the second records what the level
// now contains. An object whose Init fails is deleted between them, so it raises no Need flag,
// adds no bars to the totals and becomes no hint target. Codes outside the list leave the cell
// empty.
void CGameLoop::CreateObject(int col, int row, int code) {
  CGameObject* object = nullptr;
  if (IsTreeCode(code)) {
    object = new CTreeItem();
  } else if (IsHouseCode(code)) {
    ++HouseRockCount;  // counted even when the house does not fit
    object = new CHouseItem();
  } else if (IsRockCode(code)) {
    ++HouseRockCount;
    object = new CRockItem();
  } else if (code == kCodeLake1) {
    object = new CLakeItem();
  } else if (IsFenceCode(code)) {
    object = new CFence();
  } else if (IsTreasureCode(code)) {
    object = new CTreasures();
  } else if (IsItemCode(code)) {
    object = new CItems();
  } else if (IsWorkerCode(code)) {
    object = new CWorker();
  } else if (code == kCodeGuard) {
    object = new CGuard();
  } else {
    return;
  }
  if (object->Init(col, row, code) != 0) {
    delete object;
    return;
  }
  Objects.push_back(object);

  CInitGame* g = InitGame;
  if (IsTreeCode(code)) {
    auto* tree = static_cast<CTreeItem*>(object);
    Trees.push_back(tree);
    if (!Hints.FirstTree) Hints.FirstTree = tree;
    if (g) g->NeedTree[TreeKind(code)] = true;
  } else if (IsHouseCode(code)) {
    if (!Hints.FirstHouse) Hints.FirstHouse = object;
    // Flags pair each house with its mirrored picture: House1, House1R, House2, ...
    if (g) g->NeedHouse[HouseKind(code) * 2 + (IsMirroredHouseCode(code) ? 1 : 0)] = true;
  } else if (IsRockCode(code)) {
    if (g) g->NeedRock[RockKind(code)] = true;
  } else if (code == kCodeLake1) {
    if (g) g->NeedLake = true;
  } else if (IsFenceCode(code)) {
    if (g) g->NeedFence[FenceKind(code)] = true;
  } else if (IsTreasureCode(code)) {
    auto* pile = static_cast<CTreasures*>(object);
    if (code == kCodeGoldPile) {
      GoldTotal += pile->BarCount;
      if (!Hints.GoldPile) Hints.GoldPile = pile;
      if (g) g->NeedGoldPile = true;
    } else {
      SilverTotal += pile->BarCount;
      if (!Hints.SilverPile) Hints.SilverPile = pile;
      if (g) g->NeedSilverPile = true;
    }
  } else if (IsWorkerCode(code)) {
    if (!Hints.FirstWorker) Hints.FirstWorker = object;
    // Two workers, a second worker or a bell anywhere make the whole level use the second worker's set.
    if (code == kCodeWorker2 && g) g->NeedWorker2 = true;
    if (g && (g->NeedWorker || g->NeedWorker2)) WorkerKind = kCodeWorker2;
    // Raised after the check above so that the first plain worker does not count itself; the next
    // worker finds the flag set and switches WorkerKind.
    if (code == kCodeWorker && g) g->NeedWorker = true;
  } else if (code == kCodeGuard) {
    if (!Hints.FirstGuard) Hints.FirstGuard = static_cast<CGuard*>(object);
    if (g) g->NeedGuard = true;
  } else {
    auto* item = static_cast<CItems*>(object);
    item->State = ItemLying;
    if (code == kCodePump) {
      // Takes the first free entry; once the array is full, further pumps are simply not recorded.
      for (CGameObject*& pump : Hints.FirstPumps) {
        if (pump) continue;
        pump = item;
        break;
      }
    }
    if (code == kCodeBell) WorkerKind = kCodeWorker2;
    const int slot = SlotOfItemCode(code);
    if (g && slot >= 0) g->NeedItem[slot] = true;
  }
}

// Draws a random tree and a random kind until as many items are placed as LevelItemCounts adds up
// to. A draw of a used-up kind costs nothing and is repeated while other kinds remain. A level
// without trees hides nothing.
void CGameLoop::HideItemsInTrees() {
  if (Trees.empty()) return;
  // Working copy, so that the level's own counts stay intact. It is indexed by item slot, whereas
  // k indexes kHiddenItemCodes, hence the conversions through SlotOfItemCode.
  int32_t left[kItemSlots];
  for (int i = 0; i < kItemSlots; ++i) left[i] = LevelItemCounts[i];
  auto total = [] {
    int64_t sum = 0;
    for (int32_t n : LevelItemCounts) sum += n;
    return sum;
  };
  auto anyLeft = [&left] {
    for (int32_t n : left)
      if (n > 0) return true;
    return false;
  };
  // Hides one item of kind k in the tree; false when none of that kind is left or its Init failed.
  auto hide = [this, &left](int k, CTreeItem* tree) {
    const int code = kHiddenItemCodes[k];
    const int slot = SlotOfItemCode(code);
    if (left[slot] <= 0) return false;
    // Taken off before Init, so an item that fails is given up and not tried again.
    --left[slot];
    auto* item = new CItems();
    item->SourceObject = tree;
    if (item->Init(tree->Col, tree->Row, code) != 0) {
      delete item;
      return false;
    }
    item->State = ItemHidden;
    if (InitGame) InitGame->NeedItem[slot] = true;
    Objects.push_back(item);
    // The tree holds a plain pointer in the order of hiding; Objects keeps the ownership.
    tree->HiddenItems.push_back(item);
    if (code == kCodeBell) WorkerKind = kCodeWorker2;
    return true;
  };

  for (int64_t i = 0; i < total();) {
    CTreeItem* tree = Trees[plat::rand() % static_cast<int>(Trees.size())];
    const int k = plat::rand() % kItemSlots;
    // Read before hide lowers the count, so a bomb whose Init failed still brings its box.
    const bool attempted = left[SlotOfItemCode(kHiddenItemCodes[k])] > 0;
    bool placed = hide(k, tree);
    if (placed) ++i;
    // A bomb takes a box into the same tree while boxes are left.
    if (kHiddenItemCodes[k] == kCodeBomb && attempted && hide(3, tree)) {
      ++i;
      placed = true;
    }
    // Lets the loop end when items were given up. With 3 wanted and one failed, i stops at 2 with
    // nothing left; the next draw places nothing and raises it to 3.
    if (!placed && !anyLeft()) ++i;
  }
}

int CGameLoop::CreateThieves() {
  ThiefSerial = 0;
  for (int i = 0; i < LevelThiefCount; ++i) {
    auto* thief = new CThief();
    // ThiefSerial goes up after a successful Init, so the first thief is set up with 0 and failed
    // ones leave no gap.
    if (thief->Init(0, 0, kCodeThief) != 0) {
      delete thief;
      continue;
    }
    Objects.push_back(thief);
    ++ThiefSerial;
    for (CThief*& first : Hints.FirstThieves) {
      if (first) continue;
      first = thief;
      break;
    }
  }
  return 0;
}

void CGameLoop::ReleaseGame() {
  // StartGame creates InitGame and Particles together, so one check covers both. A repeated call,
  // as from the destructor, finds null and an empty Objects.
  if (InitGame) {
    InitGame->ReleaseTextures();
    delete InitGame;
    InitGame = nullptr;
    CGameParticles::Clear();
    delete Particles;
    Particles = nullptr;
  }
  DestroyObjects();
  GE_Render::ClearDrawQueue();
}

void CGameLoop::DestroyObjects() {
  for (CGameObject* object : Objects) delete object;
  Objects.clear();
  Trees.clear();
}

void CGameLoop::DestroyObjectAt(size_t index) {
  CGameObject* object = Objects[index];
  // Erasing keeps the others in creation order, which updates and hit tests follow. Later objects
  // move down one place, so indexes kept by a caller go stale.
  Objects.erase(Objects.begin() + static_cast<std::ptrdiff_t>(index));
  if (object->TypeId == ObjectType::Tree) std::erase(Trees, static_cast<CTreeItem*>(object));
  delete object;
}

void CGameLoop::ShowMessage(int number) {
  if (number < 1 || number > kMessageCount) return;
  ::ShowMessage(MessageLetters, MessageQueue, LettersShown, Messages[number - 1], kMessageX, kMessageY,
                kMessageDuration);
}

void CGameLoop::AddFlyScore(double x, double y) {
  FlyScores.push_back(new CFlyScore(GameFlyScoreParams(TextBuffer, x, y)));
}

void CGameLoop::AddFlyScore(int points, double x, double y) {
  // The other overload takes its text from TextBuffer, so the number must be written there first,
  // replacing what it held.
  std::snprintf(TextBuffer, sizeof TextBuffer, "%d", points);
  AddFlyScore(x, y);
}

void CGameLoop::Spawn(int kind, int power, double x, double y, int layer, const CGameObject* shapeOf) {
  if (!Particles) return;
  const PlacementRecord* placement = nullptr;
  const std::vector<RECT>* rects = nullptr;
  // Placement and rectangles are passed for trees, houses and rocks; for other types, or without
  // an object, both stay null. They point into the object itself, so it must still exist during
  // the call.
  if (shapeOf) {
    switch (shapeOf->TypeId) {
      case ObjectType::Tree:
        placement = &static_cast<const CTreeItem*>(shapeOf)->Placement;
        rects = &static_cast<const CTreeItem*>(shapeOf)->HitRects;
        break;
      case ObjectType::House:
        placement = &static_cast<const CHouseItem*>(shapeOf)->Placement;
        rects = &static_cast<const CHouseItem*>(shapeOf)->HitRects;
        break;
      case ObjectType::Rock:
        placement = &static_cast<const CRockItem*>(shapeOf)->Placement;
        rects = &static_cast<const CRockItem*>(shapeOf)->HitRects;
        break;
      default:
        break;
    }
  }
  Particles->Spawn(kind, power, x, y, layer, placement, rects);
}
