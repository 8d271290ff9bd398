// The UTF-16 string table: a little-endian UTF-16 file with a byte-order mark, sections in [brackets]
// and key=value lines ending in CR LF, read always from disk.
#pragma once

#include "platform/wintypes.h"

// Copies the value of key in the first section named section into out (size units, terminator included).
// Names compare by the low byte of each unit, case significant. A value keeps its line's CR LF and is
// copied only when it fits; otherwise, and for a missing file, section or key, out receives defaultValue
// when that fits, else keeps what it held. Returns the length of out afterwards.
DWORD ReadUiniString(LPCSTR section, LPCSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size, LPCSTR path);
