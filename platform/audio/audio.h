// Our audio library: the calls the engine's sound objects make, over our own mixer. OGG Vorbis files are
// decoded with libvorbisfile; output goes to SDL2 audio, or in headless runs to a null device that mixes
// as the virtual clock moves, so tests can see exactly what plays.
//
// Handles are nonzero and never reused within a process; every call on 0 or on a handle that is no longer
// valid fails quietly. A sample's channel handle stops being valid when it ends, is stopped or is taken
// over; a stream is its own channel and keeps its handle until freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

using QWORD = uint64_t;
using HSAMPLE = DWORD;
using HSTREAM = DWORD;
using HCHANNEL = DWORD;

// Channel and sample flags.
constexpr DWORD BASS_SAMPLE_LOOP = 4;
// A sample whose playbacks are all busy hands out the one that has played longest.
constexpr DWORD BASS_SAMPLE_OVER_POS = 0x20000;

// BASS_ChannelIsActive results.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

struct BASS_CHANNELINFO {
  DWORD freq;   // the file's own rate
  DWORD chans;  // 1 or 2
  DWORD flags;  // BASS_SAMPLE_LOOP and the sample's load flags
};

// Device 1 is the real output (the null device when headless), device 0 no sound. Output is always
// 44100 Hz stereo 16-bit; freq must be 44100. Fails when a device is already initialised.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* dsguid);
BOOL BASS_Start();
BOOL BASS_Stop();
// Frees every sample and stream and closes the output.
BOOL BASS_Free();

// mem: `file` points at `length` bytes the library copies and decodes at once; otherwise `file` is a
// game path (length 0). `max` playbacks, 1 to 65535. offset must be 0.
HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags);
// A free playback of the sample, or with BASS_SAMPLE_OVER_POS the one that has played longest; 0 when all
// are busy without it. onlynew must be FALSE.
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew);
// Stops every playback of the sample.
BOOL BASS_SampleStop(HSAMPLE handle);
BOOL BASS_SampleFree(HSAMPLE handle);

// Decodes as it plays. mem: the caller keeps `length` bytes at `file` alive until BASS_StreamFree;
// otherwise `file` is a game path (length 0). offset and flags must be 0.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);

// restart: from the beginning. Otherwise a paused or stopped channel continues where it was.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
// A stream keeps its position; a sample channel ends.
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
// freq: 0 = the file's own rate, -1 unchanged. volume 0 to 100 (linear gain v / 100). pan -100 (left only)
// to 100 (right only) as balance, -101 unchanged. Any value out of range refuses the whole call.
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// Only BASS_SAMPLE_LOOP can change; the other bits are kept.
BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags);

namespace plat::audio {

constexpr int kOutputRate = 44100;

// Tests: receives every block the null device mixes, interleaved stereo 16-bit at kOutputRate. Null
// switches it off.
using OutputSink = void (*)(const int16_t* frames, size_t frameCount, void* user);
void SetNullOutputSink(OutputSink sink, void* user);

}  // namespace plat::audio
