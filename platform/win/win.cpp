// Windows and messages over SDL2, or a virtual window when headless.
//
// Message order follows the original platform: messages sent from outside the window procedure (activation
// from the host, the pointer's WM_SETCURSOR) wait until the thread asks for messages; PeekMessage and
// GetMessage first deliver them, then return posted messages (close requests, characters from
// TranslateMessage), then WM_QUIT once nothing else is posted, then keyboard and mouse input, and last
// WM_PAINT for a window that needs painting.
//
// Host input has one way in: SDL events, handled by HandleSdlEvent. A real window gets them from SDL; the
// headless script and the tests push the same events into SDL's queue.
#include <SDL2/SDL.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_host.h"
#include "platform/time/time.h"
#include "platform/win/host.h"
#include "platform/win/internal.h"

namespace plat::win {
namespace {

constexpr int kVirtualScreenW = 800;
constexpr int kVirtualScreenH = 600;
// Headless windows get event ids of their own, apart from SDL's.
constexpr uint32_t kFirstHeadlessId = 0x40000000u;

struct WindowClass {
  std::string name;
  WNDCLASSA wc{};
};

struct Window {
  std::string className;
  WNDPROC proc = nullptr;
  HCURSOR classCursor = nullptr;
  DWORD style = 0;
  int x = 0, y = 0;          // screen position (an SDL window's own is asked of SDL)
  int w = 0, h = 0;          // the client area in client coordinates: the pixels of the picture shown in it
  int scale = 1;             // the game's sizes make the host window this multiple of the client area
  int hostW = 0, hostH = 0;  // headless: the host window's size (an SDL window's own is asked of SDL)
  bool visible = false;
  bool active = false;
  bool minimised = false;
  bool needsPaint = false;
  uint32_t deactivations = 0;
  uint32_t hostId = 0;  // the window id SDL events carry
  SDL_Window* sdl = nullptr;
};

struct Sent {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Sentinels for handles that name built-in objects.
char g_moduleTag, g_desktopTag, g_arrowTag, g_blackBrushTag;

struct State {
  bool configured = false;
  bool headless = false;
  std::vector<WindowClass> classes;
  std::vector<std::unique_ptr<Window>> windows;
  uint32_t nextHeadlessId = kFirstHeadlessId;
  std::deque<Sent> sent;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  bool quitPending = false;
  int quitCode = 0;
  HostInputState raw;
  double motionX = 0, motionY = 0;  // motion in client pixels, kept with its fractions
  bool msgKeys[256] = {};           // keys by DIK code as the retrieved key messages left them
  bool capsLock = false;
  int showCount = 0;
  HCURSOR cursor = reinterpret_cast<HCURSOR>(&g_arrowTag);
  // The pointer in screen coordinates: a window's position plus client coordinates. Headless it lives on
  // the 800 x 600 virtual screen.
  POINT pointer{kVirtualScreenW / 2, kVirtualScreenH / 2};
  long presented = 0;
  long deviceFramesSeen = 0;  // the device's own count when we last looked
  bool framesCloseSent = false;
  std::vector<ScriptEvent> script;
  size_t scriptNext = 0;
  bool scriptLoaded = false;
  bool sdlVideo = false;
  bool sdlEvents = false;
  SDL_Cursor* arrow = nullptr;
  // Mouse events after a button change wait for the next frame, so each press and release is seen by a
  // frame at the place it happened, however quickly a tool or a tap follows it with a move.
  std::deque<SDL_Event> mouseLater;
  long mouseHeldFrame = -1;
  POINT laterPointer{};  // where the last mouse event converted from the script puts the pointer
  bool exclusive = false;
  bool filterWarned = false;
};

State& S() {
  static State s;
  return s;
}

volatile std::sig_atomic_t g_signalClose = 0;

void OnSignal(int) { g_signalClose = 1; }

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

Window* Find(HWND h) {
  for (auto& w : S().windows)
    if (reinterpret_cast<HWND>(w.get()) == h) return w.get();
  return nullptr;
}

Window* FindHost(uint32_t hostId) {
  if (hostId == 0) return nullptr;
  for (auto& w : S().windows)
    if (w->hostId == hostId) return w.get();
  return nullptr;
}

HWND Handle(Window* w) { return reinterpret_cast<HWND>(w); }

Window* ActiveWindow() {
  for (auto& w : S().windows)
    if (w->active) return w.get();
  return nullptr;
}

Window* MainWindow() { return S().windows.empty() ? nullptr : S().windows.front().get(); }

bool ClientSize(HWND hwnd, int* width, int* height) {
  RECT rc{};
  if (!GetClientRect(hwnd, &rc) || !width || !height) return false;
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  return true;
}

void SetPictureSize(HWND hwnd, int width, int height) {
  Window* w = Find(hwnd);
  if (!w || width <= 0 || height <= 0) return;
  w->w = width;
  w->h = height;
}

void Configure() {
  State& s = S();
  if (s.configured) return;
  s.configured = true;
  s.headless = plat::env::Headless();
  s.deviceFramesSeen = plat::gfx::FrameCount();
  plat::SetSleepPump(&PumpHostEvents);
  plat::gfx::HostWindowHooks hooks;
  hooks.sdlWindow = &SdlWindowOf;
  hooks.isActive = &IsForeground;
  hooks.clientSize = &ClientSize;
  hooks.pictureSize = &SetPictureSize;
  plat::gfx::SetHostWindowHooks(hooks);
}

bool EnsureSdlVideo() {
  State& s = S();
  if (s.sdlVideo) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM close the window through our handler
  // A full-screen window gives way to another program as on the original platform: it minimises, and the
  // game waits for messages until it is restored.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window: no video: %s\n", SDL_GetError());
    return false;
  }
  s.sdlVideo = true;
  s.sdlEvents = true;
  s.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  return true;
}

// Headless runs need only SDL's event queue, which the script's events go through.
bool EnsureSdlEvents() {
  State& s = S();
  if (s.sdlEvents) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
  s.sdlEvents = true;
  return true;
}

// ---- Geometry: host window pixels and client coordinates ----

POINT Origin(const Window* w) {
  POINT p{w->x, w->y};
  if (w->sdl) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    p = POINT{x, y};
  }
  return p;
}

plat::gfx::PictureRect Fit(const Window* w) {
  int hw = w->hostW, hh = w->hostH;
  if (w->sdl) SDL_GetWindowSize(w->sdl, &hw, &hh);
  plat::gfx::PictureRect r = plat::gfx::FitPicture(w->w, w->h, hw, hh);
  if (r.w <= 0 || r.h <= 0) r = plat::gfx::PictureRect{0, 0, std::max(w->w, 1), std::max(w->h, 1)};
  return r;
}

int FloorDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

POINT HostToClient(const Window* w, int hx, int hy) {
  const plat::gfx::PictureRect r = Fit(w);
  return POINT{FloorDiv(int64_t{hx - r.x} * std::max(w->w, 1), r.w),
               FloorDiv(int64_t{hy - r.y} * std::max(w->h, 1), r.h)};
}

// The host pixel at the middle of a client pixel, so that it maps back onto that client pixel.
void ClientToHost(const Window* w, int cx, int cy, int* hx, int* hy) {
  const plat::gfx::PictureRect r = Fit(w);
  *hx = r.x + FloorDiv((2 * int64_t{cx} + 1) * r.w, 2 * int64_t{std::max(w->w, 1)});
  *hy = r.y + FloorDiv((2 * int64_t{cy} + 1) * r.h, 2 * int64_t{std::max(w->h, 1)});
}

// ---- Messages from the host ----

LRESULT Send(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (!w || !w->proc) return 0;
  return w->proc(h, message, wParam, lParam);
}

MSG MakeMsg(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = h;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = timeGetTime();
  m.pt = S().pointer;
  return m;
}

void ApplyCursor() {
  State& s = S();
  if (!s.sdlVideo) return;
  bool visible = s.showCount >= 0 && s.cursor != nullptr && !s.exclusive;
  if (visible && s.arrow) SDL_SetCursor(s.arrow);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool AltDown() { return S().raw.keys[0x38] || S().raw.keys[0xB8]; }
bool CtrlDown() { return S().raw.keys[0x1D] || S().raw.keys[0x9D]; }
bool ShiftDown() { return S().raw.keys[0x2A] || S().raw.keys[0x36]; }

// A key's or button's state, counting its changes.
void SetDown(uint8_t& state, uint32_t& changes, bool down) {
  const uint8_t v = down ? 0x80 : 0;
  if (state == v) return;
  state = v;
  ++changes;
}
void SetKey(uint8_t dik, bool down) { SetDown(S().raw.keys[dik], S().raw.keyChanges[dik], down); }
void SetButton(int b, bool down) { SetDown(S().raw.buttons[b], S().raw.buttonChanges[b], down); }

// Changes the activation state; the WM_ACTIVATE goes to the procedure now (synchronous) or with the next
// message request.
void SetActivation(Window* w, bool active, bool minimised, bool synchronous) {
  if (w->active == active && w->minimised == minimised) return;
  if (w->active && !active) {
    ++w->deactivations;
    // The original platform clears its key state for a window that loses the keyboard.
    for (int k = 0; k < 256; ++k) SetKey(static_cast<uint8_t>(k), false);
  }
  // Keys released while another window had the keyboard sent this one no key-up; start afresh.
  if (active && !w->active) std::memset(S().msgKeys, 0, sizeof(S().msgKeys));
  // A window coming back from the task bar must be painted again: its WM_PAINT ends a wait for messages.
  if (w->minimised && !minimised) w->needsPaint = true;
  w->active = active;
  w->minimised = minimised;
  WPARAM wp = MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, minimised ? 1 : 0);
  if (synchronous)
    Send(Handle(w), WM_ACTIVATE, wp, 0);
  else
    S().sent.push_back({Handle(w), WM_ACTIVATE, wp, 0});
}

void FrameDone();
void CatchUpWithDevice();

void RequestClose() {
  State& s = S();
  if (Window* w = MainWindow())
    s.posted.push_back(MakeMsg(Handle(w), WM_SYSCOMMAND, SC_CLOSE, 0));
  else
    PostQuitMessage(0);
}

void KeyEvent(SDL_Scancode sc, bool down, bool repeat) {
  State& s = S();
  KeyCodes k = KeyOf(sc);
  if (k.dik == 0) return;
  bool altBefore = AltDown();
  SetKey(k.dik, down);
  Window* w = ActiveWindow();
  if (!w || k.vk == 0) return;
  bool alt = down ? AltDown() : altBefore;
  bool sys = (alt && !CtrlDown()) || k.vk == VK_F1 + 9;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  uint32_t lp = 1u | (static_cast<uint32_t>(k.dik & 0x7F) << 16) | ((k.dik & 0x80) ? (1u << 24) : 0u);
  if (alt) lp |= 1u << 29;
  if (!down || repeat) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  s.input.push_back(MakeMsg(Handle(w), message, k.vk, static_cast<LPARAM>(static_cast<int32_t>(lp))));
}

WPARAM MouseKeys() {
  const HostInputState& raw = S().raw;
  WPARAM k = 0;
  if (raw.buttons[0]) k |= MK_LBUTTON;
  if (raw.buttons[1]) k |= MK_RBUTTON;
  if (raw.buttons[2]) k |= MK_MBUTTON;
  if (ShiftDown()) k |= MK_SHIFT;
  if (CtrlDown()) k |= MK_CONTROL;
  return k;
}

// The pointer over a window: WM_SETCURSOR is sent, then the mouse message is posted to the input queue
// with the client position, as on the original platform (moves waiting in the queue merge into one).
void PointerMessage(Window* w, UINT mouseMessage) {
  if (!w || !w->visible || w->minimised) return;
  State& s = S();
  Sent m{Handle(w), WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle(w)),
         static_cast<LPARAM>(MAKEWPARAM(HTCLIENT, static_cast<WORD>(mouseMessage)))};
  // Moves between two message requests need the pointer's shape set only once.
  if (s.sent.empty() || s.sent.back().hwnd != m.hwnd || s.sent.back().message != m.message ||
      s.sent.back().lParam != m.lParam)
    s.sent.push_back(m);
  const POINT origin = Origin(w);
  const LPARAM pos = MAKELPARAM(static_cast<WORD>(s.pointer.x - origin.x), static_cast<WORD>(s.pointer.y - origin.y));
  if (mouseMessage == WM_MOUSEMOVE && !s.input.empty() && s.input.back().message == WM_MOUSEMOVE &&
      s.input.back().hwnd == Handle(w)) {
    s.input.back() = MakeMsg(Handle(w), WM_MOUSEMOVE, MouseKeys(), pos);
    return;
  }
  s.input.push_back(MakeMsg(Handle(w), mouseMessage, MouseKeys(), pos));
}

// A pointer position reported in window pixels becomes the screen pointer: the window's position plus
// the client coordinates under it.
void TrackPointer(Window* w, int hx, int hy) {
  const POINT c = HostToClient(w, hx, hy), origin = Origin(w);
  S().pointer = POINT{origin.x + c.x, origin.y + c.y};
}

void AddMotion(Window* w, int dx, int dy) {
  State& s = S();
  double fx = 1, fy = 1;
  if (w) {
    const plat::gfx::PictureRect r = Fit(w);
    fx = static_cast<double>(std::max(w->w, 1)) / r.w;
    fy = static_cast<double>(std::max(w->h, 1)) / r.h;
  }
  s.motionX += dx * fx;
  s.motionY += dy * fy;
  s.raw.motionX = static_cast<int64_t>(std::floor(s.motionX));
  s.raw.motionY = static_cast<int64_t>(std::floor(s.motionY));
}

int ScreenW() {
  if (!S().headless && EnsureSdlVideo()) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) return m.w;
  }
  return kVirtualScreenW;
}
int ScreenH() {
  if (!S().headless && EnsureSdlVideo()) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) return m.h;
  }
  return kVirtualScreenH;
}

int SdlButton(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return b >= 6 && b <= 8 ? b - 1 : -1;
  }
}

uint8_t SdlButtonOf(int button) {
  static constexpr uint8_t kButtons[8] = {
      SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2, 6, 7, 8};
  return kButtons[button & 7];
}

UINT ButtonMessage(int button, bool down) {
  switch (button) {
    case 0:
      return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 1:
      return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case 2:
      return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
      return 0;
  }
}

void WindowEvent(Window* w, uint8_t event, int data1, int data2) {
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE:
      RequestClose();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // A minimised window cannot have the keyboard: gaining it means the window is back.
      SetActivation(w, true, false, false);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SetActivation(w, false, w->minimised, false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      SetActivation(w, false, true, false);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (w->minimised) SetActivation(w, true, false, false);
      w->needsPaint = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      w->needsPaint = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
      w->x = data1;
      w->y = data2;
      break;
    default:
      break;
  }
}

// The one place host input is handled, whether SDL or the script reported it.
void HandleSdlEvent(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      RequestClose();
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      KeyEvent(ev.key.keysym.scancode, ev.type == SDL_KEYDOWN, ev.key.repeat != 0);
      return;
    case SDL_MOUSEMOTION: {
      Window* w = FindHost(ev.motion.windowID);
      if (w) TrackPointer(w, ev.motion.x, ev.motion.y);
      AddMotion(w, ev.motion.xrel, ev.motion.yrel);
      PointerMessage(w, WM_MOUSEMOVE);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = SdlButton(ev.button.button);
      if (b < 0) return;
      bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      Window* w = FindHost(ev.button.windowID);
      if (w) TrackPointer(w, ev.button.x, ev.button.y);
      SetButton(b, down);
      if (UINT m = ButtonMessage(b, down)) PointerMessage(w, m);
      return;
    }
    case SDL_MOUSEWHEEL:
      S().raw.motionZ += static_cast<int64_t>(ev.wheel.y) * 120;  // one notch is WHEEL_DELTA
      return;
    case SDL_WINDOWEVENT:
      if (Window* w = FindHost(ev.window.windowID)) WindowEvent(w, ev.window.event, ev.window.data1, ev.window.data2);
      return;
    default:
      return;
  }
}

bool IsMouse(const SDL_Event& ev) {
  return ev.type == SDL_MOUSEMOTION || ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP ||
         ev.type == SDL_MOUSEWHEEL;
}

void HandleInOrder(const SDL_Event& ev) {
  State& s = S();
  if (IsMouse(ev) && (s.mouseHeldFrame == s.presented || !s.mouseLater.empty())) {
    s.mouseLater.push_back(ev);
    return;
  }
  HandleSdlEvent(ev);
  if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) s.mouseHeldFrame = s.presented;
}

// Mouse events held back by a button change in an earlier frame.
void ReleaseMouseLater() {
  State& s = S();
  while (!s.mouseLater.empty() && s.mouseHeldFrame != s.presented) {
    const SDL_Event ev = s.mouseLater.front();
    s.mouseLater.pop_front();
    HandleSdlEvent(ev);
    if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) s.mouseHeldFrame = s.presented;
  }
}

void DrainSdlQueue() {
  ReleaseMouseLater();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) HandleInOrder(ev);
}

// A script or test event as the SDL event a real window would deliver. Headless, the pointer stays on the
// virtual screen; relative motion is reported as asked, as a mouse reports it at a screen's edge.
SDL_Event ToSdlEvent(const HostEvent& e) {
  State& s = S();
  Window* main = MainWindow();
  const uint32_t id = main ? main->hostId : 0;
  SDL_Event ev{};
  // Events still held back have not moved the pointer yet; the next one starts where they leave it.
  const POINT from = s.mouseLater.empty() ? s.pointer : s.laterPointer;
  auto pointerInHost = [&](POINT screen, int* hx, int* hy) {
    *hx = screen.x;
    *hy = screen.y;
    if (!main) return;
    const POINT origin = Origin(main);
    ClientToHost(main, screen.x - origin.x, screen.y - origin.y, hx, hy);
  };
  switch (e.kind) {
    case HostEvent::Kind::Key:
      ev.type = e.down ? SDL_KEYDOWN : SDL_KEYUP;
      ev.key.windowID = id;
      ev.key.state = e.down ? SDL_PRESSED : SDL_RELEASED;
      ev.key.repeat = e.repeat ? 1 : 0;
      ev.key.keysym.scancode = e.scancode;
      break;
    case HostEvent::Kind::MouseMove:
    case HostEvent::Kind::MouseTo: {
      POINT target = from;
      if (e.kind == HostEvent::Kind::MouseMove) {
        target.x += e.x;
        target.y += e.y;
      } else {
        target = POINT{e.x, e.y};
        if (main) ClientToScreen(Handle(main), &target);
      }
      if (s.headless) {
        target.x = std::max(0, std::min(kVirtualScreenW - 1, static_cast<int>(target.x)));
        target.y = std::max(0, std::min(kVirtualScreenH - 1, static_cast<int>(target.y)));
      }
      int fromX, fromY, toX, toY;
      pointerInHost(from, &fromX, &fromY);
      pointerInHost(target, &toX, &toY);
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = id;
      ev.motion.x = toX;
      ev.motion.y = toY;
      const bool raw = e.kind == HostEvent::Kind::MouseMove && s.headless;
      ev.motion.xrel = raw ? e.x : toX - fromX;
      ev.motion.yrel = raw ? e.y : toY - fromY;
      if (!main) s.pointer = target;  // no window to report the position through
      s.laterPointer = target;
      break;
    }
    case HostEvent::Kind::MouseButton: {
      ev.type = e.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = id;
      ev.button.button = SdlButtonOf(e.button);
      ev.button.state = e.down ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      int hx, hy;
      pointerInHost(from, &hx, &hy);
      s.laterPointer = from;
      ev.button.x = hx;
      ev.button.y = hy;
      break;
    }
    case HostEvent::Kind::MouseWheel:
      ev.type = SDL_MOUSEWHEEL;
      ev.wheel.windowID = id;
      ev.wheel.y = e.y;
      break;
    case HostEvent::Kind::Focus:
    case HostEvent::Kind::Minimise:
    case HostEvent::Kind::Restore:
    case HostEvent::Kind::Close:
      ev.type = SDL_WINDOWEVENT;
      ev.window.windowID = id;
      ev.window.event = e.kind == HostEvent::Kind::Focus
                            ? (e.down ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST)
                        : e.kind == HostEvent::Kind::Minimise ? SDL_WINDOWEVENT_MINIMIZED
                        : e.kind == HostEvent::Kind::Restore  ? SDL_WINDOWEVENT_RESTORED
                                                              : SDL_WINDOWEVENT_CLOSE;
      if (e.kind == HostEvent::Kind::Close && !main) ev.type = SDL_QUIT;
      break;
  }
  return ev;
}

// Pushed and handled at once, so the next event of a script converts from the state this one left.
void Deliver(const HostEvent& e) {
  SDL_Event ev = ToSdlEvent(e);
  if (!EnsureSdlEvents() || SDL_PushEvent(&ev) != 1) {
    HandleInOrder(ev);
    return;
  }
  DrainSdlQueue();
}

// Headless: events whose frame has been reached. `upTo` < 0 takes the next frame's events whatever it is
// (a GetMessage wait lets scripted time move on while no frames run).
bool DeliverScript(long upTo) {
  State& s = S();
  if (s.scriptNext >= s.script.size()) return false;
  long limit = upTo < 0 ? s.script[s.scriptNext].frame : upTo;
  bool any = false;
  while (s.scriptNext < s.script.size() && s.script[s.scriptNext].frame <= limit) {
    Deliver(s.script[s.scriptNext++].event);
    any = true;
  }
  return any;
}

bool LoadScript() {
  State& s = S();
  if (s.scriptLoaded) return true;
  const std::string& path = plat::env::InputScript();
  if (path.empty()) {
    s.scriptLoaded = true;
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadFile(path, bytes)) {
    std::fprintf(stderr, "input script %s: cannot be read\n", path.c_str());
    return false;
  }
  std::string error;
  std::vector<ScriptEvent> events;
  if (!ParseInputScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), events, error)) {
    std::fprintf(stderr, "input script %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  s.script = std::move(events);
  s.scriptNext = 0;
  s.scriptLoaded = true;
  return true;
}

void DeliverSent() {
  State& s = S();
  while (!s.sent.empty()) {
    Sent m = s.sent.front();
    s.sent.pop_front();
    Send(m.hwnd, m.message, m.wParam, m.lParam);
  }
}

bool Matches(const MSG& m, HWND filter) { return filter == nullptr || m.hwnd == filter; }

// Retrieval updates the key state that TranslateMessage reads, as the original does.
void NoteRetrieved(const MSG& m) {
  State& s = S();
  if (m.message != WM_KEYDOWN && m.message != WM_KEYUP && m.message != WM_SYSKEYDOWN && m.message != WM_SYSKEYUP)
    return;
  bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  uint32_t lp = static_cast<uint32_t>(m.lParam);
  uint8_t dik = static_cast<uint8_t>(((lp >> 16) & 0x7F) | ((lp & (1u << 24)) ? 0x80 : 0));
  if (down && m.wParam == VK_CAPITAL && !(lp & (1u << 30))) s.capsLock = !s.capsLock;
  s.msgKeys[dik] = down;
}

bool TakeFrom(std::deque<MSG>& q, MSG* out, HWND filter, bool remove) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, filter)) continue;
    *out = *it;
    if (remove) {
      q.erase(it);
      NoteRetrieved(*out);
    }
    return true;
  }
  return false;
}

// WM_PAINT comes when nothing else waits. Taking it counts as painting, so a loop that only empties the
// queue cannot be held up by it.
bool TakePaint(MSG* out, HWND filter, bool remove) {
  for (auto& w : S().windows) {
    if (!w->needsPaint || !w->visible || w->minimised || (filter && filter != Handle(w.get()))) continue;
    *out = MakeMsg(Handle(w.get()), WM_PAINT, 0, 0);
    if (remove) w->needsPaint = false;
    return true;
  }
  return false;
}

bool Take(MSG* out, HWND filter, bool remove) {
  State& s = S();
  if (TakeFrom(s.posted, out, filter, remove)) return true;
  if (s.quitPending) {
    *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
    if (remove) s.quitPending = false;
    return true;
  }
  return TakeFrom(s.input, out, filter, remove) || TakePaint(out, filter, remove);
}

bool FilterSupported(HWND hwnd, UINT fmin, UINT fmax) {
  if (fmin == 0 && fmax == 0 && (hwnd == nullptr || Find(hwnd))) return true;
  if (!S().filterWarned) {
    std::fprintf(stderr, "window: message filters are not supported\n");
    S().filterWarned = true;
  }
  return false;
}

}  // namespace

// ---- Platform hooks ----

void PumpHostEvents() {
  Configure();
  State& s = S();
  if (g_signalClose) {
    g_signalClose = 0;
    RequestClose();
  }
  CatchUpWithDevice();
  if (s.headless) {
    DeliverScript(s.presented);
    if (s.sdlEvents) DrainSdlQueue();
    return;
  }
  if (s.sdlVideo) DrainSdlQueue();
}

void InjectHostEvent(const HostEvent& e) {
  Configure();
  Deliver(e);
}

const HostInputState& HostInput() { return S().raw; }

bool IsForeground(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->active && !w->minimised;
}

uint32_t DeactivationCount(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->deactivations : 0;
}

void SetExclusiveMouse(HWND hwnd, bool on) {
  State& s = S();
  s.exclusive = on;
  if (Window* w = Find(hwnd); w && w->sdl) SDL_SetWindowGrab(w->sdl, on ? SDL_TRUE : SDL_FALSE);
  ApplyCursor();
}

bool ExclusiveMouse() { return S().exclusive; }

int WindowScale(int usableW, int usableH, int width, int height) {
  if (width <= 0 || height <= 0) return 1;
  return std::max(1, std::min(usableW / width, usableH / height));
}

void OnFramePresented() {
  Configure();
  FrameDone();
}

namespace {

void FrameDone() {
  State& s = S();
  ++s.presented;
  if (s.headless) DeliverScript(s.presented);
  int limit = plat::env::FramesLimit();
  if (limit >= 0 && s.presented >= limit && !s.framesCloseSent) {
    s.framesCloseSent = true;
    RequestClose();
  }
}

// Frames the device counted since the last look, one at a time, so every frame's script lines and the
// frame limit apply in order.
void CatchUpWithDevice() {
  State& s = S();
  long frames = plat::gfx::FrameCount();
  if (frames < s.deviceFramesSeen) s.deviceFramesSeen = frames;  // the device's count was reset
  while (s.deviceFramesSeen < frames) {
    ++s.deviceFramesSeen;
    FrameDone();
  }
}

}  // namespace

long PresentedFrames() { return S().presented; }

SDL_Window* SdlWindowOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->sdl : nullptr;
}

bool Headless() {
  Configure();
  return S().headless;
}

void ResetForTests() {
  State& s = S();
  if (s.exclusive) SetExclusiveMouse(nullptr, false);
  for (auto& w : s.windows)
    if (w->sdl) SDL_DestroyWindow(w->sdl);
  bool sdlVideo = s.sdlVideo, sdlEvents = s.sdlEvents;
  SDL_Cursor* arrow = s.arrow;
  if (sdlEvents) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  s.~State();
  new (&s) State();
  s.sdlVideo = sdlVideo;
  s.sdlEvents = sdlEvents;
  s.arrow = arrow;
  g_signalClose = 0;
  plat::env::ResetForTests();
  SetUrlLauncher(nullptr);
}

}  // namespace plat::win

using namespace plat::win;

// ---- Module, class and window ----

HMODULE GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : reinterpret_cast<HMODULE>(&g_moduleTag); }

HICON LoadIconA(HINSTANCE, LPCSTR) { return nullptr; }  // the program carries no icon resources

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // System cursors come with a null instance; the program itself carries no cursor resources.
  if (instance == nullptr && name == IDC_ARROW) return reinterpret_cast<HCURSOR>(&g_arrowTag);
  return nullptr;
}

HGDIOBJ GetStockObject(int object) {
  return object == BLACK_BRUSH ? reinterpret_cast<HGDIOBJ>(&g_blackBrushTag) : nullptr;
}

int GetSystemMetrics(int index) {
  Configure();
  switch (index) {
    case SM_CXSCREEN:
      return ScreenW();
    case SM_CYSCREEN:
      return ScreenH();
    default:
      std::fprintf(stderr, "GetSystemMetrics(%d) is not supported\n", index);
      return 0;
  }
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  Configure();
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  State& s = S();
  for (const WindowClass& c : s.classes)
    if (lstrcmpiA(c.name.c_str(), wc->lpszClassName) == 0) return 0;  // already registered
  WindowClass c;
  c.name = wc->lpszClassName;
  c.wc = *wc;
  c.wc.lpszClassName = nullptr;
  s.classes.push_back(std::move(c));
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (!className) return FALSE;
  State& s = S();
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    if (lstrcmpiA(it->name.c_str(), className) != 0 || it->wc.hInstance != instance) continue;
    for (auto& w : s.windows)
      if (lstrcmpiA(w->className.c_str(), className) == 0) return FALSE;  // windows of the class remain
    s.classes.erase(it);
    return TRUE;
  }
  return FALSE;
}

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(&g_desktopTag); }

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU, HINSTANCE, LPVOID) {
  Configure();
  State& s = S();
  if (!className || width < 0 || height < 0) return nullptr;
  if (parent && parent != GetDesktopWindow()) {
    std::fprintf(stderr, "CreateWindowEx: child windows are not supported\n");
    return nullptr;
  }
  const WindowClass* cls = nullptr;
  for (const WindowClass& c : s.classes)
    if (lstrcmpiA(c.name.c_str(), className) == 0) cls = &c;
  if (!cls) return nullptr;

  auto w = std::make_unique<Window>();
  w->className = cls->name;
  w->proc = cls->wc.lpfnWndProc;
  w->classCursor = cls->wc.hCursor;
  w->style = style;
  w->x = x;
  w->y = y;
  w->w = width;
  w->h = height;
  if (s.headless) {
    if (!LoadScript() || !EnsureSdlEvents()) return nullptr;
    w->hostId = s.nextHeadlessId++;
    w->hostW = width;
    w->hostH = height;
  } else {
    if (!EnsureSdlVideo()) return nullptr;
    // The host's decorations lie outside the client area, so the client is the whole window. A framed
    // window can be resized and opens at the largest whole multiple of its size that the desktop holds.
    uint32_t flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP) {
      flags |= SDL_WINDOW_BORDERLESS;
    } else {
      flags |= SDL_WINDOW_RESIZABLE;
      SDL_Rect usable{};
      if (width > 0 && height > 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        w->scale = WindowScale(usable.w, usable.h, width, height);
    }
    w->sdl = SDL_CreateWindow(windowName ? windowName : "", x, y, std::max(width * w->scale, 1),
                              std::max(height * w->scale, 1), flags);
    if (!w->sdl) {
      std::fprintf(stderr, "CreateWindowEx: %s\n", SDL_GetError());
      return nullptr;
    }
    w->hostId = SDL_GetWindowID(w->sdl);
    SDL_StopTextInput();  // characters come from our own layout table
    s.capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    // Until the first pointer event the pointer is where the desktop has it.
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    const POINT origin = Origin(w.get());
    TrackPointer(w.get(), gx - origin.x, gy - origin.y);
  }
  InstallSignalHandlers();
  Window* raw = w.get();
  s.windows.push_back(std::move(w));
  if (style & WS_VISIBLE) {
    raw->visible = true;
    raw->needsPaint = true;
    SetActivation(raw, true, false, true);
  }
  return Handle(raw);
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  Send(hwnd, WM_DESTROY, 0, 0);
  State& s = S();
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  auto drop = [hwnd](std::deque<MSG>& q) {
    for (auto it = q.begin(); it != q.end();) it = it->hwnd == hwnd ? q.erase(it) : it + 1;
  };
  drop(s.posted);
  drop(s.input);
  for (auto it = s.sent.begin(); it != s.sent.end();) it = it->hwnd == hwnd ? s.sent.erase(it) : it + 1;
  for (auto it = s.windows.begin(); it != s.windows.end(); ++it)
    if (it->get() == w) {
      s.windows.erase(it);
      break;
    }
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (cmdShow != SW_SHOWDEFAULT && cmdShow != SW_SHOWNORMAL && cmdShow != SW_SHOW) {
    std::fprintf(stderr, "ShowWindow: command %d is not supported\n", cmdShow);
    return FALSE;
  }
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  if (!w->visible) w->needsPaint = true;
  w->visible = true;
  if (w->sdl) {
    SDL_ShowWindow(w->sdl);
    if (w->minimised) SDL_RestoreWindow(w->sdl);
    SDL_RaiseWindow(w->sdl);
  }
  // Activation is synchronous: the caller's message loop relies on it having happened.
  SetActivation(w, true, false, true);
  return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (w->needsPaint && w->visible && !w->minimised) Send(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// The client area is measured in the pixels of the picture shown in it, whatever the host window's size.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->w, w->h};
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  Window* w = Find(hwnd);
  if (!w || width < 0 || height < 0) return FALSE;
  w->x = x;
  w->y = y;
  w->w = width;
  w->h = height;
  w->hostW = width * w->scale;
  w->hostH = height * w->scale;
  if (w->sdl) {
    SDL_SetWindowPosition(w->sdl, x, y);
    SDL_SetWindowSize(w->sdl, std::max(w->hostW, 1), std::max(w->hostH, 1));
  }
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
  Window* w = Find(hwnd);
  if (!w || !p) return FALSE;
  const POINT origin = Origin(w);
  p->x -= origin.x;
  p->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
  Window* w = Find(hwnd);
  if (!w || !p) return FALSE;
  const POINT origin = Origin(w);
  p->x += origin.x;
  p->y += origin.y;
  return TRUE;
}

// ---- Messages ----

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg || !FilterSupported(hwnd, filterMin, filterMax)) return FALSE;
  PumpHostEvents();
  DeliverSent();
  return Take(msg, hwnd, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg || !FilterSupported(hwnd, filterMin, filterMax)) return -1;
  State& s = S();
  bool closeForced = false;
  for (;;) {
    PumpHostEvents();
    DeliverSent();
    if (Take(msg, hwnd, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (s.headless) {
      if (DeliverScript(-1)) continue;
      if (!closeForced) {
        // Nothing can ever arrive: close as a user would rather than wait for ever.
        std::fprintf(stderr, "window: waiting for input with no scripted input left; closing\n");
        closeForced = true;
        RequestClose();
        continue;
      }
      PostQuitMessage(0);
      continue;
    }
    if (!s.sdlVideo) {
      if (g_signalClose) continue;
      std::fprintf(stderr, "window: waiting for messages without any window\n");
      PostQuitMessage(0);
      continue;
    }
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, 50)) HandleInOrder(ev);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  State& s = S();
  bool shift = s.msgKeys[0x2A] || s.msgKeys[0x36];
  bool ctrl = s.msgKeys[0x1D] || s.msgKeys[0x9D];
  bool alt = s.msgKeys[0x38] || s.msgKeys[0xB8];
  if (ctrl && alt) return TRUE;  // the US layout has no AltGr characters
  char c = UsLayoutChar(static_cast<UINT>(msg->wParam), shift, s.capsLock, ctrl);
  if (c == 0) return TRUE;
  MSG ch = *msg;
  ch.message = m == WM_SYSKEYDOWN && alt ? WM_SYSCHAR : WM_CHAR;
  ch.wParam = static_cast<unsigned char>(c);
  s.posted.push_back(ch);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F1 + 3 && (static_cast<uint32_t>(lParam) & (1u << 29))) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && w->classCursor) SetCursor(w->classCursor);
      return FALSE;
    case WM_PAINT:
      w->needsPaint = false;  // painted: the window is valid again
      return 0;
    default:
      return 0;
  }
}

void PostQuitMessage(int exitCode) {
  State& s = S();
  s.quitPending = true;
  s.quitCode = exitCode;
}

// ---- Pointer ----

int ShowCursor(BOOL show) {
  State& s = S();
  s.showCount += show ? 1 : -1;
  ApplyCursor();
  return s.showCount;
}

HCURSOR SetCursor(HCURSOR cursor) {
  State& s = S();
  HCURSOR previous = s.cursor;
  s.cursor = cursor;
  ApplyCursor();
  return previous;
}

// Where the last pointer event put the pointer: read from the same events as the buttons, so a press is
// always seen where it happened.
BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  *p = S().pointer;
  return TRUE;
}

namespace plat::win {

bool CursorShown() {
  State& s = S();
  return s.showCount >= 0 && s.cursor != nullptr;
}

int CursorCount() { return S().showCount; }

}  // namespace plat::win
