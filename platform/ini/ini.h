// The Win32 profile functions over plain INI files, with the Windows behaviour the game relies on.
// Paths are game paths (see platform/fs). Reads always reflect the file on disk, except within a read batch.
#pragma once

#include "platform/wintypes.h"

UINT GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR value, LPCSTR fileName);

namespace plat::ini {

// While one is alive on a thread, each INI file is checked against the disk once, at its first read there,
// and the later reads on that thread see that version: a load that reads a thousand keys sees one version
// of every file and asks the disk once per file, not once per key. A write made on the same thread is seen
// at once. Batches nest; the outermost one decides.
class ReadBatch {
 public:
  ReadBatch();
  ~ReadBatch();
  ReadBatch(const ReadBatch&) = delete;
  ReadBatch& operator=(const ReadBatch&) = delete;
};

}  // namespace plat::ini
