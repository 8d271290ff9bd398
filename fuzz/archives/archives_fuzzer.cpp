// Arbitrary bytes as the first resource archive: lookups must never read outside the file or crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/GE_BitmapLoader.h"
#include "fuzz/scratch.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"

namespace {

// The scratch folder is the game root.
void Root() {
  static const bool made = [] {
    std::filesystem::create_directories(fuzzsupport::ScratchFile("data"));
    setenv("BRINDLEMOOR_ROOT", fuzzsupport::ScratchFolder(), 1);
    plat::env::ResetForTests();
    return true;
  }();
  (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Root();
  if (!plat::fs::AtomicReplace("data\\data.vhf", data, size)) return 0;
  ResetArchivesForTests();
  for (const char* name : {"a", "data\\menu\\loading.dds", "ABCD", ""}) {
    uint32_t got = 0;
    std::unique_ptr<uint8_t[]> bytes(GE_BitmapLoader::ReadFromArchives(name, &got));
    if (bytes && got) {
      volatile uint8_t sink = bytes[got - 1];  // the whole buffer is readable
      (void)sink;
    }
    GE_BitmapLoader::FileExists(name);
  }
  return 0;
}
