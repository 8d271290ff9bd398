#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/GE_Log.h"
#include "engine/GE_Sound.h"
#include "game_tree.h"
#include "playerdata/ProfileStore.h"
#include "test_levels.h"

namespace {

std::vector<uint8_t> Pack(std::initializer_list<LevelRecord> levels) { return WritePack(std::vector(levels)); }

TEST(ProfileStoreSetup, SettingsFolderAndConfigCopy) {
  GameTree tree;
  tree.Put("Data/Config/Config.ini", "[CONFIG]\nDefaultVolumeMusic=40\nDefaultVolumeSound=55\n");
  {
    ProfileStore store;
    EXPECT_EQ(std::string(SettingsFolder.view()), tree.Settings().string() + "/");
    struct stat st {};
    ASSERT_EQ(stat(tree.Settings().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GameTree::Read(tree.Settings() / "Config.ini"), GameTree::Read(tree.Game() / "Data/Config/Config.ini"));
    EXPECT_EQ(MusicVolume, 40);
    EXPECT_EQ(SoundVolume, 55);
  }
  // An existing copy is never overwritten, and its volumes are the ones a new profile takes.
  tree.PutSetting("Config.ini", "[CONFIG]\nDefaultVolumeMusic=9\n");
  fs::remove(tree.Settings() / "data.zqp");
  ProfileStore store;
  EXPECT_EQ(MusicVolume, 9);
  EXPECT_EQ(SoundVolume, 70);
  EXPECT_EQ(GameTree::Read(tree.Settings() / "Config.ini").size(), 30u);  // still the copy written above
}

TEST(ProfileStoreSetup, PackList) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{"formenu.kq"}, {"packs\\formenu.kq", "packs\\noname0.kq"}},
      {{"formenu.kq", "Formenu.kq"}, {"packs\\formenu.kq", "packs\\Formenu.kq"}},
      {{"b.kq", "A.kq", "a.kq", "formenu.kq", "notes.txt", "C.KQ"},
       {"packs\\formenu.kq", "packs\\A.kq", "packs\\C.KQ", "packs\\a.kq", "packs\\b.kq"}},
  };
  for (const Case& c : cases) {
    GameTree tree;
    for (const std::string& f : c.files) tree.Put("packs/" + f, Pack({PatternLevel(1200, 800, 1)}));
    ProfileStore store;
    EXPECT_EQ(store.PackPaths, c.paths);
    EXPECT_EQ(store.Packs.size(), c.paths.size());
    EXPECT_EQ(store.PackLevelIndex, std::vector<int32_t>(c.paths.size(), 0));
    EXPECT_EQ(store.PackIndex, 0u);
    EXPECT_EQ(store.LevelIndex, 0u);
  }
}

TEST(ProfileStoreSetup, EmptyPackIsCreatedWhenNoneExists) {
  GameTree tree;
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1), PatternLevel(800, 600, 2)}));
  ProfileStore store;
  EXPECT_EQ(GameTree::Read(tree.Game() / "packs/noname0.kq"), Pack({MakeDefaultLevel()}));
  ASSERT_EQ(store.Packs.size(), 2u);
  EXPECT_EQ(store.Packs[0].size(), 2u);
  EXPECT_EQ(store.Packs[1].size(), 1u);
  EXPECT_TRUE(store.HasMenuPack());
}

TEST(ProfileStoreSetup, MissingMenuPackIsReported) {
  struct Case {
    const char* name;
    bool packsFolder, menuPack, menuPackEmpty;
  };
  const Case cases[] = {
      {"no packs folder", false, false, false},
      {"no menu pack", true, false, false},
      {"menu pack without levels", true, true, true},
  };
  for (const Case& c : cases) {
    GameTree tree;
    if (c.packsFolder) fs::create_directories(tree.Game() / "packs");
    if (c.menuPack) tree.Put("packs/formenu.kq", Pack({}));
    ProfileStore store;
    EXPECT_FALSE(store.HasMenuPack()) << c.name;
    EXPECT_EQ(store.PackPaths[0], "packs\\formenu.kq") << c.name;
    EXPECT_FALSE(store.SelectLevel(0, 0, false)) << c.name;
  }
}

TEST(ProfileStoreSetup, MusicList) {
  const std::vector<std::string> fixed = {"data\\music\\music1.ogg", "data\\music\\music2.ogg",
                                          "data\\music\\music3.ogg"};
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {{}, {}},
      {{"music2.ogg", "zz.ogg"}, {"data\\music\\zz.ogg"}},
      {{"Music1.ogg", "theme.OGG", "readme.txt"}, {"data\\music\\Music1.ogg", "data\\music\\theme.OGG"}},
  };
  for (const Case& c : cases) {
    GameTree tree;
    for (const std::string& f : c.files) tree.Put("data/music/" + f, "x");
    ProfileStore store;
    std::vector<std::string> expected = fixed;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(store.MusicPaths, expected);
  }
}

TEST(ProfileStoreSetup, DamagedPackKeepsItsWholeLevelsAndIsLogged) {
  GameTree tree;
  std::vector<uint8_t> bytes =
      Pack({PatternLevel(1200, 800, 1), PatternLevel(1200, 800, 2), PatternLevel(900, 700, 3)});
  bytes.resize(bytes.size() - 10);
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1)}));
  tree.Put("packs/broken.kq", bytes);
  tree.Put("packs/fine.kq", Pack({PatternLevel(1200, 800, 4)}));
  ProfileStore store;
  ASSERT_EQ(store.PackPaths, (std::vector<std::string>{"packs\\formenu.kq", "packs\\broken.kq", "packs\\fine.kq"}));
  EXPECT_EQ(store.Packs[1].size(), 2u);
  EXPECT_EQ(store.Packs[2].size(), 1u);
  ASSERT_EQ(store.PackProblems.size(), 1u);

  const fs::path logPath = tree.Settings() / "test.log";
  GE_Log log;
  log.Open(logPath.string());
  GE_Log* saved = pLog;
  pLog = &log;
  store.WritePackProblems();
  pLog = saved;
  log.Close();
  const std::vector<uint8_t> text = GameTree::Read(logPath);
  const std::string s(text.begin(), text.end());
  EXPECT_NE(s.find("packs\\broken.kq"), std::string::npos) << s;
  EXPECT_NE(s.find("level 2"), std::string::npos) << s;
  EXPECT_TRUE(store.PackProblems.empty());
}

TEST(ProfileStoreSavePack, ShorterSaveKeepsTheOldTail) {
  GameTree tree;
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1)}));
  const std::vector<uint8_t> old = Pack({PatternLevel(1200, 800, 2), PatternLevel(3000, 3000, 3)});
  tree.Put("packs/one.kq", old);
  ProfileStore store;
  ASSERT_TRUE(store.SelectLevel(1, 0, false));
  store.Packs[1].pop_back();
  store.Packs[1][0].BonusCount = 12;
  store.SavePack();

  const std::vector<uint8_t> saved = GameTree::Read(tree.Game() / "packs/one.kq");
  const std::vector<uint8_t> fresh = WritePack(store.Packs[1]);
  ASSERT_EQ(saved.size(), old.size());
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), saved.begin()));
  EXPECT_TRUE(std::equal(old.begin() + fresh.size(), old.end(), saved.begin() + fresh.size()));
  std::vector<LevelRecord> again;
  ReadPack(saved.data(), saved.size(), again);
  EXPECT_EQ(WritePack(again), fresh);
}

TEST(ProfileStoreSavePack, WritesOnlyOverAWritableFile) {
  GameTree tree;
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1)}));
  tree.Put("packs/one.kq", Pack({PatternLevel(1200, 800, 2)}));
  ProfileStore store;
  ASSERT_TRUE(store.SelectLevel(1, 0, false));
  store.Packs[1][0].BonusCount = 77;

  // Another path, given explicitly, is written only when it exists.
  store.SavePack("packs\\other.kq");
  EXPECT_FALSE(fs::exists(tree.Game() / "packs/other.kq"));
  tree.Put("packs/other.kq", std::vector<uint8_t>{});
  store.SavePack("packs\\other.kq");
  EXPECT_EQ(GameTree::Read(tree.Game() / "packs/other.kq"), WritePack(store.Packs[1]));

  const fs::path own = tree.Game() / "packs/one.kq";
  const std::vector<uint8_t> before = GameTree::Read(own);
  fs::permissions(own, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  store.SavePack();
  EXPECT_EQ(GameTree::Read(own), before);

  fs::remove(own);
  store.SavePack();
  EXPECT_FALSE(fs::exists(own));
  // No temporary files are left behind.
  for (const auto& entry : fs::directory_iterator(tree.Game() / "packs"))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
