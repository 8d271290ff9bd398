// Feeds arbitrary bytes to the string-table reader as a file and looks keys up with several buffer sizes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/GE_String.h"
#include "fuzz/scratch.h"
#include "platform/fs/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzsupport::ScratchFile("fuzz.uini");
  // A plain rewrite: syncing every input to the disk would slow the run to a crawl.
  FILE* f = plat::fs::OpenRaw(path, plat::fs::OpenMode::Write);
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  static const char* const kLookups[][2] = {
      {"Buttons", "Play"}, {"PlayerName", "Noname"}, {"S", "K"}, {"", ""}, {"[", "="}};
  static const DWORD kSizes[] = {0, 1, 5, 23, 100, 255};
  for (const auto& lookup : kLookups) {
    for (DWORD cap : kSizes) {
      // Exactly cap units, so the sanitizer catches any write past the caller's buffer.
      std::vector<char16_t> out(cap == 0 ? 1 : cap, 0);
      const DWORD length = ReadUiniString(lookup[0], lookup[1], u"PLAY", out.data(), cap, path.c_str());
      if (cap > 0 && length >= cap) std::abort();
      if (cap == 0 && length != 0) std::abort();
    }
  }
  return 0;
}
