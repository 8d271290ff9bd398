/*
 * Tests effects and music by listening to the mixed output. Tones are encoded into a temporary
 * game folder or an archive, GE_Sound objects play them through a null output that hands its
 * samples to Capture, and the virtual clock decides how much is played. A test usually plays,
 * calls Advance, and then compares the peaks collected since the last TakePeaks. Volumes, the
 * music stream and the lists of samples and playing channels are globals shared by the sound
 * objects, so TearDown resets them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_Sound.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/time/time.h"
#include "tests/platform/audio/ogg_writer.h"

namespace {

namespace stdfs = std::filesystem;

// Output captured so far, with left and right samples alternating; n frames therefore add 2 * n
// values.
std::vector<int16_t> g_out;
void Capture(const int16_t* frames, size_t n, void*) { g_out.insert(g_out.end(), frames, frames + 2 * n); }

// Peaks of the decoded tone differ a little from one stretch of it to the next.
constexpr double kLevel = 0.02;

// Largest absolute sample of each channel, from 0 for silence up to 32768.
struct Peaks {
  int left = 0, right = 0;
};

// Headless audio in virtual time over a fresh game folder, with the shared sound state reset after each test.
class SoundTest : public ::testing::Test {
 protected:
  stdfs::path root;

  void SetUp() override {
    // The process id and test name give each test a folder of its own, even when several runs
    // share the temporary directory.
    root = stdfs::temp_directory_path() / ("bm_sound_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root);
    stdfs::create_directories(root / "data");
    setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    ResetArchivesForTests();
    plat::SetVirtualClock(1000);
    g_out.clear();
    plat::audio::SetNullOutputSink(Capture, nullptr);
  }
  void TearDown() override {
    // The sink is detached before the output is shut, so nothing more reaches g_out.
    plat::audio::SetNullOutputSink(nullptr, nullptr);
    BASS_Free();
    AudioReady = false;
    MusicStream = 0;
    // The bytes go after BASS_Free, because a stream playing from memory reads them until it is
    // freed.
    MusicData.reset();
    SampleList.clear();
    PlayingList.clear();
    MusicVolume = 0;
    SoundVolume = 100;
    ResetArchivesForTests();
    stdfs::remove_all(root);
  }

  // Encodes a 440 Hz tone with a peak near 12000. The product 44100 * ms must fit in an int, which
  // limits a tone to about 48 seconds.
  static std::vector<uint8_t> ToneOgg(int ms, int channels = 2) {
    const int frames = 44100 * ms / 1000;
    return test_audio::EncodeOgg(test_audio::Tone(440, 12000, frames, channels, 44100), channels, 44100);
  }
  // The folder is the part before the last backslash, so gamePath must contain one; without it the
  // whole path would be created as a folder.
  static void Write(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
    plat::fs::CreateDirectories(gamePath.substr(0, gamePath.rfind('\\')));
    ASSERT_TRUE(plat::fs::AtomicReplace(gamePath, bytes.data(), bytes.size()));
  }
  // Moves the virtual clock and then makes a BASS call whose answer is ignored, so that the output
  // catches up with the new time before a test examines it.
  static void Advance(uint32_t ms) {
    plat::AdvanceVirtualClock(ms);
    BASS_ChannelIsActive(0);
  }
  // Loudest left and right output since the last call.
  static Peaks TakePeaks() {
    Peaks p;
    // Samples are widened to int before abs, since -32768 has no positive counterpart in 16 bits.
    // The buffer is emptied afterwards, so the next call measures only newer output.
    for (size_t i = 0; i + 1 < g_out.size(); i += 2) {
      p.left = std::max(p.left, std::abs(int{g_out[i]}));
      p.right = std::max(p.right, std::abs(int{g_out[i + 1]}));
    }
    g_out.clear();
    return p;
  }
  static DWORD Active(DWORD channel) { return BASS_ChannelIsActive(channel); }
};

TEST_F(SoundTest, EffectPanIsTheClampedQuotientAndZeroKeepsThePrevious) {
  Write("data\\sounds\\run.ogg", ToneOgg(1000));
  GE_Sound run("data\\sounds\\run.ogg", 4, false, true);
  ASSERT_TRUE(run.Loaded);
  run.Play(false, 0, 10, false);
  Advance(50);
  const Peaks centre = TakePeaks();
  ASSERT_GT(centre.left, 10000);
  struct Case {
    int panA, panB;
    double left, right;  // gains after this play, in order
  };
  // The order matters, because a zero pan keeps the one before. 250/1 is held at 100, fully right,
  // and 0/10 stays there. -3/2 moves one step left, leaving the right at 0.99, and -500/3 is held
  // at -100. The zero divisor in 9/0 leaves that pan alone.
  const Case cases[] = {{250, 1, 0, 1}, {0, 10, 0, 1}, {-3, 2, 1, 0.99}, {-500, 3, 1, 0}, {9, 0, 1, 0}};
  for (const Case& c : cases) {
    run.Play(false, c.panA, c.panB, false);
    Advance(50);
    const Peaks p = TakePeaks();
    EXPECT_NEAR(p.left, c.left * centre.left, kLevel * centre.left) << c.panA << "/" << c.panB;
    EXPECT_NEAR(p.right, c.right * centre.right, kLevel * centre.right) << c.panA << "/" << c.panB;
  }
}

TEST_F(SoundTest, SetPanMovesAStreamEffectAndLeavesASampleAlone) {
  Write("data\\sounds\\a.ogg", ToneOgg(1000));
  GE_Sound stream("data\\sounds\\a.ogg", 4, false, true);
  GE_Sound sample("data\\sounds\\a.ogg", 4, false, false);
  // The pan of a playing sample cannot be moved this way, and the 0 tells the caller so.
  EXPECT_EQ(sample.SetPan(100, 1, 50), 0);
  SoundVolume = 40;
  stream.Play(false, 0, 10, false);
  Advance(50);
  const Peaks before = TakePeaks();
  // The volume stays at 40, so the left keeps its level while the right falls silent.
  EXPECT_EQ(stream.SetPan(-100, 1, -1), TRUE);  // -1: SoundVolume
  Advance(50);
  const Peaks after = TakePeaks();
  EXPECT_NEAR(after.left, before.left, kLevel * before.left);
  EXPECT_EQ(after.right, 0);
  // 20 is half of the 40 used for the first measurement, hence half the peak.
  EXPECT_EQ(stream.SetPan(100, 1, 20), TRUE);
  Advance(50);
  EXPECT_NEAR(TakePeaks().right, before.right / 2, kLevel * before.right);
}

TEST_F(SoundTest, PlaybacksAreClampedAndAFullSampleTakesOverItsOldest) {
  Write("data\\sounds\\a.ogg", ToneOgg(1000));
  // Requests are held to the range 1 to 10.
  for (auto [asked, kept] : {std::pair{0, 1}, {-4, 1}, {4, 4}, {11, 10}})
    EXPECT_EQ(GE_Sound("data\\sounds\\a.ogg", asked, false, false).MaxPlaybacks, kept) << asked;
  PlayingList.clear();
  GE_Sound s("data\\sounds\\a.ogg", 3, false, false);
  for (int i = 0; i < 4; ++i) {
    s.Play(false, 0, 10, false);
    // The pause gives the playbacks different ages, so it is clear which one is the oldest.
    Advance(10);
  }
  // The fourth play stops the first, but the list is not pruned on play, so the stopped channel is
  // still in it.
  ASSERT_EQ(PlayingList.size(), 4u);
  EXPECT_EQ(Active(PlayingList[0]), BASS_ACTIVE_STOPPED);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(Active(PlayingList[i]), BASS_ACTIVE_PLAYING) << i;
}

TEST_F(SoundTest, StopAllEffectsPrunesAndStopsSamplesButStreamsPlayOn) {
  Write("data\\sounds\\long.ogg", ToneOgg(1000));
  Write("data\\sounds\\short.ogg", ToneOgg(100));
  GE_Sound sample("data\\sounds\\long.ogg", 4, false, false);
  GE_Sound stream("data\\sounds\\long.ogg", 4, false, true);
  GE_Sound brief("data\\sounds\\short.ogg", 4, false, false);
  sample.Play(false, 0, 10, false);
  stream.Play(false, 0, 10, false);
  stream.Play(false, 0, 10, false);  // listed once
  brief.Play(false, 0, 10, false);
  // Longer than the 100 ms sound, which has ended by itself but is still listed.
  Advance(200);
  ASSERT_EQ(PlayingList.size(), 3u);
  const DWORD sampleChannel = PlayingList[0];
  GE_Sound::StopAllEffects();
  // Pruning removes the entry that had already ended. The sample was playing when the list was
  // pruned, so it is stopped now but stays listed.
  EXPECT_EQ(PlayingList, (std::vector<DWORD>{sampleChannel, stream.Handle}));
  EXPECT_EQ(Active(sampleChannel), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(Active(stream.Handle), BASS_ACTIVE_PLAYING);
}

TEST_F(SoundTest, PauseAllAndResumeAllContinueWhereTheyWere) {
  Write("data\\sounds\\a.ogg", ToneOgg(500));
  GE_Sound sample("data\\sounds\\a.ogg", 4, false, false);
  GE_Sound stream("data\\sounds\\a.ogg", 4, false, true);
  GE_Sound other("data\\sounds\\a.ogg", 4, false, false);
  sample.Play(false, 0, 10, false);
  stream.Play(false, 0, 10, false);
  other.Play(false, 0, 10, false);
  Advance(200);
  GE_Sound::PauseAll();
  other.Stop();  // a playback that ends while paused is not brought back
  // Paused time must not count: 200 ms of the 500 are used, 250 more after resuming still leave
  // 50, and the last 100 run past the end.
  Advance(3000);
  const std::vector<DWORD> channels = PlayingList;
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(Active(channels[0]), BASS_ACTIVE_PAUSED);
  EXPECT_EQ(Active(channels[1]), BASS_ACTIVE_PAUSED);
  GE_Sound::ResumeAll();
  EXPECT_EQ(Active(channels[2]), BASS_ACTIVE_STOPPED);
  Advance(250);
  EXPECT_EQ(Active(channels[0]), BASS_ACTIVE_PLAYING);
  EXPECT_EQ(Active(channels[1]), BASS_ACTIVE_PLAYING);
  Advance(100);
  EXPECT_EQ(Active(channels[0]), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(Active(channels[1]), BASS_ACTIVE_STOPPED);
}

TEST_F(SoundTest, VolumesClampAsTheProfileExpects) {
  // A negative volume becomes 100 just as one that is too large does; it does not become silence.
  for (auto [given, kept] : {std::pair{150, 100}, {-5, 100}, {0, 0}, {55, 55}, {100, 100}}) {
    GE_Sound::SetSoundVolume(given);
    EXPECT_EQ(SoundVolume, kept) << given;
  }
  for (auto [given, kept] : {std::pair{-5, 100}, {101, 100}, {0, 0}, {40, 40}, {100, 100}}) {
    GE_Sound::SetMusicVolume(given);
    EXPECT_EQ(MusicVolume, kept) << given;
  }
}

TEST_F(SoundTest, VolumesOutsideTheRangeFromAProfilePlayAtFullWithTheirPan) {
  Write("data\\sounds\\a.ogg", ToneOgg(1000));
  GE_Sound sample("data\\sounds\\a.ogg", 4, false, false);
  GE_Sound stream("data\\sounds\\a.ogg", 4, false, true);
  GE_Sound music("data\\sounds\\a.ogg", 1, true, false);
  sample.Play(false, 0, 10, false);
  Advance(50);
  const Peaks full = TakePeaks();
  sample.Stop();
  for (int32_t volume : {150, -5}) {
    // Written straight to the globals, past the setters that would clamp them, as values from a
    // profile would be.
    SoundVolume = volume;
    MusicVolume = volume;
    sample.Play(false, 100, 1, false);
    Advance(50);
    Peaks p = TakePeaks();
    EXPECT_EQ(p.left, 0) << volume;
    EXPECT_NEAR(p.right, full.right, kLevel * full.right) << volume;
    // Each sound is stopped before the next starts, so a peak measures one sound alone.
    sample.Stop();
    stream.Play(false, 0, 10, false);
    EXPECT_EQ(stream.SetPan(-100, 1, -1), TRUE) << volume;
    Advance(50);
    p = TakePeaks();
    EXPECT_EQ(p.right, 0) << volume;
    EXPECT_NEAR(p.left, full.left, kLevel * full.left) << volume;
    stream.Stop();
    music.Play(false, 0, 10, true);
    // Playing music writes the clamped volume back to the global, -5 included.
    EXPECT_EQ(MusicVolume, 100) << volume;
    Advance(50);
    EXPECT_NEAR(TakePeaks().left, full.left, kLevel * full.left) << volume;
    music.Stop();
  }
}

TEST_F(SoundTest, MusicVolumeAppliesAtOnceAndPlayClampsIt) {
  Write("data\\music\\a.ogg", ToneOgg(1000));
  GE_Sound music("data\\music\\a.ogg", 1, true, false);
  ASSERT_TRUE(music.Loaded);
  EXPECT_EQ(music.FileName, "data\\music\\a.ogg");
  MusicVolume = 250;
  music.Play(false, 100, 1, true);  // music ignores the pan
  EXPECT_EQ(MusicVolume, 100);
  Advance(50);
  const Peaks full = TakePeaks();
  EXPECT_NEAR(full.left, full.right, kLevel * full.left);
  // Acts on the stream that is already playing, so the peak halves without another Play.
  GE_Sound::SetMusicVolume(50);
  Advance(50);
  EXPECT_NEAR(TakePeaks().left, full.left / 2, kLevel * full.left);
  music.PauseMusic();
  EXPECT_TRUE(GE_Sound::IsMusicPlaying()) << "paused counts as playing";
  GE_Sound effect("data\\music\\a.ogg", 1, false, false);
  effect.Play(false, 0, 10, false);
  effect.PauseMusic();  // an effect object leaves the music alone
  music.Play(false, 0, 10, false);
  EXPECT_EQ(Active(MusicStream), BASS_ACTIVE_PLAYING);
  music.Stop();
  EXPECT_FALSE(GE_Sound::IsMusicPlaying());
}

TEST_F(SoundTest, SwitchMusicRestartsReplacesAndRecoversFromAMissingTrack) {
  Write("data\\music\\a.ogg", ToneOgg(1000));
  Write("data\\music\\b.ogg", ToneOgg(1000));
  GE_Sound music("data\\music\\a.ogg", 1, true, false);
  music.Play(false, 0, 10, true);
  Advance(600);
  const HSTREAM first = MusicStream;
  // Without the restart the track would be at 600 + 600 ms, past its 1000 ms, and the check below
  // would find it ended.
  music.SwitchMusic("data\\music\\a.ogg", false);  // same name: only a restart
  EXPECT_EQ(MusicStream, first);
  Advance(600);
  EXPECT_TRUE(GE_Sound::IsMusicPlaying());
  music.SwitchMusic("data\\music\\a.ogg", true);
  // Three times the length of the track, so it can only still be playing if it loops.
  Advance(3000);
  EXPECT_TRUE(GE_Sound::IsMusicPlaying()) << "the loop flag was applied";

  music.SwitchMusic("data\\music\\b.ogg", false);
  EXPECT_NE(MusicStream, first);
  EXPECT_EQ(Active(first), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(music.FileName, "data\\music\\b.ogg");
  Advance(1100);
  EXPECT_FALSE(GE_Sound::IsMusicPlaying()) << "b does not loop";

  music.SwitchMusic("data\\music\\none.ogg", false);
  EXPECT_FALSE(GE_Sound::IsMusicPlaying());
  // The cleared name keeps a later request from matching the old track and trying to restart a
  // stream that no longer exists.
  EXPECT_EQ(music.FileName, "");
  music.SwitchMusic("data\\music\\b.ogg", false);
  EXPECT_TRUE(GE_Sound::IsMusicPlaying()) << "the track freed by the failed switch loads again";
}

TEST_F(SoundTest, NewestMusicObjectOwnsTheStreamAndTheLastOneShutsTheOutput) {
  Write("data\\music\\a.ogg", ToneOgg(1000));
  Write("data\\sounds\\e.ogg", ToneOgg(1000));
  // Held by pointer so that the test can choose the order in which the objects are destroyed.
  auto effect = std::make_unique<GE_Sound>("data\\sounds\\e.ogg", 4, false, false);
  auto first = std::make_unique<GE_Sound>("data\\music\\a.ogg", 1, true, false);
  first->Play(false, 0, 10, true);
  const HSTREAM firstStream = MusicStream;
  auto second = std::make_unique<GE_Sound>("data\\music\\a.ogg", 1, true, false);
  EXPECT_EQ(Active(firstStream), BASS_ACTIVE_STOPPED);
  EXPECT_NE(MusicStream, firstStream);
  effect->Play(false, 0, 10, false);
  const DWORD channel = PlayingList.back();
  // Destroying the newest music object shuts down the whole output, with the effect and the older
  // music object still alive. Their channels are dead from here on, and their own destructors
  // below must cope with that.
  second.reset();
  EXPECT_FALSE(AudioReady);
  EXPECT_EQ(MusicStream, 0u);
  EXPECT_EQ(Active(channel), BASS_ACTIVE_STOPPED);
  effect.reset();
  first.reset();
  // Creating a sound starts the output again.
  GE_Sound again("data\\sounds\\e.ogg", 4, false, false);
  EXPECT_TRUE(AudioReady);
  EXPECT_NE(again.Handle, 0u);
}

TEST_F(SoundTest, ArchivesComeFirstAndAFailedLooseFileStillCountsAsLoaded) {
  const std::vector<uint8_t> tone = ToneOgg(500);
  // Bytes that do not decode as a sound, used both inside the archive and as a loose file.
  const std::vector<uint8_t> junk(3000, 0x41);
  Write("data\\data.vhf", BuildArchive({{"data\\sounds\\tone.ogg", tone, 0x5C},
                                        {"data\\sounds\\junk.ogg", junk, 0x13},
                                        {"data\\music\\tune.ogg", tone, 0x77}},
                                       0x0BADF00D));
  Write("data\\sounds\\loosejunk.ogg", junk);
  struct Case {
    const char* path;
    bool stream;
    bool loaded, handle, keepsBytes;
  };
  // An archived entry that does not decode leaves Loaded false, while a loose file that is missing
  // or does not decode leaves it true with a zero handle. A stream from the archive keeps its
  // bytes, because it plays from them; a sample does not.
  const Case cases[] = {
      {"data\\sounds\\tone.ogg", false, true, true, false},
      {"data\\sounds\\tone.ogg", true, true, true, true},
      {"data\\sounds\\junk.ogg", false, false, false, false},
      {"data\\sounds\\junk.ogg", true, false, false, false},
      {"data\\sounds\\missing.ogg", false, true, false, false},
      {"data\\sounds\\loosejunk.ogg", true, true, false, false},
  };
  for (const Case& c : cases) {
    SampleList.clear();
    GE_Sound s(c.path, 4, false, c.stream);
    EXPECT_EQ(s.Loaded, c.loaded) << c.path << " " << c.stream;
    EXPECT_EQ(s.Handle != 0, c.handle) << c.path << " " << c.stream;
    EXPECT_EQ(s.StreamData != nullptr, c.keepsBytes) << c.path << " " << c.stream;
    // Loaded alone decides whether the handle is listed, so SampleList can contain a 0.
    EXPECT_EQ(SampleList, c.loaded ? std::vector<DWORD>{s.Handle} : std::vector<DWORD>{}) << c.path;
    s.Play(false, 0, 10, false);
    Advance(100);
    // Sound is heard exactly when there is a handle, whatever Loaded says.
    EXPECT_EQ(TakePeaks().left > 10000, c.handle) << c.path << " " << c.stream;
    s.Stop();
  }
  GE_Sound music("data\\music\\tune.ogg", 1, true, false);
  MusicVolume = 100;  // the profile's value; 0 until it is read
  EXPECT_TRUE(music.Loaded);
  EXPECT_NE(MusicData, nullptr);
  music.Play(false, 0, 10, true);
  Advance(100);
  EXPECT_GT(TakePeaks().left, 10000);
  // Unlike a missing loose effect, missing music is not Loaded, and creating the object has
  // already dropped the bytes of the track before it.
  GE_Sound missing("data\\music\\gone.ogg", 1, true, false);
  EXPECT_FALSE(missing.Loaded);
  EXPECT_EQ(MusicData, nullptr);
}

TEST_F(SoundTest, WithoutAnAudioDeviceEverySoundStaysSilentAndUnloaded) {
  unsetenv("BRINDLEMOOR_HEADLESS");
  // With headless mode off, SDL is given the name of a driver that does not exist, so no output
  // can be opened.
  setenv("SDL_AUDIODRIVER", "bm_no_such_driver", 1);
  plat::env::ResetForTests();
  Write("data\\sounds\\a.ogg", ToneOgg(100));
  {
    GE_Sound a("data\\sounds\\a.ogg", 4, false, false);
    GE_Sound b("data\\sounds\\a.ogg", 4, false, true);
    GE_Sound music("data\\sounds\\a.ogg", 1, true, false);
    EXPECT_FALSE(AudioReady);
    // Calls on an unloaded sound must simply return, whichever of the three kinds it is.
    for (GE_Sound* s : {&a, &b, &music}) {
      EXPECT_FALSE(s->Loaded);
      s->Play(true, 1, 1, true);
      s->SwitchMusic("data\\sounds\\a.ogg", false);
      s->Stop();
    }
    EXPECT_EQ(b.SetPan(1, 1, 50), 0);
    GE_Sound::PauseAll();
    GE_Sound::ResumeAll();
    GE_Sound::StopAllEffects();
    EXPECT_FALSE(GE_Sound::IsMusicPlaying());
    EXPECT_TRUE(PlayingList.empty());
    EXPECT_TRUE(SampleList.empty());
  }
  // SetUp does not touch this variable, so it is removed here or later tests in the process would
  // inherit it.
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
