// The Win32 profile functions over plain INI files, with the Windows behaviour the game relies on.
// Paths are game paths (see platform/fs). Reads always reflect the file on disk.
#pragma once

#include "platform/wintypes.h"

UINT GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR value, LPCSTR fileName);
