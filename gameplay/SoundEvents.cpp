/*
 * Turns the flags in SoundEvents into sample ids and plays them. The Select functions only read
 * the flags and fill the caller's array, which keeps the choice apart from the playing; the Play
 * functions add the menu check and hand each id to PlaySoundOnce. Nothing here lowers a flag, so a
 * second call with the same flags chooses the same sounds again.
 */
#include "gameplay/SoundEvents.h"

#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/SpriteTables.h"

namespace {

constexpr int kPriorityFlags = kEventTreeHitHard + 1;  // the birds' flag only accompanies the hard tree hit

// Indexed by the event flag, so the order must match the event numbering. It is also the ranking:
// house destruction comes first and the hard tree hit last.
constexpr SoundId kPrioritySounds[kPriorityFlags] = {
    kSoundHousedestruction1, kSoundHousedestruction2, kSoundHousedestruction3, kSoundHousedestruction4,
    kSoundHousedestruction5, kSoundClickHouseHard1,   kSoundClickHouseHard2,   kSoundClickHouseHard3,
    kSoundClickHouseHard4,   kSoundClickHouseHard5,   kSoundRockdestruction,   kSoundClickRockHard,
    kSoundTreedestruction,   kSoundClickTreeEasy,     kSoundClickTreeNormal,   kSoundClickTreeHard1,
};

// The thief's and the guard's flags.
constexpr SoundId kCharacterSounds[kEventWorkerFall - kEventThiefFall] = {
    kSoundCatFall, kSoundCatClickEasy, kSoundCatClickNormal, kSoundCatClickHard,
    kSoundDogFall, kSoundDogClickEasy, kSoundDogClickNormal, kSoundDogClickHard,
};
// The worker's flags, for each of the two workers.
constexpr SoundId kVorloSounds[kSoundEventCount - kEventWorkerFall] = {kSoundVorloFall, kSoundVorloClickEasy,
                                                                       kSoundVorloClickHard};
constexpr SoundId kFriendSounds[kSoundEventCount - kEventWorkerFall] = {kSoundFriendFall, kSoundFriendClickEasy,
                                                                        kSoundFriendClickHard};

}  // namespace

// Stops at the first raised flag. With a rock destroyed and a tree hit at once, only the rock is
// heard. The birds' flag without a hard tree hit gives 0, and out is then left unwritten.
int SelectPrioritySounds(SoundId out[2]) {
  for (int i = 0; i < kPriorityFlags; ++i) {
    if (!SoundEvents[i]) continue;
    out[0] = kPrioritySounds[i];
    if (i == kEventTreeHitHard && SoundEvents[kEventBirds]) {
      out[1] = kSoundClickTreeHard2;
      return 2;
    }
    return 1;
  }
  return 0;
}

// The array size is the worst case: eight thief and guard flags plus three worker flags, each
// adding at most one id.
int SelectEventSounds(bool tornadoHit, SoundId out[11]) {
  int n = 0;
  for (int i = kEventThiefFall; i < kSoundEventCount; ++i) {
    if (!SoundEvents[i]) continue;
    if (i >= kEventWorkerFall)
      out[n++] = (WorkerKind == kCodeWorker2 ? kFriendSounds : kVorloSounds)[i - kEventWorkerFall];
    else if (i == kEventThiefHitHard && tornadoHit)
      out[n++] = kSoundCatTornado;
    else
      out[n++] = kCharacterSounds[i - kEventThiefFall];
  }
  return n;
}

void PlayPrioritySound() {
  // Silent only in the menu; any other state plays, unlike the message sounds, which need
  // GameState to be Game.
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

void PlaySoundOnce(SoundId id) { PlayEffect(SoundBank[id]); }

void StopSound(SoundId id) {
  // A bank slot may be empty, so it is tested before the call.
  if (SoundBank[id]) SoundBank[id]->Stop();
}
