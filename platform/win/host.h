// The window layer's side towards the rest of the platform: the host event pump, the raw keyboard and
// mouse state the input devices read, the presenter's hooks, the scripted input of headless runs and the
// key tables.
//
// Everything the host reports reaches the game as an SDL event handled in one place: in a real window SDL
// delivers them, headless the script's lines (and tests' injected events) are pushed into SDL's event queue
// as the same events. Pointer positions come from those events in window pixels and are mapped into the
// picture the device shows (client coordinates are the picture's pixels at every window size).
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/win.h"

struct SDL_Window;

namespace plat::win {

// One thing the host (SDL, the input script or a test) reports.
struct HostEvent {
  enum class Kind { Key, MouseMove, MouseTo, MouseButton, MouseWheel, Focus, Minimise, Restore, Close };
  Kind kind = Kind::Key;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  bool down = false;    // Key, MouseButton; Focus: gained
  bool repeat = false;  // Key: auto-repeat of a held key
  int button = 0;       // 0 left, 1 right, 2 middle, 3..7 extra
  int x = 0, y = 0;     // MouseMove: relative; MouseTo: client position; MouseWheel: y in notches
};

// Polls the host (SDL events, signals; headless: the script up to the current frame) and turns what
// arrived into posted and pending sent messages and into the raw input state. Sent messages reach the
// window procedure only inside PeekMessage/GetMessage, as on the original platform.
void PumpHostEvents();

// Pushes one event into SDL's queue as the host would report it now, then handles the queue (the script
// and tests use this). Pointer positions are client coordinates of the main window.
void InjectHostEvent(const HostEvent& e);

// Keyboard and mouse as the devices see them: keys by DIK code (0x80 while down), motion totals in client
// pixels that only grow (devices read differences), buttons (0x80 while down), and how often each key and
// button has changed, so a device read after a press and its release can still report the press.
struct HostInputState {
  uint8_t keys[256] = {};
  int64_t motionX = 0, motionY = 0, motionZ = 0;
  uint8_t buttons[8] = {};
  uint32_t keyChanges[256] = {};
  uint32_t buttonChanges[8] = {};
};
const HostInputState& HostInput();

// The window has the keyboard focus and is not minimised.
bool IsForeground(HWND hwnd);
// Grows every time the window loses the foreground; a foreground device acquired before a change is lost.
uint32_t DeactivationCount(HWND hwnd);
// Pointer hidden and kept inside the window (an exclusive mouse). Its position still follows the host
// pointer, so absolute pointing devices (tablets, remote desktops, XTest) work as a mouse does.
void SetExclusiveMouse(HWND hwnd, bool on);

// The whole multiple of width x height a new window opens at: the largest that fits the usable area of
// the desktop, 1 when nothing larger fits.
int WindowScale(int usableW, int usableH, int width, int height);

// Frames. Every pump reads the device's frame count (plat::gfx::FrameCount: frames presented, and frames
// that found the device lost and presented nothing) and takes each new frame in turn: the headless
// script moves on to it, and BRINDLEMOOR_FRAMES closes the window normally once that many frames went
// by. OnFramePresented takes one frame the same way for a presenter outside the device (and for tests).
// The window layer gives the device its host-window hooks (plat::gfx::SetHostWindowHooks) on its first
// use.
void OnFramePresented();
long PresentedFrames();
// The host window behind a window handle; null headless or for an unknown handle.
SDL_Window* SdlWindowOf(HWND hwnd);

// Scripted input (BRINDLEMOOR_INPUT), one event a line:
//   FRAME key down|up NAME        NAME: an SDL scancode name ("A", "Escape", "Left Shift"), any case
//   FRAME text STRING             printable ASCII typed on the US layout (key down/up, shift as needed)
//   FRAME mouse move DX DY | mouse to X Y | mouse down|up BUTTON (left, right, middle or 0..7)
//   FRAME focus lost|gained | minimise | restore | close
// Blank lines and lines starting with '#' are skipped. Events of one frame keep their order; a down and
// an up in one frame still reach the devices as a press (down at the next read, up at the one after).
// FRAME counts frames as the device does: a frame that finds the device lost (full screen without the
// focus) presents nothing and still counts, so a script goes on through a lost device and its reset.
// While the window is minimised no frame runs; the wait for messages then takes the next line's events
// at once.
struct ScriptEvent {
  long frame = 0;
  HostEvent event;
};
// False with a message naming the line when any line is malformed.
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>& out, std::string& error);

// Keys: every SDL scancode with its DIK code (the set-1 scan code, 0x80 for extended keys) and its
// virtual key; both 0 for keys the original keyboard does not have.
struct KeyCodes {
  uint8_t dik = 0;
  uint8_t vk = 0;
};
KeyCodes KeyOf(SDL_Scancode sc);
// The US layout: the character a virtual key types, 0 for none.
char UsLayoutChar(UINT vk, bool shift, bool capsLock, bool ctrl);
// The key (and shift) that types an ASCII character on the US layout; nullopt when none does.
struct TypedKey {
  SDL_Scancode scancode;
  bool shift;
};
std::optional<TypedKey> KeyForChar(char c);

// The http or https address of a ".url" shortcut's [InternetShortcut] URL= line, when it is one a browser
// may safely be given: printable ASCII without blanks, a host, at most 2048 characters.
std::optional<std::string> ShortcutUrl(std::string_view fileText);
// Tests: replace what ShellExecute does with a checked address or page path (default: xdg-open; headless:
// print it).
using UrlLauncher = bool (*)(const std::string& url);
void SetUrlLauncher(UrlLauncher launcher);

// Tests: destroy every window and class, empty the queues, forget the environment.
void ResetForTests();

}  // namespace plat::win
