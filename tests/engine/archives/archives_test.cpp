/*
 * Writes small archives into a temporary root, then looks names up in them and checks what comes
 * back. BuildArchive makes the bytes, AtomicReplace stores them under a game path, and
 * GE_BitmapLoader reads or finds them again. The loader's archive lists are shared by the whole
 * process and are filled by the first lookup, so the fixture resets them around each test, and a
 * test must write its archives before its first Read. The damaged cases patch single bytes of a
 * well-formed archive.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_BitmapLoader.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"

namespace {

namespace stdfs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class ArchiveTest : public ::testing::Test {
 protected:
  stdfs::path root;
  void SetUp() override {
    // Process id and test name together keep runs in parallel from deleting each other's
    // directories.
    root = stdfs::temp_directory_path() / ("bm_archives_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root);
    stdfs::create_directories(root / "data");
    // The root is set before the two resets, so that nothing remembered from an earlier test's
    // directory carries over.
    setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
    plat::env::ResetForTests();
    ResetArchivesForTests();
  }
  void TearDown() override {
    ResetArchivesForTests();
    stdfs::remove_all(root);
  }
  void Write(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat::fs::AtomicReplace(gamePath, bytes.data(), bytes.size()));
  }
  std::string Read(const char* name) {
    uint32_t size = 0xDEADBEEF;
    std::unique_ptr<uint8_t[]> buf(GE_BitmapLoader::ReadFromArchives(name, &size));
    if (!buf) return "<none>";
    return std::string(reinterpret_cast<char*>(buf.get()), size);
  }
};

TEST_F(ArchiveTest, SearchOrderAndCaseInsensitiveLookup) {
  // An entry is name, content and the byte its content is XORed with; the last argument is the key
  // for the names. Both archives hold a.dds with different text, so the text shows which one
  // answered.
  Write("data\\data.vhf", BuildArchive({{"data\\a.dds", Bytes("from data"), 0x5A}}, 0x11223344));
  Write("data\\addon3.vhf",
        BuildArchive({{"data\\a.dds", Bytes("from addon3"), 0x33}, {"data\\b.dds", Bytes("only addon3"), 0x01}},
                     0xA1B2C3D4));
  EXPECT_EQ(Read("data\\a.dds"), "from data");
  EXPECT_EQ(Read("DATA\\A.DDS"), "from data");
  EXPECT_EQ(Read("data\\b.dds"), "only addon3");
  EXPECT_EQ(Read("data\\c.dds"), "<none>");
}

TEST_F(ArchiveTest, FileExistsIsCaseExactInArchivesThenLooksOnDisk) {
  EXPECT_FALSE(GE_BitmapLoader::FileExists("data\\a.dds"));  // lists are empty before the first lookup
  Write("data\\data.vhf", BuildArchive({{"data\\a.dds", Bytes("x"), 0}}, 7));
  // This read is made for its side effect: it fills the archive lists, which FileExists does not
  // do itself.
  Read("data\\none");
  EXPECT_TRUE(GE_BitmapLoader::FileExists("data\\a.dds"));
  EXPECT_FALSE(GE_BitmapLoader::FileExists("DATA\\A.DDS"));
  Write("data\\A.DDS", Bytes("loose"));
  EXPECT_TRUE(GE_BitmapLoader::FileExists("DATA\\A.DDS"));
  // A read-only file, as an installed game folder holds them, is there too.
  stdfs::permissions(root / "data" / "A.DDS", stdfs::perms::owner_read | stdfs::perms::others_read);
  EXPECT_TRUE(GE_BitmapLoader::FileExists("DATA\\A.DDS"));
  EXPECT_FALSE(GE_BitmapLoader::FileExists("data"));
}

TEST_F(ArchiveTest, ScramblingCoversTwentyContentBytesAndWholeNameGroups) {
  std::string longText(100, 'q'), shortText = "twelve bytes";
  auto archive = BuildArchive({{"abcdef", Bytes(shortText), 0x7F}, {"g", Bytes(longText), 0x0F}}, 0x04030201);
  // The 6-byte name: the first 4 bytes XOR the key's little-endian bytes, the last 2 are plain.
  EXPECT_EQ(archive[16], 6);
  EXPECT_EQ(archive[17], 'a' ^ 0x01);
  EXPECT_EQ(archive[20], 'd' ^ 0x04);
  EXPECT_EQ(archive[21], 'e');
  EXPECT_EQ(archive[22], 'f');
  // Contents lie at the end in entry order, so they are located backwards from there. Index 19 is
  // the last scrambled byte and index 20 the first plain one.
  size_t longAt = archive.size() - longText.size();
  EXPECT_EQ(archive[longAt + 19], 'q' ^ 0x0F);
  EXPECT_EQ(archive[longAt + 20], 'q');
  size_t shortAt = longAt - shortText.size();
  // Content shorter than twenty bytes is scrambled to its end: index 11 is the final 's' of
  // twelve.
  EXPECT_EQ(archive[shortAt + 11], 's' ^ 0x7F);
  Write("data\\data.vhf", archive);
  EXPECT_EQ(Read("abcdef"), shortText);
  EXPECT_EQ(Read("g"), longText);
}

TEST_F(ArchiveTest, ForeignAndDamagedArchivesAreIgnored) {
  auto good = BuildArchive({{"n", Bytes("payload"), 3}}, 9);
  auto foreign = good;
  foreign[0] = 'X';
  Write("data\\data.vhf", foreign);
  auto hugeCount = good;
  hugeCount[4] = 0xFF;
  hugeCount[5] = 0xFF;
  Write("data\\customdata.vhf", hugeCount);
  // Seventeen bytes are the 16-byte header and one length byte, so the single name promised by the
  // count is cut off.
  std::vector<uint8_t> cutInNames(good.begin(), good.begin() + 17);
  cutInNames[4] = 1;
  Write("data\\addon1.vhf", cutInNames);
  auto tableOutside = good;
  tableOutside[12] = 0xF0;
  Write("data\\addon2.vhf", tableOutside);
  // One lookup passes over all four files. Three still contain the entry, so wrongly accepting one
  // could return "payload".
  EXPECT_EQ(Read("n"), "<none>");
  EXPECT_FALSE(GE_BitmapLoader::FileExists("n"));
}

TEST_F(ArchiveTest, EntryPointingOutsideTheArchiveReadsNothing) {
  auto archive = BuildArchive({{"n", Bytes("payload"), 3}}, 9);
  size_t entry = 16 + 2;      // after the one-byte name record
  archive[entry + 4] = 0xFF;  // size far past the end
  archive[entry + 5] = 0xFF;
  Write("data\\data.vhf", archive);
  EXPECT_EQ(Read("n"), "<none>");
}

TEST_F(ArchiveTest, NoArchivesMeansNothingFound) { EXPECT_EQ(Read("data\\a.dds"), "<none>"); }

TEST(NamesEqualNoCase, AsciiOnly) {
  EXPECT_TRUE(NamesEqualNoCase("Data\\X.DDS", "data\\x.dds"));
  EXPECT_FALSE(NamesEqualNoCase("a", "ab"));
  EXPECT_FALSE(NamesEqualNoCase("\xC4", "\xE4"));  // non-ASCII bytes keep their case
}

}  // namespace
