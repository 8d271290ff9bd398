/*
 * Checks the file layer against a real temporary folder that each test fills afresh. Windows-style
 * paths go in through the functions of fs, and the result is then compared with what is really on
 * disk, mostly through the helpers of TempTree such as Get, Has and Mode. Besides the normal
 * results the tests cover what must not happen: overwritten files, followed links, leftover
 * temporary files and calls that wait forever. Some tests change the process environment or the
 * reporter and put it back afterwards, since later tests share them.
 */
#include "platform/fs/fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>

#include "tests/platform/fs/temp_tree.h"
#include "tests/support/file_faults.h"

namespace fs = plat::fs;

namespace {

// Hidden entries are listed as well, so comparing the whole set also reveals a temporary file left
// behind.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

// The base class has to be set up first, since Put needs its root folder. Tests that compare the
// listing of the root or of packs rely on these two files being the only ones there at the start.
class FsTest : public TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    Put("Data/Config/Config.ini", "[CONFIG]\r\n");
    Put("packs/a.kq", "pack");
  }
};

TEST_F(FsTest, ResolvesWindowsPathsCaseInsensitively) {
  // A part that exists takes its spelling from the disk, and from the first missing part on the
  // caller's spelling is kept: DATA\New\Sub\f.txt becomes Data/New/Sub/f.txt. Both kinds of slash
  // separate, and repeated ones count once. In data\..\..\packs the first pair of dots cancels
  // data and the second is dropped.
  struct Case {
    std::string in;
    std::string out;  // relative to the root, on-disk spelling where it exists
  } cases[] = {
      {"Data\\Config\\Config.ini", "Data/Config/Config.ini"},
      {"data\\config\\config.ini", "Data/Config/Config.ini"},
      {"data\\config\\x.ini", "Data/Config/x.ini"},
      {".\\Data\\Config\\Config.ini", "Data/Config/Config.ini"},
      {"./DATA/config/CONFIG.INI", "Data/Config/Config.ini"},
      {".\\packs\\A.KQ", "packs/a.kq"},
      {"Data\\\\Config/\\Config.ini", "Data/Config/Config.ini"},
      {"data\\config\\..\\CONFIG\\Config.ini", "Data/Config/Config.ini"},
      // A relative path never climbs out of the game folder.
      {"..\\..\\etc\\passwd", "etc/passwd"},
      {"data\\..\\..\\packs\\a.kq", "packs/a.kq"},
      {"DATA\\New\\Sub\\f.txt", "Data/New/Sub/f.txt"},
      {"Packs\\", "packs"},
      {"", ""},
      {".\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fs::Resolve(c.in), Abs(c.out)) << c.in;
  // Absolute paths resolve the same way below the part that exists as written, and may name a parent.
  EXPECT_EQ(fs::Resolve(root_ + "\\DATA\\config\\config.ini"), Abs("Data/Config/Config.ini"));
  // Here the dots do go up one level, because the path starts from an absolute folder.
  EXPECT_EQ(fs::Resolve(root_ + "/packs/../Data"), Abs("Data"));
}

TEST_F(FsTest, ExactSpellingWinsOverOtherCase) {
  Put("m/README.txt", "1");
  Put("m/Readme.txt", "2");
  // Both spellings exist, so each must find its own file. For a third spelling README.txt is
  // chosen, the first of the two in byte order.
  EXPECT_EQ(fs::Resolve("m\\Readme.txt"), Abs("m/Readme.txt"));
  EXPECT_EQ(fs::Resolve("m\\README.txt"), Abs("m/README.txt"));
  // No exact match: the choice among case variants must not depend on the listing order.
  EXPECT_EQ(fs::Resolve("m\\readme.TXT"), Abs("m/README.txt"));
}

TEST_F(FsTest, OwnWritesKeepTheListingValid) {
  // Resolved before the file exists, so that an answer remembered from this call would show up as
  // wrong after the change. The later steps work the same way: look up, change through fs, look up
  // again.
  EXPECT_EQ(fs::Resolve("data\\config\\new.ini"), Abs("Data/Config/new.ini"));
  // Creation inside the existing mixed-case folder keeps the caller's spelling of the new name.
  ASSERT_TRUE(fs::Open("data\\config\\NEW.ini", fs::OpenMode::Write));
  EXPECT_TRUE(Has("Data/Config/NEW.ini"));
  EXPECT_EQ(fs::Resolve("data\\config\\new.ini"), Abs("Data/Config/NEW.ini"));

  ASSERT_TRUE(fs::Rename("data\\config\\new.ini", "Data\\Config\\Other.ini"));
  EXPECT_EQ(fs::Resolve("DATA\\CONFIG\\other.INI"), Abs("Data/Config/Other.ini"));
  // The old name no longer exists, so the caller's spelling comes back.
  EXPECT_EQ(fs::Resolve("data\\config\\new.ini"), Abs("Data/Config/new.ini"));

  ASSERT_TRUE(fs::Remove("data\\config\\OTHER.ini"));
  EXPECT_EQ(fs::Resolve("data\\config\\other.ini"), Abs("Data/Config/other.ini"));

  ASSERT_TRUE(fs::Rename("data\\config", "Data\\Cfg"));
  // After the folder is renamed neither part of the old path exists below Data, so both keep the
  // spelling given here. The file itself is now found under Cfg.
  EXPECT_EQ(fs::Resolve("data\\config\\Config.ini"), Abs("Data/config/Config.ini"));
  EXPECT_EQ(fs::Resolve("data\\CFG\\config.ini"), Abs("Data/Cfg/Config.ini"));

  ASSERT_TRUE(fs::CreateDirectories("data\\CFG\\Deep\\er"));
  EXPECT_EQ(fs::Resolve("DATA\\cfg\\deep\\ER"), Abs("Data/Cfg/Deep/er"));
}

TEST_F(FsTest, ChangesMadeByOthersAreSeen) {
  // The first lookup happens while the file is missing; Put then creates it without going through
  // fs, and the next lookup must still find the new spelling.
  EXPECT_EQ(fs::Resolve("data\\config\\ext.ini"), Abs("Data/Config/ext.ini"));
  Put("Data/Config/Ext.ini", "x");
  EXPECT_EQ(fs::Resolve("data\\config\\ext.ini"), Abs("Data/Config/Ext.ini"));
}

TEST_F(FsTest, OpenModes) {
  Put("f.bin", "abcdef");
  EXPECT_FALSE(fs::Open("missing.bin", fs::OpenMode::Read));
  EXPECT_FALSE(fs::Open("missing.bin", fs::OpenMode::ReadWrite));
  // ReadWrite needs an existing file and must not have created one by failing.
  EXPECT_FALSE(Has("missing.bin"));
  EXPECT_FALSE(fs::Open("Data", fs::OpenMode::Read));

  {
    fs::File f = fs::Open("F.BIN", fs::OpenMode::ReadWrite);
    ASSERT_TRUE(f);
    // Writing starts at the beginning and the rest is kept, so "abcdef" becomes "XYcdef". The
    // block closes the file, which flushes it before the content is read back.
    std::fwrite("XY", 1, 2, f.get());
  }
  EXPECT_EQ(Get("f.bin"), "XYcdef");

  EXPECT_FALSE(fs::Open("f.bin", fs::OpenMode::CreateNew));
  EXPECT_EQ(Get("f.bin"), "XYcdef");
  {
    fs::File f = fs::Open("Fresh.bin", fs::OpenMode::CreateNew);
    ASSERT_TRUE(f);
    std::fwrite("n", 1, 1, f.get());
  }
  EXPECT_EQ(Get("Fresh.bin"), "n");

  {
    fs::File f = fs::Open("f.bin", fs::OpenMode::Write);
    ASSERT_TRUE(f);
    std::fwrite("w", 1, 1, f.get());
    // The file is still open when Get reads it, so Commit itself has to bring the buffered byte to
    // the file.
    fs::Commit(f.get());
    EXPECT_EQ(Get("f.bin"), "w");
  }
  {
    fs::File f = fs::Open("f.bin", fs::OpenMode::Read);
    ASSERT_TRUE(f);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof(buf), f.get()), 1u);
    // A file opened for reading takes no bytes, so fwrite reports 0.
    EXPECT_EQ(std::fwrite("z", 1, 1, f.get()), 0u);
  }
  EXPECT_EQ(fs::FileSize("F.bin"), 1);
  // A missing file gives -1, which keeps it apart from an empty one.
  EXPECT_EQ(fs::FileSize("missing.bin"), -1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs::ReadFile("data\\config\\config.ini", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[CONFIG]\r\n");
  EXPECT_FALSE(fs::ReadFile("missing.bin", bytes));
}

TEST_F(FsTest, ExistenceQueries) {
  Put("ro.kq", "x");
  std::filesystem::permissions(Abs("ro.kq"), std::filesystem::perms::owner_read);
  Put("wo.kq", "x");
  std::filesystem::permissions(Abs("wo.kq"), std::filesystem::perms::owner_write);
  struct Case {
    const char* path;
    // A folder exists but counts as neither readable nor writable, because these two questions are
    // about opening a file. For ro.kq and wo.kq the permission bits decide, since root could open
    // both regardless.
    bool exists, isFile, isDir, writable, readable;
  } cases[] = {
      {"packs\\A.kq", true, true, false, true, true},
      {"PACKS", true, false, true, false, false},
      {"ro.kq", true, true, false, false, true},  // read-only counts as not openable for writing
      {"wo.kq", true, true, false, true, false},  // and no read permission as unreadable, even for root
      {"packs\\none.kq", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::Exists(c.path), c.exists) << c.path;
    EXPECT_EQ(fs::IsFile(c.path), c.isFile) << c.path;
    EXPECT_EQ(fs::IsDirectory(c.path), c.isDir) << c.path;
    EXPECT_EQ(fs::CanOpenForWriting(c.path), c.writable) << c.path;
    EXPECT_EQ(fs::CanOpenForReading(c.path), c.readable) << c.path;
  }
}

TEST_F(FsTest, MappingAWholeFile) {
  Put("empty.dds", "");
  // A missing folder gives the same code as a missing file. An empty file exists but has no bytes
  // to map, so it gets the general failure.
  struct Case {
    const char* path;
    HRESULT hr;
  } failures[] = {
      {"missing.dds", HRESULT_FILE_NOT_FOUND},
      {"nofolder\\missing.dds", HRESULT_FILE_NOT_FOUND},
      {"empty.dds", E_FAIL},
  };
  for (const auto& c : failures) {
    fs::MappedFile m;
    EXPECT_EQ(m.Map(c.path), c.hr) << c.path;
    EXPECT_FALSE(m.IsMapped());
    EXPECT_EQ(m.Size(), 0u);
  }
  fs::MappedFile dir;
  // A folder gets a code of its own, different from those for a missing and for an empty file.
  EXPECT_EQ(dir.Map("Data"), static_cast<HRESULT>(0x80070005u));

  fs::MappedFile m;
  ASSERT_EQ(m.Map("PACKS\\a.KQ"), S_OK);
  ASSERT_EQ(m.Size(), 4u);
  // The mapping has no terminating zero, so the length has to be passed on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Data()), m.Size()), "pack");
  // The move hands the mapping over and leaves the source empty, so that only one object owns it.
  fs::MappedFile moved = std::move(m);
  EXPECT_FALSE(m.IsMapped());
  EXPECT_EQ(moved.Data()[0], 'p');
  // A failed remap leaves nothing mapped.
  EXPECT_EQ(moved.Map("missing.dds"), HRESULT_FILE_NOT_FOUND);
  EXPECT_FALSE(moved.IsMapped());
}

TEST_F(FsTest, FindFilesListsMatchingRegularFilesInOneOrder) {
  for (const char* n : {"b.kq", "A.kq", "a.kq", "C.KQ", "x.kqz", "kq", "formenu.kq"}) Put(std::string("p/") + n, "");
  Dir("p/dir.kq");
  std::filesystem::create_symlink(Abs("p/b.kq"), Abs("p/link.kq"));
  std::filesystem::create_symlink(Abs("p/gone"), Abs("p/dangling.kq"));
  // Upper and lower case sort together, and A.kq comes before a.kq where only case differs. Left
  // out are x.kqz with its longer extension, kq without a dot, the folder dir.kq and the link that
  // leads nowhere; a link to a regular file counts.
  const std::vector<std::string> expected = {"A.kq", "a.kq", "b.kq", "C.KQ", "formenu.kq", "link.kq"};
  EXPECT_EQ(fs::FindFiles("P", "kq"), expected);
  EXPECT_EQ(fs::FindFiles(".\\p\\", "KQ"), expected);
  EXPECT_TRUE(fs::FindFiles("nofolder", "kq").empty());
}

TEST_F(FsTest, CreateDirectoriesMakesEveryMissingLevel) {
  ASSERT_TRUE(fs::CreateDirectories("DATA\\Saves\\deep\\", 0700));
  EXPECT_TRUE(std::filesystem::is_directory(Abs("Data/Saves/deep")));
  // The mode goes to each newly made level and not just to the last one.
  EXPECT_EQ(Mode("Data/Saves"), 0700u);
  EXPECT_EQ(Mode("Data/Saves/deep"), 0700u);
  // A folder that is already there counts as success.
  EXPECT_TRUE(fs::CreateDirectories("data\\saves"));
  std::string blocked;
  // A file stands where a folder is needed. The call fails and names the part of the path that was
  // in the way.
  EXPECT_FALSE(fs::CreateDirectories("packs\\a.kq\\sub", 0755, &blocked));
  EXPECT_EQ(blocked, Abs("packs/a.kq"));
  // A folder shared with others is narrowed to its owner.
  std::filesystem::permissions(Abs("Data/Saves"), std::filesystem::perms(0755));
  EXPECT_TRUE(fs::RestrictToOwner("data\\saves"));
  EXPECT_EQ(Mode("Data/Saves"), 0700u);
}

TEST_F(FsTest, CopyNeverOverwrites) {
  ASSERT_TRUE(fs::CopyFileNoOverwrite(".\\Data\\Config\\Config.ini", "packs\\Config.ini"));
  EXPECT_EQ(Get("packs/Config.ini"), "[CONFIG]\r\n");
  EXPECT_EQ(fs::Resolve("packs\\config.ini"), Abs("packs/Config.ini"));
  // The content is changed first, so that an overwrite by the next copy would show. That copy
  // spells the target in another case and must still recognise it as existing.
  Put("packs/Config.ini", "mine");
  EXPECT_FALSE(fs::CopyFileNoOverwrite("data\\config\\config.ini", "PACKS\\config.INI"));
  EXPECT_EQ(Get("packs/Config.ini"), "mine");
  EXPECT_FALSE(fs::CopyFileNoOverwrite("missing.ini", "packs\\new.ini"));
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(Has("packs/new.ini"));
  // Not even a dangling link is replaced, and no temporary file stays behind.
  std::filesystem::create_symlink(Abs("gone.ini"), Abs("packs/link.ini"));
  EXPECT_FALSE(fs::CopyFileNoOverwrite("data\\config\\config.ini", "packs\\link.ini"));
  EXPECT_EQ(Names(Abs("packs")), (std::set<std::string>{"Config.ini", "a.kq", "link.ini"}));
  EXPECT_FALSE(Has("gone.ini"));
}

TEST_F(FsTest, AtomicReplace) {
  const std::string data = "profile bytes";
  ASSERT_TRUE(fs::AtomicReplace("packs\\New.zqp", data.data(), data.size()));
  EXPECT_EQ(Get("packs/New.zqp"), data);

  // This unusual mode must survive the replacement, although a replaced file is a new one on disk.
  std::filesystem::permissions(Abs("packs/a.kq"), std::filesystem::perms(0640));
  fs::FileStamp before, after;
  ASSERT_TRUE(fs::GetFileStamp("packs\\a.kq", before));
  EXPECT_EQ(before.size, 4);
  ASSERT_TRUE(fs::AtomicReplace("PACKS\\A.KQ", "xyz", 3));
  ASSERT_TRUE(fs::GetFileStamp("packs\\a.kq", after));
  // The sizes alone, 4 and 3 bytes, already make the stamps differ.
  EXPECT_NE(before, after);
  EXPECT_FALSE(fs::GetFileStamp("packs", after));
  // A failed query resets the stamp, so the values of the call before do not linger.
  EXPECT_EQ(after.size, -1);
  EXPECT_EQ(Get("packs/a.kq"), "xyz");
  EXPECT_EQ(Mode("packs/a.kq"), 0640u);
  // Zero bytes are valid content and leave an empty file, not a missing one.
  ASSERT_TRUE(fs::AtomicReplace("packs\\a.kq", "", 0));
  EXPECT_EQ(Get("packs/a.kq"), "");

  // The rename fails (the target is a folder that is not empty): the temporary file must not stay.
  EXPECT_FALSE(fs::AtomicReplace("data\\config", "x", 1));
  // The target's folder is missing and is not created. The listings below show that neither
  // failure left anything in the folders around.
  EXPECT_FALSE(fs::AtomicReplace("nofolder\\f.bin", "x", 1));
  EXPECT_EQ(Names(Abs("packs")), (std::set<std::string>{"New.zqp", "a.kq"}));
  EXPECT_EQ(Names(Abs("Data")), (std::set<std::string>{"Config"}));
  EXPECT_EQ(Names(root_), (std::set<std::string>{"Data", "packs"}));
}

TEST_F(FsTest, SettingsRoot) {
  const char* savedHome = std::getenv("HOME");
  // Copied into a string, because the pointer from getenv may no longer hold once setenv has run.
  const std::string home = savedHome ? savedHome : "";
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const std::string xdg = savedXdg ? savedXdg : "";
  struct Case {
    const char* settings;
    const char* xdgHome;
    std::string expected;
  } cases[] = {
      {"s/over/", "x", "s/over"},
      {nullptr, "x/data", "x/data"},
      {nullptr, "relative", "h/.local/share"},
      {nullptr, nullptr, "h/.local/share"},
  };
  setenv("HOME", Abs("h").c_str(), 1);
  for (const auto& c : cases) {
    if (c.settings)
      setenv("BRINDLEMOOR_SETTINGS", Abs(c.settings).c_str(), 1);
    else
      unsetenv("BRINDLEMOOR_SETTINGS");
    if (!c.xdgHome)
      unsetenv("XDG_DATA_HOME");
    else if (std::string(c.xdgHome) == "relative")
      setenv("XDG_DATA_HOME", "relative/data", 1);
    else
      setenv("XDG_DATA_HOME", Abs(c.xdgHome).c_str(), 1);
    // Needed after each change of the variables, so that SettingsRoot works with the new values.
    plat::env::ResetForTests();
    EXPECT_EQ(fs::SettingsRoot(), Abs(c.expected));
    // Asking for the folder also creates it, open to its owner only.
    EXPECT_TRUE(std::filesystem::is_directory(Abs(c.expected)));
    EXPECT_EQ(Mode(c.expected), 0700u) << c.expected;
  }
  // The variables belong to the whole process, so the earlier values are put back for the tests
  // that follow.
  unsetenv("BRINDLEMOOR_SETTINGS");
  if (savedHome) setenv("HOME", home.c_str(), 1);
  if (savedXdg)
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  plat::env::ResetForTests();
}

TEST_F(FsTest, FilesThatAreNotRegularNeverBlock) {
  // A FIFO where a file is expected: every way of opening it gives up at once instead of waiting for a
  // writer (the alarm ends the test if one waits).
  ASSERT_EQ(::mkfifo(Abs("fifo.zqp").c_str(), 0644), 0);
  ::alarm(20);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(fs::ReadFile("fifo.zqp", bytes));
  // Write is included although it could create a file: the name is taken by something that is not
  // a regular file, so it must fail as well.
  for (fs::OpenMode mode : {fs::OpenMode::Read, fs::OpenMode::ReadWrite, fs::OpenMode::Write})
    EXPECT_FALSE(fs::Open("fifo.zqp", mode)) << static_cast<int>(mode);
  fs::MappedFile m;
  EXPECT_EQ(m.Map("fifo.zqp"), E_FAIL);
  EXPECT_FALSE(fs::CanOpenForReading("fifo.zqp"));
  EXPECT_FALSE(fs::CanOpenForWriting("fifo.zqp"));
  EXPECT_FALSE(fs::CopyFileNoOverwrite("fifo.zqp", "copy.zqp"));
  ::alarm(0);
  EXPECT_FALSE(Has("copy.zqp"));
}

TEST_F(FsTest, ReadFileRefusesAFileAboveItsKindsBound) {
  testsupport::ReportedLines reports;
  // A sparse file of 64 GiB costs no disk but would need 64 GiB of memory.
  Put("huge.kq", "");
  // The cast comes before the shift because 64 << 30 does not fit an int.
  ASSERT_EQ(::truncate(Abs("huge.kq").c_str(), off_t{64} << 30), 0);
  Put("ten.bin", "0123456789");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(fs::ReadFile("huge.kq", bytes));
  // Checked straight after the read, before another call can change errno.
  EXPECT_EQ(errno, EFBIG);
  // The bound is inclusive: ten bytes are refused with a bound of 9 and read with a bound of 10. A
  // refusal also leaves the vector empty, even though the caller might have had data in it.
  EXPECT_FALSE(fs::ReadFile("ten.bin", bytes, 9));
  EXPECT_TRUE(bytes.empty());
  ASSERT_TRUE(fs::ReadFile("ten.bin", bytes, 10));
  EXPECT_EQ(bytes.size(), 10u);
  // Each refusal reports once and the successful read adds nothing. 68719476736 is 64 GiB in
  // bytes.
  ASSERT_EQ(reports.Count(), 2u) << reports.All();
  EXPECT_TRUE(reports.Has("File too large - " + Abs("huge.kq") + ": 68719476736 bytes")) << reports.All();
  EXPECT_TRUE(reports.Has(Abs("ten.bin") + ": 10 bytes, more than the 9")) << reports.All();
}

TEST_F(FsTest, ReportsWaitForTheReporter) {
  // With no reporter installed, a reported line is kept until there is one.
  fs::SetReporter(nullptr);
  fs::Report("before the log");
  {
    testsupport::ReportedLines reports;  // drops what waited, as a fresh log would not
    EXPECT_EQ(reports.Count(), 0u);
    fs::Report("while it lives");
    EXPECT_EQ(reports.All(), "while it lives\n");
  }
  // Static so that the lambda can reach it without a capture, and cleared because it outlives a
  // repeated run of the test.
  static std::vector<std::string> got;
  got.clear();
  fs::Report("first");
  fs::Report("second");
  // Installing the reporter delivers the waiting lines at once, oldest first.
  fs::SetReporter([](const std::string& line) { got.push_back(line); });
  EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
  // Taken off again, so that later reports do not end up in this test's list.
  fs::SetReporter(nullptr);
}

TEST_F(FsTest, WritingNeverFollowsASymlink) {
  Put("elsewhere.txt", "keep me");
  std::filesystem::create_symlink(Abs("elsewhere.txt"), Abs("plunkerbay.log"));
  {
    fs::File f = fs::Open("plunkerbay.log", fs::OpenMode::Write);
    ASSERT_TRUE(f);
    std::fwrite("log", 1, 3, f.get());
  }
  // The link itself was replaced by a regular file, so the file it pointed to keeps its text.
  EXPECT_FALSE(std::filesystem::is_symlink(Abs("plunkerbay.log")));
  EXPECT_EQ(Get("plunkerbay.log"), "log");
  EXPECT_EQ(Get("elsewhere.txt"), "keep me");
  // Nor does a new file: a link, even a dangling one, is already there.
  std::filesystem::create_symlink(Abs("gone.txt"), Abs("new.txt"));
  EXPECT_FALSE(fs::Open("new.txt", fs::OpenMode::CreateNew));
  EXPECT_FALSE(Has("gone.txt"));
}

TEST_F(FsTest, SaveFile) {
  // A symlinked file: replaced by a regular file, or with followLinks written through with the link kept.
  Put("real/pack.kq", "old");
  // The link and its target are in different folders, so each of them can be checked separately
  // for what was replaced.
  std::filesystem::create_symlink(Abs("real/pack.kq"), Abs("packs/linked.kq"));
  ASSERT_TRUE(fs::SaveFile("packs\\linked.kq", "new", 3, true));
  EXPECT_TRUE(std::filesystem::is_symlink(Abs("packs/linked.kq")));
  EXPECT_EQ(Get("real/pack.kq"), "new");
  // Without the last argument the link is not followed: it becomes a file of its own and the
  // former target keeps "new".
  ASSERT_TRUE(fs::SaveFile("packs\\linked.kq", "mine", 4));
  EXPECT_FALSE(std::filesystem::is_symlink(Abs("packs/linked.kq")));
  EXPECT_EQ(Get("packs/linked.kq"), "mine");
  EXPECT_EQ(Get("real/pack.kq"), "new");
  EXPECT_EQ(Names(Abs("real")), (std::set<std::string>{"pack.kq"}));

  // A folder that refuses new files: an existing file is rewritten in place, longer or shorter; a new one
  // cannot be made.
  Put("ro/a.kq", "0123456789");
  {
    // The refusal lasts until the end of this block. Where it cannot be set up, the rest of the
    // test would prove nothing and is skipped.
    testsupport::RefuseNewFiles refuse(Abs("ro"));
    if (!refuse.Ok()) GTEST_SKIP() << "no folder here can refuse new files";
    // The atomic way needs a new file beside the old one, so it fails here, while SaveFile falls
    // back to writing into the existing file.
    EXPECT_FALSE(fs::AtomicReplace("ro\\a.kq", "x", 1));
    // From ten bytes down to three: without cutting the file, the old tail would remain and give
    // "abc3456789".
    ASSERT_TRUE(fs::SaveFile("ro\\a.kq", "abc", 3));
    EXPECT_EQ(Get("ro/a.kq"), "abc");
    ASSERT_TRUE(fs::SaveFile("ro\\a.kq", "abcdefghijklmn", 14));
    EXPECT_EQ(Get("ro/a.kq"), "abcdefghijklmn");
    EXPECT_FALSE(fs::SaveFile("ro\\b.kq", "x", 1));
  }
  EXPECT_EQ(Names(Abs("ro")), (std::set<std::string>{"a.kq"}));
}

TEST_F(FsTest, SetAsideNeverReplacesAnEarlierOne) {
  // The same name is set aside three times. The first takes the ending .bad and the later ones add
  // a number, so the earliest copy keeps the plain name.
  for (const char* content : {"first", "second", "third"}) {
    Put("data.zqp", content);
    EXPECT_FALSE(fs::SetAside("data.zqp").empty());
    EXPECT_FALSE(Has("data.zqp"));
  }
  EXPECT_EQ(Get("data.zqp.bad"), "first");
  EXPECT_EQ(Get("data.zqp.bad.1"), "second");
  EXPECT_EQ(Get("data.zqp.bad.2"), "third");
  Dir("Config.ini/inside");
  // A folder can be set aside too, with its content. The result is the full new path in the
  // spelling found on disk, or an empty string if there was nothing to move.
  EXPECT_EQ(fs::SetAside("config.INI"), Abs("Config.ini.bad"));
  EXPECT_TRUE(std::filesystem::is_directory(Abs("Config.ini.bad/inside")));
  EXPECT_EQ(fs::SetAside("missing"), "");
}

TEST_F(FsTest, StaleTemporariesAreRemoved) {
  for (const char* name :
       {".data.zqp.tmpAb12Cd", ".Config.ini.tmp0xYz9Q", "data.zqp", ".hidden", "x.tmpAb12Cd", ".data.zqp.tmp"})
    Put(std::string("s/") + name, "x");
  Dir("s/.dir.tmpAb12Cd");
  // Only the first two names match: a leading dot, then the file name, .tmp and six more
  // characters. The others lack the dot or the ending, and the folder stays although its name
  // fits.
  EXPECT_EQ(fs::RemoveStaleTemporaries("s"), 2);
  EXPECT_EQ(Names(Abs("s")),
            (std::set<std::string>{"data.zqp", ".hidden", "x.tmpAb12Cd", ".data.zqp.tmp", ".dir.tmpAb12Cd"}));
  // A missing folder is no error and counts as nothing removed.
  EXPECT_EQ(fs::RemoveStaleTemporaries("nofolder"), 0);
}
