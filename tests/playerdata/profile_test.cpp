/*
 * Tests how the player profile data.zqp is parsed, loaded, repaired and saved. Most tests put
 * files into a GameTree, construct a ProfileStore, which loads or creates the profile at once, and
 * then compare its getters, the global volumes and the bytes on disk. Expected files come from
 * Image, so they do not depend on the writer. The store saves again in its destructor, so the
 * scope of each store matters: a file is checked either while the store lives or after its block
 * has closed. MusicVolume and SoundVolume are globals shared by all the stores, not members.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GE_Sound.h"
#include "game_tree.h"
#include "playerdata/ProfileFile.h"
#include "playerdata/ProfileStore.h"
#include "test_levels.h"
#include "tests/support/file_faults.h"

namespace {

// Copies at most the buffer's size and leaves the rest zero, which makes whole-buffer comparison
// with a loaded name valid. A string that fills the buffer leaves no terminating zero.
NameBuffer Name(const std::u16string& s) {
  NameBuffer n{};
  std::copy(s.begin(), s.begin() + std::min<size_t>(s.size(), n.size()), n.begin());
  return n;
}

// Builds profile images field by field, independently of the writer under test.
struct Image {
  std::vector<uint8_t> b;
  // Each step returns the image itself, so a file can be written as one chain in the order of its
  // bytes.
  Image& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Image& U32(uint32_t v) {
    // Lowest byte first: 0x515A becomes 5A 51 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // Twenty bytes in all: two 4-byte words, four single bytes and two 4-byte volumes. The first
  // score name therefore begins at offset 20.
  Image& Header(uint32_t music, uint32_t sound, uint8_t packs) {
    return U32(0x515A).U32(16).U8(10).U8(packs).U8(1).U8(1).U32(music).U32(sound);
  }
  // A string is one length byte followed by two bytes for each unit, low byte first. Passing a
  // length writes that value instead of the real one, which is how a file that lies about its name
  // length is made.
  Image& Str(const std::u16string& s, int length = -1) {
    U8(static_cast<uint8_t>(length < 0 ? s.size() : static_cast<size_t>(length)));
    for (char16_t c : s) U8(static_cast<uint8_t>(c)).U8(static_cast<uint8_t>(c >> 8));
    return *this;
  }
  Image& Scores(const std::u16string& name) {
    // The file holds exactly ten entries with no count before them. Scores fall from 1000 to 991,
    // so the entry at index 3 has 997.
    for (int i = 0; i < 10; ++i) Str(name).U32(static_cast<uint32_t>(1000 - i));
    return *this;
  }
};

const std::u16string kNoname = u"Nobody\r\n", kAnonymous = u"Guest\r\n";  // table values keep their line end

class ProfileTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the configuration, names and menu pack are in place when a store
  // is constructed. Only formenu.kq is supplied. The store adds noname0.kq itself, and that makes
  // the pack count of 2 in the default image.
  void SetUp() override {
    tree.Put("Data/Config/Config.ini", "[CONFIG]\nDefaultVolumeMusic=40\nDefaultVolumeSound=55\n");
    tree.PutStringTable(kNoname, kAnonymous);
    tree.Put("packs/formenu.kq", WritePack({PatternLevel(1200, 800, 1)}));
  }
  fs::path ProfilePath() const { return tree.Settings() / "data.zqp"; }
  // The profile a first start writes: Config.ini volumes, packs formenu and noname0.
  static std::vector<uint8_t> DefaultImage() {
    Image i;
    i.Header(40, 55, 2);
    for (int k = 0; k < 10; ++k) i.Str(kNoname).U32(0);
    // One player with progress 0, then current player 0 in four bytes, then the reserved last
    // byte.
    return i.U8(1).Str(kAnonymous).U8(0).U32(0).U8(0).b;
  }
  // Checks the global volumes as well as the store, so it has to run before another store or a
  // test changes them.
  static void ExpectDefault(const ProfileStore& s) {
    EXPECT_EQ(MusicVolume, 40);
    EXPECT_EQ(SoundVolume, 55);
    for (int k = 0; k < 10; ++k) {
      EXPECT_EQ(s.GetHighScoreNames()[k], Name(kNoname));
      EXPECT_EQ(s.GetHighScores()[k], 0);
    }
    EXPECT_EQ(s.GetPlayerNames(), std::vector<NameBuffer>{Name(kAnonymous)});
    EXPECT_EQ(s.GetPlayerProgress(), std::vector<int32_t>{0});
    EXPECT_EQ(s.GetCurrentPlayer(), 0u);
  }

  // A fixture member outlives the stores local to a test body, so the files are still there when
  // their destructors save.
  GameTree tree;
};

TEST_F(ProfileTest, FirstStartWritesTheDefaultProfile) {
  {
    ProfileStore store;
    ExpectDefault(store);
    // Read while the store is still alive, which shows that the constructor writes the file and
    // does not leave it to the destructor.
    EXPECT_EQ(GameTree::Read(ProfilePath()), DefaultImage());
  }
  // The volumes now come from the profile, not from Config.ini.
  tree.PutSetting("Config.ini", "[CONFIG]\nDefaultVolumeMusic=1\nDefaultVolumeSound=2\n");
  ProfileStore again;
  ExpectDefault(again);
}

TEST_F(ProfileTest, WithoutStringTableNamesArePlay) {
  // With the table gone, both the score names and the first player fall back to the built-in name.
  fs::remove(tree.Game() / "data/config/unistring.uini");
  ProfileStore store;
  EXPECT_EQ(store.GetHighScoreNames()[9], Name(u"PLAY"));
  EXPECT_EQ(store.GetPlayerNames(), std::vector<NameBuffer>{Name(u"PLAY")});
}

TEST_F(ProfileTest, LoadingFiles) {
  // Player progress is one signed byte: 200 is read as 200 - 256 = -56. The pack byte is 9
  // although the tree has two packs, and the file must still be accepted unchanged.
  const std::vector<uint8_t> valid =
      Image().Header(33, 44, 9).Scores(u"Ann").U8(2).Str(u"Bo").U8(5).Str(u"Cy").U8(200).U32(1).U8(0).b;
  using Check = std::function<void(const ProfileStore&)>;
  const Check asStored = [](const ProfileStore& s) {
    EXPECT_EQ(MusicVolume, 33);
    EXPECT_EQ(SoundVolume, 44);
    EXPECT_EQ(s.GetHighScoreNames()[3], Name(u"Ann"));
    EXPECT_EQ(s.GetHighScores()[3], 997);
    EXPECT_EQ(s.GetPlayerNames(), (std::vector<NameBuffer>{Name(u"Bo"), Name(u"Cy")}));
    EXPECT_EQ(s.GetPlayerProgress(), (std::vector<int32_t>{5, -56}));
    EXPECT_EQ(s.GetCurrentPlayer(), 1u);
  };
  const Check asDefault = [](const ProfileStore& s) { ExpectDefault(s); };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    Check check;
    bool keptAside;  // the old file survives as data.zqp.bad
    bool replaced;   // the file now holds the default profile
  };
  std::vector<uint8_t> wrongMagic = valid;
  // Turns the magic 0x515A into 0x005A and leaves the rest valid.
  wrongMagic[1] = 0;
  // Two kinds of flaw are told apart. A file that breaks the format is set aside and replaced by
  // the default. A file that parses but has no players, or a current player out of range, is
  // mended in memory only: the default player is supplied or index 0 chosen, and the file stays as
  // it was. A missing reserved byte counts as no flaw, while cutting two bytes also takes the top
  // byte of the current player.
  const Case cases[] = {
      {"valid", valid, asStored, false, false},
      {"empty", {}, asDefault, true, true},
      {"19 bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 19), asDefault, true, true},
      {"wrong magic", wrongMagic, asDefault, true, true},
      {"name length 120", Image().Header(1, 2, 2).Str(u"x", 120).b, asDefault, true, true},
      {"name length -1", Image().Header(1, 2, 2).Str(u"", 255).U32(0).b, asDefault, true, true},
      {"player count -3", Image().Header(1, 2, 2).Scores(u"A").U8(253).U32(0).U8(0).b, asDefault, true, true},
      {"current player cut short", std::vector<uint8_t>(valid.begin(), valid.end() - 2), asDefault, true, true},
      {"reserved byte missing", std::vector<uint8_t>(valid.begin(), valid.end() - 1), asStored, false, false},
      {"no players", Image().Header(33, 44, 2).Scores(u"Ann").U8(0).U32(0).U8(0).b,
       [](const ProfileStore& s) {
         EXPECT_EQ(s.GetHighScoreNames()[0], Name(u"Ann"));
         EXPECT_EQ(s.GetPlayerNames(), std::vector<NameBuffer>{Name(kAnonymous)});
         EXPECT_EQ(s.GetPlayerProgress(), std::vector<int32_t>{0});
         EXPECT_EQ(s.GetCurrentPlayer(), 0u);
       },
       false, false},
      {"current player outside the list", Image().Header(33, 44, 2).Scores(u"A").U8(1).Str(u"Bo").U8(3).U32(5).U8(0).b,
       [](const ProfileStore& s) {
         EXPECT_EQ(s.GetPlayerNames(), std::vector<NameBuffer>{Name(u"Bo")});
         EXPECT_EQ(s.GetCurrentPlayer(), 0u);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the plain .bad name. Otherwise the copy from the previous case would push this one to
    // a numbered name.
    fs::remove(tree.Settings() / "data.zqp.bad");
    tree.PutSetting("data.zqp", c.file);
    // Must exist before the store, because the message is produced while the constructor loads the
    // file.
    testsupport::ReportedLines reports;
    ProfileStore store;
    c.check(store);
    EXPECT_EQ(fs::exists(tree.Settings() / "data.zqp.bad"), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(GameTree::Read(tree.Settings() / "data.zqp.bad"), c.file);
    }
    // Has to be compared before the iteration ends, since the destructor then saves and would hide
    // whether loading alone had rewritten the file.
    EXPECT_EQ(GameTree::Read(ProfilePath()), c.replaced ? DefaultImage() : c.file);
    // Every replacement is told.
    EXPECT_EQ(reports.Has("Profile " + ProfilePath().string() + " is "), c.replaced) << reports.All();
  }
}

TEST_F(ProfileTest, EarlierCopiesSetAsideAreKept) {
  // The magic bytes are right, but five bytes are fewer than the 20 of the header, so each file is
  // refused. The last byte tells the copies apart.
  const std::vector<std::vector<uint8_t>> damaged = {{'Z', 'Q', 0, 0, 1}, {'Z', 'Q', 0, 0, 2}, {'Z', 'Q', 0, 0, 3}};
  for (const std::vector<uint8_t>& file : damaged) {
    tree.PutSetting("data.zqp", file);
    // Each pass sets its file aside and writes the default, which the next pass overwrites with
    // new damage. The names must run .bad, .bad.1, .bad.2 without replacing an earlier copy.
    ProfileStore store;
  }
  EXPECT_EQ(GameTree::Read(tree.Settings() / "data.zqp.bad"), damaged[0]);
  EXPECT_EQ(GameTree::Read(tree.Settings() / "data.zqp.bad.1"), damaged[1]);
  EXPECT_EQ(GameTree::Read(tree.Settings() / "data.zqp.bad.2"), damaged[2]);
  EXPECT_EQ(GameTree::Read(ProfilePath()), DefaultImage());
}

TEST_F(ProfileTest, UnreadableProfileIsNeverOverwritten) {
  struct Case {
    const char* name;
    std::function<bool()> make;  // false: cannot be made here
  };
  const Case cases[] = {
      {"a FIFO", [&] { return ::mkfifo(ProfilePath().c_str(), 0600) == 0; }},
      {"a folder", [&] { return fs::create_directory(ProfilePath()); }},
      {"no read permission",
       [&] {
         // Root reads it all the same.
         tree.PutSetting("data.zqp", DefaultImage());
         fs::permissions(ProfilePath(), fs::perms::none);
         // When the case does not apply the loop moves on, with the file already created. That is
         // harmless here because the profile path is cleared at the start of each pass.
         return ::geteuid() != 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case needs the folder to exist before anything can be made in it, and no store has
    // run yet to create it.
    fs::create_directories(tree.Settings());
    std::error_code ec;
    fs::remove_all(ProfilePath(), ec);
    if (!c.make()) continue;
    // Does not follow links, so it records what stands at the path itself.
    const fs::file_status before = fs::symlink_status(ProfilePath());
    {
      testsupport::ReportedLines reports;
      // Lives in its own block so that the destructor's save has also been tried before the checks
      // on type and permissions below.
      ProfileStore store;
      ExpectDefault(store);
      // Gives the store data that differs from the default, so the refused save is a real one. The
      // player can go on with defaults in memory, but nothing reaches the disk.
      store.InsertHighScore(50);
      store.SaveProfile();
      EXPECT_TRUE(reports.Has("Profile " + ProfilePath().string() + " cannot be read (")) << reports.All();
      EXPECT_TRUE(reports.Has("Profile not saved - " + ProfilePath().string())) << reports.All();
    }
    EXPECT_EQ(fs::symlink_status(ProfilePath()).type(), before.type());
    EXPECT_EQ(fs::symlink_status(ProfilePath()).permissions(), before.permissions());
    EXPECT_FALSE(fs::exists(tree.Settings() / "data.zqp.bad"));
  }
}

TEST(ProfileParse, EveryTruncationButTheReservedByteIsRefused) {
  const std::vector<uint8_t> valid =
      Image().Header(1, 2, 3).Scores(u"Ann").U8(2).Str(u"Bo").U8(5).Str(u"Cy").U8(6).U32(1).U8(0).b;
  ProfileData out;
  ASSERT_EQ(ParseProfile(valid.data(), valid.size(), out), ProfileParse::Ok);
  // Only the reserved last byte may be missing.
  for (size_t n = 0; n + 1 < valid.size(); ++n) {
    ProfileData p;
    // A marker: ParseProfile must leave the output alone when it fails, so 77 has to survive every
    // refused length.
    p.CurrentPlayer = 77;
    const ProfileParse r = ParseProfile(valid.data(), n, p);
    // Below 20 bytes the header is incomplete and the file does not count as a profile. From 20
    // bytes on it is recognised, and a missing part makes it corrupt.
    EXPECT_EQ(r, n < 20 ? ProfileParse::NotProfile : ProfileParse::Corrupt) << n;
    EXPECT_EQ(p.CurrentPlayer, 77u) << n;
  }
  ProfileData p;
  ASSERT_EQ(ParseProfile(valid.data(), valid.size() - 1, p), ProfileParse::Ok);
  EXPECT_EQ(p.CurrentPlayer, 1u);
}

TEST_F(ProfileTest, SaveKeepsWhatTheFormatHolds) {
  std::u16string long99(99, u'n'), long120(120, u'm');
  {
    ProfileStore store;
    // Declared by value, so edits to these copies reach the store only through SetHighScores.
    ProfileStore::ScoreNames scoreNames = store.GetHighScoreNames();
    ProfileStore::Scores scores = store.GetHighScores();
    scoreNames[0] = Name(long99);
    scoreNames[1] = Name(long120);
    scores[1] = -7;
    store.SetHighScores(scoreNames, scores);
    std::vector<NameBuffer> names(130, Name(u"P"));
    names[0] = Name(long99);
    // 130 players are more than the format holds. The list is cut to kMaxPlayers, and index 126
    // must still be inside it after the cut.
    store.SetPlayers(std::move(names), std::vector<int32_t>(130, 200), 126);
    MusicVolume = 12;
    // Zero is a real setting and must come back as zero, not be replaced by the default of 55.
    SoundVolume = 0;
  }  // saved by the destructor
  const std::vector<uint8_t> file = GameTree::Read(ProfilePath());
  EXPECT_EQ(file[20], 99);            // first score name's length
  // The second entry starts after the first one's length byte at 20, its 99 units in 198 bytes and
  // its 4-byte score, which gives 21 + 198 + 4 = 223.
  EXPECT_EQ(file[21 + 198 + 4], 99);  // the 120-unit name is cut
  // A second store reads the file back, so what follows checks the saved data and not the memory
  // of the first store.
  ProfileStore store;
  EXPECT_EQ(MusicVolume, 12);
  EXPECT_EQ(SoundVolume, 0);
  EXPECT_EQ(store.GetHighScoreNames()[0], Name(long99));
  EXPECT_EQ(store.GetHighScoreNames()[1], Name(long120.substr(0, 99)));
  EXPECT_EQ(store.GetHighScores()[1], -7);
  ASSERT_EQ(store.GetPlayerNames().size(), kMaxPlayers);
  EXPECT_EQ(store.GetPlayerNames()[0], Name(long99));
  EXPECT_EQ(store.GetPlayerProgress()[5], -56);  // 200 kept as its low byte, read back signed
  EXPECT_EQ(store.GetCurrentPlayer(), 126u);
  // The list is exactly full after loading, and deleting one player opens a place again.
  EXPECT_FALSE(store.CanAddPlayer());
  EXPECT_TRUE(store.DeletePlayer(3));
  EXPECT_TRUE(store.CanAddPlayer());
}

TEST_F(ProfileTest, TheCurrentPlayerAlwaysNamesAPlayer) {
  ProfileStore store;
  store.SetPlayers(std::vector<NameBuffer>(3, Name(u"P")), {}, 0);
  // With three players the valid indexes are 0 to 2. Asking for 3, one past the end, selects 0 and
  // does not keep the earlier 2. The largest unsigned value is handled the same way.
  for (const auto& [asked, kept] : {std::pair{2u, 2u}, {3u, 0u}, {0xFFFFFFFFu, 0u}, {1u, 1u}}) {
    store.SetCurrentPlayer(asked);
    EXPECT_EQ(store.GetCurrentPlayer(), kept) << asked;
  }
}

// A name being typed is not yet a player: it cannot be selected, saved or typed twice, and dropping it
// never drops a player. The last player stays.
TEST_F(ProfileTest, NewPlayerAndDeleteKeepThePlayers) {
  ProfileStore store;
  store.SetPlayers({Name(u"A"), Name(u"B")}, {3, 4}, 1);
  EXPECT_EQ(store.NewPlayerName(), nullptr);
  // With no name being typed this must do nothing. The size check after it guards against removing
  // the last real player instead.
  store.DropNewPlayer();
  EXPECT_EQ(store.GetPlayerNames().size(), 2u);

  ASSERT_TRUE(store.BeginNewPlayer());
  EXPECT_FALSE(store.BeginNewPlayer());
  // One unit too long on purpose: the name is cut to kMaxNameLength as it is set, not only when
  // saved.
  store.SetNewPlayerName(Name(std::u16string(kMaxNameLength + 1, u'n')));
  EXPECT_EQ(*store.NewPlayerName(), Name(std::u16string(kMaxNameLength, u'n')));
  // Index 2 is where the typed name would land. It is not a player yet, so the selection falls
  // back to 0.
  store.SetCurrentPlayer(2);
  EXPECT_EQ(store.GetCurrentPlayer(), 0u);
  store.SetCurrentPlayer(1);
  // Saved in the middle of typing: the file must hold the two real players only.
  store.SaveProfile();
  ProfileData saved;
  const std::vector<uint8_t> file = GameTree::Read(ProfilePath());
  ASSERT_EQ(ParseProfile(file.data(), file.size(), saved), ProfileParse::Ok);
  EXPECT_EQ(saved.PlayerNames.size(), 2u);

  // Confirms the typed name: it joins the end of the list with progress 0 and becomes the current
  // player, and the pending name is gone.
  store.AddNewPlayer();
  EXPECT_EQ(store.NewPlayerName(), nullptr);
  EXPECT_EQ(store.GetPlayerProgress(), (std::vector<int32_t>{3, 4, 0}));
  EXPECT_EQ(store.GetCurrentPlayer(), 2u);

  // Deleting the selected player moves the selection to 0. The same index is then out of range, so
  // a second attempt returns false.
  EXPECT_TRUE(store.DeletePlayer(2));
  EXPECT_EQ(store.GetCurrentPlayer(), 0u);
  EXPECT_FALSE(store.DeletePlayer(2));
  EXPECT_TRUE(store.DeletePlayer(0));
  EXPECT_FALSE(store.DeletePlayer(0));
  EXPECT_EQ(store.GetPlayerNames(), std::vector<NameBuffer>{Name(u"B")});
  // Names and progress are removed together: B keeps its 4 after A is deleted.
  EXPECT_EQ(store.GetPlayerProgress(), std::vector<int32_t>{4});
}

TEST_F(ProfileTest, SaveReplacesTheFileWhole) {
  ProfileStore store;
  // Changes the file behind the store's back with something longer than a profile. A save that
  // wrote over the start only would leave a tail of 0xEE.
  tree.PutSetting("data.zqp", std::vector<uint8_t>(5000, 0xEE));
  store.SaveProfile();
  EXPECT_EQ(GameTree::Read(ProfilePath()), DefaultImage());
  for (const auto& entry : fs::directory_iterator(tree.Settings()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

// The store lives as long as the program: one held in a static is saved by its destructor after the
// program's entry has returned.
TEST_F(ProfileTest, SavedAfterTheEntryReturns) {
  // The fast style forks at the statement, so the child saves into this test's own tree, where the
  // parent then looks. The threadsafe style would start the program again and run the set-up a
  // second time. std::exit destroys statics but not the fixture, so the tree stays with the
  // parent.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        static ProfileStore store;
        store.InsertHighScore(4321);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  ProfileData saved;
  const std::vector<uint8_t> file = GameTree::Read(ProfilePath());
  ASSERT_EQ(ParseProfile(file.data(), file.size(), saved), ProfileParse::Ok);
  // 4321 beats the ten default scores of 0 and therefore takes the first place.
  EXPECT_EQ(saved.HighScores[0], 4321);
}

}  // namespace
