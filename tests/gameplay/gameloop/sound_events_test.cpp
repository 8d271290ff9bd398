#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "gameplay/SoundEvents.h"
#include "world/GameShared.h"
#include "world/SpriteTables.h"

namespace {

void Raise(const std::vector<int>& flags) {
  ClearSoundEvents();
  for (int f : flags) SoundEvents[f] = 1;
}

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
      {{5, 15}, {kSoundClickHouseHard1}},   // house hard beats tree hard
      {{2, 5}, {kSoundHousedestruction3}},  // destroyed kind 3 beats kind 1 hit hard
      {{15, 16}, {kSoundClickTreeHard1, kSoundClickTreeHard2}},
      {{16}, {}},                           // the birds' companion never plays alone
      {{14, 16}, {kSoundClickTreeNormal}},  // nor with another tree sound
      {{10, 11, 12}, {kSoundRockdestruction}},
      {{17, 18}, {}},  // character flags are not scenery
  };
  for (const Case& c : cases) {
    Raise(c.flags);
    EXPECT_EQ(Priority(), c.expected);
  }
}

TEST(SoundEventsTest, EveryRaisedCharacterFlagPlaysOnceInFlagOrder) {
  WorkerKind = 141;
  Raise({28, 18, 21, 25, 10});
  EXPECT_EQ(Events(false),
            (std::vector<SoundId>{kSoundCatFall, kSoundCatClickHard, kSoundDogClickHard, kSoundVorloClickHard}));
  // Under a tornado the thief's hard hit has its own sound; the other thief sounds do not change.
  EXPECT_EQ(Events(true),
            (std::vector<SoundId>{kSoundCatFall, kSoundCatTornado, kSoundDogClickHard, kSoundVorloClickHard}));
  Raise({19, 20, 22, 23, 24});
  EXPECT_EQ(Events(true), (std::vector<SoundId>{kSoundCatClickEasy, kSoundCatClickNormal, kSoundDogFall,
                                                kSoundDogClickEasy, kSoundDogClickNormal}));
}

TEST(SoundEventsTest, WorkerSoundsFollowTheLevelsWorkerKind) {
  Raise({26, 27, 28});
  WorkerKind = 141;
  EXPECT_EQ(Events(false), (std::vector<SoundId>{kSoundVorloFall, kSoundVorloClickEasy, kSoundVorloClickHard}));
  WorkerKind = 142;
  EXPECT_EQ(Events(false), (std::vector<SoundId>{kSoundFriendFall, kSoundFriendClickEasy, kSoundFriendClickHard}));
  WorkerKind = 141;
  ClearSoundEvents();
}

}  // namespace
