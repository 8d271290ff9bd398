/*
 * Raises sound flags by hand and checks which sounds the two selectors choose from them. The flags
 * sit in the global SoundEvents array: a test raises a set, then a selector fills the caller's
 * buffer and returns how many ids it wrote. The scenery selector lets one flag win, while the
 * character selector reports the raised character flags side by side and also depends on the
 * tornado argument and the global WorkerKind.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "gameplay/SoundEvents.h"
#include "world/GameShared.h"
#include "world/SpriteTables.h"

namespace {

// Clearing first keeps flags of the previous case out. The list order has no effect, since each
// entry only marks its own slot.
void Raise(const std::vector<int>& flags) {
  ClearSoundEvents();
  for (int f : flags) SoundEvents[f] = 1;
}

// The returned count ends the range, so buffer slots the selector did not fill are never read.
std::vector<SoundId> Priority() {
  SoundId ids[2];
  return std::vector<SoundId>(ids, ids + SelectPrioritySounds(ids));
}

std::vector<SoundId> Events(bool tornado) {
  SoundId ids[11];
  return std::vector<SoundId>(ids, ids + SelectEventSounds(tornado, ids));
}

TEST(SoundEventsTest, TheFirstRaisedSceneryFlagIsTheOnlyOneHeard) {
  struct Case {
    std::vector<int> flags;
    std::vector<SoundId> expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{kEventHouseHitHard1, kEventTreeHitHard}, {kSoundClickHouseHard1}},  // house hard beats tree hard
      {{kEventHouseDestroyed1 + 2, kEventHouseHitHard1},
       {kSoundHousedestruction3}},  // destroyed kind 3 beats kind 1 hit hard
      {{kEventTreeHitHard, kEventBirds}, {kSoundClickTreeHard1, kSoundClickTreeHard2}},
      {{kEventBirds}, {}},                                            // the birds' companion never plays alone
      {{kEventTreeHitNormal, kEventBirds}, {kSoundClickTreeNormal}},  // nor with another tree sound
      {{kEventRockDestroyed, kEventRockHit, kEventTreeDestroyed}, {kSoundRockdestruction}},
      {{17, kEventThiefFall}, {}},  // neither the unused flag nor a character flag is scenery
  };
  for (const Case& c : cases) {
    Raise(c.flags);
    EXPECT_EQ(Priority(), c.expected);
  }
}

TEST(SoundEventsTest, EveryRaisedCharacterFlagPlaysOnceInFlagOrder) {
  WorkerKind = kCodeWorker;
  // The list is out of flag order and holds a rock flag: the order heard comes from the flags, and
  // the rock adds nothing.
  Raise({kEventWorkerHitHard, kEventThiefFall, kEventThiefHitHard, kEventGuardHitHard, kEventRockDestroyed});
  EXPECT_EQ(Events(false),
            (std::vector<SoundId>{kSoundCatFall, kSoundCatClickHard, kSoundDogClickHard, kSoundVorloClickHard}));
  // Under a tornado the thief's hard hit has its own sound; the other thief sounds do not change.
  EXPECT_EQ(Events(true),
            (std::vector<SoundId>{kSoundCatFall, kSoundCatTornado, kSoundDogClickHard, kSoundVorloClickHard}));
  Raise({kEventThiefHitEasy, kEventThiefHitNormal, kEventGuardFall, kEventGuardHitEasy, kEventGuardHitNormal});
  EXPECT_EQ(Events(true), (std::vector<SoundId>{kSoundCatClickEasy, kSoundCatClickNormal, kSoundDogFall,
                                                kSoundDogClickEasy, kSoundDogClickNormal}));
}

TEST(SoundEventsTest, WorkerSoundsFollowTheLevelsWorkerKind) {
  Raise({kEventWorkerFall, kEventWorkerHitEasy, kEventWorkerHitHard});
  WorkerKind = kCodeWorker;
  EXPECT_EQ(Events(false), (std::vector<SoundId>{kSoundVorloFall, kSoundVorloClickEasy, kSoundVorloClickHard}));
  WorkerKind = kCodeWorker2;
  EXPECT_EQ(Events(false), (std::vector<SoundId>{kSoundFriendFall, kSoundFriendClickEasy, kSoundFriendClickHard}));
  // Both globals outlive the test, so they are put back for whatever runs next.
  WorkerKind = kCodeWorker;
  ClearSoundEvents();
}

}  // namespace
