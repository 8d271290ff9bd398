// Arbitrary bytes as the first resource archive: lookups must never read outside the file or crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/GE_BitmapLoader.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"

namespace {

std::filesystem::path& Root() {
  static std::filesystem::path root = [] {
    auto p = std::filesystem::temp_directory_path() / ("bm_fuzz_archives_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p / "data");
    setenv("BRINDLEMOOR_ROOT", p.c_str(), 1);
    plat::env::ResetForTests();
    std::atexit([] { std::filesystem::remove_all(Root()); });
    return p;
  }();
  return root;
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
