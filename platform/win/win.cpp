// Windows and messages over SDL2, or a virtual window when headless.
//
// Message order follows the original platform: messages sent from outside the window procedure (activation
// from the host, the pointer's WM_SETCURSOR) wait until the thread asks for messages; PeekMessage and
// GetMessage first deliver them, then return posted messages (close requests, characters from
// TranslateMessage), then WM_QUIT once nothing else is posted, then keyboard input.
#include <SDL2/SDL.h>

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

struct WindowClass {
  std::string name;
  WNDCLASSA wc{};
};

struct Window {
  std::string className;
  WNDPROC proc = nullptr;
  HCURSOR classCursor = nullptr;
  DWORD style = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
  bool active = false;
  bool minimised = false;
  uint32_t deactivations = 0;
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
  std::deque<Sent> sent;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  bool quitPending = false;
  int quitCode = 0;
  HostInputState raw;
  bool msgKeys[256] = {};  // keys by DIK code as the retrieved key messages left them
  bool capsLock = false;
  int showCount = 0;
  HCURSOR cursor = reinterpret_cast<HCURSOR>(&g_arrowTag);
  POINT pointer{kVirtualScreenW / 2, kVirtualScreenH / 2};  // headless pointer, screen coordinates
  long presented = 0;
  long deviceFramesSeen = 0;  // the device's own count when we last looked
  bool framesCloseSent = false;
  std::vector<ScriptEvent> script;
  size_t scriptNext = 0;
  bool scriptLoaded = false;
  bool sdlVideo = false;
  SDL_Cursor* arrow = nullptr;
  bool relative = false;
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

bool ClientSize(HWND hwnd, int* width, int* height) {
  RECT rc{};
  if (!GetClientRect(hwnd, &rc) || !width || !height) return false;
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  return true;
}

void Configure() {
  State& s = S();
  if (s.configured) return;
  s.configured = true;
  s.headless = plat::env::Headless();
  s.deviceFramesSeen = plat::gfx::PresentedFrameCount();
  plat::SetSleepPump(&PumpHostEvents);
  plat::gfx::HostWindowHooks hooks;
  hooks.sdlWindow = &SdlWindowOf;
  hooks.isActive = &IsForeground;
  hooks.clientSize = &ClientSize;
  plat::gfx::SetHostWindowHooks(hooks);
}

bool EnsureSdlVideo() {
  State& s = S();
  if (s.sdlVideo) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM close the window through our handler
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window: no video: %s\n", SDL_GetError());
    return false;
  }
  s.sdlVideo = true;
  s.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  return true;
}

Window* Find(HWND h) {
  for (auto& w : S().windows)
    if (reinterpret_cast<HWND>(w.get()) == h) return w.get();
  return nullptr;
}

Window* FindSdl(uint32_t windowId) {
  for (auto& w : S().windows)
    if (w->sdl && SDL_GetWindowID(w->sdl) == windowId) return w.get();
  return nullptr;
}

HWND Handle(Window* w) { return reinterpret_cast<HWND>(w); }

Window* ActiveWindow() {
  for (auto& w : S().windows)
    if (w->active) return w.get();
  return nullptr;
}

Window* MainWindow() { return S().windows.empty() ? nullptr : S().windows.front().get(); }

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
  POINT p{};
  GetCursorPos(&p);
  m.pt = p;
  return m;
}

void ApplyCursor() {
  State& s = S();
  if (!s.sdlVideo) return;
  bool visible = s.showCount >= 0 && s.cursor != nullptr;
  if (visible && s.arrow) SDL_SetCursor(s.arrow);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Changes the activation state; the WM_ACTIVATE goes to the procedure now (synchronous) or with the next
// message request.
void SetActivation(Window* w, bool active, bool minimised, bool synchronous) {
  if (w->active == active && w->minimised == minimised) return;
  if (w->active && !active) {
    ++w->deactivations;
    // The original platform clears its key state for a window that loses the keyboard.
    std::memset(S().raw.keys, 0, sizeof(S().raw.keys));
  }
  // Keys released while another window had the keyboard sent this one no key-up; start afresh.
  if (active && !w->active) std::memset(S().msgKeys, 0, sizeof(S().msgKeys));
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

bool AltDown() { return S().raw.keys[0x38] || S().raw.keys[0xB8]; }
bool CtrlDown() { return S().raw.keys[0x1D] || S().raw.keys[0x9D]; }

void KeyEvent(SDL_Scancode sc, bool down, bool repeat) {
  State& s = S();
  KeyCodes k = KeyOf(sc);
  if (k.dik == 0) return;
  bool altBefore = AltDown();
  s.raw.keys[k.dik] = down ? 0x80 : 0;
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

void PointerEvent(Window* w, UINT mouseMessage) {
  if (!w || !w->visible) return;
  Sent m{Handle(w), WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle(w)),
         static_cast<LPARAM>(MAKEWPARAM(HTCLIENT, static_cast<WORD>(mouseMessage)))};
  std::deque<Sent>& q = S().sent;
  // Moves between two message requests need the pointer's shape set only once.
  if (!q.empty() && q.back().hwnd == m.hwnd && q.back().message == m.message && q.back().lParam == m.lParam) return;
  q.push_back(m);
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

void MovePointer(int dx, int dy) {
  State& s = S();
  s.raw.motionX += dx;
  s.raw.motionY += dy;
  if (!s.headless) return;
  s.pointer.x = std::max(0, std::min(kVirtualScreenW - 1, static_cast<int>(s.pointer.x) + dx));
  s.pointer.y = std::max(0, std::min(kVirtualScreenH - 1, static_cast<int>(s.pointer.y) + dy));
}

void ApplyEvent(const HostEvent& e) {
  State& s = S();
  Window* main = MainWindow();
  switch (e.kind) {
    case HostEvent::Kind::Key:
      KeyEvent(e.scancode, e.down, e.repeat);
      break;
    case HostEvent::Kind::MouseMove:
      MovePointer(e.x, e.y);
      PointerEvent(main, WM_MOUSEMOVE);
      break;
    case HostEvent::Kind::MouseTo: {
      POINT now{};
      GetCursorPos(&now);
      POINT target{e.x, e.y};
      if (main) ClientToScreen(Handle(main), &target);
      MovePointer(target.x - now.x, target.y - now.y);
      PointerEvent(main, WM_MOUSEMOVE);
      break;
    }
    case HostEvent::Kind::MouseButton:
      if (e.button >= 0 && e.button < 8) s.raw.buttons[e.button] = e.down ? 0x80 : 0;
      if (e.down) PointerEvent(main, WM_LBUTTONDOWN);
      break;
    case HostEvent::Kind::MouseWheel:
      s.raw.motionZ += static_cast<int64_t>(e.y) * 120;  // one notch is WHEEL_DELTA
      break;
    case HostEvent::Kind::Focus:
      if (main && !main->minimised) SetActivation(main, e.down, false, false);
      break;
    case HostEvent::Kind::Minimise:
      if (main) SetActivation(main, false, true, false);
      break;
    case HostEvent::Kind::Restore:
      if (main) SetActivation(main, true, false, false);
      break;
    case HostEvent::Kind::Close:
      RequestClose();
      break;
  }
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
      return -1;
  }
}

void HandleSdlEvent(const SDL_Event& ev) {
  HostEvent e;
  switch (ev.type) {
    case SDL_QUIT:
      RequestClose();
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.kind = HostEvent::Kind::Key;
      e.scancode = ev.key.keysym.scancode;
      e.down = ev.type == SDL_KEYDOWN;
      e.repeat = ev.key.repeat != 0;
      ApplyEvent(e);
      return;
    case SDL_MOUSEMOTION:
      MovePointer(ev.motion.xrel, ev.motion.yrel);
      PointerEvent(FindSdl(ev.motion.windowID), WM_MOUSEMOVE);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = SdlButton(ev.button.button);
      if (b < 0) return;
      S().raw.buttons[b] = ev.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
      if (ev.type == SDL_MOUSEBUTTONDOWN) PointerEvent(FindSdl(ev.button.windowID), WM_LBUTTONDOWN);
      return;
    }
    case SDL_MOUSEWHEEL:
      S().raw.motionZ += static_cast<int64_t>(ev.wheel.y) * 120;
      return;
    case SDL_WINDOWEVENT: {
      Window* w = FindSdl(ev.window.windowID);
      if (!w) return;
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestClose();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!w->minimised) SetActivation(w, true, false, false);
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
          break;
        case SDL_WINDOWEVENT_MOVED:
          w->x = ev.window.data1;
          w->y = ev.window.data2;
          break;
        default:
          break;
      }
      return;
    }
    default:
      return;
  }
}

// Headless: events whose frame has been reached. `upTo` < 0 takes the next frame's events whatever it is
// (a GetMessage wait lets scripted time move on while no frames run).
bool DeliverScript(long upTo) {
  State& s = S();
  if (s.scriptNext >= s.script.size()) return false;
  long limit = upTo < 0 ? s.script[s.scriptNext].frame : upTo;
  bool any = false;
  while (s.scriptNext < s.script.size() && s.script[s.scriptNext].frame <= limit) {
    ApplyEvent(s.script[s.scriptNext++].event);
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

bool Take(MSG* out, HWND filter, bool remove) {
  State& s = S();
  if (TakeFrom(s.posted, out, filter, remove)) return true;
  if (s.quitPending) {
    *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
    if (remove) s.quitPending = false;
    return true;
  }
  return TakeFrom(s.input, out, filter, remove);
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
    return;
  }
  if (!s.sdlVideo) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) HandleSdlEvent(ev);
}

void InjectHostEvent(const HostEvent& e) {
  Configure();
  ApplyEvent(e);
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

void SetRelativeMouse(HWND, bool on) {
  State& s = S();
  s.relative = on;
  if (s.sdlVideo) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

bool RelativeMouse() { return S().relative; }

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

// Frames the device presented since the last look, one at a time, so every frame's script lines and the
// frame limit apply in order.
void CatchUpWithDevice() {
  State& s = S();
  long frames = plat::gfx::PresentedFrameCount();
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
  if (s.relative && s.sdlVideo) SDL_SetRelativeMouseMode(SDL_FALSE);
  for (auto& w : s.windows)
    if (w->sdl) SDL_DestroyWindow(w->sdl);
  bool sdlVideo = s.sdlVideo;
  SDL_Cursor* arrow = s.arrow;
  s.~State();
  new (&s) State();
  s.sdlVideo = sdlVideo;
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
    if (!LoadScript()) return nullptr;
  } else {
    if (!EnsureSdlVideo()) return nullptr;
    // The host's decorations lie outside the client area, so the client is the whole window.
    uint32_t flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    w->sdl = SDL_CreateWindow(windowName ? windowName : "", x, y, std::max(width, 1), std::max(height, 1), flags);
    if (!w->sdl) {
      std::fprintf(stderr, "CreateWindowEx: %s\n", SDL_GetError());
      return nullptr;
    }
    SDL_StopTextInput();  // characters come from our own layout table
    s.capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
  }
  InstallSignalHandlers();
  Window* raw = w.get();
  s.windows.push_back(std::move(w));
  if (style & WS_VISIBLE) {
    raw->visible = true;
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

BOOL UpdateWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  int cw = w->w, ch = w->h;
  if (w->sdl) SDL_GetWindowSize(w->sdl, &cw, &ch);
  *rect = RECT{0, 0, cw, ch};
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  Window* w = Find(hwnd);
  if (!w || width < 0 || height < 0) return FALSE;
  w->x = x;
  w->y = y;
  w->w = width;
  w->h = height;
  if (w->sdl) {
    SDL_SetWindowPosition(w->sdl, x, y);
    SDL_SetWindowSize(w->sdl, std::max(width, 1), std::max(height, 1));
  }
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
  Window* w = Find(hwnd);
  if (!w || !p) return FALSE;
  int x = w->x, y = w->y;
  if (w->sdl) SDL_GetWindowPosition(w->sdl, &x, &y);
  p->x -= x;
  p->y -= y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
  Window* w = Find(hwnd);
  if (!w || !p) return FALSE;
  int x = w->x, y = w->y;
  if (w->sdl) SDL_GetWindowPosition(w->sdl, &x, &y);
  p->x += x;
  p->y += y;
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
    if (SDL_WaitEventTimeout(&ev, 50)) HandleSdlEvent(ev);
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

BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  State& s = S();
  if (!s.headless && s.sdlVideo) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *p = POINT{x, y};
    return TRUE;
  }
  *p = s.pointer;
  return TRUE;
}

namespace plat::win {

bool CursorShown() {
  State& s = S();
  return s.showCount >= 0 && s.cursor != nullptr;
}

int CursorCount() { return S().showCount; }

}  // namespace plat::win
