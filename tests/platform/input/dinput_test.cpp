/*
 * Feeds made-up host events into the window layer and reads them back through DirectInput keyboard
 * and mouse devices, after checking the scancode table on its own. The fixture builds a window,
 * the interface and both devices with their data formats; a test then acquires a device, injects
 * events, reads the state and ends the frame with OnFramePresented. Activation changes also need
 * Pump, which delivers the window messages. A derived fixture takes its events from a script file
 * instead.
 */
#include "platform/input/dinput.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/input/keymap.h"
#include "platform/win/host.h"
#include "platform/win/internal.h"
#include "platform/win/win.h"

namespace {

using plat::win::HostEvent;

TEST(ScancodeTable, KeysReadAsTheirDikCodes) {
  struct Case {
    SDL_Scancode sc;
    BYTE dik;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
      {SDL_SCANCODE_1, DIK_1},
      {SDL_SCANCODE_0, DIK_0},
      {SDL_SCANCODE_A, DIK_A},
      {SDL_SCANCODE_Q, DIK_Q},
      {SDL_SCANCODE_Z, DIK_Z},
      {SDL_SCANCODE_M, DIK_M},
      {SDL_SCANCODE_RETURN, DIK_RETURN},
      {SDL_SCANCODE_SPACE, DIK_SPACE},
      {SDL_SCANCODE_BACKSPACE, DIK_BACK},
      {SDL_SCANCODE_TAB, DIK_TAB},
      {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
      {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
      {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
      {SDL_SCANCODE_LALT, DIK_LMENU},
      {SDL_SCANCODE_RALT, DIK_RMENU},
      {SDL_SCANCODE_F1, DIK_F1},
      {SDL_SCANCODE_F10, DIK_F10},
      {SDL_SCANCODE_F11, DIK_F11},
      {SDL_SCANCODE_F12, DIK_F12},
      {SDL_SCANCODE_UP, DIK_UP},
      {SDL_SCANCODE_DOWN, DIK_DOWN},
      {SDL_SCANCODE_LEFT, DIK_LEFT},
      {SDL_SCANCODE_RIGHT, DIK_RIGHT},
      {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
      {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
      {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
      {SDL_SCANCODE_GRAVE, DIK_GRAVE},
      {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
      {SDL_SCANCODE_DELETE, DIK_DELETE},
      {SDL_SCANCODE_PAUSE, DIK_PAUSE},
      {SDL_SCANCODE_LGUI, DIK_LWIN},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::input::DikFromScancode(c.sc), c.dik) << SDL_GetScancodeName(c.sc);
  // Valid scancodes end one below SDL_NUM_SCANCODES, so that value is the first one past the
  // table; it must give 0 like the negative and the huge one.
  for (int outside : {-1, 0, static_cast<int>(SDL_NUM_SCANCODES), 100000})
    EXPECT_EQ(plat::input::DikFromScancode(outside), 0);
}

TEST(ScancodeTable, DistinctKeysReadAsDistinctCodes) {
  // Pairs that are one key under two names on the host side.
  const std::multimap<BYTE, SDL_Scancode> allowed = {{DIK_BACKSLASH, SDL_SCANCODE_NONUSHASH},
                                                     {DIK_MUTE, SDL_SCANCODE_MUTE}};
  // Holds the first scancode seen for each DIK code.
  std::map<BYTE, int> owner;
  int mapped = 0;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    BYTE dik = plat::input::DikFromScancode(sc);
    // Zero means no mapping and is shared by many scancodes, so it must not count as a clash.
    if (dik == 0) continue;
    ++mapped;
    // When the code is taken, emplace leaves the earlier entry alone, so it->second is the
    // scancode that came first.
    auto [it, fresh] = owner.emplace(dik, sc);
    if (fresh) continue;
    bool ok = false;
    // The permitted alias may be either of the two, because scancode order decides which one
    // became the owner.
    for (auto [a, b] = allowed.equal_range(dik); a != b; ++a) ok |= a->second == sc || a->second == it->second;
    EXPECT_TRUE(ok) << "DIK " << int(dik) << " for scancodes " << it->second << " and " << sc;
  }
  // A table that had lost its entries would pass the loop without a single clash; this floor
  // catches that.
  EXPECT_GT(mapped, 120);
}

class Devices : public ::testing::Test {
 protected:
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

  void SetUp() override {
    // Set before the reset and the window creation, so that both run with it.
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::win::ResetForTests();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "Devices";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "Devices", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    // A foreground device can be acquired only while its window is active, so the window has to be
    // shown first.
    ShowWindow(hwnd_, SW_SHOWDEFAULT);
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&di_), nullptr),
              DI_OK);
    ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr), DI_OK);
    ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &mouse_, nullptr), DI_OK);
    ASSERT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(mouse_->SetDataFormat(&c_dfDIMouse2), DI_OK);
    // The mouse gets no level here; tests that depend on one set it themselves before acquiring.
    ASSERT_EQ(keyboard_->SetCooperativeLevel(hwnd_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  }
  // This also runs when an ASSERT in SetUp stopped early, so each pointer may still be null.
  void TearDown() override {
    if (keyboard_) keyboard_->Release();
    if (mouse_) mouse_->Release();
    if (di_) di_->Release();
    plat::win::ResetForTests();
  }

  // The meaning of x and y depends on the kind: relative steps for MouseMove, a position for
  // MouseTo, wheel notches in y for MouseWheel. For Focus, down tells whether the window gains or
  // loses activation.
  static void Inject(HostEvent::Kind kind, int x = 0, int y = 0, bool down = false, int button = 0) {
    HostEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.down = down;
    e.button = button;
    plat::win::InjectHostEvent(e);
  }
  static void Key(SDL_Scancode sc, bool down) {
    HostEvent e;
    e.kind = HostEvent::Kind::Key;
    e.scancode = sc;
    e.down = down;
    plat::win::InjectHostEvent(e);
  }
  // Empties the queue without waiting. A null window takes the messages of the whole thread.
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  // The 0xCC filling makes a field the device failed to write show up as non-zero. A successful
  // read also uses up the motion gathered so far, so calling this twice gives different results.
  DIMOUSESTATE2 ReadMouse(HRESULT expected = DI_OK) {
    DIMOUSESTATE2 s;
    std::memset(&s, 0xCC, sizeof(s));
    EXPECT_EQ(mouse_->GetDeviceState(sizeof(s), &s), expected);
    return s;
  }

  HWND hwnd_ = nullptr;
  // Each of the three pointers owns one reference, which TearDown gives back.
  IDirectInput8A* di_ = nullptr;
  IDirectInputDevice8A* keyboard_ = nullptr;
  IDirectInputDevice8A* mouse_ = nullptr;
};

TEST_F(Devices, CreationChecksItsArguments) {
  // Starts as a non-null dummy, so that a failed call is seen to clear it.
  void* out = reinterpret_cast<void*>(1);
  HINSTANCE inst = GetModuleHandleA(nullptr);
  EXPECT_EQ(DirectInput8Create(inst, 0x0700, IID_IDirectInput8A, &out, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(DirectInput8Create(inst, 0x0900, IID_IDirectInput8A, &out, nullptr), DIERR_BETADIRECTINPUTVERSION);
  EXPECT_EQ(DirectInput8Create(inst, DIRECTINPUT_VERSION, IID_IUnknown, &out, nullptr), DIERR_NOINTERFACE);
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(DirectInput8Create(inst, DIRECTINPUT_VERSION, IID_IDirectInput8A, nullptr, nullptr), DIERR_INVALIDPARAM);
  IDirectInputDevice8A* dev = reinterpret_cast<IDirectInputDevice8A*>(1);
  // The id of an interface is not the id of a device, so nothing can be created from it, and dev
  // must come back null.
  EXPECT_EQ(di_->CreateDevice(IID_IDirectInput8A, &dev, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(dev, nullptr);
  // Each device accepts only the format of its own kind, and the formats set by the fixture stay
  // the ones the other tests need.
  EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse_->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
}

// Valid flags hold exactly one of exclusive and nonexclusive, exactly one of foreground and
// background, and no other bit. Exclusive with background is well formed but refused as
// unsupported.
TEST_F(Devices, CooperativeLevelsMustBeOneOfEachPair) {
  struct Case {
    DWORD flags;
    // Chooses the device that gets the call: true for the keyboard, false for the mouse.
    bool keyboard;
    HRESULT expected;
  };
  const Case cases[] = {
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, false, DI_OK},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND, false, DI_OK},
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, true, DI_OK},
      {DISCL_EXCLUSIVE | DISCL_BACKGROUND, true, DIERR_UNSUPPORTED},
      {DISCL_FOREGROUND, false, DIERR_INVALIDPARAM},
      {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, false, DIERR_INVALIDPARAM},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, false, DIERR_INVALIDPARAM},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x100, false, DIERR_INVALIDPARAM},
  };
  for (const Case& c : cases)
    EXPECT_EQ((c.keyboard ? keyboard_ : mouse_)->SetCooperativeLevel(hwnd_, c.flags), c.expected) << c.flags;
  // The address of a member is not null but is no window either, so the handle must be looked up
  // and not just compared with null.
  EXPECT_EQ(mouse_->SetCooperativeLevel(reinterpret_cast<HWND>(&hwnd_), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
            DIERR_INVALIDHANDLE);
  // Level and format are fixed while the device is acquired; even setting the same values again is
  // refused.
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  EXPECT_EQ(keyboard_->SetCooperativeLevel(hwnd_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
  EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
}

TEST_F(Devices, KeyboardStateIsExactlyHighBitOrZero) {
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  // Acquiring a device that is already held changes nothing and has its own result code, which is
  // not DI_OK.
  EXPECT_EQ(keyboard_->Acquire(), DI_NOEFFECT);
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_RCTRL, true);
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, false);
  BYTE keys[256];
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);  // A's press holds for this frame
  // The tap on A is over once the frame ends, while Escape and right Ctrl are still held.
  plat::win::OnFramePresented();
  // Refilling with 0x55 proves that the device writes all 256 bytes, including those of keys that
  // are up.
  std::memset(keys, 0x55, sizeof(keys));
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  for (int i = 0; i < 256; ++i) {
    BYTE want = (i == DIK_ESCAPE || i == DIK_RCONTROL) ? 0x80 : 0;
    EXPECT_EQ(keys[i], want) << i;
  }
}

// A failed read must not leave old bytes in the caller's buffer, since a caller that ignores the
// result would take them for held keys.
TEST_F(Devices, ReadsThatCannotSucceedFailAndZeroFill) {
  BYTE keys[256];
  std::memset(keys, 0x55, sizeof(keys));
  // Pressed while the device is not acquired, so it must not show in the zeroed buffer.
  Key(SDL_SCANCODE_B, true);
  EXPECT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
  for (BYTE b : keys) ASSERT_EQ(b, 0);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  // The size has to match the format, which is 256 bytes for the keyboard.
  EXPECT_EQ(keyboard_->GetDeviceState(100, keys), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard_->GetDeviceState(sizeof(keys), nullptr), DIERR_INVALIDPARAM);
  // A new device has no data format yet, and without one it cannot be acquired.
  IDirectInputDevice8A* unformatted = nullptr;
  ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &unformatted, nullptr), DI_OK);
  EXPECT_EQ(unformatted->Acquire(), DIERR_INVALIDPARAM);
  unformatted->Release();
}

TEST_F(Devices, MouseMotionAccumulatesSinceTheLastRead) {
  ASSERT_EQ(mouse_->SetCooperativeLevel(hwnd_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  Inject(HostEvent::Kind::MouseMove, 50, 50);  // before the acquisition: not reported
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  // The two moves add up to 3 + 2 = 5 and 4 - 1 = 3. The wheel reports 120 for each notch, so -2
  // becomes -240.
  Inject(HostEvent::Kind::MouseMove, 3, 4);
  Inject(HostEvent::Kind::MouseMove, 2, -1);
  Inject(HostEvent::Kind::MouseWheel, 0, -2);
  Inject(HostEvent::Kind::MouseButton, 0, 0, true, 0);
  Inject(HostEvent::Kind::MouseButton, 0, 0, true, 1);
  Inject(HostEvent::Kind::MouseButton, 0, 0, false, 1);
  DIMOUSESTATE2 s = ReadMouse();
  EXPECT_EQ(s.lX, 5);
  EXPECT_EQ(s.lY, 3);
  EXPECT_EQ(s.lZ, -240);
  EXPECT_EQ(s.rgbButtons[0], 0x80);
  // No frame passes between the two reads: the read itself clears the motion.
  s = ReadMouse();
  EXPECT_EQ(s.lX, 0);
  EXPECT_EQ(s.lY, 0);
  EXPECT_EQ(s.lZ, 0);
  EXPECT_EQ(s.rgbButtons[0], 0x80) << "buttons are state, not motion";
}

TEST_F(Devices, KeyPressesBetweenTwoFramesAreKept) {
  // What each frame's reads report after the host events before them; a press released before the next
  // frame still reads down through one frame, and the same for a held key let go and pressed again.
  struct Case {
    const char* name;
    std::vector<std::vector<bool>> between;  // host states reported before each frame
    // Must be as long as between, as both are indexed by the same frame number.
    std::vector<bool> reads;
  };
  const Case cases[] = {
      {"press and release", {{true, false}, {}, {}}, {true, false, false}},
      {"held across frames", {{true}, {}, {false}}, {true, true, false}},
      {"let go and pressed again", {{true}, {false, true}, {}}, {true, false, true}},
      {"two taps read as one", {{true, false, true, false}, {}}, {true, false}},
      {"tap, then a held press", {{true, false}, {true}, {}}, {true, true, true}},
  };
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  BYTE keys[256];
  // In "let go and pressed again" the key is held in frame 0. Before frame 1 it goes up and down,
  // so frame 1 reads up to make the release visible, and frame 2 reads down without any new event.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      for (bool down : c.between[i]) Key(SDL_SCANCODE_SPACE, down);
      // A frame may read a device twice: both reads agree.
      for (int twice = 0; twice < 2; ++twice) {
        // The state may move on only when a frame is presented, so a second read in the same frame
        // must not use up a tap.
        ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
        EXPECT_EQ(keys[DIK_SPACE], c.reads[i] ? 0x80 : 0) << "frame " << i << " read " << twice;
      }
      plat::win::OnFramePresented();
    }
    Key(SDL_SCANCODE_SPACE, false);  // the next case starts with the key up
    // One more read and frame let this release be reported, so that nothing is carried over into
    // the next case.
    keyboard_->GetDeviceState(sizeof(keys), keys);
    plat::win::OnFramePresented();
  }
  // A press made before the acquisition is no press the device owes.
  ASSERT_EQ(keyboard_->Unacquire(), DI_OK);
  // This tap falls between Unacquire and Acquire, so it must be forgotten and not delivered late.
  Key(SDL_SCANCODE_SPACE, true);
  Key(SDL_SCANCODE_SPACE, false);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_SPACE], 0);
}

TEST_F(Devices, ClicksBetweenTwoFramesReachTheMouseAChangeAFrameWhereTheyHappened) {
  ASSERT_EQ(mouse_->SetCooperativeLevel(hwnd_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  // Two quick clicks and a move away, all reported before one frame, as a tool sends them.
  Inject(HostEvent::Kind::MouseTo, 100, 100);
  // Press and release come with no frame between them; without queueing, the button would never
  // read down.
  Inject(HostEvent::Kind::MouseButton, 0, 0, true, 0);
  Inject(HostEvent::Kind::MouseButton, 0, 0, false, 0);
  Inject(HostEvent::Kind::MouseTo, 300, 200);
  Inject(HostEvent::Kind::MouseButton, 0, 0, true, 0);
  Inject(HostEvent::Kind::MouseButton, 0, 0, false, 0);
  Inject(HostEvent::Kind::MouseTo, 500, 500);
  // What one frame must see: the left button from the device and the cursor position from the
  // window layer, which have to match each other.
  struct Read {
    bool down;
    POINT at;
  };
  // The press is held back to one frame and its release to the next, and the move to (300, 200)
  // waits for both. Otherwise the first click would appear to happen at the second place. The last
  // move gets a frame of its own.
  const Read frames[] = {
      {true, {100, 100}}, {false, {100, 100}}, {true, {300, 200}}, {false, {300, 200}}, {false, {500, 500}}};
  for (const Read& want : frames) {
    EXPECT_EQ(ReadMouse().rgbButtons[0], want.down ? 0x80 : 0);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, want.at.x);
    EXPECT_EQ(p.y, want.at.y);
    plat::win::OnFramePresented();
  }
  // A click made during frames that read no mouse (a loading screen) still reads down once.
  Inject(HostEvent::Kind::MouseButton, 0, 0, true, 0);
  Inject(HostEvent::Kind::MouseButton, 0, 0, false, 0);
  for (int i = 0; i < 3; ++i) plat::win::OnFramePresented();
  EXPECT_EQ(ReadMouse().rgbButtons[0], 0x80);
  // The release follows once the frame that read the press is over.
  plat::win::OnFramePresented();
  EXPECT_EQ(ReadMouse().rgbButtons[0], 0);
}

TEST_F(Devices, ForegroundDevicesFollowTheWindowsActivation) {
  ASSERT_EQ(mouse_->SetCooperativeLevel(hwnd_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  // Here false means that the window loses activation. The messages this causes have to be pumped
  // before the read.
  Inject(HostEvent::Kind::Focus, 0, 0, false);
  Pump();
  // The loss is reported once as DIERR_INPUTLOST; after that the device simply counts as not
  // acquired, and the state is zero filled.
  ReadMouse(DIERR_INPUTLOST);
  DIMOUSESTATE2 s = ReadMouse(DIERR_NOTACQUIRED);
  EXPECT_EQ(s.lX, 0);
  EXPECT_EQ(s.rgbButtons[7], 0);
  EXPECT_EQ(mouse_->Acquire(), DIERR_OTHERAPPHASPRIO) << "no foreground acquisition in the background";
  // Lost and regained between two reads: still lost until acquired again.
  Inject(HostEvent::Kind::Focus, 0, 0, true);
  Pump();
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  // Both changes arrive before the pump, so the window is active again by the time of the read,
  // yet the device must still report the loss.
  Inject(HostEvent::Kind::Minimise);
  Inject(HostEvent::Kind::Restore);
  Pump();
  ReadMouse(DIERR_INPUTLOST);
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  ReadMouse(DI_OK);
  EXPECT_EQ(mouse_->Unacquire(), DI_OK);
  // Giving up a device that is not held is harmless and has its own result code.
  EXPECT_EQ(mouse_->Unacquire(), DI_NOEFFECT);
}

TEST_F(Devices, ExclusiveMouseCapturesThePointerWhileAcquired) {
  ASSERT_EQ(mouse_->SetCooperativeLevel(hwnd_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  EXPECT_FALSE(plat::win::ExclusiveMouse());
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  EXPECT_TRUE(plat::win::ExclusiveMouse());
  IDirectInputDevice8A* second = nullptr;
  ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &second, nullptr), DI_OK);
  // These two results are not checked here, but the refusal below would be DIERR_INVALIDPARAM if
  // the format had not been set.
  second->SetDataFormat(&c_dfDIMouse2);
  second->SetCooperativeLevel(hwnd_, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  // Only one device at a time can hold the mouse exclusively, even when both belong to the same
  // window.
  EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
  second->Release();
  mouse_->Unacquire();
  EXPECT_FALSE(plat::win::ExclusiveMouse());
  // Works again because Unacquire gave up the exclusive hold.
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  Inject(HostEvent::Kind::Focus, 0, 0, false);
  Pump();
  ReadMouse(DIERR_INPUTLOST);
  EXPECT_FALSE(plat::win::ExclusiveMouse()) << "a lost exclusive mouse frees the pointer";
}

// The script and its environment variable must be in place before the base SetUp resets the window
// layer. TearDown goes the other way, and clears the variable so that later tests run without a
// script.
class ScriptedDevices : public Devices {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time from sharing one file.
    path_ = (std::filesystem::temp_directory_path() / ("dinput_script_" + std::to_string(::getpid()))).string();
    FILE* f = std::fopen(path_.c_str(), "wb");
    // Each line starts with the frame at which it takes effect, counted from 0.
    std::fputs("1 key down Space\n1 mouse move 7 0\n3 key up Space\n", f);
    std::fclose(f);
    setenv("BRINDLEMOOR_INPUT", path_.c_str(), 1);
    Devices::SetUp();
  }
  void TearDown() override {
    Devices::TearDown();
    unsetenv("BRINDLEMOOR_INPUT");
    std::remove(path_.c_str());
  }
  std::string path_;
};

TEST_F(ScriptedDevices, ScriptReachesTheStateAtItsFrame) {
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  // No cooperative level was set for the mouse, and it can still be acquired.
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  // Space goes down at frame 1, stays down through frame 2 and is up from frame 3 on. The motion
  // of 7 shows only in frame 1, because that read uses it up.
  const BYTE spaceAt[] = {0, 0x80, 0x80, 0, 0};
  const LONG motionAt[] = {0, 7, 0, 0, 0};
  for (int frame = 0; frame < 5; ++frame) {
    BYTE keys[256];
    ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_SPACE], spaceAt[frame]) << "frame " << frame;
    EXPECT_EQ(ReadMouse().lX, motionAt[frame]) << "frame " << frame;
    plat::win::OnFramePresented();
  }
}

TEST_F(Devices, ReferenceCounting) {
  void* again = nullptr;
  // A successful query adds a reference, so the count goes from 1 to 2 and the Release below
  // returns 1. That last reference is left for TearDown.
  ASSERT_EQ(keyboard_->QueryInterface(IID_IDirectInputDevice8A, &again), S_OK);
  EXPECT_EQ(again, keyboard_);
  EXPECT_EQ(keyboard_->Release(), 1u);
  // A refused query clears the pointer and adds no reference, so there is nothing to release.
  EXPECT_EQ(keyboard_->QueryInterface(IID_IDirectInput8A, &again), E_NOINTERFACE);
  EXPECT_EQ(again, nullptr);
  // The count starts at 1 although two devices exist, so devices do not show up in the count of
  // the interface that created them.
  EXPECT_EQ(di_->AddRef(), 2u);
  EXPECT_EQ(di_->Release(), 1u);
}

}  // namespace
