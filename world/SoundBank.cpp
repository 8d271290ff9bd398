/*
 * Expands the one list BM_SOUND_BANK into named pointers and a file table, so an index means the
 * same sound in both.
 */
#include "world/SoundBank.h"

GE_Sound* SoundBank[kSoundBankSize] = {};

// Each name is a reference to its array slot, so loading and freeing show through it at once.
#define BM_SOUND_POINTER(name, stem, folder, stream) GE_Sound*& pSound##name = SoundBank[kSound##name];
BM_SOUND_BANK(BM_SOUND_POINTER)
#undef BM_SOUND_POINTER

const SoundBankEntry SoundBankTable[kSoundBankSize] = {
#define BM_SOUND_ENTRY(name, stem, folder, stream) {#stem, SoundFolder::folder, stream},
    BM_SOUND_BANK(BM_SOUND_ENTRY)
#undef BM_SOUND_ENTRY
};

std::string SoundBankPath(const SoundBankEntry& entry) {
  return std::string(entry.Folder == SoundFolder::Game ? "data\\sounds\\game\\" : "data\\sounds\\menu\\") + entry.Stem +
         ".ogg";
}

// Slots are overwritten without being freed, so the bank must be empty.
void LoadSoundBank() {
  for (int i = 0; i < kSoundBankSize; ++i)
    SoundBank[i] = new GE_Sound(SoundBankPath(SoundBankTable[i]).c_str(), 4, false, SoundBankTable[i].Stream);
}

void FreeSoundBank() {
  for (GE_Sound*& sound : SoundBank) {
    delete sound;
    sound = nullptr;
  }
}
