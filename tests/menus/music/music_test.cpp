// The music playlist and the keyboard layout names are typed in.
#include <gtest/gtest.h>

#include <string>

#include "platform/time/time.h"
#include "tests/menus/menu_fixture.h"
#include "tests/platform/audio/ogg_writer.h"

namespace {

class MusicTest : public menutest::MenuFixture {
 protected:
  static void SetUpTestSuite() {
    MenuFixture::SetUpTestSuite();
    // Three short tracks: 100 ms each.
    const auto track = test_audio::EncodeOgg(test_audio::Tone(440, 8000, 4410, 1, 44100), 1, 44100);
    for (int i = 1; i <= 3; ++i) Write("data\\music\\music" + std::to_string(i) + ".ogg", track);
  }
  std::string Playing() const { return pMusic ? pMusic->FileName : std::string(); }
};

TEST_F(MusicTest, LoadStartsARandomTrackAndForcedStepsGoInListOrder) {
  ASSERT_NE(pMusic, nullptr);
  ASSERT_TRUE(pMusic->Loaded);
  EXPECT_EQ(Playing(), profile->MusicPaths[static_cast<size_t>(MusicTrackIndex)]);
  MusicTrackIndex = 2;
  menu->UpdateMusic(true);
  EXPECT_EQ(MusicTrackIndex, 0);
  EXPECT_EQ(Playing(), "data\\music\\music1.ogg");
  EXPECT_TRUE(GE_Sound::IsMusicPlaying());

  // During play an advance never lands on the second track.
  GameState = Game;
  menu->UpdateMusic(true);
  EXPECT_EQ(MusicTrackIndex, 2);
  EXPECT_EQ(Playing(), "data\\music\\music3.ogg");
}

TEST_F(MusicTest, APlayingTrackIsNotInterruptedTheNextOneFollowsItsEnd) {
  MusicTrackIndex = 2;
  menu->UpdateMusic(true);
  menu->UpdateMusic(false);
  EXPECT_EQ(MusicTrackIndex, 0);
  plat::AdvanceVirtualClock(500);
  ASSERT_FALSE(GE_Sound::IsMusicPlaying());
  menu->UpdateMusic(false);
  EXPECT_EQ(MusicTrackIndex, 1);
  EXPECT_EQ(Playing(), "data\\music\\music2.ogg");

  pMusic->Stop();  // as at the start of a game
  menu->UpdateMusic(false);
  EXPECT_EQ(MusicTrackIndex, 2);
}

TEST_F(MusicTest, AFirstTrackThatFailsToLoadIsSkipped) {
  // The first step's random pick landed on a track that does not load.
  delete pMusic;
  profile->MusicPaths = {"data\\music\\missing.ogg", "data\\music\\music2.ogg"};
  pMusic = new GE_Sound(profile->MusicPaths[0].c_str(), 1, true, false);
  MusicTrackIndex = 0;
  ASSERT_FALSE(pMusic->Loaded);
  menu->UpdateMusic(false);
  EXPECT_EQ(MusicTrackIndex, 1);
  EXPECT_EQ(Playing(), "data\\music\\music2.ogg");
  EXPECT_TRUE(GE_Sound::IsMusicPlaying());
}

TEST_F(MusicTest, AnEmptyPlaylistPlaysNothing) {
  delete pMusic;
  pMusic = nullptr;
  profile->MusicPaths.clear();
  menu->UpdateMusic(false);
  menu->UpdateMusic(true);
  EXPECT_EQ(pMusic, nullptr);
}

TEST_F(MusicTest, NameEntryLayoutIsSelectedOrLoaded) {
  // The installed layout is used as it is and never unloaded.
  EXPECT_EQ(menu->KeyboardLayoutLoaded, 0);
  EXPECT_EQ(menu->KeyboardLayout, GetKeyboardLayout(0));

  std::vector<uint8_t> ini;
  ASSERT_TRUE(plat::fs::ReadFile("Data\\Config\\MenuSurfaces.ini", ini));
  const std::string saved(ini.begin(), ini.end());
  WriteText("Data\\Config\\MenuSurfaces.ini", saved + "[Localization]\r\nLanguage=00000415\r\n");
  CMenu other(*profile);
  WriteText("Data\\Config\\MenuSurfaces.ini", saved);
  EXPECT_EQ(other.KeyboardLayoutLoaded, 1);
  EXPECT_NE(other.KeyboardLayout, nullptr);
}

}  // namespace
