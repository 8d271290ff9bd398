// Key tables: SDL scancodes to DIK scan codes and virtual keys, and the US layout's characters.
#include <array>

#include "platform/win/host.h"

namespace plat::win {
namespace {

// One key of the table. The rows serve both directions: BuildTable indexes them by scancode for
// KeyOf, and KeyForChar walks them in order to get from a character back to a key.
struct KeyRow {
  SDL_Scancode sc;
  // Not unique: SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH share 0x2B, so a DIK code does
  // not lead back to a single scancode.
  uint8_t dik;
  // Left and right modifiers share one value (both Shift keys are VK_SHIFT) and differ only in
  // dik, 0x2A against 0x36. 0 marks a key that has a scan code but no virtual key.
  uint8_t vk;
};

// Main block first: KeyForChar takes the first key that types a character, so digits and signs come from
// the main block, not the keypad.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, VK_ESCAPE},
    {SDL_SCANCODE_1, 0x02, '1'},
    {SDL_SCANCODE_2, 0x03, '2'},
    {SDL_SCANCODE_3, 0x04, '3'},
    {SDL_SCANCODE_4, 0x05, '4'},
    {SDL_SCANCODE_5, 0x06, '5'},
    {SDL_SCANCODE_6, 0x07, '6'},
    {SDL_SCANCODE_7, 0x08, '7'},
    {SDL_SCANCODE_8, 0x09, '8'},
    {SDL_SCANCODE_9, 0x0A, '9'},
    {SDL_SCANCODE_0, 0x0B, '0'},
    {SDL_SCANCODE_MINUS, 0x0C, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, 0x0D, VK_OEM_PLUS},
    {SDL_SCANCODE_BACKSPACE, 0x0E, VK_BACK},
    {SDL_SCANCODE_TAB, 0x0F, VK_TAB},
    {SDL_SCANCODE_Q, 0x10, 'Q'},
    {SDL_SCANCODE_W, 0x11, 'W'},
    {SDL_SCANCODE_E, 0x12, 'E'},
    {SDL_SCANCODE_R, 0x13, 'R'},
    {SDL_SCANCODE_T, 0x14, 'T'},
    {SDL_SCANCODE_Y, 0x15, 'Y'},
    {SDL_SCANCODE_U, 0x16, 'U'},
    {SDL_SCANCODE_I, 0x17, 'I'},
    {SDL_SCANCODE_O, 0x18, 'O'},
    {SDL_SCANCODE_P, 0x19, 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, VK_OEM_6},
    {SDL_SCANCODE_RETURN, 0x1C, VK_RETURN},
    {SDL_SCANCODE_LCTRL, 0x1D, VK_CONTROL},
    {SDL_SCANCODE_A, 0x1E, 'A'},
    {SDL_SCANCODE_S, 0x1F, 'S'},
    {SDL_SCANCODE_D, 0x20, 'D'},
    {SDL_SCANCODE_F, 0x21, 'F'},
    {SDL_SCANCODE_G, 0x22, 'G'},
    {SDL_SCANCODE_H, 0x23, 'H'},
    {SDL_SCANCODE_J, 0x24, 'J'},
    {SDL_SCANCODE_K, 0x25, 'K'},
    {SDL_SCANCODE_L, 0x26, 'L'},
    {SDL_SCANCODE_SEMICOLON, 0x27, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, 0x28, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, 0x29, VK_OEM_3},
    {SDL_SCANCODE_LSHIFT, 0x2A, VK_SHIFT},
    {SDL_SCANCODE_BACKSLASH, 0x2B, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, 0x2B, VK_OEM_5},  // the ISO key beside Return sits where backslash does
    {SDL_SCANCODE_Z, 0x2C, 'Z'},
    {SDL_SCANCODE_X, 0x2D, 'X'},
    {SDL_SCANCODE_C, 0x2E, 'C'},
    {SDL_SCANCODE_V, 0x2F, 'V'},
    {SDL_SCANCODE_B, 0x30, 'B'},
    {SDL_SCANCODE_N, 0x31, 'N'},
    {SDL_SCANCODE_M, 0x32, 'M'},
    {SDL_SCANCODE_COMMA, 0x33, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, 0x34, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, 0x35, VK_OEM_2},
    {SDL_SCANCODE_RSHIFT, 0x36, VK_SHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, VK_MULTIPLY},
    {SDL_SCANCODE_LALT, 0x38, VK_MENU},
    {SDL_SCANCODE_SPACE, 0x39, VK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, VK_CAPITAL},
    {SDL_SCANCODE_F1, 0x3B, VK_F1 + 0},
    {SDL_SCANCODE_F2, 0x3C, VK_F1 + 1},
    {SDL_SCANCODE_F3, 0x3D, VK_F1 + 2},
    {SDL_SCANCODE_F4, 0x3E, VK_F1 + 3},
    {SDL_SCANCODE_F5, 0x3F, VK_F1 + 4},
    {SDL_SCANCODE_F6, 0x40, VK_F1 + 5},
    {SDL_SCANCODE_F7, 0x41, VK_F1 + 6},
    {SDL_SCANCODE_F8, 0x42, VK_F1 + 7},
    {SDL_SCANCODE_F9, 0x43, VK_F1 + 8},
    {SDL_SCANCODE_F10, 0x44, VK_F1 + 9},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, VK_SCROLL},
    {SDL_SCANCODE_KP_7, 0x47, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, 0x48, VK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, 0x49, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_MINUS, 0x4A, VK_SUBTRACT},
    {SDL_SCANCODE_KP_4, 0x4B, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, 0x4C, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, 0x4D, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_PLUS, 0x4E, VK_ADD},
    {SDL_SCANCODE_KP_1, 0x4F, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, 0x50, VK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, 0x51, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_0, 0x52, VK_NUMPAD0 + 0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, VK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, VK_OEM_102},
    {SDL_SCANCODE_F11, 0x57, VK_F1 + 10},
    {SDL_SCANCODE_F12, 0x58, VK_F1 + 11},
    {SDL_SCANCODE_F13, 0x64, VK_F1 + 12},
    {SDL_SCANCODE_F14, 0x65, VK_F1 + 13},
    {SDL_SCANCODE_F15, 0x66, VK_F1 + 14},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, VK_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, VK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, VK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, VK_NONCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, VK_OEM_5},
    {SDL_SCANCODE_KP_EQUALS, 0x8D, VK_OEM_NEC_EQUAL},
    {SDL_SCANCODE_AUDIOPREV, 0x90, VK_MEDIA_PREV_TRACK},
    {SDL_SCANCODE_AUDIONEXT, 0x99, VK_MEDIA_NEXT_TRACK},
    {SDL_SCANCODE_KP_ENTER, 0x9C, VK_RETURN},
    {SDL_SCANCODE_RCTRL, 0x9D, VK_CONTROL},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0, VK_VOLUME_MUTE},
    {SDL_SCANCODE_MUTE, 0xA0, VK_VOLUME_MUTE},
    {SDL_SCANCODE_CALCULATOR, 0xA1, VK_LAUNCH_APP2},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2, VK_MEDIA_PLAY_PAUSE},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4, VK_MEDIA_STOP},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, VK_VOLUME_DOWN},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, VK_VOLUME_UP},
    {SDL_SCANCODE_AC_HOME, 0xB2, VK_BROWSER_HOME},
    {SDL_SCANCODE_KP_COMMA, 0xB3, VK_SEPARATOR},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, VK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, VK_SNAPSHOT},
    {SDL_SCANCODE_RALT, 0xB8, VK_MENU},
    {SDL_SCANCODE_PAUSE, 0xC5, VK_PAUSE},
    {SDL_SCANCODE_HOME, 0xC7, VK_HOME},
    {SDL_SCANCODE_UP, 0xC8, VK_UP},
    {SDL_SCANCODE_PAGEUP, 0xC9, VK_PRIOR},
    {SDL_SCANCODE_LEFT, 0xCB, VK_LEFT},
    {SDL_SCANCODE_RIGHT, 0xCD, VK_RIGHT},
    {SDL_SCANCODE_END, 0xCF, VK_END},
    {SDL_SCANCODE_DOWN, 0xD0, VK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, VK_NEXT},
    {SDL_SCANCODE_INSERT, 0xD2, VK_INSERT},
    {SDL_SCANCODE_DELETE, 0xD3, VK_DELETE},
    {SDL_SCANCODE_LGUI, 0xDB, VK_LWIN},
    {SDL_SCANCODE_RGUI, 0xDC, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, 0xDD, VK_APPS},
    {SDL_SCANCODE_POWER, 0xDE, 0},
    {SDL_SCANCODE_SLEEP, 0xDF, VK_SLEEP},
    {SDL_SCANCODE_AC_SEARCH, 0xE5, VK_BROWSER_SEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6, VK_BROWSER_FAVORITES},
    {SDL_SCANCODE_AC_REFRESH, 0xE7, VK_BROWSER_REFRESH},
    {SDL_SCANCODE_AC_STOP, 0xE8, VK_BROWSER_STOP},
    {SDL_SCANCODE_AC_FORWARD, 0xE9, VK_BROWSER_FORWARD},
    {SDL_SCANCODE_AC_BACK, 0xEA, VK_BROWSER_BACK},
    {SDL_SCANCODE_COMPUTER, 0xEB, VK_LAUNCH_APP1},
    {SDL_SCANCODE_MAIL, 0xEC, VK_LAUNCH_MAIL},
    {SDL_SCANCODE_MEDIASELECT, 0xED, VK_LAUNCH_MEDIA_SELECT},
};

// Spreads the rows over an array indexed by scancode, so that KeyOf needs no search. The array
// starts value-initialised, which leaves both codes 0 for each scancode without a row.
std::array<KeyCodes, SDL_NUM_SCANCODES> BuildTable() {
  std::array<KeyCodes, SDL_NUM_SCANCODES> t{};
  // A second row for the same scancode would replace the first here, while KeyForChar would still
  // try both; keep one row per scancode.
  for (const KeyRow& r : kKeys) t[r.sc] = KeyCodes{r.dik, r.vk};
  return t;
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Initialisation of a local static is thread-safe.
const std::array<KeyCodes, SDL_NUM_SCANCODES>& Table() {
  static const std::array<KeyCodes, SDL_NUM_SCANCODES> t = BuildTable();
  return t;
}

// Unshifted and shifted characters of the US layout's sign keys.
struct SignRow {
  UINT vk;
  // Keys that ignore Shift carry the same character twice, as the keypad signs and Space do.
  char plain, shifted;
};
// Letters and keypad digits have no rows because UsLayoutChar computes them before it searches
// here.
constexpr SignRow kSigns[] = {
    {'1', '1', '!'},       {'2', '2', '@'},         {'3', '3', '#'},          {'4', '4', '$'},
    {'5', '5', '%'},       {'6', '6', '^'},         {'7', '7', '&'},          {'8', '8', '*'},
    {'9', '9', '('},       {'0', '0', ')'},         {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_4, '[', '{'},  {VK_OEM_6, ']', '}'},    {VK_OEM_5, '\\', '|'},    {VK_OEM_1, ';', ':'},
    {VK_OEM_7, '\'', '"'}, {VK_OEM_3, '`', '~'},    {VK_OEM_COMMA, ',', '<'}, {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'},  {VK_OEM_102, '\\', '|'}, {VK_SPACE, ' ', ' '},     {VK_MULTIPLY, '*', '*'},
    {VK_ADD, '+', '+'},    {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
    {VK_BACK, '\b', '\b'}, {VK_TAB, '\t', '\t'},    {VK_RETURN, '\r', '\r'},  {VK_ESCAPE, 27, 27},
};

}  // namespace

KeyCodes KeyOf(SDL_Scancode sc) {
  // The bounds check keeps the array index valid; an out-of-range scancode gives the same zero
  // codes as an unmapped key.
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return {};
  return Table()[sc];
}

// The order of the tests matters: letters, then keypad digits, then the Ctrl combinations, and
// only then the sign table, which is therefore never reached with Ctrl held.
char UsLayoutChar(UINT vk, bool shift, bool capsLock, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives control codes 1 to 26 whatever Shift and Caps Lock say: Ctrl+C is
    // 67 - 65 + 1 = 3.
    if (ctrl) return static_cast<char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other, so with both on Q types 'q' (81 - 65 + 97 = 113).
    bool upper = shift != capsLock;
    return static_cast<char>(upper ? vk : vk - 'A' + 'a');
  }
  // Shift has no effect on keypad digits, and Num Lock is not an input here: the key for 7 types
  // '7' either way.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return ctrl ? 0 : static_cast<char>('0' + (vk - VK_NUMPAD0));
  if (ctrl) {
    switch (vk) {
      // The bracket and backslash codes are the low five bits of the plain character: '[' is 0x5B,
      // which leaves 0x1B, or 27.
      case VK_OEM_4:
        return 27;
      case VK_OEM_5:
      case VK_OEM_102:
        return 28;
      case VK_OEM_6:
        return 29;
      // Ctrl turns Backspace from '\b' into 127 and, below, Return from '\r' into '\n'.
      case VK_BACK:
        return 127;
      case VK_RETURN:
        return '\n';
      case VK_SPACE:
        return ' ';
      case VK_ESCAPE:
        return 27;
      case VK_TAB:
        return 0;  // Ctrl+Tab types nothing
      // Digits and the remaining signs also end here, so Ctrl+1 types nothing instead of falling
      // through to '1'.
      default:
        return 0;
    }
  }
  // Caps Lock is not consulted for signs: with it on, the 1 key still types '1', and only Shift
  // makes it '!'.
  for (const SignRow& r : kSigns)
    if (r.vk == vk) return shift ? r.shifted : r.plain;
  // Arrows, function keys, modifiers and a virtual key of 0 have no row and end here.
  return 0;
}

// Inverts UsLayoutChar by trying each key until one types c, so the two cannot disagree. For '*'
// the main 8 key with Shift wins, since its row comes before SDL_SCANCODE_KP_MULTIPLY.
std::optional<TypedKey> KeyForChar(char c) {
  for (const KeyRow& r : kKeys) {
    if (r.vk == 0) continue;
    // Unshifted goes first, so Space comes back without Shift although it types ' ' both ways. The
    // test for c != 0 is needed because 0 means "types nothing": without it a NUL would match the
    // left Ctrl key, the first row without a character.
    for (bool shift : {false, true})
      if (UsLayoutChar(r.vk, shift, false, false) == c && c != 0) return TypedKey{r.sc, shift};
  }
  // Reached for '\n' as well, since only Ctrl+Return types it and the search passes no Ctrl; '\r'
  // does find Return.
  return std::nullopt;
}

}  // namespace plat::win
