// Feeds arbitrary bytes to the profile functions as an INI file: reads keys with several buffer sizes,
// then writes a key and checks that it reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzsupport::ScratchFile("fuzz.ini");
  FILE* f = plat::fs::OpenRaw(path, plat::fs::OpenMode::Write);
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  static const char* const kLookups[][2] = {{"CONFIG", "Depth"}, {"S", "K"}, {"", ""}, {"[", "="}, {"s", "k"}};
  static const DWORD kSizes[] = {1, 2, 10, 21, 256};
  for (const auto& lookup : kLookups) {
    GetPrivateProfileIntA(lookup[0], lookup[1], 7, path.c_str());
    for (DWORD cap : kSizes) {
      // Exactly cap bytes, so the sanitizer catches any write past the caller's buffer.
      std::vector<char> out(cap, '#');
      const DWORD length = GetPrivateProfileStringA(lookup[0], lookup[1], "default", out.data(), cap, path.c_str());
      if (length >= cap || std::strlen(out.data()) > length) std::abort();
    }
  }

  if (!WritePrivateProfileStringA("S", "K", "written", path.c_str())) std::abort();
  char back[16];
  GetPrivateProfileStringA("s", "k", "", back, sizeof(back), path.c_str());
  if (std::strcmp(back, "written") != 0) std::abort();
  return 0;
}
