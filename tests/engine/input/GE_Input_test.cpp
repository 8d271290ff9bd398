/*
 * Tests the global Input object in two parts: recognising words in the history of typed keys, and
 * opening, acquiring and releasing the DirectInput keyboard and mouse. The word tests feed
 * characters through AppendTypedKey and ask MatchTypedWord whether the history ends with a word.
 * The device tests create a headless window, call Init and then Acquire, and judge the outcome by
 * what GetDeviceState returns. Both parts work on globals that outlive a test, so the fixtures put
 * them back to a known state.
 */
#include "engine/GE_Input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/host.h"
#include "platform/win/internal.h"

// Defined here for the test program. The full-screen test sets it before Init, and TearDown puts
// it back to 0 for the tests that expect a shared mouse.
int32_t FullScreen = 0;

namespace {

void Type(const std::string& keys) {
  for (char c : keys) Input.AppendTypedKey(c);
}

class TypedWords : public ::testing::Test {
 protected:
  // Fills the history with the character '0', not with zero bytes, so TypedKeys remains a string
  // of 30 characters.
  void SetUp() override { std::memset(TypedKeys, '0', kTypedKeysLength); }
};

TEST_F(TypedWords, HistoryStartsAsThirtyZerosAndKeepsTheLastThirty) {
  EXPECT_STREQ(TypedKeys, "000000000000000000000000000000");
  Type("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345");  // 31 keys
  EXPECT_STREQ(TypedKeys, "BCDEFGHIJKLMNOPQRSTUVWXYZ12345");
}

TEST_F(TypedWords, WordMatchesWhenTheHistoryEndsWithIt) {
  struct Case {
    const char* typed;
    const char* word;
    bool match;
  };
  const Case cases[] = {
      {"QZ", "QZ", true},
      {"XXMORVIDAK", "MORVIDAK", true},
      {"MORVIDAKX", "MORVIDAK", false},  // a key after the word
      {"MORVIDA", "MORVIDAK", false},
      {"qz", "QZ", false},  // case is significant
      {"QZ", "qz", false},
      {"GLAMPOV", "GLAMPOV", true},
      {"WODRIKUNSA", "WODRIKUNSA", true},
      {"PRULMIZ", "PRULMIZ", true},
      {"BRIX", "BRIX", true},
      {"BRI X", "BRIX", false},
      {"0000000", "00", true},  // the initial history is made of '0' keys
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", false},  // longer than the history
      {"BCDEFGHIJKLMNOPQRSTUVWXYZ12345", "BCDEFGHIJKLMNOPQRSTUVWXYZ12345", true},     // exactly 30
  };
  for (const Case& c : cases) {
    // A failed match leaves its keys in place, so without this reset one case would run on the
    // history of the case before.
    std::memset(TypedKeys, '0', kTypedKeysLength);
    Type(c.typed);
    // A copy is needed because a match overwrites the TypedKeys buffer itself.
    std::string before = TypedKeys;
    EXPECT_EQ(Input.MatchTypedWord(c.word), c.match) << c.typed << " / " << c.word;
    EXPECT_STREQ(TypedKeys, c.match ? "000000000000000000000000000000" : before.c_str());
  }
}

TEST_F(TypedWords, AWordMatchesOnceAndAgainOnlyWhenTypedAgain) {
  Type("MORVIDAK");
  EXPECT_TRUE(Input.MatchTypedWord("MORVIDAK"));
  EXPECT_FALSE(Input.MatchTypedWord("MORVIDAK"));
  // The first match wiped the history to zeros, so it now ends in \"0K\" and the earlier letters
  // no longer count.
  Type("K");
  EXPECT_FALSE(Input.MatchTypedWord("MORVIDAK"));
  Type("MORVIDAK");
  EXPECT_TRUE(Input.MatchTypedWord("MORVIDAK"));
}

class InputDevices : public ::testing::Test {
 protected:
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

  void SetUp() override {
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::win::ResetForTests();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "Brindlemoor";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "Brindlemoor", "Brindlemoor", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                            nullptr, nullptr);
    // A fatal failure in SetUp makes the test body be skipped, so the tests can rely on a valid
    // window.
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    // The devices are released before the window layer they were opened on is reset.
    Input.Release();
    FullScreen = 0;
    plat::win::ResetForTests();
  }
  // Reports whether the keyboard can be read at all; the key states are thrown away. DirectInput's
  // standard keyboard state is 256 bytes, one per key.
  static HRESULT ReadKeyboard() {
    BYTE keys[256];
    return pKeyboard->GetDeviceState(sizeof(keys), keys);
  }
  static HRESULT ReadMouse() {
    DIMOUSESTATE2 m;
    return pMouse->GetDeviceState(sizeof(m), &m);
  }
  // Injects a host event and then empties the message queue, so the window has handled the change
  // before the test goes on.
  static void Host(plat::win::HostEvent::Kind kind) {
    plat::win::HostEvent e;
    e.kind = kind;
    plat::win::InjectHostEvent(e);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  HWND hwnd_ = nullptr;
};

TEST_F(InputDevices, InitOpensBothDevicesAndAcquireFollowsTheFlag) {
  ShowWindow(hwnd_, SW_SHOWDEFAULT);
  ASSERT_EQ(Input.Init(nullptr, hwnd_), 0) << "the instance argument is not used";
  ASSERT_NE(pDirectInput, nullptr);
  ASSERT_NE(pKeyboard, nullptr);
  ASSERT_NE(pMouse, nullptr);
  // Init opens the devices without acquiring them, so reading fails until Acquire(TRUE).
  EXPECT_EQ(ReadKeyboard(), DIERR_NOTACQUIRED);
  EXPECT_EQ(Input.Acquire(TRUE), 0);
  EXPECT_EQ(ReadKeyboard(), DI_OK);
  EXPECT_EQ(ReadMouse(), DI_OK);
  EXPECT_FALSE(plat::win::ExclusiveMouse()) << "a window shares the mouse";
  EXPECT_EQ(Input.Acquire(FALSE), 0);
  EXPECT_EQ(ReadKeyboard(), DIERR_NOTACQUIRED);
  EXPECT_EQ(ReadMouse(), DIERR_NOTACQUIRED);
}

TEST_F(InputDevices, FullScreenTakesTheMouseExclusively) {
  FullScreen = 1;
  ShowWindow(hwnd_, SW_SHOWDEFAULT);
  ASSERT_EQ(Input.Init(nullptr, hwnd_), 0);
  Input.Acquire(TRUE);
  EXPECT_TRUE(plat::win::ExclusiveMouse());
  Input.Release();
  EXPECT_FALSE(plat::win::ExclusiveMouse());
  EXPECT_EQ(pDirectInput, nullptr);
  EXPECT_EQ(pKeyboard, nullptr);
  EXPECT_EQ(pMouse, nullptr);
}

TEST_F(InputDevices, MinimisedWindowStaysUnacquiredUntilRestored) {
  ShowWindow(hwnd_, SW_SHOWDEFAULT);
  ASSERT_EQ(Input.Init(nullptr, hwnd_), 0);
  Host(plat::win::HostEvent::Kind::Minimise);
  Input.Acquire(FALSE);
  EXPECT_EQ(ReadKeyboard(), DIERR_NOTACQUIRED);
  Input.Acquire(TRUE);  // refused in the background; the result is not examined
  EXPECT_EQ(ReadKeyboard(), DIERR_NOTACQUIRED);
  Host(plat::win::HostEvent::Kind::Restore);
  Input.Acquire(TRUE);
  EXPECT_EQ(ReadKeyboard(), DI_OK);
  EXPECT_EQ(ReadMouse(), DI_OK);
}

TEST_F(InputDevices, FailedInitKeepsWhatItMadeForRelease) {
  HWND gone = hwnd_;
  // The handle value is kept but its window no longer exists, so Init gets as far as creating the
  // keyboard object and then fails.
  DestroyWindow(gone);
  EXPECT_EQ(Input.Init(nullptr, gone), DIERR_INVALIDHANDLE);
  EXPECT_NE(pDirectInput, nullptr);
  EXPECT_NE(pKeyboard, nullptr);
  EXPECT_EQ(pMouse, nullptr) << "set-up stopped at the keyboard";
  Input.Acquire(TRUE);  // copes with the missing mouse
  Input.Release();
  EXPECT_EQ(pDirectInput, nullptr);
  EXPECT_EQ(pKeyboard, nullptr);
  Input.Release();  // released twice: nothing left to do
}

}  // namespace
