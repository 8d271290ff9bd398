/*
 * Checks which web addresses are read from shortcut files and what ShellExecuteA hands on to the
 * launcher. The first test feeds text straight to ShortcutUrl. The others use the ShellOpen
 * fixture, which writes files in a temporary directory and installs Record as the launcher, so
 * opened addresses and paths land in g_opened and no browser starts. A refusal has to show twice:
 * in the return value and in an empty g_opened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/env/env.h"
#include "platform/win/host.h"
#include "platform/win/win.h"

namespace {

TEST(ShortcutUrl, OnlySafeWebAddressesAreTaken) {
  struct Case {
    std::string text;
    const char* url;  // null: refused
  };
  // 20 characters plus 2100 make 2120, and they are ordinary ones, so length is the only ground
  // for refusing it.
  const std::string longUrl = "https://example.org/" + std::string(2100, 'a');
  const Case cases[] = {
      {"[InternetShortcut]\r\nURL=https://example.org/bye\r\n", "https://example.org/bye"},
      {"[internetshortcut]\nurl = http://example.org/?a=1&b=2\n", "http://example.org/?a=1&b=2"},
      {"[Other]\nURL=https://wrong.example/\n[InternetShortcut]\nIconIndex=0\nURL=HTTPS://Example.org\n",
       "HTTPS://Example.org"},
      {"URL=https://example.org/\n", nullptr},  // outside the section
      {"[Other]\nURL=https://example.org/\n", nullptr},
      {"[InternetShortcut]\nURL=file:///etc/passwd\n", nullptr},
      {"[InternetShortcut]\nURL=javascript:alert(1)\n", nullptr},
      {"[InternetShortcut]\nURL=https://\n", nullptr},
      {"[InternetShortcut]\nURL=https:///path\n", nullptr},
      {"[InternetShortcut]\nURL=https://exa mple.org/\n", nullptr},
      {"[InternetShortcut]\nURL=https://example.org/\x01\n", nullptr},
      {"[InternetShortcut]\nURL=https://example.org/caf\xC3\xA9\n", nullptr},
      {"[InternetShortcut]\nURL=" + longUrl + "\n", nullptr},
      // Characters a shell would act on.
      {"[InternetShortcut]\nURL=https://example.org/$(id)\n", nullptr},
      {"[InternetShortcut]\nURL=https://example.org/`id`\n", nullptr},
      {"[InternetShortcut]\nURL=https://example.org/;id\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = plat::win::ShortcutUrl(c.text);
    if (c.url) {
      // An ASSERT, because the next line dereferences the optional and must not run when it is
      // empty.
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(*got, c.url);
    } else {
      EXPECT_FALSE(got.has_value()) << c.text;
    }
  }
}

std::vector<std::string> g_opened;
// Returns true to report a successful launch, which the tests expect ShellExecuteA to turn into a
// value above 32.
bool Record(const std::string& url) {
  g_opened.push_back(url);
  return true;
}

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("shell_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    g_opened.clear();
    plat::win::SetUrlLauncher(&Record);
  }
  void TearDown() override {
    plat::win::SetUrlLauncher(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // The name may contain subdirectories, but they must already exist. Binary mode keeps line
  // endings as given.
  std::string Write(const char* name, const char* text) {
    std::string path = (dir_ / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
    return path;
  }
  static intptr_t Open(const std::string& path, const char* verb = "open") {
    // ShellExecuteA reports success as a handle-typed number greater than 32, so the result is
    // compared as an integer.
    return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  }
  std::filesystem::path dir_;
};

TEST_F(ShellOpen, AShortcutHandsItsAddressOn) {
  std::string path = Write("exit.url", "[InternetShortcut]\nURL=https://example.org/thanks\n");
  EXPECT_GT(Open(path), 32);
  EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.org/thanks"}));
}

TEST_F(ShellOpen, AnythingElseDoesNothing) {
  std::string bad = Write("bad.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
  std::string page = Write("Highscore.html", "<html></html>");
  std::string good = Write("good.url", "[InternetShortcut]\nURL=https://example.org/\n");
  EXPECT_LE(Open(bad), 32);
  EXPECT_LE(Open(page), 32);
  EXPECT_LE(Open((dir_ / "missing.url").string()), 32);
  // This shortcut has an acceptable address, so only the verb can cause the refusal.
  EXPECT_LE(Open(good, "edit"), 32);
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(ShellOpen, APageOpensOnlyWhereTheGameFolderHoldsIt) {
  namespace stdfs = std::filesystem;
  const stdfs::path game = dir_ / "game";
  // Makes a directory with a page's name, to show that the extension alone is not enough.
  stdfs::create_directories(game / "Data" / "Folder.html");
  Write("game/Data/Highscore.html", "<html></html>");
  Write("outside.html", "<html></html>");
  stdfs::create_symlink(game / "Data" / "Highscore.html", game / "Data" / "Again.html");
  stdfs::create_symlink(dir_ / "outside.html", game / "Data" / "Out.html");
  stdfs::create_directory_symlink(dir_, game / "Linked");
  const char* saved = std::getenv("BRINDLEMOOR_ROOT");
  // Copied because setenv may invalidate the pointer from getenv; after that, saved serves only to
  // tell whether the variable was set.
  const std::string savedRoot = saved ? saved : "";
  setenv("BRINDLEMOOR_ROOT", game.c_str(), 1);
  plat::env::ResetForTests();

  // The launcher is expected to get the real path with links resolved. Again.html links to
  // Highscore.html, so both calls record the same string, even with backslashes and different
  // letter case.
  const std::string page = stdfs::canonical(game / "Data" / "Highscore.html").string();
  EXPECT_GT(Open("Data\\Highscore.html"), 32);
  EXPECT_GT(Open("data\\AGAIN.HTML"), 32);  // a link that stays inside the folder
  EXPECT_EQ(g_opened, (std::vector<std::string>{page, page}));
  g_opened.clear();
  const std::string outside = (dir_ / "outside.html").string();
  // In order: a file link leading out, a directory link leading out, a step to the parent, a
  // directory, a missing file and an absolute path outside the folder.
  for (const std::string& refused :
       {std::string("Data\\Out.html"), std::string("Linked\\outside.html"), std::string("..\\outside.html"),
        std::string("Data\\Folder.html"), std::string("Data\\Missing.html"), outside})
    EXPECT_LE(Open(refused), 32) << refused;
  EXPECT_TRUE(g_opened.empty());

  if (saved)
    setenv("BRINDLEMOOR_ROOT", savedRoot.c_str(), 1);
  else
    unsetenv("BRINDLEMOOR_ROOT");
  // Repeats the reset after the variable is restored, so that later tests do not work with the
  // temporary root.
  plat::env::ResetForTests();
}

}  // namespace
