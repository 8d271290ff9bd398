// Scratch files of the fuzz targets that read through the file layer. Each process (the targets run side by
// side) has its own folder, in memory (/dev/shm) where there is one, so that no input waits on a disk, else
// in the temporary folder. It is removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// Made on first use. Kept in a plain array: the exit handler runs after every static object is gone.
inline const char* ScratchFolder() {
  static char folder[256];
  static const bool made = [] {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
      base = std::filesystem::temp_directory_path();
    const std::filesystem::path p = base / ("bm_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p, ec);
    std::snprintf(folder, sizeof folder, "%s", p.c_str());
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(folder, e);
    });
    return true;
  }();
  (void)made;
  return folder;
}

inline std::string ScratchFile(const char* name) { return std::string(ScratchFolder()) + "/" + name; }

}  // namespace fuzzsupport
