// The items in use: the tornadoes and the stampede that sweep the map every frame, and the requests the
// cursor left for this frame (tornado, whistle, bell, speaker, flute, pump, torch). The bomb, box and hammer
// are applied by the bomb and the click.
#include <cmath>
#include <cstdio>

#include "gameplay/Effects.h"
#include "gameplay/GameLoop.h"
#include "gameplay/SoundEvents.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Elephant.h"
#include "world/objects/Guard.h"
#include "world/objects/House.h"
#include "world/objects/Lake.h"
#include "world/objects/Rock.h"
#include "world/objects/Thief.h"
#include "world/objects/Tornado.h"
#include "world/objects/Tree.h"
#include "world/objects/Worker.h"

namespace {

// The piece list belongs to the house kind, so debris from another house of the same kind also
// counts.
bool PiecesOfHouseKindSettled(const CHouseItem& house) { return HousePieceList[HouseKind(house.Code)][1].empty(); }

// A guard or worker called in from a free edge cell; null when there is none or it does not fit.
template <class T>
T* CallIn(int code) {
  POINT cell = {0, 0};
  // A negative result means no entry cell was found, and nothing has been allocated yet. On
  // success the caller owns the new character and must put it into Objects.
  if (PickEdgeEntryPoint(&cell, -1) < 0) return nullptr;
  auto* character = new T();
  if (character->Init(cell.x, cell.y, code) != 0) {
    delete character;
    return nullptr;
  }
  character->CalledIn = 1;
  return character;
}

}  // namespace

// Each request is a flag that is cleared here, so one use acts in one frame. Several requests may
// be served in the same call, in the order below, and those aimed at a place use the cursor
// position of this frame.
void CGameLoop::ApplyItemRequests() {
  if (Cursor.TornadoRequest) {
    Cursor.TornadoRequest = 0;
    auto* tornado = new CTornado();
    // The pointer is converted to a grid cell. Objects takes the tornado over only when Init
    // returns 0; otherwise it is deleted here.
    if (tornado->Init(ScreenToCellCol(CursorX, CursorY), ScreenToCellRow(CursorX, CursorY), kCodeTornado) == 0)
      Objects.push_back(tornado);
    else
      delete tornado;
  }

  if (Cursor.WhistleRequest) {
    Cursor.WhistleRequest = 0;
    ShowMessage(11);
    // Each guard finds its own entry cell, so when some calls fail the rest still arrive and fewer
    // than five may come.
    for (int i = 0; i < 5; ++i)
      if (CGuard* guard = CallIn<CGuard>(kCodeGuard)) Objects.push_back(guard);
  }

  // The same call as the whistle with another crew: up to one guard and three workers.
  if (Cursor.BellRequest) {
    Cursor.BellRequest = 0;
    ShowMessage(11);
    if (CGuard* guard = CallIn<CGuard>(kCodeGuard)) Objects.push_back(guard);
    for (int i = 0; i < 3; ++i)
      if (CWorker* worker = CallIn<CWorker>(kCodeWorker)) Objects.push_back(worker);
  }

  if (Cursor.SpeakerRequest) {
    Cursor.SpeakerRequest = 0;
    const int col = ScreenToCellCol(CursorX, CursorY);
    const int row = ScreenToCellRow(CursorX, CursorY);
    // Distances are measured from the world position of the cell under the pointer, not from the
    // pointer itself.
    const double sx = CellToWorldX(col, row);
    const double sy = CellToWorldY(col, row);
    for (size_t i = 0; i < Objects.size(); ++i) {
      CGameObject* object = Objects[i];
      // The speaker borrows the inner blast radius as its reach; an object exactly at that
      // distance is out of it.
      if (std::hypot(object->X - sx, object->Y - sy) >= BlastInnerRadius) continue;
      if (object->TypeId == ObjectType::Thief) {
        auto* thief = static_cast<CThief*>(object);
        // A thief already running away is neither sent off again nor counted for the combo.
        if (thief->State == ThiefState::RunAway) continue;
        thief->ExitSide = -1;  // a full edge band leaves the side to the next pick
        thief->RunOff(false);
        // The count carries over from one use to the next. Starting from 0, a shout that drives
        // off 7 thieves pays 200 once and leaves 2 towards the next combo.
        if (++Cursor.SpeakerComboCount == 5) {
          ShowMessage(12);
          Cursor.SpeakerComboCount = 0;
          GameScore += 200;
          PlaySoundOnce(kSoundComboSpeaker);
        }
      } else if (object->TypeId == ObjectType::Guard) {
        auto* guard = static_cast<CGuard*>(object);
        // Guards that are awake ignore the speaker.
        if (guard->State != GuardState::Asleep) continue;
        guard->WantsTarget = false;
        guard->Startle();
      }
    }
  }

  if (Cursor.FluteRequest) {
    Cursor.FluteRequest = 0;
    auto* herd = new CElephant();
    if (herd->Init(0, 0, 0) == 0)
      Objects.push_back(herd);
    else
      delete herd;
  }

  if (Cursor.PumpRequest) {
    bool pumped = false;
    for (size_t i = 0; i < Objects.size(); ++i) {
      if (Objects[i]->TypeId != ObjectType::Thief) continue;
      // Pump must stay the first operand: it is then called for each thief, even after one has
      // been pumped. With the operands swapped, later thieves would be skipped.
      if (!static_cast<CThief*>(Objects[i])->Pump(CursorX, CursorY) || pumped) continue;
      // The combo counts uses that pumped something, not thieves.
      pumped = true;
      if (++Cursor.PumpComboCount == 5) {
        ShowMessage(2);
        Cursor.PumpComboCount = 0;
        GameScore += 300;
        PlaySoundOnce(kSoundComboPump);
      }
    }
    Cursor.PumpRequest = 0;
  }

  if (Cursor.TorchRequest) {
    const RECT& r = CursorHitRect;
    for (size_t i = 0; i < Objects.size(); ++i) {
      CGameObject* object = Objects[i];
      // The torch burns one object per use: the first in list order whose Burn accepts the cursor
      // rectangle.
      if (!object->Burn(r.left, r.top, r.right, r.bottom)) continue;
      switch (object->TypeId) {
        case ObjectType::Thief:
          PlaySoundOnce(kSoundCatAfraid);
          AddFlyScore(20, object->X, object->Y);
          GameScore += 20;
          // The fifth burnt thief brings a message and a sound but no extra points; each one has
          // already paid 20.
          if (++Cursor.TorchThiefCount == 5) {
            ShowMessage(5);
            Cursor.TorchThiefCount = 0;
            PlaySoundOnce(kSoundComboNoisemaker);
          }
          break;
        case ObjectType::Worker:
          PlaySoundOnce(WorkerKind == kCodeWorker2 ? kSoundFriendAfraid : kSoundVorloAfraid);
          break;
        case ObjectType::Guard:
          PlaySoundOnce(kSoundDogAfraid);
          break;
        case ObjectType::Tree: {
          auto* tree = static_cast<CTreeItem*>(object);
          const int layer = EffectLayer(tree->Depth + 1);
          // The burn effects of the tree kinds follow one another, so the kind is added to the
          // first id.
          Spawn(kEffectTreeBurnLeaves1 + TreeKind(tree->Code), HitPower, tree->X, tree->Y, layer, tree);
          Spawn(kEffectTreeLeaves, 1000, tree->X, tree->Y, layer, tree);
          std::snprintf(TextBuffer, sizeof TextBuffer, "%s", "VERYSTRONGHIT");
          AddFlyScore(tree->X, tree->Y);
          GameScore += 20;
          // Not reset: the message comes once per torch taken from the menu.
          if (++Cursor.TorchTreeCount == 5) ShowMessage(4);
          break;
        }
        default:
          break;
      }
      // This leaves the loop over the objects, not the switch, so nothing behind the burnt object
      // is tried.
      break;
    }
    Cursor.TorchRequest = 0;
  }
}

// Tornadoes are handled first, then elephant herds, each tested against the whole object list
// every frame.
void CGameLoop::ApplyMovingItems() {
  // A negative count is the signal to silence the moving items. It is put back to 0 so that the
  // sounds are stopped once, and no tornado or herd acts in this frame.
  if (MovingEffectCount < 0) {
    MovingEffectCount = 0;
    StopSound(kSoundElephant);
    StopSound(kSoundElephantRun);
    StopSound(kSoundElephantRunSmall);
    StopSound(kSoundTornado);
    return;
  }

  for (size_t t = 0; t < Objects.size(); ++t) {
    if (Objects[t]->TypeId != ObjectType::Tornado) continue;
    auto* tornado = static_cast<CTornado*>(Objects[t]);
    // Events and hit flag start empty for each tornado, so the sounds played after its scan come
    // from its own hits.
    ClearSoundEvents();
    TornadoHitFlag = false;
    const RECT r = tornado->EffectRect;
    for (size_t i = 0; i < Objects.size(); ++i) {
      CGameObject* object = Objects[i];
      switch (object->TypeId) {
        case ObjectType::Thief:
          if (object->Hit(r.left, r.top, r.right, r.bottom, 63)) {
            TornadoHitFlag = true;
            // ThievesHit belongs to the tornado and is not reset here, so the message comes on its
            // fifth hit and not again on later ones.
            if (++tornado->ThievesHit == 5) ShowMessage(10);
          }
          break;
        case ObjectType::House: {
          auto* house = static_cast<CHouseItem*>(object);
          house->Hit(r.left, r.top, r.right, r.bottom, 63);
          // A house under a tornado must not pile up debris.
          if (house->Busy && PiecesOfHouseKindSettled(*house)) SpawnHouseEffects(house, 63);
          break;
        }
        case ObjectType::Tree: {
          auto* tree = static_cast<CTreeItem*>(object);
          tree->Hit(r.left, r.top, r.right, r.bottom, 63);
          // LeafList is shared by the trees, so a new burst of leaves waits until the last one has
          // gone, whichever tree it came from.
          if (tree->Busy && tree->State == TreeStanding && LeafList.empty())
            Spawn(kEffectTreeLeaves, 63, tree->X, tree->Y, EffectLayer(tree->Depth), tree);
          break;
        }
        case ObjectType::Worker:
        case ObjectType::Guard:
          // Workers and guards are hit with 44, less than the 63 used for thieves, houses and
          // trees.
          object->Hit(r.left, r.top, r.right, r.bottom, 44);
          break;
        default:
          break;
      }
    }
    PlayEventSounds(TornadoHitFlag);
    PlayPrioritySound();
    TornadoHitFlag = false;
  }

  for (size_t e = 0; e < Objects.size(); ++e) {
    if (Objects[e]->TypeId != ObjectType::Elephant) continue;
    auto* herd = static_cast<CElephant*>(Objects[e]);
    // The herd's hit sounds are dropped: they are cleared again before anything plays.
    ClearSoundEvents();
    for (size_t j = 0; j < Objects.size(); ++j) {
      CGameObject* object = Objects[j];
      const ObjectType type = object->TypeId;
      if (type == ObjectType::Thief || type == ObjectType::Worker || type == ObjectType::Guard) {
        // Here the thief gets the weaker hit, 33 against 63. Each rectangle of the herd is tried,
        // so one character can be hit more than once in a frame.
        const int power = type == ObjectType::Thief ? 33 : 63;
        for (const RECT& r : herd->HerdRects) object->Hit(r.left, r.top, r.right, r.bottom, power);
      }
      // The blast radii are globals that the speaker also reads. They are saved for each object
      // and put back after the herd loop; otherwise the speaker's reach would stay at the herd's
      // small value.
      const int32_t inner = BlastInnerRadius;
      const int32_t outer = BlastOuterRadius;
      const int layer = EffectLayer(object->Depth + 1);
      for (int k = 0; k < kHerdSize; ++k) {
        // Each elephant blasts only what it tramples; the small one even less.
        BlastInnerRadius = k == 6 ? 25 : 50;
        BlastOuterRadius = k == 6 ? 50 : 100;
        const int px = static_cast<int>(herd->HerdX[k]);
        const int py = static_cast<int>(herd->HerdY[k]);
        switch (type) {
          case ObjectType::Tree: {
            auto* tree = static_cast<CTreeItem*>(object);
            // Explode may succeed without felling the tree; the leaves fly only when the tree is
            // falling.
            if (tree->Explode(px, py) && tree->State == TreeFalling) {
              Spawn(kEffectTreeBlastLeaves1 + TreeKind(tree->Code), HitPower, tree->X, tree->Y, layer, tree);
              Spawn(kEffectTreeLeaves, 1000, tree->X, tree->Y, layer, tree);
            }
            break;
          }
          case ObjectType::House: {
            auto* house = static_cast<CHouseItem*>(object);
            if (house->Explode(px, py) && PiecesOfHouseKindSettled(*house)) SpawnHouseEffects(house, 63);
            break;
          }
          case ObjectType::Rock: {
            auto* rock = static_cast<CRockItem*>(object);
            // A rock sheds pieces and dust only if it was blasted but not ruined, and only when
            // the first piece list is empty, so debris does not build up under the herd.
            if (rock->Explode(px, py) && rock->State != RockRuined && rock->Blasted && RockPieceList[0].empty()) {
              Spawn(kEffectRockPieces, HitPower, rock->X, rock->Y, layer, rock);
              Spawn(kEffectRockDust, HitPower, rock->X, rock->Y, layer, rock);
            }
            break;
          }
          case ObjectType::Lake:
            // Only one splash exists at a time, so several elephants in the water do not each
            // raise their own.
            if (object->Explode(px, py) && SplashList.empty()) {
              Spawn(kEffectLakeSplash, HitPower, object->X, object->Y, layer, nullptr);
              PlaySoundOnce(kSoundLakesplash);
            }
            break;
          default:
            break;
        }
      }
      BlastInnerRadius = inner;
      BlastOuterRadius = outer;
    }
  }
}
