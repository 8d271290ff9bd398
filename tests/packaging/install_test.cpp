// The install rules: the tree `cmake --install` makes under a fresh prefix, its desktop files checked by the
// desktop's own validators, and the installed game run from there as a player would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

namespace {

namespace stdfs = std::filesystem;

std::string ReadFile(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every entry under a folder with what a write would change.
using Snapshot = std::map<std::string, std::tuple<stdfs::file_type, uintmax_t, int64_t, unsigned>>;
Snapshot Take(const stdfs::path& root) {
  Snapshot s;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    const uintmax_t size = e.is_regular_file() ? e.file_size() : 0;
    s[stdfs::relative(e.path(), root).string()] = {e.symlink_status().type(), size,
                                                   int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                                   unsigned(st.st_mode)};
  }
  return s;
}

// A PNG file's width and height from its header.
std::pair<uint32_t, uint32_t> PngSize(const stdfs::path& p) {
  const std::string b = ReadFile(p);
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
  };
  return {be(16), be(20)};
}

class Installed : public ::testing::Test {
 protected:
  // One install serves every test.
  static void SetUpTestSuite() {
    dir_ = stdfs::temp_directory_path() / ("bm_install_" + std::to_string(::getpid()));
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    stdfs::permissions(dir_, stdfs::perms(0755));
    prefix_ = dir_ / "prefix";
    status_ = Shell("'" BM_CMAKE "' --install '" BM_BINARY_DIR "' --prefix '" + prefix_.string() + "' >'" +
                    (dir_ / "install.txt").string() + "' 2>&1");
  }
  static void TearDownTestSuite() {
    Shell("chmod -R u+w '" + dir_.string() + "'");
    stdfs::remove_all(dir_);
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << ReadFile(dir_ / "install.txt"); }

  // The game headless with a fresh settings folder, started from "/" so only its own rule finds its game
  // folder. A root run plays a player without write access to the install, as a package leaves it.
  struct Run {
    int status;
    stdfs::path settings, shots;
  };
  static Run Play(const stdfs::path& exe, const std::string& name, const std::string& script, bool asPlayer) {
    const stdfs::path run = dir_ / name;
    Run r{-1, run / "settings", run / "shots"};
    stdfs::create_directories(r.shots);
    stdfs::create_directories(r.settings);
    std::ofstream(run / "input.txt") << script;
    std::string user;
    if (asPlayer && ::geteuid() == 0) {
      Shell("chown -R 65534:65534 '" + run.string() + "'");
      user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    r.status =
        Shell("cd / && " + user + "env -u BRINDLEMOOR_ROOT BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=2310 " +
              "BRINDLEMOOR_SETTINGS='" + r.settings.string() + "' BRINDLEMOOR_INPUT='" + (run / "input.txt").string() +
              "' BRINDLEMOOR_CAPTURE='" + r.shots.string() + "' BRINDLEMOOR_CAPTURE_FRAMES=1990,2300 '" + exe.string() +
              "' 2>'" + (run / "stderr.txt").string() + "'");
    return r;
  }

  static inline stdfs::path dir_, prefix_;
  static inline int status_ = -1;
};

TEST_F(Installed, LaysOutTheGameAndItsDesktopFilesTheValidatorsAccept) {
  for (const char* file : {"games/brindlemoor", "share/games/brindlemoor/Data/Config/Config.ini",
                           "share/games/brindlemoor/packs/formenu.kq", "share/applications/brindlemoor.desktop",
                           "share/metainfo/com.corvendelle.brindlemoor.metainfo.xml"})
    EXPECT_TRUE(stdfs::is_regular_file(prefix_ / file)) << file;
  // The game folder holds the data only.
  EXPECT_FALSE(stdfs::exists(prefix_ / "share/games/brindlemoor/brindlemoor"));
  for (uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
    const std::string n = std::to_string(size);
    EXPECT_EQ(PngSize(prefix_ / "share/icons/hicolor" / (n + "x" + n) / "apps/brindlemoor.png"),
              std::make_pair(size, size))
        << n;
  }
  const stdfs::path out = dir_ / "validate.txt";
  EXPECT_EQ(Shell("desktop-file-validate '" + (prefix_ / "share/applications/brindlemoor.desktop").string() + "' >'" +
                  out.string() + "' 2>&1"),
            0)
      << ReadFile(out) << "(desktop-file-validate comes with desktop-file-utils: scripts/setup-deps.sh)";
  // The whole tree: the metainfo, the desktop entry it launches and the icon that entry names.
  EXPECT_EQ(Shell("appstreamcli validate-tree --no-net '" + prefix_.string() + "' >'" + out.string() + "' 2>&1"), 0)
      << ReadFile(out) << "(appstreamcli comes with appstream: scripts/setup-deps.sh)";
}

// Settings, log and profile go to the player's settings folder; the install stays as it was, and the game shows
// the same screens as it does from the build tree.
TEST_F(Installed, GameRunsFromThePrefixAndWritesNothingThere) {
  const std::string help = "1990 mouse to 400 410\n2000 mouse down left\n2005 mouse up left\n";
  if (::geteuid() != 0) Shell("chmod -R a-w '" + prefix_.string() + "'");
  const Snapshot before = Take(prefix_);
  const Run installed = Play(prefix_ / "games/brindlemoor", "installed", help, true);
  ASSERT_EQ(installed.status, 0) << ReadFile(dir_ / "installed" / "stderr.txt");
  EXPECT_TRUE(Take(prefix_) == before) << "the game wrote under its install prefix";

  const stdfs::path own = installed.settings / "Corvendelle" / "Plunkerbay";
  const std::string log = ReadFile(own / "plunkerbay.log");
  EXPECT_NE(log.find("Music & Sounds Loading   OK"), std::string::npos) << log;
  EXPECT_NE(log.find("\nFinished: "), std::string::npos) << log;
  EXPECT_TRUE(stdfs::is_regular_file(own / "Config.ini"));
  EXPECT_TRUE(stdfs::is_regular_file(own / "data.zqp"));

  const Run built = Play(BM_BINARY_DIR "/game/brindlemoor", "built", help, false);
  ASSERT_EQ(built.status, 0);
  for (const char* shot : {"frame_001990.png", "frame_002300.png"}) {  // the menu, then the first help page
    const std::string want = ReadFile(built.shots / shot);
    ASSERT_FALSE(want.empty()) << shot;
    EXPECT_TRUE(ReadFile(installed.shots / shot) == want) << shot << " differs from the build tree's";
  }
}

}  // namespace
