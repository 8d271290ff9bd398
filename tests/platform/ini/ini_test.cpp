/*
 * Runs the private profile calls against real files in a temporary tree and checks the values
 * returned, the counts and the bytes left on disk. The fixture writes one config whose odd lines
 * feed the integer and string tables. Calls name files with backslashes and often in another
 * letter case, so path lookup is exercised along with the parsing. The last two tests rewrite
 * files between reads, to pin down when a read must show the disk and when an open batch must keep
 * what it first read.
 */
#include "platform/ini/ini.h"

#include <chrono>
#include <string>

#include "tests/platform/fs/temp_tree.h"

namespace {

// Dup/dup and [Config]/[config] differ only in case, so they show that the first match wins. Long
// holds exactly 20 characters for the truncation rows. The last line has no line ending, so k=v
// must still be found at the end of the file.
const char kConfig[] =
    "; settings\r\n"
    "[Config]\r\n"
    "Width = 800 \r\n"
    "\tNeg=-42\r\n"
    "Plus=+7\r\n"
    "Junk=abc\r\n"
    "Lead=12abc\r\n"
    "Empty=\r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Semi=a;b ; c\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Long=ABCDEFGHIJKLMNOPQRST\r\n"
    "Eq==x\r\n"
    "[config]\r\n"
    "Other=hidden\r\n"
    "[ Spaced Section ]\r\n"
    "k=v";

}  // namespace

class IniTest : public TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    Put("Data/Config/Config.ini", kConfig);
  }
  // The call is told only size, while the string has 8 more '#' bytes behind it that must survive.
  std::string Read(const char* section, const char* key, const char* def, DWORD size, DWORD* ret,
                   const char* file = "data\\config\\config.ini") {
    std::string buf(size + 8, '#');
    *ret = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    EXPECT_EQ(buf.substr(size), std::string(8, '#')) << "wrote past the buffer for " << key;
    // Going through c_str() cuts at the first NUL, which drops the '#' filling and relies on the
    // call having terminated its output.
    return buf.c_str();
  }
};

// Leading digits count and the rest is ignored, so 12abc gives 12. Text without digits gives 0,
// not the default; an empty value or a missing key, section or file gives the default.
TEST_F(IniTest, Integers) {
  struct Case {
    const char* section;
    const char* key;
    INT def;
    INT expected;
  } cases[] = {
      {"CONFIG", "width", 0, 800},   {"config", "NEG", 0, -42},  {"Config", "Plus", 0, 7},
      {"Config", "Junk", 5, 0},      {"Config", "Lead", 5, 12},  {"Config", "Empty", 5, 5},
      {"Config", "Missing", -3, -3}, {"Nowhere", "Width", 9, 9}, {"Config", "Other", 4, 4},
      {"spaced section", "K", 1, 0},  // "v" is not a number
  };
  // The call returns an unsigned value, so -42 arrives as 4294967254 and needs the cast back.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA(c.section, c.key, c.def, "Data\\Config\\Config.ini")), c.expected)
        << c.section << "/" << c.key;
  EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("Config", "Width", -1, "Data\\Config\\Missing.ini")), -1);
}

// The size includes the terminator: 20 holds only 19 characters of Long and 21 is the first that
// fits. Quotes go only when they come as a pair, and trailing blanks are cut from the default too.
TEST_F(IniTest, Strings) {
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    const char* expected;
  } cases[] = {
      {"CONFIG", "WIDTH", "", 256, "800"},
      {"Config", "Quoted", "", 256, "  spaced  "},
      {"Config", "Single", "", 256, "x"},
      {"Config", "Half", "", 256, "\"open"},
      {"Config", "Semi", "", 256, "a;b ; c"},
      {"Config", "DUP", "", 256, "first"},
      {"Config", "Eq", "", 256, "=x"},
      {"Config", "Empty", "def", 256, ""},
      {"Config", "Long", "", 20, "ABCDEFGHIJKLMNOPQRS"},
      {"Config", "Long", "", 21, "ABCDEFGHIJKLMNOPQRST"},
      {"Config", "Long", "", 10, "ABCDEFGHI"},
      {"Config", "Long", "", 256, "ABCDEFGHIJKLMNOPQRST"},
      {"Config", "Long", "", 1, ""},
      {"Config", "Other", "dflt", 256, "dflt"},  // only the first [config] is searched
      {"Config", "Missing", "def  ", 256, "def"},
      {"Config", "Missing", "abcdefghijkl", 10, "abcdefghi"},
      {"Config", "Missing", nullptr, 256, ""},
      {"Nowhere", "Width", "d", 256, "d"},
      {"Spaced Section", "k", "", 256, "v"},
  };
  for (const auto& c : cases) {
    DWORD ret = 0;
    EXPECT_EQ(Read(c.section, c.key, c.def, c.size, &ret), c.expected) << c.key << " size " << c.size;
    // The count leaves out the NUL even when the value was cut: Long with size 10 returns 9.
    EXPECT_EQ(ret, std::string(c.expected).size()) << c.key << " size " << c.size;
  }
  DWORD ret = 0;
  EXPECT_EQ(Read("Config", "Width", "gone", 256, &ret, "nofolder\\x.ini"), "gone");
  // With size 0 there is no room even for a terminator, so the byte must stay as it is.
  char untouched = '#';
  EXPECT_EQ(GetPrivateProfileStringA("Config", "Width", "", &untouched, 0, "data\\config\\config.ini"), 0u);
  EXPECT_EQ(untouched, '#');
}

TEST_F(IniTest, WritesChangeOnlyWhatTheyMust) {
  const char* base = "[A]\r\nkey = old ; x\r\nnext=1\r\n\r\n[B]\r\nz=1";
  // A replaced line keeps its own key spelling and spacing but loses "; x", which is part of the
  // value. A new key goes after the last non-blank line of its section, and the line ending
  // follows the file's own style.
  struct Case {
    const char* before;  // null: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {base, "a", "KEY", "new", "[A]\r\nkey = new\r\nnext=1\r\n\r\n[B]\r\nz=1"},
      {base, "A", "added", "1", "[A]\r\nkey = old ; x\r\nnext=1\r\nadded=1\r\n\r\n[B]\r\nz=1"},
      {base, "b", "w", "2", "[A]\r\nkey = old ; x\r\nnext=1\r\n\r\n[B]\r\nz=1\r\nw=2\r\n"},
      {base, "C", "k", "v", "[A]\r\nkey = old ; x\r\nnext=1\r\n\r\n[B]\r\nz=1\r\n[C]\r\nk=v\r\n"},
      {"[S]\n\nflag\n", "S", "flag", "1", "[S]\n\nflag=1\n"},
      {"[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "K", "9", "[S]\r\nk=9\r\n[s]\r\nk=2\r\n"},
      {"[S]\r\nk=\"q\"\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
      {"", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    // Earlier rows leave the file behind, so a row without one has to remove it first.
    if (c.before)
      Put("Data/Out.ini", c.before);
    else
      std::filesystem::remove(Abs("Data/Out.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, "DATA\\Out.ini")) << c.after;
    EXPECT_EQ(Get("Data/Out.ini"), c.after);
    char buf[32];
    // Reading back at once, under another spelling, proves that the write is visible; for the
    // empty value the result must be "" and not "?".
    GetPrivateProfileStringA(c.section, c.key, "?", buf, sizeof(buf), "DATA\\out.ini");
    EXPECT_STREQ(buf, c.value);
  }
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "nofolder\\x.ini"));
  EXPECT_FALSE(Has("nofolder"));
  // The file still holds what the last row wrote, so a refused write must leave exactly that.
  std::filesystem::permissions(Abs("Data/Out.ini"), std::filesystem::perms::owner_read);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "w", "data\\out.ini"));
  EXPECT_EQ(Get("Data/Out.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(IniTest, ReadsFollowTheFileOnDisk) {
  // Same size each time, written within one clock tick: a stale cache would not notice.
  for (const char* v : {"1", "2", "3"}) {
    Put("Data/Config/Config.ini", std::string("[S]\r\nk=") + v + "\r\n");
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("S", "k", 0, "data\\config\\config.ini")), v[0] - '0');
  }
  // Files left alone for a while may be cached; a later change of time or size must still show.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  // The values 4, 5 and 6 have equal length, so only the one-minute steps in file time tell the
  // versions apart. The second read may come from a cache and must agree with the first.
  for (int i = 0; i < 3; ++i) {
    Put("Data/Config/Config.ini", "[S]\r\nk=" + std::to_string(4 + i) + "\r\n");
    std::filesystem::last_write_time(Abs("Data/Config/Config.ini"), old + std::chrono::minutes(i));
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\config\\config.ini"), 4u + i);
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\config\\config.ini"), 4u + i);
  }
  Put("Data/Config/Config.ini", "[S]\r\nk=7\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "8", "data\\config\\config.ini"));
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\config\\config.ini"), 8u);
}

TEST_F(IniTest, ABatchReadsOneVersionOfEachFile) {
  Put("Data/A.ini", "[S]\r\nk=1\r\n");
  {
    plat::ini::ReadBatch batch;
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\a.ini"), 1u);
    // This changes the disk without going through the profile calls, so the open batch keeps
    // answering 1.
    Put("Data/A.ini", "[S]\r\nk=2\r\n");
    {
      plat::ini::ReadBatch inner;
      EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\a.ini"), 1u);
    }
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\a.ini"), 1u);  // the inner batch did not end it
    // Its own writes are seen at once, under any spelling of the path.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "j", "5", "DATA\\A.INI"));
    EXPECT_EQ(GetPrivateProfileIntA("S", "j", 0, "data\\a.ini"), 5u);
    // The write started from the file on disk, where k was already 2, so the batch now shows that
    // value as well.
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\a.ini"), 2u);
    Put("Data/A.ini", "[S]\r\nk=3\r\n");
  }
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "data\\a.ini"), 3u);
}
