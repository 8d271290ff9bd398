// The real output path: our mixer in SDL's audio callback, recorded by SDL's "disk" driver.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/env/env.h"
#include "tests/platform/audio/ogg_writer.h"

// A 200 ms sample panned hard left and a 1 s stream panned hard right play together through the
// driver, so each output channel carries just one of them and can be checked by itself.
TEST(SdlOutput, DiskDriverRecordsThePlayedSound) {
  const std::filesystem::path raw =
      std::filesystem::temp_directory_path() / ("bm_audio_disk_" + std::to_string(::getpid()) + ".raw");
  std::filesystem::remove(raw);
  unsetenv("BRINDLEMOOR_HEADLESS");
  plat::env::ResetForTests();
  // SDL reads both variables when its audio starts, so they must be set before BASS_Init.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));

  std::vector<uint8_t> ogg = test_audio::EncodeOgg(test_audio::Tone(440, 12000, 8820, 1, 44100), 1, 44100);  // 200 ms
  HSAMPLE s = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0);
  HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
  ASSERT_TRUE(BASS_ChannelSetAttributes(c, 0, 100, -100));
  // A stream on the right, long enough that the feeder refills its ring while it plays.
  std::vector<uint8_t> longOgg = test_audio::EncodeOgg(test_audio::Tone(330, 12000, 44100, 2, 44100), 2, 44100);  // 1 s
  HSTREAM st = BASS_StreamCreateFile(TRUE, longOgg.data(), 0, longOgg.size(), 0);
  ASSERT_TRUE(BASS_ChannelSetAttributes(st, 0, 100, 100));
  ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
  ASSERT_TRUE(BASS_ChannelPlay(st, TRUE));
  // At most 1000 waits of 10 ms, so a stream that never ends fails the test after about ten
  // seconds instead of hanging it.
  for (int i = 0; i < 1000 && BASS_ChannelIsActive(st) == BASS_ACTIVE_PLAYING; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(BASS_ChannelIsActive(st), BASS_ACTIVE_STOPPED);
  // The device is closed before the recording is read, so no block is still on its way to the
  // file.
  ASSERT_TRUE(BASS_Free());

  std::ifstream f(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  int leftPeak = 0, rightPeak = 0;
  size_t leftSounding = 0, rightSounding = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    leftPeak = std::max(leftPeak, std::abs(int{pcm[i]}));
    rightPeak = std::max(rightPeak, std::abs(int{pcm[i + 1]}));
    leftSounding += pcm[i] != 0;
    rightSounding += pcm[i + 1] != 0;
  }
  EXPECT_GT(leftPeak, 10000);
  EXPECT_GT(rightPeak, 10000);
  // The sample has 8820 frames. Some are zero where the sine crosses zero, hence the lower bound
  // of 8000; sound leaking in from the stream on the right would break the upper one.
  EXPECT_GT(leftSounding, 8000u);
  EXPECT_LE(leftSounding, 8820u);
  EXPECT_GT(rightSounding, 40000u) << "no gaps while the feeder keeps up";
  EXPECT_LE(rightSounding, 44100u);
  std::filesystem::remove(raw);
}
