// The real program meets damaged, crafted and refused files: each test plants them in a game or settings
// folder, starts the game headless (again, where a first start left the fault) and checks that nothing the
// player keeps is lost and that the log says what happened.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "playerdata/ProfileFile.h"
#include "program_fixture.h"
#include "tests/support/file_faults.h"

namespace {

class FilesTest : public ProgramTest {
 protected:
  static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
  static std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }
  // A short headless run on the small game folder; the timeout turns a hang into a failure.
  int Start(const std::string& prefix = "") { return Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=10", prefix); }
  std::string Stderr() { return ReadFile(dir / "stderr.txt"); }
  static bool Played(const std::string& log) {
    return log.find("CreateDevice   OK") != std::string::npos && log.find("\nFinished: ") != std::string::npos;
  }
};

// --- Config.ini -----------------------------------------------------------------------------------------

TEST_F(FilesTest, ConfigLeftEmptyByAKilledFirstStartIsMadeAgain) {
  // What a kill during the first start's copy leaves: an empty copy from the old copier, or the temporary
  // file of the new one.
  stdfs::create_directories(Settings());
  WriteFile(Settings() / "Config.ini", "");
  WriteFile(Settings() / ".Config.ini.tmpQ7x2Lz", "[CONFIG]\r\nFullSc");
  ASSERT_EQ(Start(), 0) << Stderr();
  const std::string log = Log();
  EXPECT_TRUE(Played(log)) << log;
  EXPECT_NE(log.find("Config.ini cannot be read: kept as " + (Settings() / "Config.ini.bad").string()),
            std::string::npos)
      << log;
  EXPECT_EQ(ReadFile(Settings() / "Config.ini"), ReadFile(root / "Data" / "Config" / "Config.ini"));
  EXPECT_TRUE(stdfs::exists(Settings() / "Config.ini.bad"));
  EXPECT_FALSE(stdfs::exists(Settings() / ".Config.ini.tmpQ7x2Lz"));
}

TEST_F(FilesTest, ConfigMissingKeysIsCompletedFromTheTemplate) {
  // The player's own choice stays; the keys the game needs come from the template.
  stdfs::create_directories(Settings());
  WriteFile(Settings() / "Config.ini", "[CONFIG]\r\nShowFPS=1\r\n");
  ASSERT_EQ(Start(), 0) << Stderr();
  EXPECT_TRUE(Played(Log())) << Log();
  const std::string config = ReadFile(Settings() / "Config.ini");
  EXPECT_EQ(config.find("[CONFIG]\r\nShowFPS=1\r\nFullScreen=0\r\nLoadingLog=0\r\nD3DManaged=1\r\nDepth=32\r\n"), 0u)
      << config;
  EXPECT_NE(Log().find("missing keys added from the template: FullScreen LoadingLog D3DManaged Depth Vsync"),
            std::string::npos)
      << Log();
}

TEST_F(FilesTest, NoUsableConfigEndsStartUpNamingTheFile) {
  stdfs::remove(root / "Data" / "Config" / "Config.ini");
  ASSERT_EQ(Start(), 1);
  const std::string named = "Can't load - " + (root / "Data" / "Config" / "Config.ini").string();
  EXPECT_NE(Stderr().find(named + "\n"), std::string::npos) << Stderr();
  EXPECT_NE(Log().find(named + "\nInitApp   FAILED"), std::string::npos) << Log();
}

// --- The settings folder and the log ----------------------------------------------------------------------

TEST_F(FilesTest, SettingsFolderInTheWayOfAFileIsNamed) {
  struct Case {
    const char* name;
    stdfs::path file;  // made a file
  };
  const Case cases[] = {{"the settings root", settings}, {"Plunkerbay", settings / "Corvendelle" / "Plunkerbay"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(settings);
    stdfs::create_directories(c.file.parent_path());
    WriteFile(c.file, "not a folder");
    ASSERT_EQ(Start(), 1);
    EXPECT_NE(Stderr().find("Can't create folder - " + c.file.string() + " (a file is in the way)\n"),
              std::string::npos)
        << Stderr();
    EXPECT_EQ(ReadFile(c.file), "not a folder");
  }
}

TEST_F(FilesTest, LogThroughAPlantedSymlinkIsRefusedAndTheFolderNarrowed) {
  stdfs::create_directories(Settings());
  stdfs::permissions(Settings(), stdfs::perms(0755));
  WriteFile(dir / "victim.txt", "precious");
  stdfs::create_symlink(dir / "victim.txt", Settings() / "plunkerbay.log");
  ASSERT_EQ(Start(), 0) << Stderr();
  EXPECT_EQ(ReadFile(dir / "victim.txt"), "precious");
  EXPECT_FALSE(stdfs::is_symlink(Settings() / "plunkerbay.log"));
  EXPECT_TRUE(Played(Log())) << Log();
  EXPECT_EQ(stdfs::status(Settings()).permissions(), stdfs::perms(0700));
}

// --- The profile --------------------------------------------------------------------------------------------

std::vector<uint8_t> TwoPlayers() {
  ProfileData p;
  p.MusicVolume = 30;
  p.SoundVolume = 40;
  p.PlayerNames.resize(2);
  p.PlayerNames[0][0] = u'A';
  p.PlayerNames[1][0] = u'B';
  p.PlayerProgress = {3, 5};
  p.CurrentPlayer = 1;
  return SerializeProfile(p, 2);
}

TEST_F(FilesTest, ProfileEndingBeforeItsReservedByteKeepsItsPlayers) {
  std::vector<uint8_t> file = TwoPlayers();
  file.pop_back();
  stdfs::create_directories(Settings());
  WriteFile(Settings() / "data.zqp", Text(file));
  ASSERT_EQ(Start(), 0) << Stderr();
  const std::string saved = ReadFile(Settings() / "data.zqp");
  ProfileData p;
  ASSERT_EQ(ParseProfile(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), p), ProfileParse::Ok);
  ASSERT_EQ(p.PlayerNames.size(), 2u);
  EXPECT_EQ(p.PlayerNames[1][0], u'B');
  EXPECT_EQ(p.PlayerProgress[1], 5);
  EXPECT_FALSE(stdfs::exists(Settings() / "data.zqp.bad"));
}

TEST_F(FilesTest, EveryProfileReplacedIsKeptUnderItsOwnName) {
  // One start after another, each meeting a profile that is not one.
  std::vector<uint8_t> flipped = TwoPlayers();
  flipped[0] ^= 0x01;
  std::vector<uint8_t> cut = TwoPlayers();
  cut.resize(cut.size() - 3);
  const std::vector<std::vector<uint8_t>> faults = {flipped, Bytes("ZQ\0\0short"), cut};
  const char* const names[] = {"data.zqp.bad", "data.zqp.bad.1", "data.zqp.bad.2"};
  stdfs::create_directories(Settings());
  for (size_t i = 0; i < faults.size(); ++i) {
    WriteFile(Settings() / "data.zqp", Text(faults[i]));
    ASSERT_EQ(Start(), 0) << Stderr();
    EXPECT_NE(Log().find("is not a readable profile: kept as " + (Settings() / names[i]).string()), std::string::npos)
        << Log();
  }
  for (size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(ReadFile(Settings() / names[i]), Text(faults[i])) << names[i];
}

TEST_F(FilesTest, UnreadableProfileIsNeverOverwritten) {
  // A profile its player cannot read (and, with another start, one that is a FIFO, which must not hang the
  // game either) stays as it is; the game plays with a default one and says so.
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0 && ::geteuid() == 0) GTEST_SKIP() << "no setpriv";
  stdfs::create_directories(Settings());
  const std::string profile = Text(TwoPlayers());
  WriteFile(Settings() / "data.zqp", profile);
  stdfs::permissions(Settings() / "data.zqp", stdfs::perms::none);
  ASSERT_EQ(Start(AsPlayer()), 0) << Stderr();
  EXPECT_EQ(stdfs::status(Settings() / "data.zqp").permissions(), stdfs::perms::none);
  stdfs::permissions(Settings() / "data.zqp", stdfs::perms::owner_read);
  EXPECT_EQ(ReadFile(Settings() / "data.zqp"), profile);
  EXPECT_TRUE(Played(Log())) << Log();
  EXPECT_NE(Log().find("data.zqp cannot be read (Permission denied): playing with a default profile"),
            std::string::npos)
      << Log();
  EXPECT_NE(Stderr().find("Profile not saved - "), std::string::npos) << Stderr();

  stdfs::remove(Settings() / "data.zqp");
  ASSERT_EQ(::mkfifo((Settings() / "data.zqp").c_str(), 0600), 0);
  ASSERT_EQ(Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=10", "timeout 120"), 0) << Stderr();
  EXPECT_EQ(stdfs::symlink_status(Settings() / "data.zqp").type(), stdfs::file_type::fifo);
  EXPECT_NE(Log().find("data.zqp cannot be read (not a regular file)"), std::string::npos) << Log();
}

TEST_F(FilesTest, HugeFilesAreRefusedAndTheGamePlays) {
  // Sparse files of 64 GiB: no disk is used, but reading either whole would need 64 GiB of memory.
  stdfs::create_directories(Settings());
  for (const stdfs::path& p : {Settings() / "data.zqp", root / "packs" / "huge.kq"}) {
    WriteFile(p, "");
    stdfs::resize_file(p, std::uintmax_t{64} << 30);
  }
  ASSERT_EQ(Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=10", "timeout 120"), 0) << Stderr();
  const std::string log = Log();
  EXPECT_TRUE(Played(log)) << log;
  for (const stdfs::path& p : {Settings() / "data.zqp", root / "packs" / "huge.kq"})
    EXPECT_NE(log.find("File too large - " + p.string() + ": 68719476736 bytes"), std::string::npos) << log;
  EXPECT_EQ(stdfs::file_size(Settings() / "data.zqp.bad"), std::uintmax_t{64} << 30);
}

// --- The game folder ---------------------------------------------------------------------------------------

TEST_F(FilesTest, ReadOnlyGameFolderKeepsItsHelpPages) {
  // As installed: the pictures cannot be written. The numbered help pages are still found.
  std::string config = ReadFile(BM_BINARY_DIR "/game/Data/Config/Config.ini");
  const size_t at = config.find("LoadingLog=0");
  ASSERT_NE(at, std::string::npos);
  config.replace(at, 12, "LoadingLog=1");
  CopyGameFolder(config);
  const stdfs::path pages = root / "Data" / "menu" / "surfaces";
  int readOnly = 0;
  for (const auto& e : stdfs::directory_iterator(pages)) {
    if (e.path().filename().string().rfind("helppage", 0) != 0) continue;
    const stdfs::path real = stdfs::read_symlink(e.path());
    stdfs::remove(e.path());
    stdfs::copy_file(real, e.path());
    stdfs::permissions(e.path(), stdfs::perms(0444));
    ++readOnly;
  }
  ASSERT_GT(readOnly, 0);
  ASSERT_EQ(Start(), 0) << Stderr();
  EXPECT_NE(Log().find("helppage0.dds Loaded   OK"), std::string::npos) << Log();
}

TEST_F(FilesTest, DataPathsStayInsideTheGameFolder) {
  // A picture of the logo named with ".." must not reach the file planted beside the game folder.
  WriteFile(dir / "outside.dds", SolidDds(8, 8));
  stdfs::create_directories(root / "data" / "config");
  WriteFile(root / "data" / "config" / "logo.ini",
            "[COMMON]\r\nLogoSpeedAppear=100\r\nLogoSpeedDisappear=100\r\n"
            "[Logo_1]\r\npath=..\\..\\outside.dds\r\nscreen=0\r\nsleep_sec=0\r\n");
  WriteFile(root / "Data" / "Config" / "Config.ini",
            "[CONFIG]\r\nFullScreen=0\r\nLoadingLog=1\r\nD3DManaged=1\r\nDepth=32\r\nVsync=1\r\nShowFPS=0\r\n");
  ASSERT_EQ(Start(), 0) << Stderr();
  EXPECT_EQ(Log().find("outside.dds Loaded   OK"), std::string::npos) << Log();
  EXPECT_NE(Stderr().find("Can't load - data\\..\\..\\outside.dds"), std::string::npos) << Stderr();
}

TEST_F(FilesTest, ShortcutAddressWithShellCharactersIsNotOpened) {
  WriteFile(root / "exit.url", "[InternetShortcut]\r\nURL=https://example.org/$(touch${IFS}pwned)\r\n");
  ASSERT_EQ(Start(), 0) << Stderr();
  EXPECT_EQ(Stderr().find("ShellExecute: open"), std::string::npos) << Stderr();
  WriteFile(root / "exit.url", "[InternetShortcut]\r\nURL=https://example.org/bye\r\n");
  ASSERT_EQ(Start(), 0) << Stderr();
  EXPECT_NE(Stderr().find("ShellExecute: open https://example.org/bye\n"), std::string::npos) << Stderr();
}

// --- The editor's stores ------------------------------------------------------------------------------------

// Into the first level from the menu, then the editor: L stores the level and goes to the next pack, K
// stores that one and comes back; the editor's exit button (its pointer moves by the mouse's motion, from
// the corner it is pushed into) leads back to the game.
std::string IntoTheEditor() {
  auto click = [](long frame, int x, int y) {
    return std::to_string(frame - 10) + " mouse to " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(frame) + " mouse down left\n" + std::to_string(frame + 5) + " mouse up left\n";
  };
  return click(2000, 400, 230) + click(2110, 480, 510) + click(2410, 400, 470) + "2500 key down E\n2502 key up E\n";
}
std::string EditorThroughTwoPacks() {
  return IntoTheEditor() +
         "2600 key down L\n2602 key up L\n2700 key down K\n2702 key up K\n"
         "2740 mouse move -2000 -2000\n2745 mouse move 391 290\n2760 mouse down left\n2765 mouse up left\n";
}

class EditorStoreTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    std::string config = ReadFile(BM_BINARY_DIR "/game/Data/Config/Config.ini");
    const size_t at = config.find("DebugCheats=0");
    ASSERT_NE(at, std::string::npos);
    config.replace(at, 13, "DebugCheats=1");
    CopyGameFolder(config);
    first = ReadFile(root / "packs" / "Meadows.kq");
    ASSERT_GT(first.size(), kPackHeaderSize + kLevelRecordSize);
  }
  int Edit(const std::string& prefix = "", const std::string& script = EditorThroughTwoPacks(), int frames = 2800) {
    WriteFile(dir / "input.txt", script);
    return Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=" + std::to_string(frames) + " BRINDLEMOOR_INPUT='" +
                   (dir / "input.txt").string() + "'",
               prefix);
  }
  // The first pack with its first level's two reserved bytes set: a store from the editor clears them,
  // which shows that the store reached the file.
  std::string Marked() const {
    std::string pack = first;
    pack[kPackHeaderSize + kReservedOffset] = '\x5A';
    pack[kPackHeaderSize + kReservedOffset + 1] = '\x5B';
    return pack;
  }
  static bool Stored(const std::string& pack) {
    return pack.substr(kPackHeaderSize + kReservedOffset, 2) == std::string(2, '\0');
  }
  std::string first;
};

TEST_F(EditorStoreTest, DamagedPackKeepsAllItsBytesAndALinkedPackStaysLinked) {
  // Three levels with the middle one damaged (its object grid does not fit its ground grid).
  std::vector<LevelRecord> levels;
  ReadPack(reinterpret_cast<const uint8_t*>(first.data()), first.size(), levels);
  ASSERT_FALSE(levels.empty());
  std::vector<uint8_t> damaged = WritePack({levels[0], levels[0], levels[0]});
  const size_t second = WritePack({levels[0]}).size();
  damaged[second + 182] = 7;
  WriteFile(root / "packs" / "Moorland.kq", Text(damaged));
  // The first pack is kept outside the game folder and linked in.
  stdfs::create_directories(dir / "shared");
  WriteFile(dir / "shared" / "Meadows.kq", Marked());
  stdfs::remove(root / "packs" / "Meadows.kq");
  stdfs::create_symlink(dir / "shared" / "Meadows.kq", root / "packs" / "Meadows.kq");

  ASSERT_EQ(Edit(), 0) << Stderr();
  EXPECT_NE(Log().find("Pack packs\\Moorland.kq: level 1 is damaged"), std::string::npos) << Log();
  EXPECT_EQ(ReadFile(root / "packs" / "Moorland.kq"), Text(damaged));
  EXPECT_TRUE(stdfs::is_symlink(root / "packs" / "Meadows.kq"));
  EXPECT_TRUE(Stored(ReadFile(dir / "shared" / "Meadows.kq")));
}

TEST_F(EditorStoreTest, PacksFolderThatRefusesNewFiles) {
  // As installed: a folder the player may not add to. A pack the player may write is stored in place; one
  // they may not is left alone, and the log says so.
  WriteFile(root / "packs" / "Meadows.kq", Marked());
  WriteFile(root / "packs" / "Moorland.kq", first);
  stdfs::permissions(root / "packs" / "Moorland.kq", stdfs::perms(0444));
  testsupport::RefuseNewFiles refuse((root / "packs").string());
  if (!refuse.Ok()) GTEST_SKIP() << "no folder here can refuse new files";
  ASSERT_EQ(Edit(), 0) << Stderr();
  EXPECT_TRUE(Stored(ReadFile(root / "packs" / "Meadows.kq")));
  EXPECT_EQ(ReadFile(root / "packs" / "Moorland.kq"), first);
  EXPECT_NE(Log().find("Pack not saved - " + (root / "packs" / "Moorland.kq").string() + ": the file is read-only"),
            std::string::npos)
      << Log();
}

TEST_F(EditorStoreTest, ClosingTheGameInTheEditorLetsGoOfItsPictures) {
  // The sanitizer build's leak check fails the run when the editor's pictures outlive the device.
  ASSERT_EQ(Edit("", IntoTheEditor(), 2600), 0) << Stderr();
  EXPECT_NE(Log().find("\nFinished: "), std::string::npos) << Log();
}

}  // namespace
