// The real executable, run headless on a small game folder made for each test, or on the generated one.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "playerdata/LevelRecord.h"

namespace {

namespace stdfs = std::filesystem;

class ProgramTest : public ::testing::Test {
 protected:
  stdfs::path dir, root, settings;
  void SetUp() override {
    dir = stdfs::temp_directory_path() / ("bm_program_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(dir);
    root = dir / "game";
    settings = dir / "settings";
    stdfs::create_directories(root / "Data" / "Config");
    stdfs::create_directories(root / "packs");
    stdfs::create_directories(settings);
    WriteFile(root / "Data" / "Config" / "Config.ini",
              "[CONFIG]\r\nFullScreen=0\r\nLoadingLog=0\r\nD3DManaged=1\r\nDepth=32\r\nVsync=1\r\nShowFPS=0\r\n"
              "DebugCheats=0\r\nDefaultVolumeMusic=100\r\nDefaultVolumeSound=70\r\nShowHints=1\r\n");
    std::vector<uint8_t> pack = WritePack({MakeDefaultLevel()});
    WriteFile(root / "packs" / "formenu.kq", std::string(pack.begin(), pack.end()));
    // The loading screen's pictures: a missing one would open a modal error box in a real window.
    stdfs::create_directories(root / "data" / "menu" / "custom");
    WriteFile(root / "data" / "menu" / "loading.dds", SolidDds(8, 8));
    WriteFile(root / "data" / "menu" / "progress.dds", SolidDds(8, 8));
    WriteFile(root / "data" / "menu" / "custom" / "name.dds", SolidDds(8, 8));
    // The menu pack's level loads its ground pictures too; clear ones leave the screen as the frame made it.
    const stdfs::path background = root / "data" / "game" / "worlds" / "1" / "background";
    stdfs::create_directories(background);
    stdfs::create_directories(root / "data" / "editor");
    stdfs::create_directories(root / "data" / "game" / "interface");
    std::vector<stdfs::path> ground = {root / "data" / "editor" / "grid.dds",
                                       root / "data" / "game" / "interface" / "border_h.dds",
                                       root / "data" / "game" / "interface" / "border_v.dds"};
    for (const char* name :
         {"grass", "grass1", "ground", "ground1", "grassitem1", "grassitem2", "grassitem3", "grassitem4", "grassitem5"})
      ground.push_back(background / (std::string(name) + ".dds"));
    for (int t = 1; t <= 40; ++t) ground.push_back(background / ((t < 10 ? "00" : "0") + std::to_string(t) + ".dds"));
    for (const stdfs::path& p : ground) WriteFile(p, SolidDds(8, 8, 0));
  }
  static std::string SolidDds(uint32_t w, uint32_t h, uint32_t argb = 0xFF336699u) {
    std::string b = "DDS ";
    auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    for (uint32_t v : {124u, 0x100Fu, h, w, w * 4, 0u, 0u}) put(v);
    for (int i = 0; i < 11; ++i) put(0);
    for (uint32_t v :
         {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x1000u, 0u, 0u, 0u, 0u})
      put(v);
    for (uint32_t i = 0; i < w * h; ++i) put(argb);
    return b;
  }
  void TearDown() override { stdfs::remove_all(dir); }
  static void WriteFile(const stdfs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string ReadFile(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the game with the given extra environment; returns its exit status.
  int Run(const std::string& env, const std::string& prefix = "") {
    std::string cmd = "env BRINDLEMOOR_ROOT='" + root.string() + "' BRINDLEMOOR_SETTINGS='" + settings.string() + "' " +
                      env + " " + prefix + " '" BM_BINARY_DIR "/game/brindlemoor' 2>'" + (dir / "stderr.txt").string() +
                      "'";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() { return ReadFile(settings / "Corvendelle" / "Plunkerbay" / "plunkerbay.log"); }
  stdfs::path Settings() const { return settings / "Corvendelle" / "Plunkerbay"; }
  // A copy of the generated game folder to plant crafted files in: its pictures and sounds are links into
  // the build, its packs real copies. `config` (when given) becomes the settings copy of Config.ini.
  void CopyGameFolder(const std::string& config = "") {
    stdfs::remove_all(root);
    stdfs::create_directories(root);
    const std::string cmd = "cp -rs '" BM_BINARY_DIR "/game/Data' '" + root.string() + "/Data'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    stdfs::copy(BM_BINARY_DIR "/game/packs", root / "packs");
    if (config.empty()) return;
    stdfs::create_directories(Settings());
    WriteFile(Settings() / "Config.ini", config);
  }
  // What the game is run under to be an ordinary user, who (unlike root) is held to file permissions: as
  // root, the settings folder is handed to "nobody" and the game runs as that user; otherwise as it is.
  std::string AsPlayer() {
    if (::geteuid() != 0) return "";
    stdfs::create_directories(Settings());
    const std::string cmd = "chown -R 65534:65534 '" + settings.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  // The generated default data set instead of the small folder above: the whole game, menu and level, runs.
  // Settings stay in the test's folder; `config` replaces the Config.ini the game would copy there.
  void UseGameFolder(const std::string& config = "") {
    root = BM_BINARY_DIR "/game";
    if (config.empty()) return;
    stdfs::create_directories(settings / "Corvendelle" / "Plunkerbay");
    WriteFile(settings / "Corvendelle" / "Plunkerbay" / "Config.ini", config);
  }
};

}  // namespace
