#include "gameplay/SoundEvents.h"

#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/SpriteTables.h"

namespace {

constexpr int kPriorityFlags = 16;  // 0..15; 16 only accompanies 15
constexpr int kTreeHardFlag = 15;
constexpr int kBirdsFlag = 16;
constexpr int kFirstEventFlag = 18;
constexpr int kThiefHardFlag = 21;
constexpr int kFirstWorkerFlag = 26;

constexpr SoundId kPrioritySounds[kPriorityFlags] = {
    kSoundHousedestruction1, kSoundHousedestruction2, kSoundHousedestruction3, kSoundHousedestruction4,
    kSoundHousedestruction5, kSoundClickHouseHard1,   kSoundClickHouseHard2,   kSoundClickHouseHard3,
    kSoundClickHouseHard4,   kSoundClickHouseHard5,   kSoundRockdestruction,   kSoundClickRockHard,
    kSoundTreedestruction,   kSoundClickTreeEasy,     kSoundClickTreeNormal,   kSoundClickTreeHard1,
};

// Flags 18..25: thief and guard sounds.
constexpr SoundId kCharacterSounds[8] = {
    kSoundCatFall, kSoundCatClickEasy, kSoundCatClickNormal, kSoundCatClickHard,
    kSoundDogFall, kSoundDogClickEasy, kSoundDogClickNormal, kSoundDogClickHard,
};
// Flags 26..28 for each of the two workers.
constexpr SoundId kVorloSounds[3] = {kSoundVorloFall, kSoundVorloClickEasy, kSoundVorloClickHard};
constexpr SoundId kFriendSounds[3] = {kSoundFriendFall, kSoundFriendClickEasy, kSoundFriendClickHard};

}  // namespace

int SelectPrioritySounds(SoundId out[2]) {
  for (int i = 0; i < kPriorityFlags; ++i) {
    if (!SoundEvents[i]) continue;
    out[0] = kPrioritySounds[i];
    if (i == kTreeHardFlag && SoundEvents[kBirdsFlag]) {
      out[1] = kSoundClickTreeHard2;
      return 2;
    }
    return 1;
  }
  return 0;
}

int SelectEventSounds(bool tornadoHit, SoundId out[11]) {
  int n = 0;
  for (int i = kFirstEventFlag; i < kSoundEventCount; ++i) {
    if (!SoundEvents[i]) continue;
    if (i >= kFirstWorkerFlag)
      out[n++] = (WorkerKind == kCodeWorker2 ? kFriendSounds : kVorloSounds)[i - kFirstWorkerFlag];
    else if (i == kThiefHardFlag && tornadoHit)
      out[n++] = kSoundCatTornado;
    else
      out[n++] = kCharacterSounds[i - kFirstEventFlag];
  }
  return n;
}

void PlayPrioritySound() {
  if (GameState == Menu) return;
  SoundId ids[2];
  const int n = SelectPrioritySounds(ids);
  for (int i = 0; i < n; ++i) PlaySoundOnce(ids[i]);
}

void PlayEventSounds(bool tornadoHit) {
  if (GameState == Menu) return;
  SoundId ids[11];
  const int n = SelectEventSounds(tornadoHit, ids);
  for (int i = 0; i < n; ++i) PlaySoundOnce(ids[i]);
}

void PlaySoundOnce(SoundId id) {
  if (SoundBank[id]) SoundBank[id]->Play(false, 0, 10, true);
}

void StopSound(SoundId id) {
  if (SoundBank[id]) SoundBank[id]->Stop();
}
