/*
 * Tests what a ProfileStore does with the files around it: the settings folder, the Config.ini
 * copy, the lists of packs and music, and the saving of packs. The tests fill a GameTree,
 * construct a store, which does all the setup and loading in its constructor, and then inspect its
 * public lists, the global path strings and the files left on disk. For saving, SelectLevel
 * chooses the pack, the test edits Packs directly and SavePack writes it. Messages are caught by a
 * ReportedLines object, which has to be created before the step that reports.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/GE_Sound.h"
#include "game_tree.h"
#include "playerdata/ProfileStore.h"
#include "test_levels.h"
#include "tests/support/file_faults.h"

namespace {

// Builds pack bytes from a braced list of levels, in the order given.
std::vector<uint8_t> Pack(std::initializer_list<LevelRecord> levels) { return WritePack(std::vector(levels)); }

// Lets a file be compared with a string literal, so a failed check prints readable text.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ProfileStoreSetup, SettingsFolderAndConfigCopy) {
  GameTree tree;
  tree.Put("Data/Config/Config.ini", "[CONFIG]\nDefaultVolumeMusic=40\nDefaultVolumeSound=55\nDepth=32\n");
  {
    ProfileStore store;
    // The global path ends in a slash, so file names can be appended to it directly.
    EXPECT_EQ(std::string(SettingsFolder.view()), tree.Settings().string() + "/");
    struct stat st {};
    ASSERT_EQ(stat(tree.Settings().c_str(), &st), 0);
    // Only the owner may enter the folder: the mask 0777 leaves out the file type bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GameTree::Read(tree.Settings() / "Config.ini"), GameTree::Read(tree.Game() / "Data/Config/Config.ini"));
    EXPECT_EQ(MusicVolume, 40);
    EXPECT_EQ(SoundVolume, 55);
  }
  // An existing copy is never overwritten: what the player set stays, and the keys it lacks come from the
  // template. Its volumes are the ones a new profile takes. A folder open to others is narrowed.
  tree.PutSetting("Config.ini", "[CONFIG]\nDefaultVolumeMusic=9\n");
  // The first store saved a profile when its block closed. Its volumes would win over Config.ini,
  // so the profile has to go before the next start can take the volumes from the copy.
  fs::remove(tree.Settings() / "data.zqp");
  fs::permissions(tree.Settings(), fs::perms(0755));
  testsupport::ReportedLines reports;
  ProfileStore store;
  EXPECT_EQ(MusicVolume, 9);
  EXPECT_EQ(SoundVolume, 55);
  // The existing lines keep their plain line ends and the added ones get CRLF. The order of the
  // added keys is part of the expected result and is the same as in the message.
  EXPECT_EQ(Text(GameTree::Read(tree.Settings() / "Config.ini")),
            "[CONFIG]\nDefaultVolumeMusic=9\nDepth=32\r\nDefaultVolumeSound=55\r\n");
  EXPECT_TRUE(reports.Has(": missing keys added from the template: Depth DefaultVolumeSound")) << reports.All();
  EXPECT_EQ(fs::status(tree.Settings()).permissions(), fs::perms(0700));
  EXPECT_TRUE(ConfigUnusable.empty());
}

TEST(ProfileStoreSetup, UnreadableConfigCopyIsSetAsideAndMadeAgain) {
  const std::string tmpl = "[CONFIG]\r\nDepth=16\r\n";
  struct Case {
    const char* name;
    std::vector<uint8_t> copy;
  };
  std::vector<uint8_t> utf16;
  // Every character is followed by a zero byte, which is UTF-16 with the low byte first and no
  // byte order mark.
  for (char c : std::string("[CONFIG]\r\nDepth=32\r\n")) utf16.insert(utf16.end(), {static_cast<uint8_t>(c), 0});
  const Case cases[] = {
      {"empty, as an interrupted first start left it", {}},
      {"garbage", {0xDE, 0xAD, 0xBE, 0xEF, '\n', '=', '['}},
      {"UTF-16", utf16},
  };
  // One tree serves all the cases, so the copies set aside pile up and the checks after the loop
  // can find all three.
  GameTree tree;
  tree.Put("Data/Config/Config.ini", tmpl);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the good copy that the previous pass made, so each store starts from an unusable
    // file.
    tree.PutSetting("Config.ini", c.copy);
    testsupport::ReportedLines reports;
    ProfileStore store;
    EXPECT_EQ(Text(GameTree::Read(tree.Settings() / "Config.ini")), tmpl);
    EXPECT_TRUE(reports.Has("Config.ini " + tree.Settings().string() + "/Config.ini cannot be read: kept as "))
        << reports.All();
    // The copy was made again from the template, so the configuration counts as usable even though
    // the old file was not.
    EXPECT_TRUE(ConfigUnusable.empty());
  }
  // Each earlier copy is still there, under its own name.
  EXPECT_EQ(GameTree::Read(tree.Settings() / "Config.ini.bad"), cases[0].copy);
  EXPECT_EQ(GameTree::Read(tree.Settings() / "Config.ini.bad.1"), cases[1].copy);
  EXPECT_EQ(GameTree::Read(tree.Settings() / "Config.ini.bad.2"), cases[2].copy);

  // Without the template there is nothing to start from: the template is named.
  fs::remove(tree.Game() / "Data/Config/Config.ini");
  // Again an empty, unusable copy, but now there is no template to replace it with.
  tree.PutSetting("Config.ini", "");
  testsupport::ReportedLines reports;
  ProfileStore noTemplate;
  // Names the template and not the player's copy, because the template is the file that has to be
  // restored.
  EXPECT_EQ(std::string(ConfigUnusable.view()), (tree.Game() / "Data/Config/Config.ini").string());
  EXPECT_TRUE(reports.Has("cannot be copied")) << reports.All();
}

TEST(ProfileStoreSetup, SettingsFolderInTheWayOfAFile) {
  GameTree tree;
  tree.Put("Data/Config/Config.ini", "[CONFIG]\r\nDepth=16\r\n");
  // Only the parent is created, so that the folder's own path is free for the file.
  fs::create_directories(tree.Settings().parent_path());
  GameTree::PutAt(tree.Settings(), {'x'});  // "Plunkerbay" is a file
  {
    // The block ends before the file is read again, so a save attempted by the destructor is
    // covered too: the single byte must survive both setup and shutdown.
    ProfileStore store;
    EXPECT_TRUE(SettingsFolder.empty());
    // When the folder cannot be used its path moves to this second string, without the slash, and
    // SettingsFolder stays empty.
    EXPECT_EQ(std::string(SettingsFolderBlocked.view()), tree.Settings().string());
  }
  EXPECT_EQ(GameTree::Read(tree.Settings()), std::vector<uint8_t>{'x'});
}

TEST(ProfileStoreSetup, TemporaryFilesOfInterruptedSavesAreRemoved) {
  GameTree tree;
  tree.Put("Data/Config/Config.ini", "[CONFIG]\r\nDepth=16\r\n");
  // Names of the kind a save uses for its temporary file: a dot, the target's name, .tmp and six
  // characters. Both files are cleared at start and reported in one message with their number.
  tree.PutSetting(".data.zqp.tmpK1ll3d", "half a profile");
  tree.PutSetting(".Config.ini.tmpAb12Cd", "[CONF");
  testsupport::ReportedLines reports;
  ProfileStore store;
  for (const auto& entry : fs::directory_iterator(tree.Settings()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_TRUE(reports.Has("removed 2 temporary file(s)")) << reports.All();
}

TEST(ProfileStoreSetup, PackList) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> paths;
  };
  // The menu pack comes first whatever its place in the alphabet. The others follow in byte order,
  // so capitals precede small letters: A.kq, C.KQ, a.kq, b.kq. The .kq ending is matched in either
  // case, but names are not, so Formenu.kq is a pack of its own and, being a second pack, makes
  // noname0.kq unnecessary.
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
    // Paths, packs and level indexes run in parallel: entry i of each belongs to the same pack, so
    // their lengths must agree.
    EXPECT_EQ(store.Packs.size(), c.paths.size());
    EXPECT_EQ(store.GetPackLevelIndex(), std::vector<int32_t>(c.paths.size(), 0));
    EXPECT_EQ(store.GetPackIndex(), 0u);
    EXPECT_EQ(store.GetLevelIndex(), 0u);
  }
}

TEST(ProfileStoreSetup, EmptyPackIsCreatedWhenNoneExists) {
  GameTree tree;
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1), PatternLevel(800, 600, 2)}));
  ProfileStore store;
  // The created pack is not empty in the format's sense: it holds one default level, so there is
  // something to select and edit.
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
  // In all three cases there is no menu level to show, for three different reasons: nothing to
  // search, no such file, and a valid file whose level count is 0.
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
    // Index 0 stays reserved for the menu pack even when its file is absent, so the indexes of
    // other packs do not shift.
    EXPECT_EQ(store.PackPaths[0], "packs\\formenu.kq") << c.name;
    // Selecting a level that is not there returns false instead of reaching past the end of the
    // list.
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
  // The three fixed tracks are listed whether or not their files exist. music2.ogg on disk adds no
  // second entry, while Music1.ogg differs in case and counts as an extra track. The .OGG ending
  // is accepted, and readme.txt is passed over.
  const Case cases[] = {
      {{}, {}},
      {{"music2.ogg", "zz.ogg"}, {"data\\music\\zz.ogg"}},
      {{"Music1.ogg", "theme.OGG", "readme.txt"}, {"data\\music\\Music1.ogg", "data\\music\\theme.OGG"}},
  };
  for (const Case& c : cases) {
    GameTree tree;
    // The content is no real music, so the list has to be built from file names alone.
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
  // Takes ten bytes from the object grid of the third level. The two levels before it are whole
  // and must be kept.
  bytes.resize(bytes.size() - 10);
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1)}));
  tree.Put("packs/broken.kq", bytes);
  tree.Put("packs/fine.kq", Pack({PatternLevel(1200, 800, 4)}));
  testsupport::ReportedLines reports;
  ProfileStore store;
  ASSERT_EQ(store.PackPaths, (std::vector<std::string>{"packs\\formenu.kq", "packs\\broken.kq", "packs\\fine.kq"}));
  EXPECT_EQ(store.Packs[1].size(), 2u);
  EXPECT_EQ(store.Packs[2].size(), 1u);
  // The message counts levels from 0, so the third one is level 2.
  EXPECT_TRUE(reports.Has("Pack packs\\broken.kq: level 2 is damaged")) << reports.All();
  EXPECT_FALSE(reports.Has("fine.kq")) << reports.All();
}

TEST(ProfileStoreSavePack, DamagedPackKeepsAllItsBytes) {
  // Three levels, the middle one damaged (its object grid size does not fit its ground grid).
  GameTree tree;
  std::vector<uint8_t> bytes =
      Pack({PatternLevel(1200, 800, 1), PatternLevel(1200, 800, 2), PatternLevel(900, 700, 3)});
  // The size of a pack with only the first level equals the offset at which the second begins,
  // because the header is counted once in both.
  const size_t second = Pack({PatternLevel(1200, 800, 1)}).size();  // where level 1 starts
  // Offset 182 holds the side of the object grid. For this level it should be 4 * 27 = 108, so 7
  // is refused.
  Put16(bytes, second + 182, 7);
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1)}));
  tree.Put("packs/broken.kq", bytes);
  ProfileStore store;
  // Makes broken.kq the current pack, which is the one SavePack writes when it is given no path.
  ASSERT_TRUE(store.SelectLevel(1, 0, false));
  // The third level is whole, but reading stops at the damaged one, so only the first is in
  // memory. Saving must not lose the other two.
  ASSERT_EQ(store.Packs[1].size(), 1u);

  // Stored unchanged, as the editor does on its way through: not a byte differs.
  store.SavePack();
  EXPECT_EQ(GameTree::Read(tree.Game() / "packs/broken.kq"), bytes);

  // Stored edited, and smaller: the level changes, the damaged levels follow it as they were.
  store.Packs[1][0] = PatternLevel(800, 600, 9);
  store.SavePack();
  const std::vector<uint8_t> saved = GameTree::Read(tree.Game() / "packs/broken.kq");
  const std::vector<uint8_t> level = Pack({PatternLevel(800, 600, 9)});
  // The new header and level, followed by everything from the old second level to the end of the
  // file. The new level is smaller, so that part moves towards the start.
  ASSERT_EQ(saved.size(), level.size() + bytes.size() - second);
  // The count at offset 8 still includes the two levels that were never loaded. With a count of 1
  // they would no longer belong to the pack.
  EXPECT_EQ(Get(saved, 8, 4), 3u);
  // The header is left out because the counts differ: 1 in the freshly built pack and 3 in the
  // saved one.
  EXPECT_TRUE(std::equal(level.begin() + kPackHeaderSize, level.end(), saved.begin() + kPackHeaderSize));
  EXPECT_TRUE(std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(second), bytes.end(),
                         saved.begin() + static_cast<std::ptrdiff_t>(level.size())));
  std::vector<LevelRecord> again;
  // Reading the result gives the same picture as before: one good level, then damage at index 1.
  const PackReadResult r = ReadPack(saved.data(), saved.size(), again);
  EXPECT_TRUE(r.Damaged);
  EXPECT_EQ(r.DamagedLevel, 1u);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Width, 800);
}

TEST(ProfileStoreSavePack, ShorterSaveKeepsTheOldTail) {
  GameTree tree;
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1)}));
  // The second level is large, so removing it leaves a long stretch of the old file beyond the new
  // end.
  const std::vector<uint8_t> old = Pack({PatternLevel(1200, 800, 2), PatternLevel(3000, 3000, 3)});
  tree.Put("packs/one.kq", old);
  ProfileStore store;
  ASSERT_TRUE(store.SelectLevel(1, 0, false));
  store.Packs[1].pop_back();
  // Changes a field without changing the level's size, so the kept tail begins exactly where the
  // removed level did.
  store.Packs[1][0].BonusCount = 12;
  store.SavePack();

  const std::vector<uint8_t> saved = GameTree::Read(tree.Game() / "packs/one.kq");
  const std::vector<uint8_t> fresh = WritePack(store.Packs[1]);
  // The file does not shrink. The new pack covers the front, and the old bytes after it stay in
  // place.
  ASSERT_EQ(saved.size(), old.size());
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), saved.begin()));
  EXPECT_TRUE(std::equal(old.begin() + fresh.size(), old.end(), saved.begin() + fresh.size()));
  std::vector<LevelRecord> again;
  ReadPack(saved.data(), saved.size(), again);
  // Unlike the levels behind a damaged one, this tail is outside the count. The header now says
  // one level, so a reader stops before the leftover bytes.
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
  // An empty file is enough: the target has to exist, but need not be a valid pack.
  tree.Put("packs/other.kq", std::vector<uint8_t>{});
  store.SavePack("packs\\other.kq");
  EXPECT_EQ(GameTree::Read(tree.Game() / "packs/other.kq"), WritePack(store.Packs[1]));

  // Every refused store is reported.
  testsupport::ReportedLines reports;
  const fs::path own = tree.Game() / "packs/one.kq";
  // Taken before the permissions change, to show that the refused save altered nothing.
  const std::vector<uint8_t> before = GameTree::Read(own);
  fs::permissions(own, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // No path again, so the target is one.kq: the earlier save to other.kq did not change the
  // current pack.
  store.SavePack();
  EXPECT_EQ(GameTree::Read(own), before);
  EXPECT_TRUE(reports.Has("Pack not saved - " + own.string() + ": the file is read-only")) << reports.All();

  // Removing a file needs write permission on its folder, not on the file, so this works although
  // the pack is read-only.
  fs::remove(own);
  store.SavePack();
  // A save never creates a missing pack. The edited level stays in memory and the loss is told in
  // the message.
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(reports.Has("Pack not saved - " + own.string() + ": the file is missing")) << reports.All();
  // No temporary files are left behind.
  for (const auto& entry : fs::directory_iterator(tree.Game() / "packs"))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

TEST(ProfileStoreSavePack, FolderThatRefusesNewFilesAndSymlinkedPacks) {
  GameTree tree;
  tree.Put("packs/formenu.kq", Pack({PatternLevel(1200, 800, 1)}));
  tree.Put("packs/one.kq", Pack({PatternLevel(1200, 800, 2)}));
  tree.Put("shared/two.kq", Pack({PatternLevel(1200, 800, 3)}));
  // The link's name sorts after one.kq, so this pack gets index 2 and one.kq gets index 1.
  fs::create_symlink(tree.Game() / "shared/two.kq", tree.Game() / "packs/two.kq");
  ProfileStore store;

  // A pack linked in from elsewhere is written through the link, which stays.
  ASSERT_TRUE(store.SelectLevel(2, 0, false));
  store.Packs[2][0].BonusCount = 5;
  store.SavePack();
  // Replacing the file by renaming a new one over this path would turn the link into a plain file
  // and leave the shared pack at its old content.
  EXPECT_TRUE(fs::is_symlink(tree.Game() / "packs/two.kq"));
  EXPECT_EQ(GameTree::Read(tree.Game() / "shared/two.kq"), WritePack(store.Packs[2]));

  // A writable pack in a folder that refuses new files is written in place.
  ASSERT_TRUE(store.SelectLevel(1, 0, false));
  store.Packs[1][0].BonusCount = 6;
  // Set up only now, because the saves above need a folder that behaves normally. Without room for
  // a temporary file the save has to write into the existing pack.
  testsupport::RefuseNewFiles refuse((tree.Game() / "packs").string());
  // Some systems or users cannot be refused, and then the last check would prove nothing. The
  // checks already made still count.
  if (!refuse.Ok()) GTEST_SKIP() << "no folder here can refuse new files";
  store.SavePack();
  EXPECT_EQ(GameTree::Read(tree.Game() / "packs/one.kq"), WritePack(store.Packs[1]));
}

}  // namespace
