/*
 * Checks the table of sounds and the bank of loaded sounds built from it. The two table tests
 * touch no files: they pin the counts, order, paths and stream flags, and tie each named pointer
 * to its slot in the bank. The load test builds a small data tree under a temporary root, loads
 * the bank against it, frees it twice and then resets the audio state. That state is global to the
 * process, so the test expects an empty bank at its start.
 */
#include "world/SoundBank.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/time/time.h"
#include "tests/platform/audio/ogg_writer.h"

namespace {

namespace stdfs = std::filesystem;

// pSound + the stem with its underscores dropped and each part capitalised.
std::string PointerName(const std::string& stem) {
  std::string name = "pSound";
  bool start = true;
  for (char c : stem) {
    if (c == '_') {
      start = true;
      continue;
    }
    // The cast to unsigned char keeps toupper defined for negative char values. A digit has no
    // upper case, so combo_3out gives pSoundCombo3out.
    name += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    start = false;
  }
  return name;
}

TEST(SoundBankTable, HoldsTheGameAndMenuSoundsInLoadOrder) {
  ASSERT_EQ(kSoundBankSize, 85);
  int game = 0, menu = 0;
  std::set<std::string> stems;
  std::vector<std::string> streams;
  for (const SoundBankEntry& e : SoundBankTable) {
    (e.Folder == SoundFolder::Game ? game : menu)++;
    stems.insert(e.Stem);
    if (e.Stream) streams.push_back(e.Stem);
  }
  EXPECT_EQ(game, 78);
  EXPECT_EQ(menu, 7);
  // The set drops duplicates, so 85 stems here means that no stem occurs twice, not even across
  // the two folders.
  EXPECT_EQ(stems.size(), 85u);
  EXPECT_EQ(streams, (std::vector<std::string>{"elephant_run", "elephant_run_small"}));

  struct Case {
    int index;
    const char* path;
  };
  const Case cases[] = {{kSoundCatTake, "data\\sounds\\game\\cat_take.ogg"},
                        {kSoundClickHouseHard1, "data\\sounds\\game\\click_house_hard1.ogg"},
                        {kSoundCombo3out, "data\\sounds\\game\\combo_3out.ogg"},
                        {kSoundComboSpeaker, "data\\sounds\\game\\combo_speaker.ogg"},
                        {kSoundActivatebutton, "data\\sounds\\menu\\activatebutton.ogg"},
                        {kSoundError, "data\\sounds\\menu\\error.ogg"}};
  for (const Case& c : cases) EXPECT_EQ(SoundBankPath(SoundBankTable[c.index]), c.path);
  // The game sounds take indices 0 to 77 and the menu sounds 78 to 84, so a sound inserted in
  // between shifts these numbers.
  EXPECT_EQ(kSoundCatTake, 0);
  EXPECT_EQ(kSoundComboSpeaker, 77);
  EXPECT_EQ(kSoundActivatebutton, 78);
  EXPECT_EQ(kSoundError, 84);
  EXPECT_EQ(kSoundSwitchscreen2, kSoundSwitchscreen1 + 1);
  EXPECT_EQ(kSoundSwitchscreen3, kSoundSwitchscreen1 + 2);
}

TEST(SoundBankTable, EachPointerIsNamedAfterItsStemAndIsItsEntry) {
  int i = 0;
// Expands once per sound in list order, with i stepping along the table. Comparing addresses
// rather than values proves that the named pointer is the array slot itself, even while both are
// still null.
#define BM_CHECK(name, stem, folder, stream)                               \
  EXPECT_EQ("pSound" #name, PointerName(SoundBankTable[i].Stem)) << #stem; \
  EXPECT_EQ(&pSound##name, &SoundBank[i]) << #stem;                        \
  ++i;
  BM_SOUND_BANK(BM_CHECK)
#undef BM_CHECK
  EXPECT_EQ(i, kSoundBankSize);
  EXPECT_EQ(PointerName("housedestruction1"), "pSoundHousedestruction1");
  EXPECT_EQ(PointerName("vorlo_afraid"), "pSoundVorloAfraid");
}

TEST(SoundBankLoad, CreatesEverySoundAndFreeingNullsThemOnce) {
  // The process id keeps test runs at the same time out of each other's folders.
  const stdfs::path root = stdfs::temp_directory_path() / ("bm_soundbank_" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
  setenv("BRINDLEMOOR_HEADLESS", "1", 1);
  plat::env::ResetForTests();
  plat::SetVirtualClock(1000);
  // Files in the folders the bank looks in, and error.ogg in the wrong one as well.
  for (const char* rel :
       {"data/sounds/game/cat_take.ogg", "data/sounds/game/elephant_run.ogg", "data/sounds/menu/clickbutton.ogg"}) {
    stdfs::create_directories((root / rel).parent_path());
    test_audio::WriteToneFile((root / rel).string(), 4410);
  }
  // The table places error in the menu folder, so this copy must not be found and its handle stays
  // 0 below. The loop above has already created the game folder.
  test_audio::WriteToneFile((root / "data/sounds/game/error.ogg").string(), 4410);

  for (GE_Sound* s : SoundBank) EXPECT_EQ(s, nullptr);
  LoadSoundBank();
  for (int i = 0; i < kSoundBankSize; ++i) {
    ASSERT_NE(SoundBank[i], nullptr) << SoundBankTable[i].Stem;
    EXPECT_TRUE(SoundBank[i]->Loaded) << "a missing loose file still counts as loaded";
    EXPECT_EQ(SoundBank[i]->MaxPlaybacks, 4);
    EXPECT_FALSE(SoundBank[i]->IsMusic);
    EXPECT_EQ(SoundBank[i]->AsStream, SoundBankTable[i].Stream) << SoundBankTable[i].Stem;
  }
  EXPECT_NE(pSoundCatTake->Handle, 0u);
  EXPECT_NE(pSoundElephantRun->Handle, 0u);
  EXPECT_NE(pSoundClickbutton->Handle, 0u);
  EXPECT_EQ(pSoundError->Handle, 0u);
  EXPECT_EQ(pSoundCatFall->Handle, 0u);
  EXPECT_EQ(SampleList.size(), 85u);

  // The stream is still playing when the bank is freed, so freeing is tested on an active channel
  // too.
  pSoundElephantRun->Play(true, 0, 10, false);
  EXPECT_EQ(BASS_ChannelIsActive(pSoundElephantRun->Handle), BASS_ACTIVE_PLAYING);
  FreeSoundBank();
  for (GE_Sound* s : SoundBank) EXPECT_EQ(s, nullptr);
  // The second call meets only null slots and must cope with them.
  FreeSoundBank();
  EXPECT_EQ(pSoundCatTake, nullptr);

  BASS_Free();
  AudioReady = false;
  SampleList.clear();
  PlayingList.clear();
  stdfs::remove_all(root);
}

}  // namespace
