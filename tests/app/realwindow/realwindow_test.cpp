// The real program in a real window on an X server of the test's own, played through XTest the way a person
// plays it: the logo skipped with a key, instant clicks on the menu's buttons, the sound knob dragged, a level
// with a charged click, the editor, the pause, a resized window, and full screen switched on in Config.ini.
// What the program shows is read back from the server's frame buffer. Skipped only where no X server can be
// started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "playerdata/ProfileFile.h"

// Last: its macros (None, True, ...) would clash with the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreenW = 1280, kScreenH = 1024;

std::string ReadFile(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The game's window can go between listing it and asking about it (full screen makes it anew); Xlib's
// default handler would end the test there, leaving the server and the game behind. A failed request
// answers 0, which every caller checks.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Calls `done` every 40 ms until it holds or `seconds` have passed.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (Clock::now() > end) return false;
    Pause(40);
  }
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The game's 800 x 600 picture as the screen shows it, read through the place the window shows it at.
struct Picture {
  std::vector<Rgb> px;
  bool Empty() const { return px.empty(); }
  Rgb At(int x, int y) const { return px[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)]; }
  // The share of the pixels of a square of side 2r + 1 around (x, y) for which `test` holds.
  double Share(int x, int y, int r, bool (*test)(Rgb)) const {
    int hit = 0, all = 0;
    for (int j = y - r; j <= y + r; ++j)
      for (int i = x - r; i <= x + r; ++i) {
        if (i < 0 || j < 0 || i >= 800 || j >= 600) continue;
        hit += test(At(i, j));
        ++all;
      }
    return all ? static_cast<double>(hit) / all : 0.0;
  }
};

// Kept beside a failed run's files to show what the screen held.
void Save(const Picture& p, const stdfs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n800 600\n255\n";
  for (const Rgb& c : p.px) out << static_cast<char>(c.r) << static_cast<char>(c.g) << static_cast<char>(c.b);
}

// The menus' and panels' blue, fully faded in.
bool PanelBlue(Rgb c) { return c.b > c.r + 25 && c.b > c.g + 10; }
// The volume knob.
bool KnobGold(Rgb c) { return std::abs(c.r - 218) < 16 && std::abs(c.g - 185) < 16 && std::abs(c.b - 95) < 16; }

// The share of pixels of a rectangle that differ between two pictures.
double Differing(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  if (a.Empty() || b.Empty()) return -1;
  int differ = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      differ += p.r != q.r || p.g != q.g || p.b != q.b;
      ++all;
    }
  return static_cast<double>(differ) / all;
}

// An X server of the test's own on a free display, with its screen kept in a file.
class XServer {
 public:
  ~XServer() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // False, with the reason, when no server could be started.
  bool Start(const stdfs::path& dir, std::string& why) {
    fbdir_ = dir / "fb";
    stdfs::create_directories(fbdir_);
    int fds[2];
    if (pipe(fds) != 0) {
      why = "no pipe";
      return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int err = open((dir / "xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) {
        dup2(err, 1);
        dup2(err, 2);
      }
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies does not leave its server running
      const std::string fd = std::to_string(fds[1]), size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", (size + "x24").c_str(), "-fbdir", fbdir_.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && Clock::now() < end && poll(&p, 1, 200) >= 0) {
      char buf[16];
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      why = "Xvfb did not start: " + ReadFile(dir / "xvfb.log");
      return false;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(name_.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
      why = "no XTest on " + name_;
      return false;
    }
    return true;
  }

  const std::string& Name() const { return name_; }
  Display* X() const { return display_; }

  // The server's frame buffer as 0xRRGGBB, kScreenW x kScreenH; empty when it cannot be read.
  std::vector<uint32_t> Screen() const {
    const std::string xwd = ReadFile(fbdir_ / "Xvfb_screen0");
    auto be32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(xwd[at])) << 24 |
             static_cast<uint32_t>(static_cast<uint8_t>(xwd[at + 1])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(xwd[at + 2])) << 8 | static_cast<uint8_t>(xwd[at + 3]);
    };
    if (xwd.size() < 0x50) return {};
    const size_t data = be32(0) + be32(0x4C) * 12, pitch = be32(0x30);
    if (be32(0x10) != kScreenW || be32(0x14) != kScreenH || data + pitch * kScreenH > xwd.size()) return {};
    std::vector<uint32_t> out(static_cast<size_t>(kScreenW) * kScreenH);
    for (int y = 0; y < kScreenH; ++y) {
      const char* row = xwd.data() + data + pitch * static_cast<size_t>(y);
      std::memcpy(&out[static_cast<size_t>(y) * kScreenW], row, static_cast<size_t>(kScreenW) * 4);
    }
    for (uint32_t& v : out) v &= 0xFFFFFFu;
    return out;
  }

 private:
  pid_t pid_ = -1;
  stdfs::path fbdir_;
  std::string name_;
  Display* display_ = nullptr;
};

// The game, run on the generated data set with a settings folder of the test's own.
class Game {
 public:
  Game(XServer& x, const stdfs::path& root, const stdfs::path& settings, const stdfs::path& out) : x_(x) {
    pid_ = fork();
    if (pid_ == 0) {
      int err = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) {
        dup2(err, 1);
        dup2(err, 2);
      }
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // nor its game
      for (const char* v : {"BRINDLEMOOR_HEADLESS", "BRINDLEMOOR_FRAMES", "BRINDLEMOOR_INPUT", "BRINDLEMOOR_CAPTURE",
                            "SDL_VIDEODRIVER"})
        unsetenv(v);
      setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
      setenv("DISPLAY", x.Name().c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("BRINDLEMOOR_SETTINGS", settings.c_str(), 1);
      // Leaks inside the display libraries are theirs (sanitizer builds report them at exit).
      setenv("LSAN_OPTIONS", "suppressions=" BM_SOURCE_DIR "/tests/platform/win/lsan.supp", 1);
      execl(BM_BINARY_DIR "/game/brindlemoor", "brindlemoor", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Game() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status once the program has ended by itself within `seconds`; -1 otherwise.
  int Ended(double seconds) {
    int status = 0;
    const bool ended = WaitFor(
        [&] {
          if (pid_ <= 0) return true;
          return waitpid(pid_, &status, WNOHANG) == pid_;
        },
        seconds);
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The game's window, mapped, and where the picture sits on the screen.
  bool FindWindow() {
    return WaitFor([&] { return Locate(); }, 60);
  }
  Window Id() const { return window_; }

  Picture Shot() {
    Locate();
    Picture p;
    const std::vector<uint32_t> screen = x_.Screen();
    if (screen.empty()) return p;
    p.px.resize(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        int sx, sy;
        ToScreen(x, y, sx, sy);
        uint32_t v = sx >= 0 && sy >= 0 && sx < kScreenW && sy < kScreenH ? screen[sy * kScreenW + sx] : 0;
        p.px[static_cast<size_t>(y) * 800 + x] =
            Rgb{static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
      }
    return p;
  }

  // The screen point that shows the middle of picture pixel (x, y): the picture keeps its aspect, centred
  // in the window with bars on the other sides.
  void ToScreen(int x, int y, int& sx, int& sy) const {
    int w = winW_, h = winH_;
    if (int64_t{winW_} * 600 > int64_t{winH_} * 800)
      w = winH_ * 800 / 600;
    else
      h = winW_ * 600 / 800;
    sx = winX_ + (winW_ - w) / 2 + static_cast<int>((2 * int64_t{x} + 1) * w / 1600);
    sy = winY_ + (winH_ - h) / 2 + static_cast<int>((2 * int64_t{y} + 1) * h / 1200);
  }

  // XTest input at picture coordinates.
  void MoveTo(int x, int y) {
    int sx, sy;
    ToScreen(x, y, sx, sy);
    XTestFakeMotionEvent(x_.X(), -1, sx, sy, CurrentTime);
    XFlush(x_.X());
  }
  // The pointer put there without a device event, as tools and some remote desktops move it.
  void WarpTo(int x, int y) {
    int sx, sy;
    ToScreen(x, y, sx, sy);
    XWarpPointer(x_.X(), None, DefaultRootWindow(x_.X()), 0, 0, 0, 0, sx, sy);
    XFlush(x_.X());
  }
  void Button(bool down) {
    XTestFakeButtonEvent(x_.X(), 1, down ? True : False, CurrentTime);
    XFlush(x_.X());
  }
  // Press and release at once, as a tap or a tool clicks: both reach the program between two frames.
  void Click(int x, int y) {
    MoveTo(x, y);
    Button(true);
    Button(false);
  }
  void Tap(KeySym key) {
    const KeyCode code = XKeysymToKeycode(x_.X(), key);
    XTestFakeKeyEvent(x_.X(), code, True, CurrentTime);
    XTestFakeKeyEvent(x_.X(), code, False, CurrentTime);
    XFlush(x_.X());
  }
  // The window manager's close, as the title bar's button sends it.
  void Close() {
    Atom protocols = XInternAtom(x_.X(), "WM_PROTOCOLS", False), del = XInternAtom(x_.X(), "WM_DELETE_WINDOW", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window_;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(del);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_.X(), window_, False, NoEventMask, &e);
    XFlush(x_.X());
  }
  void Resize(int w, int h) {
    XResizeWindow(x_.X(), window_, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSync(x_.X(), False);
    WaitFor([&] { return Locate() && winW_ == w && winH_ == h; }, 10);
  }

 private:
  bool Locate() {
    Display* d = x_.X();
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    window_ = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !window_; ++i) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (XFetchName(d, children[i], &name) && name && std::strcmp(name, "Brindlemoor") == 0 &&
            XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
          Window child = 0;
          if (XTranslateCoordinates(d, children[i], root, 0, 0, &winX_, &winY_, &child)) {
            window_ = children[i];
            winW_ = a.width;
            winH_ = a.height;
          }
        }
        if (name) XFree(name);
      }
      if (children) XFree(children);
    }
    return window_ != 0;
  }

  XServer& x_;
  pid_t pid_ = -1;
  Window window_ = 0;
  int winX_ = 0, winY_ = 0, winW_ = 800, winH_ = 600;
};

// Places on the 800 x 600 picture, from the generated data set's layout.
struct Place {
  int x, y;
};
constexpr Place kPlay{400, 230}, kOptions{400, 345}, kExit{400, 450}, kExitYes{320, 360};
constexpr Place kOptionsOk{320, 480}, kStart{480, 510}, kHelpOk{400, 470};
constexpr Place kEditorHouse1{122, 472 + 18}, kEditorExit{780, 472 + 110};
constexpr int kKnobRow = 162;

// The sound knob's x on the Options screen, -1 when it is not shown.
int KnobX(const Picture& p) {
  if (p.Empty()) return -1;
  int sum = 0, n = 0;
  for (int x = 330; x < 610; ++x)
    if (KnobGold(p.At(x, kKnobRow))) sum += x, ++n;
  return n >= 10 ? sum / n : -1;
}

bool MainMenu(const Picture& p) {
  return !p.Empty() && p.Share(195, 400, 3, PanelBlue) > 0.8 && p.Share(150, 300, 4, PanelBlue) < 0.2 && KnobX(p) < 0;
}
bool LevelPreview(const Picture& p) {
  return !p.Empty() && p.Share(150, 300, 4, PanelBlue) > 0.8 && p.Share(400, 540, 4, PanelBlue) > 0.8;
}
// A panel over the middle of a level: the help, the pause.
bool PanelOverLevel(const Picture& p) {
  return !p.Empty() && p.Share(230, 380, 4, PanelBlue) > 0.8 && p.Share(400, 540, 4, PanelBlue) < 0.2;
}
bool EditorPanel(const Picture& p) {
  return !p.Empty() && p.Share(12, 590, 4, PanelBlue) > 0.8 && p.Share(790, 590, 4, PanelBlue) > 0.5;
}

class RealWindowTest : public ::testing::Test {
 protected:
  stdfs::path dir;
  XServer server;
  void SetUp() override {
    dir = stdfs::temp_directory_path() / ("bm_realwindow_" + std::to_string(::getpid()));
    stdfs::remove_all(dir);
    stdfs::create_directories(dir);
    std::string why;
    if (!server.Start(dir, why)) GTEST_SKIP() << "no X server can be started: " << why;
  }
  void TearDown() override {
    if (!HasFailure()) stdfs::remove_all(dir);
  }
  // The generated game folder with packs of the test's own: the editor writes the pack it edits.
  stdfs::path GameFolder() {
    const stdfs::path root = dir / "game";
    stdfs::create_directories(root);
    stdfs::create_directory_symlink(BM_BINARY_DIR "/game/Data", root / "Data");
    stdfs::copy(BM_BINARY_DIR "/game/packs", root / "packs", stdfs::copy_options::recursive);
    return root;
  }
  // The settings folder of a first start, with the game's Config.ini and `changes` made to it.
  static stdfs::path Settings(const stdfs::path& dir, const std::vector<std::pair<std::string, int>>& changes) {
    const stdfs::path folder = dir / "Corvendelle" / "Plunkerbay";
    stdfs::create_directories(folder);
    std::string text = ReadFile(BM_BINARY_DIR "/game/Data/Config/Config.ini");
    for (const auto& [key, value] : changes) {
      const size_t at = text.find(key + "=");
      if (at != std::string::npos)
        text.replace(at, text.find_first_of("\r\n", at) - at, key + "=" + std::to_string(value));
    }
    std::ofstream(folder / "Config.ini", std::ios::binary) << text;
    return folder;
  }
  // From the start through the logo to the main menu: keys skip the logo's screens and end the menu's
  // intro (a typed character on the main menu does nothing); the wait is for what the screen shows.
  void ToMainMenu(Game& game) {
    ASSERT_TRUE(game.FindWindow()) << "no window";
    const auto end = Clock::now() + std::chrono::seconds(60);
    bool shown = false;
    while (!shown && Clock::now() < end) {
      game.Tap(XK_space);
      shown = WaitFor([&] { return Steady(game, MainMenu); }, 0.5);
    }
    if (!shown) Save(game.Shot(), dir / "mainmenu.ppm");
    ASSERT_TRUE(shown) << "no main menu";
  }
  // Clicks (instantly) until `shown` holds: a first click may only end the menu's intro, or come before a
  // button has faded in.
  bool ClickUntil(Game& game, Place at, const std::function<bool(const Picture&)>& shown) {
    for (int i = 0; i < 6; ++i) {
      game.Click(at.x, at.y);
      if (WaitFor([&] { return Steady(game, shown); }, 5)) return true;
    }
    Save(game.Shot(), dir / ("click_" + std::to_string(at.x) + "_" + std::to_string(at.y) + ".ppm"));
    return false;
  }
  // Waits until `shown` holds steadily; on failure the screen is kept as NAME.ppm in the test's folder.
  bool Await(Game& game, const std::function<bool(const Picture&)>& shown, double seconds, const char* name) {
    if (WaitFor([&] { return Steady(game, shown); }, seconds)) return true;
    Save(game.Shot(), dir / (std::string(name) + ".ppm"));
    return false;
  }
  // Holds in two pictures a few frames apart, so a frame drawn before a change is not taken for it.
  static bool Steady(Game& game, const std::function<bool(const Picture&)>& shown) {
    if (!shown(game.Shot())) return false;
    Pause(150);
    return shown(game.Shot());
  }
};

// Drags the knob by `by` pixels in 20-pixel steps, as a person does; `warp` moves the pointer without
// device events.
void DragKnob(Game& game, int knob, int by, bool warp) {
  auto move = [&](int x) { warp ? game.WarpTo(x, kKnobRow) : game.MoveTo(x, kKnobRow); };
  move(knob);
  Pause(100);
  game.Button(true);
  Pause(100);
  for (int moved = 0; moved != by;) {
    moved += by > 0 ? 20 : -20;
    move(knob + moved);
    Pause(50);
  }
  game.Button(false);
}

TEST_F(RealWindowTest, PlayedThroughXTestInAWindowAndInFullScreen) {
  const stdfs::path root = GameFolder(), settings = dir / "settings";
  const stdfs::path folder = Settings(settings, {{"FullScreen", 0}, {"DebugCheats", 1}});
  {
    Game game(server, root, settings, dir / "game1.txt");
    ToMainMenu(game);
    if (HasFatalFailure()) return;

    // Options, and the sound knob dragged both ways, with device moves and with warped ones.
    ASSERT_TRUE(ClickUntil(game, kOptions, [](const Picture& p) { return KnobX(p) >= 0; })) << "no Options screen";
    for (bool warp : {false, true}) {
      SCOPED_TRACE(warp ? "warped pointer" : "device pointer");
      const int knob = KnobX(game.Shot());
      ASSERT_GE(knob, 0);
      const Picture before = game.Shot();
      DragKnob(game, knob, -100, warp);
      EXPECT_TRUE(WaitFor([&] { return std::abs(KnobX(game.Shot()) - (knob - 100)) <= 4; }, 5))
          << "the knob stayed at " << KnobX(game.Shot()) << " instead of " << knob - 100;
      // The bar takes the colour of the new volume.
      EXPECT_GT(Differing(before, game.Shot(), 340, 150, knob - 110, 175), 0.3);
      if (warp) continue;
      DragKnob(game, knob - 100, 60, warp);
      EXPECT_TRUE(WaitFor([&] { return std::abs(KnobX(game.Shot()) - (knob - 40)) <= 4; }, 5));
    }
    ASSERT_TRUE(ClickUntil(game, kOptionsOk, MainMenu));

    // A resized window shows the picture with bars; clicks land on what is drawn under them.
    game.Resize(1000, 500);
    ASSERT_TRUE(Await(game, MainMenu, 10, "resized")) << "no menu in the resized window";
    ASSERT_TRUE(ClickUntil(game, kPlay, LevelPreview)) << "Play in the resized window";
    game.Resize(800, 600);
    ASSERT_TRUE(Await(game, LevelPreview, 10, "unresized"));

    // A level: the help panel's OK, then a charged click with its power bar.
    ASSERT_TRUE(ClickUntil(game, kStart, PanelOverLevel)) << "no help panel";
    ASSERT_TRUE(ClickUntil(game, kHelpOk, [](const Picture& p) { return !PanelOverLevel(p); }));
    game.MoveTo(300, 420);
    Pause(300);
    const Picture idle = game.Shot();
    game.Button(true);
    EXPECT_TRUE(WaitFor([&] { return Differing(idle, game.Shot(), 276, 398, 340, 462) > 0.15; }, 5))
        << "no power bar while the button is held";

    Pause(700);
    game.Button(false);

    // The editor: its pointer is where the mouse is, hovering its panel leaves the map still, a house from
    // the panel appears where it is put, and its exit leads back to the level.
    game.Tap(XK_e);
    ASSERT_TRUE(Await(game, EditorPanel, 20, "editor")) << "no editor";
    game.MoveTo(400, 300);
    Pause(400);
    const Picture here = game.Shot();
    game.MoveTo(600, 150);
    Pause(400);
    const Picture there = game.Shot();
    EXPECT_GT(Differing(here, there, 390, 290, 420, 320), 0.2) << "the pointer was not drawn at the mouse";
    EXPECT_GT(Differing(here, there, 590, 140, 620, 170), 0.2);
    EXPECT_EQ(Differing(here, there, 30, 30, 90, 90), 0.0) << "something moved far from the mouse";
    game.MoveTo(420, 520);
    Pause(300);
    const Picture hover = game.Shot();
    Pause(1500);
    // Only the map's own small animations change; a scroll would move all of it.
    EXPECT_LT(Differing(hover, game.Shot(), 0, 0, 800, 460), 0.02) << "the map scrolled under the panel";
    const Picture unlit = game.Shot();
    ASSERT_TRUE(ClickUntil(game, kEditorHouse1, [&](const Picture& p) {
      return Differing(unlit, p, kEditorHouse1.x - 14, kEditorHouse1.y - 14, kEditorHouse1.x + 14,
                       kEditorHouse1.y + 14) > 0.2;
    })) << "the house button did not light";
    game.MoveTo(760, 60);
    Pause(400);
    const Picture noHouse = game.Shot();
    game.Click(150, 380);
    game.MoveTo(760, 60);
    // The house stands above and beside the cell it is put on.
    if (!WaitFor([&] { return Differing(noHouse, game.Shot(), 100, 240, 230, 350) > 0.3; }, 5)) {
      Save(noHouse, dir / "before_house.ppm");
      Save(game.Shot(), dir / "no_house.ppm");
      ADD_FAILURE() << "no house";
    }
    ASSERT_TRUE(ClickUntil(game, kEditorExit, [](const Picture& p) { return !EditorPanel(p); }))
        << "stuck in the editor";
    ASSERT_TRUE(Await(game, PanelOverLevel, 20, "aftereditor")) << "no level after the editor";
    ASSERT_TRUE(ClickUntil(game, kHelpOk, [](const Picture& p) { return !PanelOverLevel(p); }));

    // Escape pauses the level: a panel stands over it and the clock stops.
    game.Tap(XK_Escape);
    ASSERT_TRUE(Await(game, PanelOverLevel, 10, "pause")) << "no pause panel";
    const Picture paused = game.Shot();
    Pause(1500);
    EXPECT_EQ(Differing(paused, game.Shot(), 340, 5, 460, 48), 0.0) << "the clock ran on while paused";

    game.Close();
    ASSERT_EQ(game.Ended(30), 0);
  }
  const std::string log = ReadFile(folder / "plunkerbay.log");
  EXPECT_NE(log.find("InitD3D -> Windowed = TRUE"), std::string::npos);
  // Leaving the editor stored the level with its house in the pack.
  bool stored = false;
  for (const auto& pack : stdfs::directory_iterator(root / "packs"))
    stored |= ReadFile(pack.path()) != ReadFile(stdfs::path(BM_BINARY_DIR "/game/packs") / pack.path().filename());
  EXPECT_TRUE(stored);
  EXPECT_NE(log.find("\nFinished: "), std::string::npos);
  // The drags set the sound volume that the profile keeps.
  const std::string profile = ReadFile(folder / "data.zqp");
  ProfileData data;
  ASSERT_EQ(ParseProfile(reinterpret_cast<const uint8_t*>(profile.data()), profile.size(), data), ProfileParse::Ok);
  EXPECT_LT(data.SoundVolume, 70);
  EXPECT_GT(data.SoundVolume, 0);

  // Full screen from Config.ini: the picture fills the screen's height with bars beside it, the clicks still
  // land on the drawn buttons, and Exit ends the program.
  Settings(settings, {{"FullScreen", 1}, {"DebugCheats", 1}});
  {
    Game game(server, root, settings, dir / "game2.txt");
    ToMainMenu(game);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ClickUntil(game, kOptions, [](const Picture& p) { return KnobX(p) >= 0; })) << "Options in full screen";
    ASSERT_TRUE(ClickUntil(game, kOptionsOk, MainMenu));
    ASSERT_TRUE(ClickUntil(game, kExit, [](const Picture& p) { return !MainMenu(p); }));
    game.Click(kExitYes.x, kExitYes.y);
    EXPECT_EQ(game.Ended(30), 0);
  }
  const std::string fullLog = ReadFile(folder / "plunkerbay.log");
  EXPECT_NE(fullLog.find("InitD3D -> Windowed = FALSE"), std::string::npos);
  EXPECT_NE(fullLog.find("\nFinished: "), std::string::npos);
  EXPECT_NE(ReadFile(folder / "Config.ini").find("FullScreen=1"), std::string::npos);
}

}  // namespace
