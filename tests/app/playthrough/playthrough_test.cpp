// Whole sessions of the real program on the generated data set, played headless through an input script the way
// a player would, and judged by what reaches the screen.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

struct Shot {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool Empty() const { return rgba.empty(); }
};

struct Rect {
  int x0, y0, x1, y1;
};

// The share (0..1) of pixels inside `r` whose colour differs between two shots of the same size; not a number,
// which fails every comparison, when the shots cannot be compared.
double DifferingShare(const Shot& a, const Shot& b, Rect r) {
  if (a.Empty() || a.width != b.width || a.height != b.height || r.x0 < 0 || r.y0 < 0 ||
      r.x1 > static_cast<int>(a.width) || r.y1 > static_cast<int>(a.height) || r.x0 >= r.x1 || r.y0 >= r.y1) {
    ADD_FAILURE() << "shots of " << a.width << " x " << a.height << " and " << b.width << " x " << b.height;
    return std::nan("");
  }
  long differ = 0, all = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const size_t at = (static_cast<size_t>(y) * a.width + static_cast<size_t>(x)) * 4;
      differ += std::memcmp(&a.rgba[at], &b.rgba[at], 3) != 0;
      ++all;
    }
  return static_cast<double>(differ) / static_cast<double>(all);
}

// Places on the 800 x 600 screen.
constexpr Rect kCountdown{340, 5, 460, 48};       // the level's remaining time, top centre
constexpr Rect kPanelMiddle{230, 180, 570, 420};  // inside every centred panel of the level
constexpr Rect kMenuTitle{280, 150, 520, 200};    // the main menu's title, clear of the cursor
constexpr Rect kMapLeftOfPanel{0, 60, 195, 520};  // the map beside the pause panel
constexpr Rect kMapRightOfPanel{605, 60, 800, 520};
constexpr Rect kScore{640, 543, 775, 575};  // the score's digits, bottom right

class PlaythroughTest : public ::testing::Test {
 protected:
  stdfs::path dir;
  int runs = 0;
  void SetUp() override {
    dir = stdfs::temp_directory_path() / ("bm_playthrough_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(dir);
    stdfs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) stdfs::remove_all(dir);
  }
  static std::string ReadFile(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  struct Result {
    int status = -1;
    stdfs::path shots, settings;
    std::string Log() const { return ReadFile(settings / "Corvendelle" / "Plunkerbay" / "plunkerbay.log"); }
    stdfs::path ShotFile(long frame) const {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06ld.png", frame);
      return shots / name;
    }
    Shot Frame(long frame) const {
      Shot s;
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&image, ShotFile(frame).c_str())) return s;
      image.format = PNG_FORMAT_RGBA;
      std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
      if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return s;
      s.width = image.width;
      s.height = image.height;
      s.rgba = std::move(pixels);
      return s;
    }
  };

  // Runs the game on the generated game folder with a fresh settings folder; `captures` lists frame numbers.
  // `config`, when given, is the settings folder's Config.ini. A run that hangs is ended after five minutes.
  Result Play(const std::string& script, long frames, const std::string& captures, const std::string& config = "") {
    Result r;
    const stdfs::path run = dir / ("run" + std::to_string(runs++));
    r.shots = run / "shots";
    r.settings = run / "settings";
    stdfs::create_directories(r.shots);
    stdfs::create_directories(r.settings / "Corvendelle" / "Plunkerbay");
    if (!config.empty()) std::ofstream(r.settings / "Corvendelle" / "Plunkerbay" / "Config.ini") << config;
    std::ofstream(run / "input.txt", std::ios::binary) << script;
    const std::string cmd =
        "env BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_ROOT='" BM_BINARY_DIR "/game' BRINDLEMOOR_SETTINGS='" +
        r.settings.string() + "' BRINDLEMOOR_FRAMES=" + std::to_string(frames) + " BRINDLEMOOR_INPUT='" +
        (run / "input.txt").string() + "' BRINDLEMOOR_CAPTURE='" + r.shots.string() +
        "' BRINDLEMOOR_CAPTURE_FRAMES=" + captures + " timeout 300 '" BM_BINARY_DIR "/game/brindlemoor' 2>'" +
        (run / "stderr.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
};

// A left click at (x, y): the pointer arrives ten frames early so the button under it is already lit.
std::string Click(long frame, int x, int y, long hold = 5) {
  return std::to_string(frame - 10) + " mouse to " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(frame) + " mouse down left\n" + std::to_string(frame + hold) + " mouse up left\n";
}

// Menu -> level choice -> Start -> OK on the help: the level runs from about frame 2415.
std::string IntoLevelOne() { return Click(2000, 400, 230) + Click(2110, 480, 510) + Click(2410, 400, 470); }

// Clicks held for about a second over the map, as a player chasing thieves would; one short, charged click lands
// on the first thief while it takes a fish from the pile (the run repeats exactly, so the aim holds).
std::string ChaseOverTheMap() {
  std::string s =
      Click(2505, 300, 200, 55) + Click(2625, 500, 400, 55) + Click(2745, 200, 450, 55) + Click(3150, 468, 262, 30);
  for (int i = 0; i < 10; ++i) s += Click(3240 + i * 120, 150 + (i * 97) % 500, 150 + (i * 61) % 300, 55);
  return s;
}

TEST_F(PlaythroughTest, LevelPlayedToItsEndThenBackToTheMenuAndExit) {
  // The thieves carry off the fish before the time runs out (the panel stands from about frame 6000): the
  // game-over panel's OK, the best scores' OK, the menu's Exit and the confirmation's Yes.
  const std::string script = IntoLevelOne() + ChaseOverTheMap() + Click(6400, 400, 410) + Click(6700, 320, 500) +
                             Click(7000, 400, 470) + Click(7300, 320, 360);
  const Result r = Play(script, 9000, "1999,2300,2500,3900,6300,6600,6900,7200,8900");
  ASSERT_EQ(r.status, 0) << ReadFile(dir / "run0" / "stderr.txt");
  const std::string log = r.Log();
  EXPECT_NE(log.find("\nFinished: "), std::string::npos) << log;
  // The Yes ended the program well before the frame limit.
  EXPECT_TRUE(stdfs::exists(r.ShotFile(7200)));
  EXPECT_FALSE(stdfs::exists(r.ShotFile(8900)));

  const Shot menu = r.Frame(1999), help = r.Frame(2300), early = r.Frame(2500), late = r.Frame(3900),
             over = r.Frame(6300), scores = r.Frame(6600), menuAgain = r.Frame(6900), leave = r.Frame(7200);
  for (const Shot* s : {&menu, &help, &early, &late, &over, &scores, &menuAgain, &leave}) ASSERT_FALSE(s->Empty());
  // The help panel covers the map until its OK; the clock then runs down during play.
  EXPECT_GT(DifferingShare(help, early, kPanelMiddle), 0.5);
  EXPECT_GT(DifferingShare(early, late, kCountdown), 0.05);
  // The thief that was hit scored.
  EXPECT_GT(DifferingShare(early, late, kScore), 0.02);
  // The game-over panel stands over the plain map, then the best scores replace it.
  EXPECT_GT(DifferingShare(late, over, kPanelMiddle), 0.5);
  EXPECT_GT(DifferingShare(over, scores, kPanelMiddle), 0.2);
  // Back on the very menu the session began on, then its confirmation box.
  EXPECT_LT(DifferingShare(menu, menuAgain, kMenuTitle), 0.02);
  EXPECT_GT(DifferingShare(menuAgain, leave, kMenuTitle), 0.2);
}

TEST_F(PlaythroughTest, SameScriptGivesTheSameScreens) {
  // Seeded randomness and the virtual clock: the thieves' paths, the player's hits and the game-over panel
  // repeat to the byte.
  const std::string script = IntoLevelOne() + ChaseOverTheMap();
  const Result a = Play(script, 6400, "3600,6300");
  const Result b = Play(script, 6400, "3600,6300");
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  for (long frame : {3600L, 6300L}) {
    const std::string first = ReadFile(a.ShotFile(frame)), second = ReadFile(b.ShotFile(frame));
    ASSERT_FALSE(first.empty()) << frame;
    EXPECT_TRUE(first == second) << "frame " << frame << " differs between two runs of one script";
  }
}

TEST_F(PlaythroughTest, EscapePausesTheLevelAndItsClock) {
  const std::string script =
      IntoLevelOne() + "2700 key down Escape\n2705 key up Escape\n" + "3300 key down Escape\n3305 key up Escape\n";
  const Result r = Play(script, 3600, "2690,2750,3250,3550");
  ASSERT_EQ(r.status, 0);
  const Shot playing = r.Frame(2690), paused = r.Frame(2750), stillPaused = r.Frame(3250), resumed = r.Frame(3550);
  for (const Shot* s : {&playing, &paused, &stillPaused, &resumed}) ASSERT_FALSE(s->Empty());
  EXPECT_GT(DifferingShare(playing, paused, kPanelMiddle), 0.5);
  // Eight seconds paused leave the clock and the map as they were (only the panel's own picture moves); five
  // seconds after the second Escape the clock has moved on.
  EXPECT_EQ(DifferingShare(paused, stillPaused, kCountdown), 0.0);
  EXPECT_EQ(DifferingShare(paused, stillPaused, kMapLeftOfPanel), 0.0);
  EXPECT_EQ(DifferingShare(paused, stillPaused, kMapRightOfPanel), 0.0);
  EXPECT_GT(DifferingShare(stillPaused, resumed, kCountdown), 0.05);
  EXPECT_GT(DifferingShare(stillPaused, resumed, kPanelMiddle), 0.5);
}

TEST_F(PlaythroughTest, TheFirstClickEndsTheIntroAndTheMenuAnswersTheNextWithinASecond) {
  // Both clicks aim at Options: the intro's "press any key" takes the first, the menu the second.
  const Result r = Play(Click(300, 400, 350) + Click(360, 400, 350), 460, "295,340,455");
  ASSERT_EQ(r.status, 0);
  const Shot intro = r.Frame(295), menu = r.Frame(340), options = r.Frame(455);
  for (const Shot* s : {&intro, &menu, &options}) ASSERT_FALSE(s->Empty());
  EXPECT_GT(DifferingShare(intro, menu, kMenuTitle), 0.2);
  EXPECT_GT(DifferingShare(menu, options, kMenuTitle), 0.2);
}

TEST_F(PlaythroughTest, TheScorePageButtonOpensThePageTheGameShips) {
  // Main menu -> best scores -> the score page; headless, the program says what it would open.
  const Result r = Play(Click(2000, 400, 290) + Click(2100, 480, 500), 2200, "2199");
  ASSERT_EQ(r.status, 0);
  const std::string page = stdfs::canonical(BM_BINARY_DIR "/game/Data/Highscore.html").string();
  EXPECT_NE(ReadFile(dir / "run0" / "stderr.txt").find("ShellExecute: open " + page + "\n"), std::string::npos)
      << ReadFile(dir / "run0" / "stderr.txt");
}

// The game's own Config.ini with one key changed.
std::string ConfigWith(const std::string& key, int value) {
  std::ifstream in(BM_BINARY_DIR "/game/Data/Config/Config.ini", std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  const size_t at = text.find(key + "=");
  if (at == std::string::npos) return text;
  const size_t end = text.find_first_of("\r\n", at);
  return text.replace(at, end - at, key + "=" + std::to_string(value));
}

TEST_F(PlaythroughTest, RestoredWindowRunsFramesAgainWithoutAKey) {
  // Minimised in the menu and restored: frames run on with no key or click after the restore.
  const Result r = Play("600 minimise\n650 restore\n", 1000, "999");
  ASSERT_EQ(r.status, 0) << ReadFile(dir / "run0" / "stderr.txt");
  EXPECT_TRUE(stdfs::exists(r.ShotFile(999)));
  EXPECT_EQ(ReadFile(dir / "run0" / "stderr.txt").find("closing"), std::string::npos);
}

TEST_F(PlaythroughTest, FullScreenLevelLosesItsDeviceWithTheFocusAndPlaysOnAfterTheReset) {
  // In full screen the device is lost while another program has the focus: those frames show nothing
  // (no capture of frame 2650); when the focus returns the device is reset and the level plays on.
  const std::string script = IntoLevelOne() + "2600 focus lost\n2700 focus gained\n";
  const Result r = Play(script, 3000, "2590,2650,2990", ConfigWith("FullScreen", 1));
  ASSERT_EQ(r.status, 0) << ReadFile(dir / "run0" / "stderr.txt");
  EXPECT_FALSE(stdfs::exists(r.ShotFile(2650)));
  const Shot before = r.Frame(2590), after = r.Frame(2990);
  ASSERT_FALSE(before.Empty());
  ASSERT_FALSE(after.Empty());
  EXPECT_GT(DifferingShare(before, after, kCountdown), 0.05) << "the clock runs again";
  const std::string dashes(47, '-'), log = r.Log();
  const std::vector<std::string> inOrder = {"InitD3D -> Windowed = FALSE\n",
                                            "pSystemFont -> Release\n",
                                            "pSpriteVB -> Release\n",
                                            "pViewportVB -> Release\n",
                                            "pD3D -> Release\n",
                                            dashes + "\nReInitD3D\n" + dashes,
                                            "\nReInitD3D -> Direct3DCreate8   OK\n",
                                            "ReInitD3D -> Windowed = FALSE\n",
                                            "ReInitD3D -> pD3D-> CreateDevice   OK\n\n",
                                            "ReInitD3D -> InitScene   OK\n",
                                            "ReInitD3D -> CreateVB   OK\n",
                                            "ReInitD3D -> CreateSystemFont   OK\n\n",
                                            dashes + "\nCleanup\n" + dashes,
                                            "\nFinished: "};
  size_t at = 0;
  for (const std::string& piece : inOrder) {
    const size_t found = log.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\n" << log;
    at = found + piece.size();
  }
  EXPECT_EQ(log.find("ReInitD3D -> ERROR"), std::string::npos);
}

TEST_F(PlaythroughTest, ClickWhoseDownAndUpShareAFramePressesTheButton) {
  // An instant click on Options, as a touchpad tap or a tool makes it, does what a held one does.
  const Result quick = Play("1990 mouse to 400 345\n2000 mouse down left\n2000 mouse up left\n", 2300, "1999,2299");
  const Result held = Play(Click(2000, 400, 345), 2300, "2299");
  ASSERT_EQ(quick.status, 0);
  ASSERT_EQ(held.status, 0);
  EXPECT_GT(DifferingShare(quick.Frame(1999), quick.Frame(2299), kMenuTitle), 0.2) << "the menu changed screen";
  EXPECT_LT(DifferingShare(quick.Frame(2299), held.Frame(2299), kMenuTitle), 0.02);
}

}  // namespace
