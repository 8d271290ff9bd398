// Every Play, Stop and SetPan of the sound bank's sounds, in order, as the game makes them: the sound bank is
// filled with sounds made from names alone (on the headless null output none of them holds a sample) and
// each call is written down as "play stem pan", "play stem loop pan", "stop stem" or "pan stem pan", the pan
// as panA/panB.
#pragma once

#include <string>
#include <vector>

#include "engine/GE_Sound.h"
#include "platform/audio/audio.h"
#include "world/SoundBank.h"

namespace testsupport {

class SoundLog {
 public:
  SoundLog() {
    active_ = this;
    ownsAudio_ = !AudioReady;
    for (int i = 0; i < kSoundBankSize; ++i) {
      if (SoundBank[i]) continue;
      SoundBank[i] = new GE_Sound(SoundBankPath(SoundBankTable[i]).c_str(), 4, false, SoundBankTable[i].Stream);
      made_.push_back(i);
    }
    GE_Sound::Observer = &Record;
  }
  ~SoundLog() {
    GE_Sound::Observer = nullptr;
    for (int i : made_) {
      delete SoundBank[i];
      SoundBank[i] = nullptr;
    }
    if (ownsAudio_ && AudioReady) {
      BASS_Free();
      AudioReady = false;
      SampleList.clear();
      PlayingList.clear();
    }
    active_ = nullptr;
  }
  SoundLog(const SoundLog&) = delete;
  SoundLog& operator=(const SoundLog&) = delete;

  std::vector<std::string> Calls;

 private:
  static void Record(const GE_Sound& sound, GE_Sound::Call call, bool loop, int32_t panA, int32_t panB) {
    if (!active_) return;
    std::string stem = "?";
    for (int i = 0; i < kSoundBankSize; ++i)
      if (SoundBank[i] == &sound) stem = SoundBankTable[i].Stem;
    const std::string pan = " " + std::to_string(panA) + "/" + std::to_string(panB);
    switch (call) {
      case GE_Sound::Call::Play:
        active_->Calls.push_back("play " + stem + (loop ? " loop" : "") + pan);
        break;
      case GE_Sound::Call::Stop:
        active_->Calls.push_back("stop " + stem);
        break;
      case GE_Sound::Call::Pan:
        active_->Calls.push_back("pan " + stem + pan);
        break;
    }
  }

  static inline SoundLog* active_ = nullptr;
  std::vector<int> made_;
  bool ownsAudio_ = false;
};

}  // namespace testsupport
