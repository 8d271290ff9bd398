// The window, message, cursor, message-box, shell and keyboard-layout calls the game makes, with their
// documented names and codes. One thread owns every window; nothing here is thread-safe.
#pragma once

#include "platform/wintypes.h"

using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// RegisterClassA takes this record, and CreateWindowExA then finds the class by lpszClassName, so
// registration has to come before creation. lpfnWndProc receives the messages of each window made
// from the class.
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// GetMessageA or PeekMessageA fills this record; the message loop then hands the same record to
// TranslateMessage and DispatchMessageA.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// The mask drops everything above bit 15, so a sign-extended LPARAM cast to uintptr_t still gives
// the right half: for 0x000AFFFB this returns 0xFFFB and HIWORD returns 0x000A.
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Both halves are widened before the shift. A bare WORD would promote to int, and a high half of
// 0x8000 or more would reach the sign bit and extend into the upper 32 bits of a 64-bit WPARAM.
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16); }
// Packs in 32 unsigned bits, then goes through int32_t so that the result is sign-extended to
// pointer width: two halves of 0xFFFF give -1, not 0xFFFFFFFF. For the point (-5, 10) the halves
// are 0xFFFB and 0x000A, and GET_X_LPARAM turns 0xFFFB back into -5.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16)));
}
// The signed client coordinates a mouse message carries in its lParam.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))); }
// The int16_t cast restores the sign that the unsigned WORD lost: a high half of 0xFFFE reads as
// -2, not 65534. Negative values are normal when the pointer is above or left of the client area.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp))); }
// The id is stored in the pointer value itself and points to no text, so the result must never be
// read as a string.
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }

// Messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
// Ends the message loop: GetMessageA returns 0 when it retrieves this message, which
// PostQuitMessage requests.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
// Carries a character rather than a virtual key; TranslateMessage produces it from key-down
// messages.
constexpr UINT WM_CHAR = 0x0102;
// Keys pressed with Alt held arrive as the SYS variants, so a handler that watches WM_KEYDOWN
// alone misses them.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;

// Mouse message wParam: buttons and modifier keys held.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Arrives in the wParam of WM_SYSCOMMAND, whose low four bits the system uses internally; mask
// with 0xFFF0 before comparing.
constexpr WPARAM SC_CLOSE = 0xF060;
// Found in the low word of WM_ACTIVATE's wParam. The high word holds the minimized state, so
// compare LOWORD(wParam), not the whole value.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
// The hit-test code in the low word of WM_SETCURSOR's lParam when the pointer is over the client
// area.
constexpr WORD HTCLIENT = 1;

// Leaves the message in the queue, so the next peek finds it again; PM_REMOVE takes it out.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Class and window styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
// The cast makes this the most negative int, which cannot be mistaken for a real position or size.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ShowWindow commands.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

constexpr int BLACK_BRUSH = 4;

// Virtual keys (letters and digits are their ASCII capitals and digits).
constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
               VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_KANA = 0x15, VK_CONVERT = 0x1C,
               VK_NONCONVERT = 0x1D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
               VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C,
               VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_SLEEP = 0x5F,
               VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
               VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_NUMLOCK = 0x90, VK_OEM_NEC_EQUAL = 0x92,
               VK_SCROLL = 0x91, VK_BROWSER_BACK = 0xA6, VK_BROWSER_FORWARD = 0xA7, VK_BROWSER_REFRESH = 0xA8,
               VK_BROWSER_STOP = 0xA9, VK_BROWSER_SEARCH = 0xAA, VK_BROWSER_FAVORITES = 0xAB, VK_BROWSER_HOME = 0xAC,
               VK_VOLUME_MUTE = 0xAD, VK_VOLUME_DOWN = 0xAE, VK_VOLUME_UP = 0xAF, VK_MEDIA_NEXT_TRACK = 0xB0,
               VK_MEDIA_PREV_TRACK = 0xB1, VK_MEDIA_STOP = 0xB2, VK_MEDIA_PLAY_PAUSE = 0xB3, VK_LAUNCH_MAIL = 0xB4,
               VK_LAUNCH_MEDIA_SELECT = 0xB5, VK_LAUNCH_APP1 = 0xB6, VK_LAUNCH_APP2 = 0xB7, VK_OEM_1 = 0xBA,
               VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF,
               VK_OEM_3 = 0xC0, VK_ABNT_C1 = 0xC1, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
               VK_OEM_102 = 0xE2;

// Message box.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

// Cursors and icons.
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);

// Keyboard layouts.
constexpr UINT KLF_ACTIVATE = 0x00000001;
constexpr UINT KLF_REORDER = 0x00000008;
constexpr UINT KLF_REPLACELANG = 0x00000010;
// Eight hex digits plus the terminating null, as in "00000409"; a buffer passed to
// GetKeyboardLayoutNameA needs at least this many chars.
constexpr int KL_NAMELENGTH = 9;
// A marker value for ActivateKeyboardLayout, not a pointer to a layout. It is const rather than
// constexpr because reinterpret_cast is not allowed in a constant expression.
inline const HKL HKL_NEXT = reinterpret_cast<HKL>(static_cast<uintptr_t>(1));

// ShellExecute answers above 32 mean success.
constexpr int SE_ERR_FNF = 2;
// ShellExecuteA returns these codes inside an HINSTANCE, so cast the result to an integer before
// comparing.
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// Module, class and window.
HMODULE GetModuleHandleA(LPCSTR moduleName);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// HGDIOBJ and HBRUSH are unrelated pointer types here, so a stock brush needs a cast before it
// goes into hbrBackground.
HGDIOBJ GetStockObject(int object);
int GetSystemMetrics(int index);
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HWND GetDesktopWindow();
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
// Client coordinates start at 0,0, so right and bottom are also the width and height.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);

// Messages.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// BOOL is a plain int here and the documented error result is -1, so a loop that tests only for
// nonzero would carry on after an error.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Pointer.
int ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* point);

// Message box and shell.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCmd);

// Keyboard layouts: one US layout ("00000409") is installed.
int GetKeyboardLayoutList(int count, HKL* list);
BOOL GetKeyboardLayoutNameA(LPSTR name);
HKL GetKeyboardLayout(DWORD threadId);
HKL ActivateKeyboardLayout(HKL layout, UINT flags);
HKL LoadKeyboardLayoutA(LPCSTR name, UINT flags);
BOOL UnloadKeyboardLayout(HKL layout);
int lstrcmpiA(LPCSTR a, LPCSTR b);
