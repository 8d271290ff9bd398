// Sound effects and music over our audio library. Each effect file is one GE_Sound, loaded as a sample with
// up to ten simultaneous playbacks or as a stream; every music object shares the one music stream, so only
// the newest track can play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_BitmapLoader.h"
#include "platform/audio/audio.h"

// Process-wide sound state.
extern bool AudioReady;                       // output initialised and started
extern HSTREAM MusicStream;                   // the current music track, 0 = none
extern std::unique_ptr<uint8_t[]> MusicData;  // archive bytes the music stream plays from
extern std::vector<DWORD> SampleList;         // every effect handle ever loaded, in load order
extern std::vector<DWORD> PlayingList;        // channels started by Play, no duplicates
extern int32_t MusicVolume;                   // 0..100, set by the profile
extern int32_t SoundVolume;                   // 0..100, set by the profile

class GE_Sound : public GE_BitmapLoader {
 public:
  // Archives first, then the loose file. Without an audio output the sound stays unloaded.
  GE_Sound(const char* file, int32_t maxPlaybacks, bool isMusic, bool asStream);
  ~GE_Sound();
  GE_Sound(const GE_Sound&) = delete;
  GE_Sound& operator=(const GE_Sound&) = delete;

  // An effect always starts from its beginning at SoundVolume with pan panA / panB (0 keeps the channel's
  // pan); music ignores the pan and continues unless restart is set.
  void Play(bool loop, int32_t panA, int32_t panB, bool restart);
  void Stop();
  // Stream effects only; volume -1 = SoundVolume. The library's result, or 0 for a sample effect.
  BOOL SetPan(int32_t panA, int32_t panB, int32_t volume);
  // Loads the track when the name differs from the current one, then plays it from its beginning.
  void SwitchMusic(const char* file, bool loop);
  void PauseMusic();

  // These act on the shared state whichever object they are called on.
  static bool IsMusicPlaying();  // playing or paused
  static void StopAllEffects();  // samples only: stream effects play on
  static void PauseAll();
  static void ResumeAll();  // paused channels continue where they were
  static void SetMusicVolume(int32_t volume);
  static void SetSoundVolume(int32_t volume);

  // Tests: sees every Play, Stop and SetPan before anything else happens, also on a sound that did not load.
  enum class Call { Play, Stop, Pan };
  using CallObserver = void (*)(const GE_Sound& sound, Call call, bool loop, int32_t panA, int32_t panB);
  static CallObserver Observer;

  bool Loaded = false;
  std::string FileName;  // music objects: the loaded track
  int32_t MaxPlaybacks = 0;
  DWORD Handle = 0;  // the effect's sample or stream
  bool IsMusic = false;
  bool AsStream = false;
  std::unique_ptr<uint8_t[]> StreamData;  // archive bytes a stream effect plays from

 private:
  static bool OpenMusicStream(const char* file);
};

// How every effect of the game is started: from its beginning, centred or at pan -100 .. 100; a sound that was
// never made plays nothing.
void PlayEffect(GE_Sound* sound, bool loop = false, int32_t pan = 0);
