/*
 * Plays effects and music through BASS, with the output brought up by the first sound object made.
 * Each effect owns its own handle, while music objects work on the one shared stream and its
 * bytes. Streams opened from archive bytes keep reading them, so a stream is freed before its
 * buffer and the buffer is kept only once the stream exists. Play records effect channels in
 * PlayingList, which PauseAll and ResumeAll walk; music never enters it.
 */
#include "engine/GE_Sound.h"

#include <algorithm>

bool AudioReady = false;
HSTREAM MusicStream = 0;
std::unique_ptr<uint8_t[]> MusicData;
std::vector<DWORD> SampleList;
std::vector<DWORD> PlayingList;
int32_t MusicVolume = 0;
int32_t SoundVolume = 100;

namespace {

constexpr int kPanUnchanged = -101;

// Gives the whole part of panA / panB within -100..100: 250 / 3 is 83, while 5 / 10 is 0 and so
// leaves the pan alone. Dividing in 64 bits keeps the lowest int32_t over -1 from overflowing.
int PanOf(int32_t panA, int32_t panB) {
  // A zero denominator would trap; it leaves the pan as it was.
  if (panB == 0) return kPanUnchanged;
  const int64_t pan = std::clamp<int64_t>(static_cast<int64_t>(panA) / panB, -100, 100);
  return pan == 0 ? kPanUnchanged : static_cast<int>(pan);
}

// Reads the channel's flags first so that only the loop bit changes.
void SetLoop(DWORD channel, bool loop) {
  BASS_CHANNELINFO info;
  if (!BASS_ChannelGetInfo(channel, &info)) return;
  BASS_ChannelSetFlags(channel, loop ? info.flags | BASS_SAMPLE_LOOP : info.flags & ~BASS_SAMPLE_LOOP);
}

// The library refuses a volume outside 0..100 together with the rate and pan of the same call, so a volume
// from a damaged profile would leave the pan unset; such volumes play at 100.
int EffectVolume(int32_t volume) { return volume < 0 || volume > 100 ? 100 : volume; }

void ApplyMusicVolume() {
  // The unsigned cast makes negative values huge, so -1 and 101 both become 100.
  MusicVolume = static_cast<uint32_t>(MusicVolume) > 100 ? 100 : MusicVolume;
  BASS_ChannelSetAttributes(MusicStream, -1, MusicVolume, kPanUnchanged);
}

void PruneStopped() {
  // Runs from the end so that an erase shifts only entries already visited.
  for (size_t i = PlayingList.size(); i-- > 0;)
    if (BASS_ChannelIsActive(PlayingList[i]) == BASS_ACTIVE_STOPPED) PlayingList.erase(PlayingList.begin() + i);
}

}  // namespace

bool GE_Sound::OpenMusicStream(const char* file) {
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes(ReadFromArchives(file, &size));
  if (bytes) {
    MusicStream = BASS_StreamCreateFile(TRUE, bytes.get(), 0, size, 0);
    if (MusicStream == 0) return false;
    MusicData = std::move(bytes);
    return true;
  }
  MusicStream = BASS_StreamCreateFile(FALSE, file, 0, 0, 0);
  return MusicStream != 0;
}

GE_Sound::GE_Sound(const char* file, int32_t maxPlaybacks, bool isMusic, bool asStream) : IsMusic(isMusic) {
  if (!AudioReady) {
    if (BASS_Init(1, 44100, 0, hWnd, nullptr)) {
      AudioReady = true;
      BASS_Start();
    } else {
      // Device 0 is the library's silent one. AudioReady stays false, so the next sound made tries
      // the real output again.
      BASS_Init(0, 44100, 0, hWnd, nullptr);
      return;
    }
  }

  if (IsMusic) {
    BASS_StreamFree(MusicStream);
    MusicStream = 0;
    MusicData.reset();
    if (!OpenMusicStream(file)) return;
    Loaded = true;
    FileName = file;
    return;
  }

  MaxPlaybacks = std::clamp(maxPlaybacks, 1, 10);
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes(ReadFromArchives(file, &size));
  if (bytes) {
    if (asStream) {
      Handle = BASS_StreamCreateFile(TRUE, bytes.get(), 0, size, 0);
      // The stream plays from these bytes, so the object takes them over. A sample is copied by
      // the library at load, and its bytes go when the constructor ends.
      if (Handle) StreamData = std::move(bytes);
    } else {
      Handle = BASS_SampleLoad(TRUE, bytes.get(), 0, size, MaxPlaybacks, BASS_SAMPLE_OVER_POS);
    }
    if (Handle == 0) return;
  } else if (asStream) {
    Handle = BASS_StreamCreateFile(FALSE, file, 0, 0, 0);
  } else {
    Handle = BASS_SampleLoad(FALSE, file, 0, 0, MaxPlaybacks, BASS_SAMPLE_OVER_POS);
  }
  AsStream = asStream;
  SampleList.push_back(Handle);
  Loaded = true;
}

GE_Sound::~GE_Sound() {
  // A music object takes the whole output down with it, effects included; clearing AudioReady
  // makes the next constructor start it again.
  if (IsMusic) {
    BASS_StreamFree(MusicStream);
    MusicStream = 0;
    BASS_Stop();
    BASS_Free();
    AudioReady = false;
    MusicData.reset();
  } else if (AsStream) {
    // StreamData is released after this body, when the stream no longer reads it.
    BASS_StreamFree(Handle);
  } else {
    BASS_SampleFree(Handle);
  }
}

GE_Sound::CallObserver GE_Sound::Observer = nullptr;

void GE_Sound::Play(bool loop, int32_t panA, int32_t panB, bool restart) {
  if (Observer) Observer(*this, Call::Play, loop, panA, panB);
  if (!Loaded) return;
  if (IsMusic) {
    ApplyMusicVolume();
    SetLoop(MusicStream, loop);
    BASS_ChannelPlay(MusicStream, restart);
    return;
  }
  const int pan = PanOf(panA, panB);
  // When all MaxPlaybacks channels are busy, BASS_SAMPLE_OVER_POS makes the library reuse the one
  // that has played longest.
  const DWORD channel = AsStream ? Handle : BASS_SampleGetChannel(Handle, FALSE);
  SetLoop(channel, loop);
  BASS_ChannelSetAttributes(channel, 0, EffectVolume(SoundVolume), pan);
  BASS_ChannelPlay(channel, TRUE);
  // Sample channels are reused, so the same one can come back while still listed.
  if (std::find(PlayingList.begin(), PlayingList.end(), channel) == PlayingList.end()) PlayingList.push_back(channel);
}

void PlayEffect(GE_Sound* sound, bool loop, int32_t pan) {
  if (sound) sound->Play(loop, pan, 1, true);
}

void GE_Sound::Stop() {
  if (Observer) Observer(*this, Call::Stop, false, 0, 0);
  if (IsMusic)
    BASS_ChannelStop(MusicStream);
  else if (AsStream)
    BASS_ChannelStop(Handle);
  else
    BASS_SampleStop(Handle);
}

BOOL GE_Sound::SetPan(int32_t panA, int32_t panB, int32_t volume) {
  if (Observer) Observer(*this, Call::Pan, false, panA, panB);
  if (!AsStream) return 0;
  return BASS_ChannelSetAttributes(Handle, 0, volume == -1 ? EffectVolume(SoundVolume) : volume, PanOf(panA, panB));
}

void GE_Sound::SwitchMusic(const char* file, bool loop) {
  // A music object whose first track failed still takes the next one; without an output there is none.
  if (!IsMusic || !AudioReady) return;
  // The same track is not loaded again, only restarted by the Play below.
  if (!Loaded || FileName != file) {
    BASS_StreamFree(MusicStream);
    MusicStream = 0;
    MusicData.reset();
    // The old track is gone: switching back to it later must load it again.
    FileName.clear();
    if (!OpenMusicStream(file)) return;
    FileName = file;
    Loaded = true;
  }
  Play(loop, 0, 10, true);
}

bool GE_Sound::IsMusicPlaying() {
  const DWORD state = BASS_ChannelIsActive(MusicStream);
  return state == BASS_ACTIVE_PLAYING || state == BASS_ACTIVE_PAUSED;
}

void GE_Sound::PauseMusic() {
  if (IsMusic) BASS_ChannelPause(MusicStream);
}

void GE_Sound::StopAllEffects() {
  // SampleList also holds stream handles, on which the sample stop has no effect.
  PruneStopped();
  for (DWORD sample : SampleList) BASS_SampleStop(sample);
}

void GE_Sound::PauseAll() {
  // Stopped channels are dropped before pausing, since ResumeAll plays whatever is listed and
  // would start finished effects again.
  PruneStopped();
  for (DWORD channel : PlayingList) BASS_ChannelPause(channel);
}

void GE_Sound::ResumeAll() {
  for (DWORD channel : PlayingList) BASS_ChannelPlay(channel, FALSE);
}

void GE_Sound::SetMusicVolume(int32_t volume) {
  MusicVolume = static_cast<uint32_t>(volume) > 100 ? 100 : volume;
  BASS_ChannelSetAttributes(MusicStream, -1, MusicVolume, kPanUnchanged);
}

// Only stored: effects already sounding keep their volume, and the next Play uses the new one,
// whereas SetMusicVolume acts on the current track at once.
void GE_Sound::SetSoundVolume(int32_t volume) { SoundVolume = volume < 0 || volume > 100 ? 100 : volume; }
