/*
 * Feeds host events such as keys, focus changes and closes into a Win32-style message layer and
 * checks which messages come out and in what order. InjectHostEvent hands an event to the layer,
 * PeekMessageA or GetMessageA picks it up, TranslateMessage may add a character, and
 * DispatchMessageA runs RecordingProc, which logs the call in g_log. Activation changes skip the
 * returned messages and reach RecordingProc from inside the call, so tests compare both the
 * drained messages and the log. The layer's state and the BRINDLEMOOR_ environment variables are
 * shared by the whole process. A test that sets a variable must therefore call ResetForTests
 * afterwards and only then make its window.
 */
#include "platform/win/win.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/presenter.h"
#include "platform/win/host.h"
#include "platform/win/internal.h"

namespace {

using plat::win::HostEvent;

struct Rec {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Holds calls that were sent straight to the procedure as well as dispatched ones, so it can
// contain messages that no PeekMessageA returned.
std::vector<Rec> g_log;
bool g_hideOnSetCursor = false;

// Behaves like the game's procedure where the loop depends on it: a close posts WM_QUIT.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logged before handling, so a message that DefWindowProcA sends from within this call lands
  // after the one that caused it.
  g_log.push_back({message, wParam, lParam});
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    // Returning without DefWindowProcA keeps the window alive after a close; the default handling
    // would destroy it.
    return 0;
  }
  if (message == WM_SETCURSOR && g_hideOnSetCursor) SetCursor(nullptr);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HostEvent Key(SDL_Scancode sc, bool down, bool repeat = false) {
  HostEvent e;
  e.kind = HostEvent::Kind::Key;
  e.scancode = sc;
  e.down = down;
  e.repeat = repeat;
  return e;
}

// For Focus events down means gained (true) or lost (false); the other kinds are injected with
// false.
HostEvent Simple(HostEvent::Kind kind, bool down = false) {
  HostEvent e;
  e.kind = kind;
  e.down = down;
  return e;
}

class HeadlessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    // Cleared before the reset so that a limit or script from an earlier test cannot carry over.
    // Tests that need one set it in their body and reset again.
    unsetenv("BRINDLEMOOR_FRAMES");
    unsetenv("BRINDLEMOOR_INPUT");
    plat::win::ResetForTests();
    g_log.clear();
    g_hideOnSetCursor = false;
  }
  void TearDown() override {
    plat::win::ResetForTests();
    unsetenv("BRINDLEMOOR_FRAMES");
    unsetenv("BRINDLEMOOR_INPUT");
  }

  HWND Make(DWORD style = WS_OVERLAPPEDWINDOW) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Brindlemoor";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "Brindlemoor", "Brindlemoor", style, 0, 0, 800, 600, GetDesktopWindow(), nullptr,
                             wc.hInstance, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
  }
  // Shown and painted, as the game's start-up does.
  HWND MakeShown() {
    HWND h = Make();
    ShowWindow(h, SW_SHOWDEFAULT);
    UpdateWindow(h);
    // Drops the creation, activation and paint entries, so a test sees only what its own events
    // cause.
    g_log.clear();
    return h;
  }

  // Takes every waiting message, translating and dispatching it as the game's loop does.
  std::vector<MSG> Drain() {
    // Messages are returned in the order taken. A WM_QUIT is included as the last element but is
    // neither translated nor dispatched, and whatever waits behind it stays in the queue.
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Stored before TranslateMessage, so a key comes ahead of the character it produces, which a
      // later pass of the loop picks up.
      out.push_back(m);
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    return out;
  }

  // The process id and test name keep parallel runs and different tests on separate files; a
  // second call in the same test overwrites the first script.
  std::string WriteScript(const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("win_script_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                           .string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
  }
};

// Builds the wParam of WM_ACTIVATE: the state in the low word, the minimised flag in the high
// word. Activate(WA_INACTIVE, 1) is 0x00010000.
WPARAM Activate(WORD state, WORD minimised) { return MAKEWPARAM(state, minimised); }

std::vector<WPARAM> Activations() {
  std::vector<WPARAM> out;
  for (const Rec& r : g_log)
    if (r.message == WM_ACTIVATE) out.push_back(r.wParam);
  return out;
}

TEST_F(HeadlessWindow, ShowWindowActivatesBeforeItReturnsAndOnlyOnce) {
  // No message call is made in this test, so the activation can only be logged if ShowWindow calls
  // the procedure itself. The second ShowWindow returns true for the already visible window and
  // must add no entry.
  HWND h = Make();
  EXPECT_TRUE(Activations().empty());
  EXPECT_FALSE(ShowWindow(h, SW_SHOWDEFAULT));  // was not visible
  EXPECT_EQ(Activations(), (std::vector<WPARAM>{Activate(WA_ACTIVE, 0)}));
  EXPECT_TRUE(plat::win::IsForeground(h));
  EXPECT_TRUE(ShowWindow(h, SW_SHOWDEFAULT));
  EXPECT_EQ(Activations().size(), 1u);
}

TEST_F(HeadlessWindow, VisibleStyleActivatesDuringCreation) {
  // With WS_VISIBLE the window is shown by CreateWindowExA, so the log is checked without
  // ShowWindow or a message call.
  Make(WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(Activations(), (std::vector<WPARAM>{Activate(WA_ACTIVE, 0)}));
}

TEST_F(HeadlessWindow, HostActivationChangesReachTheProcedureInsideMessageCalls) {
  struct Case {
    const char* name;
    std::vector<HostEvent::Kind> events;
    std::vector<bool> focus;  // for Focus events, in order
    std::vector<WPARAM> expected;
    bool foreground;
    bool repaint;  // the window came back and a WM_PAINT waits, so a wait for messages ends
  };
  using K = HostEvent::Kind;
  const Case cases[] = {
      {"minimise", {K::Minimise}, {}, {Activate(WA_INACTIVE, 1)}, false, false},
      {"minimise then restore",
       {K::Minimise, K::Restore},
       {},
       {Activate(WA_INACTIVE, 1), Activate(WA_ACTIVE, 0)},
       true,
       true},
      {"focus regained while minimised restores",
       {K::Minimise, K::Focus},
       {true},
       {Activate(WA_INACTIVE, 1), Activate(WA_ACTIVE, 0)},
       true,
       true},
      {"focus lost keeps the window unminimised", {K::Focus}, {false}, {Activate(WA_INACTIVE, 0)}, false, false},
      {"focus lost and gained",
       {K::Focus, K::Focus},
       {false, true},
       {Activate(WA_INACTIVE, 0), Activate(WA_ACTIVE, 0)},
       true,
       false},
      {"repeated minimise reports once", {K::Minimise, K::Minimise}, {}, {Activate(WA_INACTIVE, 1)}, false, false},
      {"restore of an active window only repaints", {K::Restore}, {}, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::win::ResetForTests();
    HWND h = MakeShown();
    size_t f = 0;
    // f advances only on Focus events. For minimise then focus with focus = {true}, the Minimise
    // gets false and the Focus reads focus[0].
    for (K k : c.events) plat::win::InjectHostEvent(Simple(k, k == K::Focus ? c.focus[f++] : false));
    EXPECT_TRUE(Activations().empty()) << "delivered outside a message call";
    MSG m;
    // One call has to deliver every waiting activation, even when it then returns false because
    // nothing is left to hand out.
    const bool got = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(got, c.repaint);
    if (got) {
      EXPECT_EQ(m.message, WM_PAINT);
    }
    // The WM_PAINT above was never dispatched, so the procedure painted nothing. Real Windows
    // would keep returning WM_PAINT until the window is validated; here removing it is enough.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "taking WM_PAINT counts as painting";
    EXPECT_EQ(Activations(), c.expected);
    EXPECT_EQ(plat::win::IsForeground(h), c.foreground);
  }
}

TEST_F(HeadlessWindow, SentMessagesComeBeforePostedAndQuitAfterPostedBeforeInput) {
  MakeShown();
  // The events go in roughly the reverse of the order they must come out: input first, then
  // posted, then sent, and the quit last of all. Delivery in order of arrival would fail here.
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_F1, true));             // input
  plat::win::InjectHostEvent(Simple(HostEvent::Kind::Close));         // posted WM_SYSCOMMAND
  plat::win::InjectHostEvent(Simple(HostEvent::Kind::Focus, false));  // sent WM_ACTIVATE
  PostQuitMessage(7);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(Activations().size(), 1u) << "the sent activation is delivered before anything is returned";
  EXPECT_EQ(m.message, WM_SYSCOMMAND);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  // The exit code given to PostQuitMessage travels in wParam.
  EXPECT_EQ(m.wParam, 7u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(HeadlessWindow, PeekWithoutRemoveLeavesTheMessage) {
  MakeShown();
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_A, true));
  MSG m;
  // This message is not translated, so no WM_CHAR is added and the second call must find the same
  // key press.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 1, 5, PM_REMOVE)) << "filters are refused";
}

TEST_F(HeadlessWindow, KeyMessagesCarryVirtualKeyAndScanCode) {
  MakeShown();
  struct Case {
    std::vector<HostEvent> events;
    UINT message;
    WPARAM vk;
    uint32_t lParam;
  };
  // In lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 marks an
  // extended key, bit 29 Alt held, bit 30 that the key was down before, and bit 31 a release. So
  // 0xC01E0001 is scan code 0x1E released after being down, and 0x014D0001 is extended key 0x4D
  // going down. Right shift reports the general VK_SHIFT and differs only by scan code 0x36. F10
  // alone is a system key although bit 29 stays clear.
  const Case cases[] = {
      {{Key(SDL_SCANCODE_A, true)}, WM_KEYDOWN, 'A', 0x001E0001u},
      {{Key(SDL_SCANCODE_A, false)}, WM_KEYUP, 'A', 0xC01E0001u},
      {{Key(SDL_SCANCODE_A, true), Key(SDL_SCANCODE_A, true, true)}, WM_KEYDOWN, 'A', 0x401E0001u},
      {{Key(SDL_SCANCODE_RIGHT, true)}, WM_KEYDOWN, VK_RIGHT, 0x014D0001u},
      {{Key(SDL_SCANCODE_RSHIFT, true)}, WM_KEYDOWN, VK_SHIFT, 0x00360001u},
      {{Key(SDL_SCANCODE_LALT, true), Key(SDL_SCANCODE_X, true)}, WM_SYSKEYDOWN, 'X', 0x202D0001u},
      {{Key(SDL_SCANCODE_F10, true)}, WM_SYSKEYDOWN, VK_F1 + 9, 0x00440001u},
  };
  for (const Case& c : cases) {
    plat::win::ResetForTests();
    MakeShown();
    for (const HostEvent& e : c.events) plat::win::InjectHostEvent(e);
    std::vector<MSG> got = Drain();
    ASSERT_FALSE(got.empty());
    // A typing key ends the list with its character, so the key message is one before it: for A
    // the list is WM_KEYDOWN, WM_CHAR and got[0] is taken. Arrows, shift and F10 type nothing and
    // are last themselves.
    const MSG& last =
        got.back().message == WM_CHAR || got.back().message == WM_SYSCHAR ? got[got.size() - 2] : got.back();
    EXPECT_EQ(last.message, c.message);
    EXPECT_EQ(last.wParam, c.vk);
    // The cast keeps the low 32 bits, so a release with bit 31 set compares equal however LPARAM
    // widens it.
    EXPECT_EQ(static_cast<uint32_t>(last.lParam), c.lParam);
  }
}

TEST_F(HeadlessWindow, TranslateMessageTypesTheUsLayout) {
  struct Case {
    const char* name;
    std::vector<SDL_Scancode> held;  // pressed first, in order
    SDL_Scancode key;
    UINT charMessage;  // 0: no character
    char c;
  };
  // Caps lock and shift cancel each other for letters. Control turns a letter into its place in
  // the alphabet, so C gives 3, and Alt changes the message to WM_SYSCHAR but not the character.
  // Control and Alt together give no character at all.
  const Case cases[] = {
      {"letter", {}, SDL_SCANCODE_A, WM_CHAR, 'a'},
      {"shifted letter", {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_A, WM_CHAR, 'A'},
      {"caps lock", {SDL_SCANCODE_CAPSLOCK}, SDL_SCANCODE_Q, WM_CHAR, 'Q'},
      {"caps lock and shift", {SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_RSHIFT}, SDL_SCANCODE_Q, WM_CHAR, 'q'},
      {"digit", {}, SDL_SCANCODE_1, WM_CHAR, '1'},
      {"shifted digit", {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_1, WM_CHAR, '!'},
      {"shifted sign", {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_SLASH, WM_CHAR, '?'},
      {"apostrophe", {}, SDL_SCANCODE_APOSTROPHE, WM_CHAR, '\''},
      {"keypad digit", {}, SDL_SCANCODE_KP_5, WM_CHAR, '5'},
      {"space", {}, SDL_SCANCODE_SPACE, WM_CHAR, ' '},
      {"backspace", {}, SDL_SCANCODE_BACKSPACE, WM_CHAR, 8},
      {"tab", {}, SDL_SCANCODE_TAB, WM_CHAR, 9},
      {"return", {}, SDL_SCANCODE_RETURN, WM_CHAR, 13},
      {"keypad enter", {}, SDL_SCANCODE_KP_ENTER, WM_CHAR, 13},
      {"escape", {}, SDL_SCANCODE_ESCAPE, WM_CHAR, 27},
      {"control letter", {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_C, WM_CHAR, 3},
      {"alt letter", {SDL_SCANCODE_LALT}, SDL_SCANCODE_A, WM_SYSCHAR, 'a'},
      {"control and alt type nothing", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RALT}, SDL_SCANCODE_A, 0, 0},
      {"function key", {}, SDL_SCANCODE_F1, 0, 0},
      {"arrow", {}, SDL_SCANCODE_LEFT, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::win::ResetForTests();
    MakeShown();
    for (SDL_Scancode sc : c.held) {
      plat::win::InjectHostEvent(Key(sc, true));
      // Caps lock works as a toggle, so it is pressed and released; the other held keys stay down
      // while c.key is typed.
      if (sc == SDL_SCANCODE_CAPSLOCK) plat::win::InjectHostEvent(Key(sc, false));
    }
    // Removes the messages of the held keys, so that only what c.key produces is counted below.
    Drain();
    plat::win::InjectHostEvent(Key(c.key, true));
    std::vector<MSG> got = Drain();
    std::vector<MSG> chars;
    for (const MSG& m : got)
      if (m.message == WM_CHAR || m.message == WM_SYSCHAR) chars.push_back(m);
    if (c.charMessage == 0) {
      EXPECT_TRUE(chars.empty());
      continue;
    }
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, c.charMessage);
    // Cast through unsigned char so that no character could widen to a negative value.
    EXPECT_EQ(chars[0].wParam, static_cast<unsigned char>(c.c));
  }
}

TEST_F(HeadlessWindow, ShiftReleasedInTheBackgroundDoesNotStick) {
  MakeShown();
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_LSHIFT, true));
  // Makes the layer process the shift press while the window still has the focus; the release then
  // comes between losing and regaining it.
  Drain();
  plat::win::InjectHostEvent(Simple(HostEvent::Kind::Focus, false));
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_LSHIFT, false));
  plat::win::InjectHostEvent(Simple(HostEvent::Kind::Focus, true));
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_A, true));
  std::vector<WPARAM> chars;
  for (const MSG& m : Drain())
    if (m.message == WM_CHAR) chars.push_back(m.wParam);
  // If shift were still taken as held, the letter would arrive as 'A'.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a'}));
}

TEST_F(HeadlessWindow, AutoRepeatTypesAgainAndCharactersPrecedeTheNextKey) {
  MakeShown();
  // All three events wait before the first message is taken, so each WM_CHAR has to be placed
  // ahead of key input that arrived earlier than it.
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_B, true));
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_B, true, true));
  plat::win::InjectHostEvent(Key(SDL_SCANCODE_B, false));
  std::vector<UINT> order;
  for (const MSG& m : Drain()) order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST_F(HeadlessWindow, CloseGoesThroughDefWindowProcToWmClose) {
  struct Case {
    const char* name;
    std::vector<HostEvent> events;
  };
  // A host close arrives as WM_SYSCOMMAND and Alt+F4 as key messages. RecordingProc passes both to
  // DefWindowProcA, which must turn them into WM_CLOSE; the procedure answers that with
  // PostQuitMessage, and WM_QUIT ends the drain.
  const Case cases[] = {
      {"host close", {Simple(HostEvent::Kind::Close)}},
      {"alt+F4", {Key(SDL_SCANCODE_LALT, true), Key(SDL_SCANCODE_F4, true)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::win::ResetForTests();
    MakeShown();
    for (const HostEvent& e : c.events) plat::win::InjectHostEvent(e);
    std::vector<MSG> got = Drain();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message, WM_QUIT);
    bool closed = false;
    // The log is searched rather than the drained list, since it also holds messages handed
    // straight to the procedure.
    for (const Rec& r : g_log) closed |= r.message == WM_CLOSE;
    EXPECT_TRUE(closed);
  }
}

TEST_F(HeadlessWindow, DefaultCloseDestroysTheWindow) {
  HWND h = MakeShown();
  EXPECT_TRUE(IsWindow(h));
  // Called directly, because RecordingProc would answer WM_CLOSE with a quit message and keep the
  // window.
  DefWindowProcA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  ASSERT_FALSE(g_log.empty());
  // WM_DESTROY is the last message here; the WM_NCDESTROY that real Windows sends after it is not
  // expected.
  EXPECT_EQ(g_log.back().message, WM_DESTROY);
  // Succeeds only because the class has no window left.
  EXPECT_TRUE(UnregisterClassA("Brindlemoor", GetModuleHandleA(nullptr)));
}

TEST_F(HeadlessWindow, ClassWithLiveWindowCannotBeUnregistered) {
  HWND h = MakeShown();
  EXPECT_FALSE(UnregisterClassA("Brindlemoor", GetModuleHandleA(nullptr)));
  WNDCLASSA again{};
  again.lpfnWndProc = &RecordingProc;
  again.lpszClassName = "BRINDLEMOOR";
  EXPECT_EQ(RegisterClassA(&again), 0) << "class names compare without case";
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("Brindlemoor", GetModuleHandleA(nullptr)));
}

TEST_F(HeadlessWindow, SignalClosesTheWindow) {
  MakeShown();
  // The layer must have its handler installed by now, or the default action would end the test
  // process. raise returns after the handler has run, so the close is already waiting when Drain
  // starts.
  std::raise(SIGTERM);
  std::vector<MSG> got = Drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().message, WM_SYSCOMMAND);
  EXPECT_EQ(got.back().message, WM_QUIT);
}

TEST_F(HeadlessWindow, PointerVisibilityFollowsCountAndShape) {
  MakeShown();
  EXPECT_TRUE(plat::win::CursorShown());
  // ShowCursor moves a counter that starts at 0 and returns the new value. The pointer shows while
  // the count is at least 0 and a shape is set, so -1 hides it and 0 brings it back.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(plat::win::CursorShown());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(plat::win::CursorShown());
  // The game's procedure answers WM_SETCURSOR with no shape, which hides the pointer over the window.
  g_hideOnSetCursor = true;
  HostEvent move;
  move.kind = HostEvent::Kind::MouseMove;
  move.x = 3;
  plat::win::InjectHostEvent(move);
  Drain();
  // One move makes two calls: WM_SETCURSOR first, so the procedure can choose the shape, then
  // WM_MOUSEMOVE. WM_SETCURSOR names the area hit in its low word and the mouse message that
  // caused it in its high word.
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].message, WM_SETCURSOR);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(g_log[0].lParam)), HTCLIENT);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(g_log[0].lParam)), WM_MOUSEMOVE);
  EXPECT_EQ(g_log[1].message, WM_MOUSEMOVE);
  EXPECT_FALSE(plat::win::CursorShown());
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr) << "the program has no cursors";
  // SetCursor returns the previous shape, which is null because the procedure cleared it. The
  // count never left 0, so setting a shape is enough to show the pointer.
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_TRUE(plat::win::CursorShown());
}

TEST_F(HeadlessWindow, GeometryAndPointerPositions) {
  HWND h = MakeShown();
  RECT rc{};
  ASSERT_TRUE(GetClientRect(h, &rc));
  EXPECT_EQ(rc.right - rc.left, 800);
  EXPECT_EQ(rc.bottom - rc.top, 600);
  // The window set-up's correction leaves the client area at the size asked for.
  ASSERT_TRUE(MoveWindow(h, 100, 50, 2 * 800 - rc.right, 2 * 600 - rc.bottom, TRUE));
  ASSERT_TRUE(GetClientRect(h, &rc));
  EXPECT_EQ(rc.right, 800);
  EXPECT_EQ(rc.bottom, 600);

  HostEvent to;
  to.kind = HostEvent::Kind::MouseTo;
  to.x = 10;
  to.y = 20;
  // Takes effect without a message call: the next GetCursorPos already reports the client position
  // plus the window's origin, 10 + 100 and 20 + 50.
  plat::win::InjectHostEvent(to);
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 70);
  ASSERT_TRUE(ScreenToClient(h, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  ASSERT_TRUE(ClientToScreen(h, &p));
  EXPECT_EQ(p.x, 110);

  HostEvent move;
  move.kind = HostEvent::Kind::MouseMove;
  move.x = -5000;
  move.y = 5000;
  // MouseMove is relative. From (110, 70) it would reach (-4890, 5070), which is held to the left
  // edge and the bottom row of the screen.
  plat::win::InjectHostEvent(move);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 0) << "the pointer stays on the screen";
  EXPECT_EQ(p.y, GetSystemMetrics(SM_CYSCREEN) - 1);
  // The sum is -5290. The move to x = 110 adds 110 - 400 = -290, counted from a starting x of 400,
  // and the relative move adds its full -5000 although the pointer travelled only 110.
  EXPECT_EQ(plat::win::HostInput().motionX, 10 + 100 - 400 - 5000) << "raw motion is not clamped";
}

TEST_F(HeadlessWindow, FramesLimitClosesAfterThatManyPresentedFrames) {
  setenv("BRINDLEMOOR_FRAMES", "2", 1);
  // Needed after setenv, because SetUp already reset the layer without a limit.
  plat::win::ResetForTests();
  MakeShown();
  plat::win::OnFramePresented();
  EXPECT_TRUE(Drain().empty());
  plat::win::OnFramePresented();
  std::vector<MSG> got = Drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, WM_QUIT);
  EXPECT_EQ(plat::win::PresentedFrames(), 2);
}

TEST_F(HeadlessWindow, FramesPresentedByTheDeviceCountAtTheNextPump) {
  setenv("BRINDLEMOOR_FRAMES", "3", 1);
  plat::win::ResetForTests();
  MakeShown();
  // The device's frame numbers are compared with a starting count, since they are taken up by the
  // message calls and not at once.
  long before = plat::win::PresentedFrames();
  plat::gfx::NextFrameNumber();  // what a Present does
  plat::gfx::NextFrameNumber();
  EXPECT_TRUE(Drain().empty());
  // Checked after Drain, because its PeekMessageA is what adds the two device frames to the count.
  EXPECT_EQ(plat::win::PresentedFrames(), before + 2);
  plat::gfx::NextFrameNumber();
  std::vector<MSG> got = Drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, WM_QUIT);
}

TEST_F(HeadlessWindow, MessageBoxWritesToStandardErrorAndReturnsAtOnce) {
  HWND h = MakeShown();
  ::testing::internal::CaptureStderr();
  // Nobody can press a button here, so the call must not wait. The output is the caption, a colon
  // and a space, the text and a newline.
  EXPECT_EQ(MessageBoxA(h, "Can't load - data\\x.dds", "Brindlemoor", MB_OK), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Brindlemoor: Can't load - data\\x.dds\n");
}

// The game's loop: messages while any wait, else a frame; GetMessage while minimised.
struct LoopResult {
  std::vector<std::string> log;
  // Ends at maxFrames + 1 when the cap stops the loop, since the frame that breaks it is counted
  // but not logged or presented.
  int frames = 0;
};

// Pass active = false to start in the waiting branch, for a window whose minimise has already been
// taken from g_log.
LoopResult RunGameLoop(int maxFrames, bool active = true) {
  LoopResult r;
  size_t seen = 0;
  // Turns the log entries added since the last call into text and updates active from them. It
  // runs after each message call and each dispatch, because activations arrive inside the former
  // and keys, characters and closes inside the latter.
  auto note = [&]() {
    for (; seen < g_log.size(); ++seen) {
      const Rec& rec = g_log[seen];
      if (rec.message == WM_ACTIVATE) {
        // Only the minimised flag counts. A window that loses the focus without being minimised
        // keeps drawing frames and is logged as "activate".
        active = HIWORD(rec.wParam) == 0;
        r.log.push_back(active ? "activate" : "minimised");
      } else if (rec.message == WM_KEYDOWN) {
        r.log.push_back("keydown " + std::string(1, static_cast<char>(rec.wParam)));
      } else if (rec.message == WM_CHAR) {
        r.log.push_back("char " + std::string(1, static_cast<char>(rec.wParam)));
      } else if (rec.message == WM_CLOSE) {
        r.log.push_back("close");
      }
    }
  };
  MSG m{};
  for (;;) {
    if (active) {
      // The result is fixed before note() can clear active, so a minimise delivered by this call
      // is still followed by one frame.
      bool got = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
      note();
      if (got) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
      } else {
        if (++r.frames > maxFrames) break;
        r.log.push_back("frame " + std::to_string(r.frames));
        plat::win::OnFramePresented();
      }
    } else {
      bool got = GetMessageA(&m, nullptr, 0, 0);
      note();
      // GetMessageA returns 0 only for WM_QUIT; any other message is dispatched.
      if (!got) break;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    note();
  }
  return r;
}

TEST_F(HeadlessWindow, ScriptedRunDispatchesBeforeFramesAndWaitsWhileMinimised) {
  // The number opening a script line is the count of presented frames at which it is due: "2
  // minimise" acts after frame 2. The wait while minimised brings "4 restore" forward, to just
  // after frame 3.
  setenv("BRINDLEMOOR_INPUT",
         WriteScript("# typed before the first frame\n"
                     "0 text a\n"
                     "2 minimise\n"
                     "2 key down W\n"
                     "4 restore\n"
                     "4 key down Q\n"
                     "6 close\n")
             .c_str(),
         1);
  plat::win::ResetForTests();
  MakeShown();
  LoopResult r = RunGameLoop(100);
  // The frame after the minimise was already chosen by the PeekMessage that delivered it; then the loop
  // waits, the wait moves the script on to the restore, and a minimised window got no keys.
  EXPECT_EQ(r.log,
            (std::vector<std::string>{"keydown A", "char a", "frame 1", "frame 2", "minimised", "frame 3", "activate",
                                      "keydown Q", "char q", "frame 4", "frame 5", "frame 6", "close"}));
  // WM_QUIT breaks the loop before a seventh frame is counted.
  EXPECT_EQ(r.frames, 6);
}

TEST_F(HeadlessWindow, ScriptedRunWithFramesLimitRunsExactlyThatMany) {
  setenv("BRINDLEMOOR_FRAMES", "3", 1);
  plat::win::ResetForTests();
  MakeShown();
  LoopResult r = RunGameLoop(100);
  // The close is due once frame 3 is presented, so the next PeekMessageA finds it before a fourth
  // frame can start.
  EXPECT_EQ(r.frames, 3);
  EXPECT_EQ(r.log.back(), "close");
}

TEST_F(HeadlessWindow, WaitingWithNothingLeftToArriveCloses) {
  MakeShown();
  plat::win::InjectHostEvent(Simple(HostEvent::Kind::Minimise));
  Drain();
  // The minimise is consumed here, so the loop is told its starting state through active = false.
  g_log.clear();
  ::testing::internal::CaptureStderr();
  // With no script and no waiting input nothing could ever wake GetMessageA, so the layer closes
  // the window instead of hanging.
  LoopResult r = RunGameLoop(100, false);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.frames, 0);
  EXPECT_EQ(r.log, (std::vector<std::string>{"close"}));
}

TEST_F(HeadlessWindow, UnreadableOrMalformedScriptRefusesTheWindow) {
  // The first path cannot be opened; the second file can, but holds a command that is not
  // accepted. Both must fail at window creation.
  for (const std::string& path : {std::string("/nonexistent/dir/script.txt"), WriteScript("1 jump\n")}) {
    setenv("BRINDLEMOOR_INPUT", path.c_str(), 1);
    plat::win::ResetForTests();
    // Make() is not used because it expects a window, while here creation has to return null.
    WNDCLASSA wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = "Brindlemoor";
    RegisterClassA(&wc);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(
        CreateWindowExA(0, "Brindlemoor", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("input script"), std::string::npos);
  }
}

TEST(KeyboardLayout, OneUsLayoutIsInstalled) {
  // A size of 0 asks only for the number of layouts. With room for 4 the call still returns 1, the
  // number written.
  EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 1);
  HKL list[4] = {};
  EXPECT_EQ(GetKeyboardLayoutList(4, list), 1);
  EXPECT_EQ(list[0], GetKeyboardLayout(0));
  // KL_NAMELENGTH is 9: eight hexadecimal digits and the terminator.
  char name[KL_NAMELENGTH] = {};
  ASSERT_TRUE(GetKeyboardLayoutNameA(name));
  EXPECT_STREQ(name, "00000409");
  EXPECT_EQ(lstrcmpiA("00000409", "00000409"), 0);
  // Stepping through the installed layouts stays on the one there is.
  EXPECT_EQ(ActivateKeyboardLayout(HKL_NEXT, 0), list[0]);
  EXPECT_EQ(GetKeyboardLayout(0), list[0]);
  // A layout that is not installed gives the default one, which unloading leaves in place.
  HKL loaded = LoadKeyboardLayoutA("00000405", KLF_ACTIVATE | KLF_REPLACELANG);
  EXPECT_EQ(loaded, list[0]);
  EXPECT_EQ(ActivateKeyboardLayout(loaded, KLF_REORDER), list[0]);
  EXPECT_TRUE(UnloadKeyboardLayout(loaded));
  EXPECT_EQ(GetKeyboardLayout(0), list[0]);
  // A null handle names no layout, so the call fails with null instead of falling back to the
  // default.
  EXPECT_EQ(ActivateKeyboardLayout(nullptr, KLF_REORDER), nullptr);
}

TEST(KeyboardLayout, NamesCompareWithoutCase) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  const Case cases[] = {{"0000040a", "0000040A", 0}, {"abc", "abd", -1}, {"b", "A", 1}, {"ab", "a", 1}, {"", "", 0}};
  for (const Case& c : cases) {
    int r = lstrcmpiA(c.a, c.b);
    // Only the sign of lstrcmpiA is defined, so the result is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

}  // namespace
