#include "platform/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/vorbis.h"
#include "platform/debug/debug.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/time/time.h"

namespace plat::audio {
namespace {

constexpr size_t kMixChunk = 1024;  // frames mixed in one pass
constexpr uint16_t kDeviceFrames = 1024;
constexpr size_t kRingFrames = 16384;  // decoded frames kept ahead of a stream's play position
constexpr uint64_t kNoMark = UINT64_MAX;
constexpr int kPanUnchanged = -101;

enum class State : uint8_t { Stopped, Playing, Paused };
enum class Device : uint8_t { None, Null, Sdl };

struct Voice {
  DWORD handle = 0;  // sample playbacks: 0 while the slot is free
  State state = State::Stopped;
  DWORD flags = 0;
  int volume = 100;
  int pan = 0;
  uint32_t rate = 0;
  double pos = 0;         // samples: source frame; streams: fraction past the frame at the read index
  uint64_t played = 0;    // output frames since the last start
  uint64_t startSeq = 0;  // breaks ties between playbacks started in the same instant
};

struct Sample {
  DecodedPcm pcm;
  DWORD flags = 0;
  std::vector<Voice> slots;
  std::vector<DWORD> issued;  // the last handle given out for each slot
};

// Decoded frames pass from the decoder to the mixer through a ring with one writer (the feeder, under the
// API lock) and one reader (the mixer, under the mix lock).
struct Stream {
  std::vector<uint8_t> fileBytes;  // the whole file when opened by path
  VorbisDecoder decoder;           // touched only under the API lock
  int channels = 0;                // the decoder's, kept here for the mixer
  uint32_t rate = 0;
  Voice voice;
  std::vector<int16_t> ring;
  std::atomic<uint64_t> written{0};
  std::atomic<uint64_t> read{0};
  // Under the mix lock:
  bool decoderEnd = false;      // the decoder has delivered the last frame
  uint64_t wrapMark = kNoMark;  // frames from this written count on come from the start again (loop)
  bool ended = false;           // reached its end without looping; stays inactive until restarted
};

struct Library {
  std::mutex api;  // every call, and the stream feeder
  std::mutex mix;  // everything the mixer reads
  Device device = Device::None;
  bool started = false;
  DWORD lastHandle = 0;
  uint64_t startSeq = 0;
  std::unordered_map<DWORD, std::unique_ptr<Sample>> samples;
  std::unordered_map<DWORD, std::unique_ptr<Stream>> streams;
  std::unordered_map<DWORD, std::pair<Sample*, size_t>> channels;  // API lock only
  std::vector<float> acc = std::vector<float>(kMixChunk * 2);
  std::vector<int16_t> block = std::vector<int16_t>(kMixChunk * 2);

  // Null device: mixes up to the clock whenever a call comes in.
  DWORD lastMs = 0;
  uint64_t elapsedMs = 0;
  uint64_t mixedFrames = 0;
  OutputSink sink = nullptr;
  void* sinkUser = nullptr;

  SDL_AudioDeviceID sdlDevice = 0;
  std::thread feeder;
  std::condition_variable feederWake;
  bool feederStop = false;

  ~Library();
};

Library& Lib() {
  static Library lib;
  return lib;
}

DWORD NewHandle(Library& L) {
  if (++L.lastHandle == 0) ++L.lastHandle;
  return L.lastHandle;
}

void Refuse(const char* what) {
  std::string text = std::string("audio: refused ") + what + "\n";
  OutputDebugStringA(text.c_str());
}

// ---- mixing (mix lock held) ----

struct Gains {
  float left, right;
};

Gains GainsOf(const Voice& v) {
  float g = static_cast<float>(v.volume) / 100.0f;
  float l = v.pan > 0 ? static_cast<float>(100 - v.pan) / 100.0f : 1.0f;
  float r = v.pan < 0 ? static_cast<float>(100 + v.pan) / 100.0f : 1.0f;
  return {g * l, g * r};
}

inline void Accumulate(float* acc, const int16_t* a, const int16_t* b, double frac, int channels, Gains g) {
  auto lerp = [frac](int16_t x, int16_t y) { return static_cast<float>(x + (y - x) * frac); };
  float l = lerp(a[0], b[0]);
  float r = channels == 2 ? lerp(a[1], b[1]) : l;
  acc[0] += l * g.left;
  acc[1] += r * g.right;
}

void MixSample(const Sample& s, Voice& v, float* acc, size_t n) {
  const DecodedPcm& p = s.pcm;
  const double step = static_cast<double>(v.rate) / kOutputRate;
  const bool loop = (v.flags & BASS_SAMPLE_LOOP) != 0;
  const Gains g = GainsOf(v);
  size_t i = 0;
  for (; i < n; ++i) {
    auto at = static_cast<uint32_t>(v.pos);
    uint32_t next = at + 1 < p.frames ? at + 1 : (loop ? 0 : at);
    if (acc)
      Accumulate(acc + 2 * i, &p.samples[static_cast<size_t>(at) * p.channels],
                 &p.samples[static_cast<size_t>(next) * p.channels], v.pos - at, p.channels, g);
    v.pos += step;
    if (v.pos >= p.frames) {
      if (!loop) {
        v.handle = 0;
        v.state = State::Stopped;
        ++i;
        break;
      }
      v.pos = std::fmod(v.pos, static_cast<double>(p.frames));
    }
  }
  v.played += i;
}

void EndStream(Stream& s) {
  s.voice.state = State::Stopped;
  s.ended = true;
}

void MixStream(Stream& s, float* acc, size_t n) {
  Voice& v = s.voice;
  const int ch = s.channels;
  const double step = static_cast<double>(v.rate) / kOutputRate;
  const Gains g = GainsOf(v);
  uint64_t r = s.read.load(std::memory_order_relaxed);
  size_t i = 0;
  for (; i < n; ++i) {
    const bool loop = (v.flags & BASS_SAMPLE_LOOP) != 0;
    if (s.wrapMark != kNoMark && r >= s.wrapMark) {
      if (!loop) {
        EndStream(s);
        break;
      }
      s.wrapMark = kNoMark;
    }
    const uint64_t w = s.written.load(std::memory_order_acquire);
    if (w == r) {
      if (s.decoderEnd && !loop) EndStream(s);
      break;  // otherwise the feeder is behind: silence until it catches up
    }
    if (acc) {
      const int16_t* a = &s.ring[(r % kRingFrames) * ch];
      const int16_t* b = w - r >= 2 ? &s.ring[((r + 1) % kRingFrames) * ch] : a;
      Accumulate(acc + 2 * i, a, b, v.pos, ch, g);
    }
    v.pos += step;
    auto advance = static_cast<uint64_t>(v.pos);
    v.pos -= static_cast<double>(advance);
    r = std::min(r + advance, w);
    s.read.store(r, std::memory_order_release);
  }
  v.played += i;
}

bool AnyPlaying(const Library& L) {
  for (const auto& [h, s] : L.samples)
    for (const Voice& v : s->slots)
      if (v.state == State::Playing) return true;
  for (const auto& [h, s] : L.streams)
    if (s->voice.state == State::Playing) return true;
  return false;
}

// Mixes n frames into out; with out null only moves every playing channel on exactly as far, for a null
// output nobody listens to.
void MixBlock(Library& L, int16_t* out, size_t n) {
  float* acc = out ? L.acc.data() : nullptr;
  if (acc) std::fill(acc, acc + 2 * n, 0.0f);
  for (auto& [h, s] : L.samples)
    for (Voice& v : s->slots)
      if (v.state == State::Playing) MixSample(*s, v, acc, n);
  for (auto& [h, s] : L.streams)
    if (s->voice.state == State::Playing) MixStream(*s, acc, n);
  if (!acc) return;
  for (size_t i = 0; i < 2 * n; ++i) out[i] = static_cast<int16_t>(std::clamp(std::lrint(acc[i]), -32768l, 32767l));
}

// ---- stream feeding (API lock held) ----

void Feed(Library& L, Stream& s) {
  const int ch = s.channels;
  for (;;) {
    const uint64_t w = s.written.load(std::memory_order_relaxed);
    const uint64_t space = kRingFrames - (w - s.read.load(std::memory_order_acquire));
    if (space == 0) return;
    bool atEnd, loop, markPending;
    {
      std::lock_guard lk(L.mix);
      if (s.ended) return;
      atEnd = s.decoderEnd;
      loop = (s.voice.flags & BASS_SAMPLE_LOOP) != 0;
      markPending = s.wrapMark != kNoMark;
    }
    if (atEnd) {
      // One pending wrap at a time, so switching the loop off ends the stream exactly at its end.
      if (!loop || markPending || !s.decoder.Rewind()) return;
      std::lock_guard lk(L.mix);
      s.decoderEnd = false;
      s.wrapMark = w;
      continue;
    }
    const size_t at = w % kRingFrames;
    const size_t n = std::min<size_t>(space, kRingFrames - at);
    const long got = s.decoder.Read(&s.ring[at * ch], n, true);
    if (got > 0) {
      s.written.store(w + static_cast<uint64_t>(got), std::memory_order_release);
      continue;
    }
    std::lock_guard lk(L.mix);
    s.decoderEnd = true;  // the end, or damage past repair: either way nothing more comes
  }
}

void FeedAll(Library& L) {
  for (auto& [h, s] : L.streams) Feed(L, *s);
}

void CatchUp(Library& L) {
  if (L.device != Device::Null || !L.started) return;
  const DWORD now = timeGetTime();
  L.elapsedMs += static_cast<DWORD>(now - L.lastMs);
  L.lastMs = now;
  uint64_t due = L.elapsedMs * kOutputRate / 1000 - L.mixedFrames;
  while (due > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(due, kMixChunk));
    FeedAll(L);
    {
      std::lock_guard lk(L.mix);
      if (!L.sink && !AnyPlaying(L)) {
        L.mixedFrames += due;
        return;
      }
      MixBlock(L, L.sink ? L.block.data() : nullptr, n);
    }
    if (L.sink) L.sink(L.block.data(), n, L.sinkUser);
    L.mixedFrames += n;
    due -= n;
  }
}

void SdlCallback(void*, Uint8* stream, int len) {
  Library& L = Lib();
  auto* out = reinterpret_cast<int16_t*>(stream);
  size_t frames = static_cast<size_t>(len) / (2 * sizeof(int16_t));
  std::lock_guard lk(L.mix);
  while (frames > 0) {
    const size_t n = std::min(frames, kMixChunk);
    MixBlock(L, out, n);
    out += 2 * n;
    frames -= n;
  }
}

void FeederLoop(Library* L) {
  std::unique_lock lk(L->api);
  while (!L->feederStop) {
    FeedAll(*L);
    L->feederWake.wait_for(lk, std::chrono::milliseconds(10));
  }
}

bool OpenSdl(Library& L) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = SdlCallback;
  SDL_AudioSpec have{};
  L.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (L.sdlDevice == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Shuts the output down and frees everything. Takes the locks itself.
bool Teardown(Library& L) {
  std::thread feeder;
  SDL_AudioDeviceID dev = 0;
  {
    std::lock_guard lk(L.api);
    if (L.device == Device::None) return false;
    CatchUp(L);
    L.device = Device::None;
    L.started = false;
    L.feederStop = true;
    feeder = std::move(L.feeder);
    dev = L.sdlDevice;
    L.sdlDevice = 0;
  }
  L.feederWake.notify_all();
  if (feeder.joinable()) feeder.join();
  if (dev != 0) {
    SDL_CloseAudioDevice(dev);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::lock_guard lk(L.api);
  std::lock_guard mk(L.mix);
  L.channels.clear();
  L.samples.clear();
  L.streams.clear();
  L.feederStop = false;
  return true;
}

Library::~Library() { Teardown(*this); }

// A channel: a stream, or a sample playback whose handle is still valid. Mix lock held.
struct ChannelRef {
  Voice* voice = nullptr;
  Stream* stream = nullptr;
  const Sample* sample = nullptr;
};

ChannelRef FindChannel(Library& L, DWORD handle) {
  if (handle == 0) return {};
  if (auto it = L.streams.find(handle); it != L.streams.end()) return {&it->second->voice, it->second.get(), nullptr};
  auto it = L.channels.find(handle);
  if (it == L.channels.end()) return {};
  Voice& v = it->second.first->slots[it->second.second];
  if (v.handle != handle) return {};
  return {&v, nullptr, it->second.first};
}

// Game paths are read whole through the resolver; memory is taken as given.
bool SourceBytes(BOOL mem, const void* file, QWORD length, std::vector<uint8_t>& owned, const uint8_t*& data,
                 size_t& size) {
  if (!file) return false;
  if (mem) {
    if (length == 0 || length > SIZE_MAX) return false;
    data = static_cast<const uint8_t*>(file);
    size = static_cast<size_t>(length);
    return true;
  }
  if (length != 0 || !plat::fs::ReadFile(static_cast<const char*>(file), owned)) return false;
  data = owned.data();
  size = owned.size();
  return true;
}

}  // namespace

void SetNullOutputSink(OutputSink sink, void* user) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  CatchUp(L);
  L.sink = sink;
  L.sinkUser = user;
}

}  // namespace plat::audio

using namespace plat::audio;

BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND, const void* dsguid) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  if (L.device != Device::None) return FALSE;
  if (freq != kOutputRate || flags != 0 || dsguid != nullptr || (device != 0 && device != 1)) {
    Refuse("BASS_Init arguments");
    return FALSE;
  }
  if (device == 1 && !plat::env::Headless()) {
    if (!OpenSdl(L)) return FALSE;
    L.device = Device::Sdl;
    SDL_PauseAudioDevice(L.sdlDevice, 0);
  } else {
    L.device = Device::Null;
    L.lastMs = timeGetTime();
    L.elapsedMs = 0;
    L.mixedFrames = 0;
  }
  // Streams are decoded ahead on the feeder for either output, so the game's thread decodes only what the
  // feeder has not reached yet; with the null device that is what keeps the output exact whatever the feeder's
  // timing, since mixing tops the rings up first.
  L.feederStop = false;
  L.feeder = std::thread(FeederLoop, &L);
  L.started = true;
  return TRUE;
}

BOOL BASS_Start() {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  if (L.device == Device::None) return FALSE;
  if (L.started) return TRUE;
  if (L.device == Device::Sdl) SDL_PauseAudioDevice(L.sdlDevice, 0);
  L.lastMs = timeGetTime();
  L.started = true;
  return TRUE;
}

BOOL BASS_Stop() {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  if (L.device == Device::None) return FALSE;
  CatchUp(L);
  if (L.device == Device::Sdl) SDL_PauseAudioDevice(L.sdlDevice, 1);
  L.started = false;
  return TRUE;
}

BOOL BASS_Free() { return Teardown(Lib()) ? TRUE : FALSE; }

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags) {
  if (offset != 0 || max < 1 || max > 65535 || (flags & ~BASS_SAMPLE_OVER_POS) != 0) {
    Refuse("BASS_SampleLoad arguments");
    return 0;
  }
  std::vector<uint8_t> owned;
  const uint8_t* data = nullptr;
  size_t size = 0;
  auto sample = std::make_unique<Sample>();
  // Decoded before taking the lock, so a running stream's feeder is not held up.
  if (!SourceBytes(mem, file, length, owned, data, size) || !DecodeAll(data, size, sample->pcm)) return 0;
  sample->flags = flags;
  sample->slots.resize(max);
  sample->issued.resize(max);
  Library& L = Lib();
  std::lock_guard lk(L.api);
  if (L.device == Device::None) return 0;
  const DWORD h = NewHandle(L);
  std::lock_guard mk(L.mix);
  L.samples.emplace(h, std::move(sample));
  return h;
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  CatchUp(L);
  auto it = L.samples.find(handle);
  if (handle == 0 || it == L.samples.end()) return 0;
  if (onlynew) {
    Refuse("BASS_SampleGetChannel onlynew");
    return 0;
  }
  Sample& s = *it->second;
  std::lock_guard mk(L.mix);
  size_t slot = s.slots.size();
  for (size_t i = 0; i < s.slots.size() && slot == s.slots.size(); ++i)
    if (s.slots[i].handle == 0) slot = i;
  if (slot == s.slots.size()) {
    if (!(s.flags & BASS_SAMPLE_OVER_POS)) return 0;
    slot = 0;
    for (size_t i = 1; i < s.slots.size(); ++i) {
      const Voice& a = s.slots[i];
      const Voice& b = s.slots[slot];
      if (a.played > b.played || (a.played == b.played && a.startSeq < b.startSeq)) slot = i;
    }
  }
  if (s.issued[slot] != 0) L.channels.erase(s.issued[slot]);
  const DWORD h = NewHandle(L);
  s.issued[slot] = h;
  L.channels.emplace(h, std::make_pair(&s, slot));
  Voice& v = s.slots[slot];
  v = Voice{};
  v.handle = h;
  v.flags = s.flags;
  v.rate = s.pcm.rate;
  v.startSeq = ++L.startSeq;
  return h;
}

BOOL BASS_SampleStop(HSAMPLE handle) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  CatchUp(L);
  auto it = L.samples.find(handle);
  if (handle == 0 || it == L.samples.end()) return FALSE;
  std::lock_guard mk(L.mix);
  for (Voice& v : it->second->slots) {
    v.handle = 0;
    v.state = State::Stopped;
  }
  return TRUE;
}

BOOL BASS_SampleFree(HSAMPLE handle) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  CatchUp(L);
  auto it = L.samples.find(handle);
  if (handle == 0 || it == L.samples.end()) return FALSE;
  for (DWORD issued : it->second->issued) L.channels.erase(issued);
  std::lock_guard mk(L.mix);
  L.samples.erase(it);
  return TRUE;
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
  if (offset != 0 || flags != 0) {
    Refuse("BASS_StreamCreateFile arguments");
    return 0;
  }
  auto s = std::make_unique<Stream>();
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!SourceBytes(mem, file, length, s->fileBytes, data, size) || !s->decoder.Open(data, size)) return 0;
  s->channels = s->decoder.Channels();
  s->rate = s->decoder.Rate();
  s->ring.resize(kRingFrames * static_cast<size_t>(s->channels));
  s->voice.rate = s->rate;
  Library& L = Lib();
  std::lock_guard lk(L.api);
  if (L.device == Device::None) return 0;
  CatchUp(L);
  const DWORD h = NewHandle(L);
  s->voice.handle = h;
  std::lock_guard mk(L.mix);
  L.streams.emplace(h, std::move(s));
  return h;
}

BOOL BASS_StreamFree(HSTREAM handle) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  CatchUp(L);
  auto it = L.streams.find(handle);
  if (handle == 0 || it == L.streams.end()) return FALSE;
  std::lock_guard mk(L.mix);
  L.streams.erase(it);
  return TRUE;
}

namespace {

// Runs f on the channel behind handle with both locks held and the mix brought up to the clock; a handle
// that names no channel gives `none`.
template <typename R, typename F>
R WithChannel(DWORD handle, R none, F f) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  CatchUp(L);
  std::lock_guard mk(L.mix);
  ChannelRef c = FindChannel(L, handle);
  if (!c.voice) return none;
  return f(c);
}

}  // namespace

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
  Library& L = Lib();
  std::lock_guard lk(L.api);
  CatchUp(L);
  std::unique_lock mk(L.mix);
  ChannelRef c = FindChannel(L, handle);
  if (!c.voice) return FALSE;
  Voice& v = *c.voice;
  if (c.stream) {
    Stream& s = *c.stream;
    if (restart) {
      v.state = State::Stopped;
      mk.unlock();
      if (!s.decoder.Rewind()) return FALSE;
      mk.lock();
      s.written.store(0);
      s.read.store(0);
      s.decoderEnd = false;
      s.wrapMark = kNoMark;
      s.ended = false;
      v.pos = 0;
      v.played = 0;
    } else if (s.ended || v.state == State::Playing) {
      return TRUE;
    }
    // Fill the ring now so the first block does not wait for the feeder.
    mk.unlock();
    Feed(L, s);
    mk.lock();
  } else if (!restart && v.state == State::Paused) {
    v.state = State::Playing;
    return TRUE;
  } else if (restart || v.state == State::Stopped) {
    v.pos = 0;
    v.played = 0;
  } else {
    return TRUE;
  }
  v.startSeq = ++L.startSeq;
  v.state = State::Playing;
  return TRUE;
}

BOOL BASS_ChannelStop(DWORD handle) {
  return WithChannel<BOOL>(handle, FALSE, [](ChannelRef& c) {
    c.voice->state = State::Stopped;
    if (c.sample) c.voice->handle = 0;
    return TRUE;
  });
}

BOOL BASS_ChannelPause(DWORD handle) {
  return WithChannel<BOOL>(handle, FALSE, [](ChannelRef& c) {
    if (c.voice->state != State::Playing) return FALSE;
    c.voice->state = State::Paused;
    return TRUE;
  });
}

DWORD BASS_ChannelIsActive(DWORD handle) {
  return WithChannel<DWORD>(handle, BASS_ACTIVE_STOPPED, [](ChannelRef& c) -> DWORD {
    switch (c.voice->state) {
      case State::Playing:
        return BASS_ACTIVE_PLAYING;
      case State::Paused:
        return BASS_ACTIVE_PAUSED;
      default:
        return BASS_ACTIVE_STOPPED;
    }
  });
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
  if ((freq != 0 && freq != -1) || volume < 0 || volume > 100 || (pan != kPanUnchanged && (pan < -100 || pan > 100)))
    return FALSE;
  return WithChannel<BOOL>(handle, FALSE, [&](ChannelRef& c) {
    if (freq == 0) c.voice->rate = c.stream ? c.stream->rate : c.sample->pcm.rate;
    c.voice->volume = volume;
    if (pan != kPanUnchanged) c.voice->pan = pan;
    return TRUE;
  });
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  if (!info) return FALSE;
  return WithChannel<BOOL>(handle, FALSE, [&](ChannelRef& c) {
    info->freq = c.stream ? c.stream->rate : c.sample->pcm.rate;
    info->chans = static_cast<DWORD>(c.stream ? c.stream->channels : c.sample->pcm.channels);
    info->flags = c.voice->flags;
    return TRUE;
  });
}

BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags) {
  return WithChannel<BOOL>(handle, FALSE, [&](ChannelRef& c) {
    c.voice->flags = (c.voice->flags & ~BASS_SAMPLE_LOOP) | (flags & BASS_SAMPLE_LOOP);
    return TRUE;
  });
}
