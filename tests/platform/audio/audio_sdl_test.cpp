// The real output path: our mixer in SDL's audio callback, recorded by SDL's "disk" driver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/env/env.h"
#include "tests/platform/audio/ogg_writer.h"

TEST(SdlOutput, DiskDriverRecordsThePlayedSound) {
  const std::filesystem::path raw = std::filesystem::temp_directory_path() / "bm_audio_disk.raw";
  std::filesystem::remove(raw);
  unsetenv("BRINDLEMOOR_HEADLESS");
  plat::env::ResetForTests();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));

  std::vector<uint8_t> ogg = test_audio::EncodeOgg(test_audio::Tone(440, 12000, 8820, 1, 44100), 1, 44100);  // 200 ms
  HSAMPLE s = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0);
  HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
  ASSERT_TRUE(BASS_ChannelSetAttributes(c, 0, 100, -100));
  ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
  for (int i = 0; i < 200 && BASS_ChannelIsActive(c) == BASS_ACTIVE_PLAYING; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_STOPPED);
  ASSERT_TRUE(BASS_Free());

  std::ifstream f(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  int leftPeak = 0, rightPeak = 0;
  size_t sounding = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    leftPeak = std::max(leftPeak, std::abs(int{pcm[i]}));
    rightPeak = std::max(rightPeak, std::abs(int{pcm[i + 1]}));
    sounding += pcm[i] != 0;
  }
  EXPECT_GT(leftPeak, 10000);
  EXPECT_EQ(rightPeak, 0);
  EXPECT_GT(sounding, 8000u);
  EXPECT_LE(sounding, 8820u);
  std::filesystem::remove(raw);
}
