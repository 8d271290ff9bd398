/*
 * Drives the BASS calls on a null device whose clock the tests move by hand, so that playback
 * times and mixed samples can be checked exactly. The fixture opens the device and installs
 * Capture as the sink, which gathers the mixed frames in g_out. A test encodes a tone in memory,
 * loads it as a sample or opens it as a stream, plays it, calls Advance and then looks at the
 * channel states or at g_out. That buffer is shared by the whole file, so it is cleared in SetUp
 * and again before a further playback is compared.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/vorbis.h"
#include "platform/env/env.h"
#include "platform/time/time.h"
#include "tests/platform/audio/ogg_writer.h"

namespace {

using test_audio::EncodeOgg;
using test_audio::Tone;

std::vector<int16_t> g_out;  // what the null device mixed, interleaved stereo

// The count n is in stereo frames, so 2 * n values are appended.
void Capture(const int16_t* frames, size_t n, void*) { g_out.insert(g_out.end(), frames, frames + 2 * n); }

// The null device with the virtual clock; every test starts at 1000 ms with nothing captured.
class Audio : public ::testing::Test {
 protected:
  // The variable has to be set and the environment reset before BASS_Init, so that the device is
  // opened as the null one. The clock is set first too, so mixing starts from 1000 ms and not from
  // whatever time an earlier test left.
  void SetUp() override {
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    plat::SetVirtualClock(1000);
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    g_out.clear();
    plat::audio::SetNullOutputSink(Capture, nullptr);
  }
  // The sink goes first, so nothing reaches g_out while the device is being freed. The result of
  // BASS_Free is not checked because SetUp may have failed before a device existed.
  void TearDown() override {
    plat::audio::SetNullOutputSink(nullptr, nullptr);
    BASS_Free();
  }
  // Moving the clock mixes nothing by itself; the BASS call after it does. At 44100 Hz, 300 ms
  // come to 13230 frames.
  static void Advance(uint32_t ms) {
    plat::AdvanceVirtualClock(ms);
    BASS_ChannelIsActive(0);  // any call brings the mixer up to the clock
  }
  // Loads a mono 440 Hz tone of the given number of frames and returns its handle, 0 on failure.
  // The encoded bytes die on return while the tests play the sample later, so loading must be done
  // with them by then. The parameter max limits how many channels can play the sample at once.
  static HSAMPLE Sample(int frames, DWORD max, DWORD flags = BASS_SAMPLE_OVER_POS, int rate = 44100) {
    std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 12000, frames, 1, rate), 1, rate);
    return BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), max, flags);
  }
};

// One device at a time: while one is open a second BASS_Init fails whatever device number it is
// given, and freeing twice fails as well. The device opened on the last line is the one TearDown
// frees.
TEST_F(Audio, SecondInitFailsAndFreeAllowsANewOne) {
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_Free());
  EXPECT_FALSE(Sample(4410, 1));  // nothing loads without a device
  EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
}

TEST_F(Audio, HandleZeroAndStaleHandlesFailQuietly) {
  BASS_CHANNELINFO info;
  // One entry for each call that takes a handle, so that every kind of bad handle can be run
  // through the same list. BASS_ChannelIsActive fits in because its answer for a stopped channel
  // is 0, which reads as FALSE.
  const std::vector<std::function<BOOL(DWORD)>> calls = {
      [](DWORD h) { return BASS_ChannelPlay(h, TRUE); },
      [](DWORD h) { return BASS_ChannelStop(h); },
      [](DWORD h) { return BASS_ChannelPause(h); },
      [](DWORD h) { return static_cast<BOOL>(BASS_ChannelIsActive(h)); },
      [](DWORD h) { return BASS_ChannelSetAttributes(h, 0, 50, 0); },
      [&](DWORD h) { return BASS_ChannelGetInfo(h, &info); },
      [](DWORD h) { return BASS_ChannelSetFlags(h, BASS_SAMPLE_LOOP); },
      [](DWORD h) { return BASS_SampleStop(h); },
      [](DWORD h) { return static_cast<BOOL>(BASS_SampleGetChannel(h, FALSE)); },
      [](DWORD h) { return BASS_SampleFree(h); },
      [](DWORD h) { return BASS_StreamFree(h); },
  };
  HSAMPLE freed = Sample(4410, 2);
  ASSERT_TRUE(freed);
  // Taken before the sample is freed: a channel handle must become invalid together with the
  // sample it came from.
  HCHANNEL ofFreed = BASS_SampleGetChannel(freed, FALSE);
  ASSERT_TRUE(ofFreed);
  ASSERT_TRUE(BASS_SampleFree(freed));
  // Handle 0, a freed sample, a channel of that sample and a number that was not handed out here,
  // each with all the calls above.
  for (DWORD h : {0u, freed, ofFreed, 0xFFFFFFF0u})
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_FALSE(calls[i](h)) << "call " << i << " handle " << h;
}

TEST_F(Audio, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = EncodeOgg(Tone(440, 12000, 44100, 2, 44100), 2, 44100);
  // The offset of the last page, so a cut there leaves only whole pages.
  size_t lastPage = 0;
  // Looks for the four-byte mark that starts an Ogg page and keeps the last hit. The bound p + 4
  // <= size keeps the comparison inside the data.
  for (size_t p = 0; p + 4 <= good.size(); ++p)
    if (good[p] == 'O' && good[p + 1] == 'g' && good[p + 2] == 'g' && good[p + 3] == 'S') lastPage = p;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool streamRefused;  // a stream skips a damaged page and plays the rest
  };
  // With the last page missing, what remains is made of whole, undamaged pages, so only the absent
  // end-of-stream mark shows that the file was cut. The flipped bit breaks the checksum of one
  // page in the middle and leaves the end intact, which is why a sample is refused but a stream
  // still opens.
  const Case cases[] = {
      {"garbage", [](std::vector<uint8_t>& b) { b.assign(4096, 0x5A); }, true},
      {"cut in the headers", [](std::vector<uint8_t>& b) { b.resize(200); }, true},
      {"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, true},
      {"last page missing", [&](std::vector<uint8_t>& b) { b.resize(lastPage); }, true},
      {"last byte missing", [](std::vector<uint8_t>& b) { b.pop_back(); }, true},
      {"audio byte flipped", [](std::vector<uint8_t>& b) { b[b.size() * 2 / 3] ^= 0x40; }, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so the damage does not add up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    const auto size = static_cast<DWORD>(bytes.size());
    EXPECT_EQ(BASS_SampleLoad(TRUE, bytes.data(), 0, size, 1, 0), 0u) << c.name;
    HSTREAM s = BASS_StreamCreateFile(TRUE, bytes.data(), 0, size, 0);
    EXPECT_EQ(s == 0, c.streamRefused) << c.name;
    if (s) {
      EXPECT_TRUE(BASS_ChannelPlay(s, TRUE));
      // Longer than the 1 s file, so a stream that skipped a page must have ended by now.
      Advance(1500);
      EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED) << c.name;
      BASS_StreamFree(s);
    }
  }
  // The same bytes undamaged do load, which shows that the refusals above come from the damage. A
  // length of 0 is refused for data in memory.
  EXPECT_NE(BASS_SampleLoad(TRUE, good.data(), 0, static_cast<DWORD>(good.size()), 1, 0), 0u);
  EXPECT_EQ(BASS_SampleLoad(TRUE, good.data(), 0, 0, 1, 0), 0u);
}

// Volume is a linear gain and pan a balance: the far side falls silent at +-100.
TEST_F(Audio, MixerAppliesVolumeAndPanToTheDecodedSound) {
  const std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 16000, 8820, 2, 44100), 2, 44100);
  plat::audio::DecodedPcm pcm;
  // The expected values come from the decoded data and not from the tone, because Vorbis is lossy
  // and the two differ slightly.
  ASSERT_TRUE(plat::audio::DecodeAll(ogg.data(), ogg.size(), pcm));
  struct Case {
    int volume, pan;
    double left, right;
  };
  // Pan lowers the far side only. Volume 80 with pan -25 leaves the left at 0.8 and gives the
  // right 0.8 * (1 - 0.25) = 0.6; volume 100 with pan 50 gives 0.5 on the left and 1 on the right.
  const Case cases[] = {{100, 0, 1, 1}, {50, -100, 0.5, 0}, {100, 50, 0.5, 1}, {80, -25, 0.8, 0.6}, {0, 0, 0, 0}};
  for (bool stream : {false, true}) {
    for (const Case& c : cases) {
      const auto size = static_cast<DWORD>(ogg.size());
      DWORD h = stream ? BASS_StreamCreateFile(TRUE, ogg.data(), 0, size, 0)
                       : BASS_SampleGetChannel(BASS_SampleLoad(TRUE, ogg.data(), 0, size, 1, 0), FALSE);
      ASSERT_TRUE(h);
      ASSERT_TRUE(BASS_ChannelSetAttributes(h, 0, c.volume, c.pan));
      // Frequency -1 and pan -101 must change nothing, or the gains expected below would be off.
      ASSERT_TRUE(BASS_ChannelSetAttributes(h, -1, c.volume, -101));  // -101 keeps the pan
      // A sample gets one round only, since its channel handle is gone once the sound has ended.
      for (int round = 0; round < (stream ? 2 : 1); ++round) {        // a stream once more from a restart
        g_out.clear();
        ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
        // The sound lasts 200 ms, so the 300 ms also take in the silence after it.
        Advance(300);
        ASSERT_GE(g_out.size(), 2u * pcm.frames);
        // Mismatches are counted, so a broken gain gives one message and not thousands. The mixer
        // has to round as lrint does, since no tolerance is allowed.
        int wrong = 0;
        for (uint32_t i = 0; i < pcm.frames; ++i) {
          wrong += g_out[2 * i] != std::lrint(pcm.samples[2 * i] * c.left);
          wrong += g_out[2 * i + 1] != std::lrint(pcm.samples[2 * i + 1] * c.right);
        }
        EXPECT_EQ(wrong, 0) << (stream ? "stream" : "sample") << " volume " << c.volume << " pan " << c.pan;
        EXPECT_EQ(g_out[2 * pcm.frames], 0) << "silence after the end";
      }
    }
  }
}

// Loud sounds piling up flatten at full scale; they never wrap round to the other sign.
TEST_F(Audio, MixBeyondFullScaleSaturates) {
  const std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 24000, 8820, 1, 44100), 1, 44100);
  plat::audio::DecodedPcm pcm;
  ASSERT_TRUE(plat::audio::DecodeAll(ogg.data(), ogg.size(), pcm));
  const HSAMPLE s = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 2, 0);
  const HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
  // Both sample channels are requested before either one plays, so they must be two different
  // channels; with the same one twice, only two sounds would add up. All three start at the same
  // clock time and therefore line up frame for frame.
  for (DWORD h : {BASS_SampleGetChannel(s, FALSE), BASS_SampleGetChannel(s, FALSE), stream})
    ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
  Advance(300);
  ASSERT_GE(g_out.size(), 2u * pcm.frames);
  int wrong = 0, high = 0, low = 0;
  for (uint32_t i = 0; i < pcm.frames; ++i) {
    // Three times a peak near 24000 is about 72000, far outside 16 bits. The product is exact in a
    // float, so the comparison needs no tolerance.
    const long want = std::clamp(std::lrint(3.0f * pcm.samples[i]), -32768l, 32767l);
    wrong += g_out[2 * i] != want;
    high += g_out[2 * i] == 32767;
    low += g_out[2 * i] == -32768;
  }
  EXPECT_EQ(wrong, 0);
  // The sum clips wherever the tone is beyond about 10922, roughly a third of the frames at each
  // end of the range, so 1000 is a low bar.
  EXPECT_GT(high, 1000);
  EXPECT_GT(low, 1000);
}

TEST_F(Audio, AttributesOutOfRangeAreRefused) {
  HCHANNEL ch = BASS_SampleGetChannel(Sample(4410, 1), FALSE);
  ASSERT_TRUE(ch);
  struct Case {
    int freq, volume, pan;
    bool ok;
  };
  // Volume runs from 0 to 100 and pan from -100 to 100, both ends included, with -101 as the one
  // accepted value outside. Frequencies 0 and -1 are accepted, while a real rate such as 22050 is
  // refused.
  const Case cases[] = {{0, 0, -100, true}, {-1, 100, 100, true}, {0, 50, -101, true}, {22050, 50, 0, false},
                        {0, 101, 0, false}, {0, -1, 0, false},    {0, 50, 101, false}, {0, 50, -102, false}};
  for (const Case& c : cases)
    EXPECT_EQ(BASS_ChannelSetAttributes(ch, c.freq, c.volume, c.pan), c.ok ? TRUE : FALSE)
        << c.freq << " " << c.volume << " " << c.pan;
}

TEST_F(Audio, BusySampleHandsOverItsLongestPlayback) {
  HSAMPLE s = Sample(44100, 3);
  std::vector<HCHANNEL> ch;
  // The sample allows three channels. When the fourth is asked for, the others have played for 30,
  // 20 and 10 ms, so the first one, at 30 ms, has to give way.
  for (int i = 0; i < 4; ++i) {
    ch.push_back(BASS_SampleGetChannel(s, FALSE));
    ASSERT_TRUE(BASS_ChannelPlay(ch.back(), TRUE));
    Advance(10);
  }
  EXPECT_EQ(BASS_ChannelIsActive(ch[0]), BASS_ACTIVE_STOPPED);
  EXPECT_FALSE(BASS_ChannelPlay(ch[0], TRUE)) << "a taken-over handle is no longer valid";
  for (int i = 1; i < 4; ++i) EXPECT_EQ(BASS_ChannelIsActive(ch[i]), BASS_ACTIVE_PLAYING) << i;

  // Plays in the same instant: the oldest goes first.
  for (int i = 0; i < 3; ++i) ch[i] = BASS_SampleGetChannel(s, FALSE), BASS_ChannelPlay(ch[i], TRUE);
  HCHANNEL fourth = BASS_SampleGetChannel(s, FALSE);
  ASSERT_TRUE(BASS_ChannelPlay(fourth, TRUE));
  EXPECT_EQ(BASS_ChannelIsActive(ch[0]), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(BASS_ChannelIsActive(ch[1]), BASS_ACTIVE_PLAYING);

  // Flags of 0 leave out BASS_SAMPLE_OVER_POS, and the only channel is already playing.
  HSAMPLE plain = Sample(44100, 1, 0);
  ASSERT_TRUE(BASS_ChannelPlay(BASS_SampleGetChannel(plain, FALSE), TRUE));
  EXPECT_EQ(BASS_SampleGetChannel(plain, FALSE), 0u) << "without the override flag a busy sample gives nothing";
}

TEST_F(Audio, SampleChannelEndsOrStopsAndItsHandleGoes) {
  HSAMPLE s = Sample(22050, 4);  // 500 ms
  // The three ways a sample's playback can finish: reaching the end, stopping the channel, or
  // stopping the sample it belongs to.
  const std::vector<std::function<void(HCHANNEL)>> endings = {
      [](HCHANNEL) { Advance(600); },
      [](HCHANNEL c) { BASS_ChannelStop(c); },
      [s](HCHANNEL) { BASS_SampleStop(s); },
  };
  for (size_t i = 0; i < endings.size(); ++i) {
    HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
    ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
    Advance(100);
    ASSERT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_PLAYING);
    endings[i](c);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_STOPPED) << i;
    // Even a play without restart fails, unlike a stopped stream, which can be played on.
    EXPECT_FALSE(BASS_ChannelPlay(c, FALSE)) << i;
  }
}

// Runs the same steps on a 500 ms sample and a 500 ms stream. 200 ms before the pause and 250 ms
// after it make 450, so the channel still plays; another 100 ms take it past the end. The 5000 ms
// spent paused must not count.
TEST_F(Audio, PausedChannelsContinueWhereTheyWere) {
  std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 12000, 22050, 1, 44100), 1, 44100);
  HCHANNEL sample = BASS_SampleGetChannel(Sample(22050, 1), FALSE);
  HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
  for (DWORD c : {sample, stream}) {
    ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
    Advance(200);
    ASSERT_TRUE(BASS_ChannelPause(c));
    // Pausing a channel that is already paused fails and leaves it paused.
    EXPECT_FALSE(BASS_ChannelPause(c));
    Advance(5000);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_PAUSED);
    ASSERT_TRUE(BASS_ChannelPlay(c, FALSE));
    Advance(250);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_PLAYING) << "50 ms are left";
    Advance(100);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_STOPPED);
  }
}

TEST_F(Audio, StreamStopKeepsItsPlaceAndAnEndedStreamStaysDown) {
  std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 12000, 44100, 2, 44100), 2, 44100);
  HSTREAM s = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
  ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
  Advance(600);
  ASSERT_TRUE(BASS_ChannelStop(s));
  EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
  // Had the stop rewound the stream, it would still be playing after the next 500 ms; that it ends
  // shows it went on from 600 ms.
  ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
  Advance(300);
  EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
  Advance(200);
  EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED) << "600 + 300 + 200 ms of a 1 s stream";
  // Without the restart flag an ended stream stays at its end. The result of the call is left
  // open; only the state counts.
  BASS_ChannelPlay(s, FALSE);
  EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
  ASSERT_TRUE(BASS_ChannelPlay(s, TRUE));
  Advance(900);
  EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING) << "restart plays from the beginning";
}

TEST_F(Audio, LoopRunsOnUntilSwitchedOffThenEndsAtTheEnd) {
  std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 12000, 11025, 1, 44100), 1, 44100);  // 250 ms
  HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
  HCHANNEL sample = BASS_SampleGetChannel(Sample(11025, 1), FALSE);
  for (DWORD c : {sample, stream}) {
    BASS_CHANNELINFO info;
    ASSERT_TRUE(BASS_ChannelGetInfo(c, &info));
    EXPECT_EQ(info.flags & BASS_SAMPLE_LOOP, 0u);
    // The flags are set as a whole, so the loop bit is added to those just read; passing 0 further
    // down clears it.
    ASSERT_TRUE(BASS_ChannelSetFlags(c, info.flags | BASS_SAMPLE_LOOP));
    ASSERT_TRUE(BASS_ChannelGetInfo(c, &info));
    EXPECT_EQ(info.flags & BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 1u);
    ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
    Advance(2100);  // 8.4 rounds
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_PLAYING);
    // 2100 ms are eight rounds of 250 and 100 ms of the ninth, so 150 are left. The channel still
    // plays after 120 ms and has stopped after 180.
    ASSERT_TRUE(BASS_ChannelSetFlags(c, 0));
    Advance(120);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_PLAYING) << "the current round finishes";
    Advance(60);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_STOPPED);
  }
}

// Streams are decoded ahead by the feeder thread, whenever it runs; what is mixed must not depend on that.
// The same looping stream, its loop switched off on the way, is played with no time for the feeder between
// the calls and with time enough for it to fill the ring ahead each time.
TEST_F(Audio, StreamOutputDoesNotDependOnWhenTheFeederRuns) {
  std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 12000, 11025, 2, 44100), 2, 44100);  // 250 ms
  auto play = [&](bool feederTime) {
    g_out.clear();
    HSTREAM s = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
    EXPECT_TRUE(BASS_ChannelSetFlags(s, BASS_SAMPLE_LOOP));
    EXPECT_TRUE(BASS_ChannelPlay(s, FALSE));
    for (int i = 0; i < 100; ++i) {
      // Step 70 is at 1400 ms, inside the sixth round, which ends at 1500. Data of a seventh round
      // may already have been decoded ahead by then and must not be heard.
      if (i == 70) {
        EXPECT_TRUE(BASS_ChannelSetFlags(s, 0));
      }
      if (feederTime) usleep(12000);  // the feeder looks every 10 ms
      Advance(20);
    }
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
    BASS_StreamFree(s);
    return g_out;
  };
  // The two runs happen one after the other in this order, and each returns its own copy of g_out
  // before the next one clears it.
  const std::vector<int16_t> hurried = play(false), unhurried = play(true);
  ASSERT_EQ(hurried.size(), unhurried.size());
  // Compared inside EXPECT_TRUE so that a failure does not print the long vectors. The check after
  // it rules out two runs that match only because both are silent.
  EXPECT_TRUE(hurried == unhurried);
  EXPECT_NE(std::count(hurried.begin(), hurried.end(), int16_t{0}), static_cast<ptrdiff_t>(hurried.size()));
}

// With nobody listening the null output only moves the channels on: they must start, loop and end at the
// same moments as when their sound is mixed.
TEST_F(Audio, ChannelsEndAtTheSameMomentsWithNobodyListening) {
  std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 12000, 11025, 2, 44100), 2, 44100);  // 250 ms
  // Returns the states of the three channels as digits, three for each step. A step of 7 ms is
  // 308.7 frames, so the two ways of moving on must also agree on how fractions of a frame are
  // carried.
  auto play = [&](bool listened) {
    plat::audio::SetNullOutputSink(listened ? Capture : nullptr, nullptr);
    HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
    HCHANNEL once = BASS_SampleGetChannel(Sample(8000, 1, BASS_SAMPLE_OVER_POS, 22050), FALSE);
    HCHANNEL looped = BASS_SampleGetChannel(Sample(3000, 1), FALSE);
    EXPECT_TRUE(BASS_ChannelSetFlags(stream, BASS_SAMPLE_LOOP));
    EXPECT_TRUE(BASS_ChannelSetFlags(looped, BASS_SAMPLE_LOOP));
    for (DWORD c : {stream, once, looped}) EXPECT_TRUE(BASS_ChannelPlay(c, FALSE));
    std::string states;
    for (int i = 0; i < 120; ++i) {
      // Step 60 is at 420 ms. The stream then ends with its second round at 500 ms, the looped
      // sample with its seventh at about 476, and the other sample has ended at about 363, well
      // within the 840 ms of the run.
      if (i == 60) {
        EXPECT_TRUE(BASS_ChannelSetFlags(stream, 0));
        EXPECT_TRUE(BASS_ChannelSetFlags(looped, 0));
      }
      Advance(7);
      for (DWORD c : {stream, once, looped}) states += static_cast<char>('0' + BASS_ChannelIsActive(c));
    }
    BASS_StreamFree(stream);
    return states;
  };
  const std::string heard = play(true), unheard = play(false);
  EXPECT_EQ(heard, unheard);
  EXPECT_NE(heard.find('1'), std::string::npos);
  EXPECT_EQ(heard.substr(heard.size() - 3), "000") << "all three end";
}

// A file at another rate plays at its own speed: one second of 22050 Hz lasts one second.
TEST_F(Audio, OtherRatesAreResampled) {
  std::vector<uint8_t> ogg = EncodeOgg(Tone(440, 12000, 22050, 1, 22050), 1, 22050);
  HCHANNEL sample = BASS_SampleGetChannel(Sample(22050, 1, 0, 22050), FALSE);
  HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
  for (DWORD c : {sample, stream}) {
    g_out.clear();
    ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
    // Played at the output rate without resampling, the sound would be over after 500 ms and this
    // check would fail.
    Advance(950);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_PLAYING);
    Advance(100);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_STOPPED);
    int peak = 0;
    // Frames 40000 to 43000 lie between about 907 and 975 ms. The limit of 9000 leaves room below
    // the amplitude of 12000 for losses in coding and resampling.
    for (size_t i = 40000 * 2; i < 43000 * 2; ++i) peak = std::max(peak, std::abs(int{g_out[i]}));
    EXPECT_GT(peak, 9000) << "the tone still sounds near the end";
  }
}

TEST_F(Audio, FilesAreReadThroughTheGamePath) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bm_audio_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sounds");
  test_audio::WriteToneFile((dir / "Sounds" / "Tone.ogg").string(), 4410);
  const std::string gamePath = dir.string() + "\\sounds\\tone.OGG";  // Windows spelling, other case
  // For a file, offset and length 0 mean the whole file, whereas data in memory needs its real
  // length.
  HSAMPLE s = BASS_SampleLoad(FALSE, gamePath.c_str(), 0, 0, 1, 0);
  HSTREAM st = BASS_StreamCreateFile(FALSE, gamePath.c_str(), 0, 0, 0);
  EXPECT_TRUE(s);
  EXPECT_TRUE(st);
  EXPECT_TRUE(BASS_ChannelPlay(st, TRUE));
  const std::string missing = dir.string() + "/none.ogg";
  EXPECT_FALSE(BASS_SampleLoad(FALSE, missing.c_str(), 0, 0, 1, 0));
  EXPECT_FALSE(BASS_StreamCreateFile(FALSE, missing.c_str(), 0, 0, 0));
  std::filesystem::remove_all(dir);
}

}  // namespace
