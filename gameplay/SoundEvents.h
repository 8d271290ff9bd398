// Playing the hit and destruction sounds that the map objects raise in SoundEvents. Objects only raise
// flags: one action can strike dozens of objects, and playing each one's sample would stack them. The
// scenery flags (0..16) form a priority list of which one sound plays; the character flags (18..28) play
// once each.
#pragma once

#include <cstdint>

#include "world/SoundBank.h"

// The sounds PlayPrioritySound would play for the current flags: the first raised scenery flag and, for a
// hard tree hit, its companion while birds fly. Answers how many ids went into out (0..2).
int SelectPrioritySounds(SoundId out[2]);
// The sounds PlayEventSounds would play, in flag order. tornadoHit swaps the thief's hard-hit sound for the
// tornado's. Answers how many ids went into out (0..11).
int SelectEventSounds(bool tornadoHit, SoundId out[11]);

// Both play nothing behind the menu.
void PlayPrioritySound();
void PlayEventSounds(bool tornadoHit);

// One-shot from the start, centred; a sound the bank does not hold is skipped.
void PlaySoundOnce(SoundId id);
void StopSound(SoundId id);
