// The mouse turned into game events: taking pickups, the bomb, and the click that hits what lies under the
// pointer front to back; the points, combos and rewards they earn and the bonuses hit objects release.
#include <cmath>
#include <cstring>

#include "gameplay/Effects.h"
#include "gameplay/GameLoop.h"
#include "gameplay/SoundEvents.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/objects/Bonus.h"
#include "world/objects/Guard.h"
#include "world/objects/House.h"
#include "world/objects/Items.h"
#include "world/objects/Lake.h"
#include "world/objects/Rock.h"
#include "world/objects/Thief.h"
#include "world/objects/Tree.h"
#include "world/objects/Worker.h"

namespace {

// Applies the pointer's pick, bomb and click to the map objects. PickUnderCursor looks for
// something to take, updates the cursor and then acts on its answer; ExplodeBomb and ProcessClick
// serve the requests the cursor left. Both run through Objects, let each object decide whether it
// was struck, and add effects, points and combos according to its type. A struck object asks for a
// bonus through the BonusRequest globals, which are served at once, before the next object can
// overwrite them. HitPower carries the strength of a click and is set to -1 when ProcessClick
// ends.
bool IsCharacter(ObjectType t) { return t == ObjectType::Thief || t == ObjectType::Worker || t == ObjectType::Guard; }

}  // namespace

// CanTake has to be settled before Cursor.Update, which needs it to choose the pointer's kind, and
// TakeClick is read after it. Something is taken when both agree.
void CGameLoop::PickUnderCursor() {
  Cursor.CanTake = 0;
  CGameObject* takeable = nullptr;
  size_t takeableIndex = 0;
  CGameObject* rock = nullptr;
  // Nothing can be picked while a hit is charging, or while ChargePower is -1.
  if (Cursor.ChargePower == 0) {
    // There is no early exit, so where several objects lie under the pointer the last one in
    // creation order is kept, for takeables and rocks alike.
    for (size_t i = 0; i < Objects.size(); ++i) {
      bool pickable = false;
      if (!Objects[i]->PickTest(CursorHitRect.left, CursorHitRect.top, CursorHitRect.right, CursorHitRect.bottom,
                                &pickable))
        continue;
      if (pickable) {
        takeable = Objects[i];
        takeableIndex = i;
      } else {
        rock = Objects[i];
      }
    }
  }
  // A rock never is taken, but one standing in front blocks the pick behind it.
  if (takeable && !(rock && rock->Depth > takeable->Depth)) Cursor.CanTake = 1;
  // Forgets a blocked object, so that a click cannot take it further down. A rock at depth 12
  // blocks an item at 10; at equal depths the item stays takeable.
  if (!Cursor.CanTake) takeable = nullptr;

  // takeable and its index were found before this call and are used after it, so Update must not
  // add or remove map objects.
  Cursor.Update();
  Hints.Pending[5] = Cursor.Kind == kCursorWithPump;  // the pump hint shows while a pump is in hand

  if (!Cursor.TakeClick || !takeable) return;
  Cursor.StrongClickCount = 0;
  if (takeable->TypeId == ObjectType::Item) {
    auto* item = static_cast<CItems*>(takeable);
    const int slot = SlotOfItemCode(item->Code);
    if (slot >= 0) ++InventoryCounts[slot];
    // The item is deleted below, so a hint still pointing at it has to let go first.
    for (CGameObject*& pump : Hints.FirstPumps)
      if (pump == item) pump = nullptr;
    PlaySoundOnce(kSoundGetitemfrommap);
  } else if (takeable->TypeId == ObjectType::Bonus) {
    auto* bonus = static_cast<CBonus*>(takeable);
    // A bonus without points is removed with no score and no sound.
    if (bonus->Points > 0) {
      AddFlyScore(bonus->Points, bonus->X, bonus->Y);
      GameScore += bonus->Points;
      PlaySoundOnce(bonus->Code == kCodeAngryFish ? kSoundGetangryfish
                    : bonus->Code == kCodeTurtle  ? kSoundGetturtle
                                                  : kSoundGetscorebonus);
    }
  }
  DestroyObjectAt(takeableIndex);
}

// Must follow directly on the Hit or Explode that raised the request, since source is the object
// charged with the bonus. A bonus whose Init fails is dropped without lowering LevelBonusCount.
// The angry fish does not lower it either, though it counts in the source's BonusCount.
void CGameLoop::ServeBonusRequest(CGameObject* source) {
  if (!BonusRequest) return;
  // The lake's own fish comes also when the level has no bonuses left.
  if (LevelBonusCount <= 0 && BonusRequestKind != kCodeAngryFish) return;
  auto* bonus = new CBonus();
  bonus->SourceObject = source;
  if (bonus->Init(BonusRequestCol, BonusRequestRow, BonusRequestKind) == 0) {
    Objects.push_back(bonus);
    if (BonusRequestKind == kCodeAngryFish)
      ShowMessage(16);
    else
      --LevelBonusCount;
    ++source->BonusCount;
  } else {
    delete bonus;
  }
  BonusRequest = 0;
}

void CGameLoop::SpawnHouseEffects(CHouseItem* house, int power) {
  const int layer = EffectLayer(house->Depth + 1);
  // Two effects per kind of house, intact first: kind 2 uses offset 4, or 5 once destroyed. State
  // is read here, so the hit must already have been applied.
  const int pieces = kEffectHousePieces1 + 2 * HouseKind(house->Code) + (house->State == HouseDestroyed ? 1 : 0);
  Spawn(pieces, power, house->X, house->Y, layer, house);
  Spawn(kEffectHouseDust, power, house->X, house->Y, layer, house);
}

void CGameLoop::ExplodeBomb() {
  if (!Cursor.BombRequest) return;
  Cursor.BombRequest = 0;
  // Drops a request left from earlier, which would otherwise be served for the first object the
  // blast reaches.
  BonusRequest = 0;
  const int col = ScreenToCellCol(CursorX, CursorY);
  const int row = ScreenToCellRow(CursorX, CursorY);
  const double bx = CursorX - CameraX + 48;
  const double by = CursorY - CameraY + 24;
  Spawn(kEffectExplosion, HitPower, bx, by, ObjectGridSize + row - col + 51, nullptr);
  // Zeroed for each bomb, so the combo counts the thieves of a single blast.
  Cursor.BombComboCount = 0;
  const int px = static_cast<int>(bx);
  const int py = static_cast<int>(by);
  const double cx = CellToWorldX(col, row);
  const double cy = CellToWorldY(col, row);

  // Walked by index because ServeBonusRequest may append to Objects, which would invalidate an
  // iterator. The size is read anew each time, so a new bonus is visited in the same pass.
  for (size_t i = 0; i < Objects.size(); ++i) {
    CGameObject* object = Objects[i];
    if (!object->Explode(px, py)) continue;
    // Measured from the world position of the cell under the pointer, not from the exact blast
    // point. The test for exactly 4 pays the 300 once, however many more thieves follow.
    if (object->TypeId == ObjectType::Thief && std::hypot(object->X - cx, object->Y - cy) < BlastInnerRadius) {
      if (++Cursor.BombComboCount == 4) {
        ShowMessage(1);
        GameScore += 300;
        PlaySoundOnce(kSoundComboBomb);
      }
    }
    ServeBonusRequest(object);
    const int layer = EffectLayer(object->Depth + 1);
    switch (object->TypeId) {
      case ObjectType::House:
        SpawnHouseEffects(static_cast<CHouseItem*>(object), HitPower);
        break;
      case ObjectType::Rock: {
        auto* rock = static_cast<CRockItem*>(object);
        // Pieces fly just from a rock that this test finds blasted but not yet ruined.
        if (rock->State != RockRuined && rock->Blasted) {
          Spawn(kEffectRockPieces, HitPower, rock->X, rock->Y, layer, rock);
          Spawn(kEffectRockDust, HitPower, rock->X, rock->Y, layer, rock);
        }
        break;
      }
      case ObjectType::Lake:
        Spawn(kEffectLakeSplash, HitPower, object->X, object->Y, layer, nullptr);
        PlaySoundOnce(kSoundLakesplash);
        break;
      case ObjectType::Tree: {
        auto* tree = static_cast<CTreeItem*>(object);
        if (tree->State == TreeFalling) {
          Spawn(kEffectTreeBlastLeaves1 + TreeKind(tree->Code), HitPower, tree->X, tree->Y, layer, tree);
          Spawn(kEffectTreeLeaves, 1000, tree->X, tree->Y, layer, tree);
        } else if (tree->State == TreeStanding) {
          // The outer ring only shook it, with the power the tree kept.
          Spawn(kEffectTreeLeaves, static_cast<int>(tree->SwayPower), tree->X, tree->Y, layer, tree);
        }
        break;
      }
      default:
        break;
    }
  }
}

void CGameLoop::ProcessClick(RECT rect) {
  ClearSoundEvents();
  BonusRequest = 0;
  // Both tools replace the charged power, and the boxing glove wins if both are requested. Its 63
  // counts as a full hit; the hammer's 34 earns 10 per thief and stays below the strong limit of
  // 45.
  const bool box = Cursor.BoxRequest != 0;
  const bool hammer = Cursor.HammerRequest != 0;
  if (box)
    HitPower = 63;
  else if (hammer)
    HitPower = 34;

  int charactersHit = 0;
  bool workerOrGuardHit = false;
  int thievesHit = 0;
  int strongThieves = 0;

  // With -1 there is no hit to apply, but the sounds and tool requests after this block are still
  // dealt with.
  if (HitPower >= 0) {
    if (Cursor.CanTake) {
      Cursor.StrongClickCount = 0;
    } else {
      bool treeHit = false;
      bool weakThiefHit = false;
      const int w = ObjectGridSize;
      // Goes from front to back: with a grid of 60, from depth 120 down to -9. An object is
      // reached in the pass whose d equals its Depth.
      for (int d = 2 * w; d >= -9; --d) {
        for (size_t i = 0; i < Objects.size(); ++i) {
          CGameObject* object = Objects[i];
          if (object->Depth != d) continue;
          // Once a tree is struck, the hit passes through to characters alone, so a thief behind
          // it can be caught but a house there is spared. The test stands before Hit so that a
          // spared object is not asked at all.
          if (treeHit && !IsCharacter(object->TypeId)) continue;
          if (!object->Hit(rect.left, rect.top, rect.right, rect.bottom, HitPower)) continue;
          ServeBonusRequest(object);
          const int layer = EffectLayer(object->Depth);
          switch (object->TypeId) {
            case ObjectType::Thief: {
              // thievesHit is still 0 for the first thief alone, so the combo counts clicks: one
              // punch through three thieves adds 1, and the fifth such punch pays 300.
              if (thievesHit == 0 && box && ++Cursor.BoxComboCount == 5) {
                Cursor.BoxComboCount = 0;
                ShowMessage(6);
                GameScore += 300;
                PlaySoundOnce(kSoundComboBoxing);
              }
              if (thievesHit == 0 && hammer && ++Cursor.HammerComboCount == 5) {
                Cursor.HammerComboCount = 0;
                ShowMessage(7);
                GameScore += 200;
                PlaySoundOnce(kSoundComboHammer);
              }
              ++thievesHit;
              ++charactersHit;
              if (CurrentLevelIndex == 1 && !StrongHitSeen && !box && !hammer && HitPower >= 0 && HitPower < 45)
                Hints.Pending[2] = 1;
              const int points = ThiefHitPoints(HitPower);
              // A thief struck at 50 earns 20 and counts as strong; at exactly 45 he earns 10 and
              // counts as weak.
              if (HitPower > 45) {
                StrongHitSeen = true;
                ++strongThieves;
              } else {
                weakThiefHit = true;
              }
              GameScore += points;
              AddFlyScore(points, object->X, object->Y);
              break;
            }
            case ObjectType::Worker:
            case ObjectType::Guard:
              ++charactersHit;
              workerOrGuardHit = true;
              break;
            case ObjectType::Tree: {
              auto* tree = static_cast<CTreeItem*>(object);
              treeHit = true;
              // Only birds still flying from an earlier hit sound along; these leaves may release new ones.
              if (!BirdList.empty()) SoundEvents[kEventBirds] = 1;
              if (tree->State == TreeStanding) Spawn(kEffectTreeLeaves, HitPower, tree->X, tree->Y, layer, tree);
              // One item per strong hit, the first hidden coming out first. It is already in
              // Objects, so leaving the tree's list and changing State is enough.
              if (HitPower > 45 && !tree->HiddenItems.empty()) {
                CItems* item = tree->HiddenItems.front();
                tree->HiddenItems.erase(tree->HiddenItems.begin());
                item->State = ItemJumping;
                Spawn(kEffectDropSparkles, HitPower, item->X, item->Y, EffectLayer(item->Depth + 50), nullptr);
                ++Hints.TreeItemsReleased;
              }
              break;
            }
            case ObjectType::House:
              SpawnHouseEffects(static_cast<CHouseItem*>(object), HitPower);
              // Just the full 63 pays these 5 points, which a punch of the glove reaches too.
              if (HitPower == 63) {
                GameScore += 5;
                AddFlyScore(5, object->X, object->Y);
                Hints.Pending[7] = 0;
              }
              break;
            case ObjectType::Rock: {
              auto* rock = static_cast<CRockItem*>(object);
              if (rock->State != RockRuined) Spawn(kEffectRockDust, HitPower, rock->X, rock->Y, layer, rock);
              if (HitPower == 63) {
                GameScore += 5;
                AddFlyScore(5, rock->X, rock->Y);
              }
              break;
            }
            case ObjectType::Lake:
              Spawn(kEffectLakeSplash, HitPower, CursorX - CameraX + 48, CursorY - CameraY + 24, layer, nullptr);
              PlaySoundOnce(kSoundLakesplash);
              if (HitPower == 63) {
                GameScore += 5;
                AddFlyScore(5, object->X, object->Y);
              }
              break;
            default:
              break;
          }
          // At most one object per depth, apart from the characters right after a tree.
          if (!(treeHit && charactersHit == 0)) break;
        }
      }
      if (weakThiefHit) Cursor.StrongClickCount = 0;
      // A click that strikes no thief strongly, a miss included, ends the run of strong clicks,
      // and so does the glove.
      if (strongThieves == 0 || box) Cursor.StrongClickCount = 0;
    }
  }

  if (strongThieves > 0 && (CurrentLevelIndex == 0 || CurrentLevelIndex == 1)) Hints.Pending[2] = 0;
  // One character hit, and that one a worker or guard, means no thief was caught. Shown once per
  // level, as StartLevel clears the flag.
  if (!Message13Shown && charactersHit == 1 && workerOrGuardHit && HitPower > 45 && !box) {
    ShowMessage(13);
    Message13Shown = true;
  }
  // Five strong clicks in a row pay 300. If the fifth also catches three thieves, both rewards are
  // paid, 500 in all, but message 14 gives way to message 15.
  if (strongThieves > 0 && !box) {
    if (++Cursor.StrongClickCount == 5) {
      Cursor.StrongClickCount = 0;
      GameScore += 300;
      PlaySoundOnce(kSoundCombo5out);
      if (strongThieves < 3) ShowMessage(14);
    }
  }
  // Counts the thieves of this one click: three caught at power 50 bring 3 times 20 plus 200, so
  // 260.
  if (strongThieves >= 3 && !box) {
    ShowMessage(15);
    GameScore += 200;
    PlaySoundOnce(kSoundCombo3out);
  }
  // Reset after the last test that reads it, so the same hit is not applied again on the next
  // call.
  HitPower = -1;
  // Plays the events gathered since ClearSoundEvents at the top, so it has to come after the whole
  // scan.
  PlayEventSounds(TornadoHitFlag);
  Cursor.BoxRequest = Cursor.HammerRequest = 0;
  PlayPrioritySound();
}
