// bm_datagen <datadir> <gamedir>: makes the game's files under <gamedir> from the editable sources under
// <datadir> (pictures, fonts, INI files, the string table, level packs). Files whose bytes would not change
// are left alone, and packs of <gamedir> without a source any more are removed. Exits 1 when any source is
// refused; each refusal names its file and line.
// bm_datagen --icons <icondir>: the desktop icon in the theme's sizes under <icondir>.
#include <cstdio>
#include <string>
#include <thread>

#include "tools/datagen/Generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bm_datagen <datadir> <gamedir> | --icons <icondir>\n");
    return 2;
  }
  const auto jobs = std::string(argv[1]) == "--icons" ? datagen::IconJobs() : datagen::GameDataJobs(argv[1]);
  const auto summary = datagen::RunJobs(jobs, argv[2], std::max(1u, std::thread::hardware_concurrency()));
  for (const std::string& e : summary.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (summary.errors.empty() && std::string(argv[1]) != "--icons")
    for (const std::string& gone : datagen::RemoveStalePacks(argv[1], argv[2]))
      std::printf("bm_datagen: %s has no source any more and was removed\n", gone.c_str());
  std::printf("bm_datagen: %zu files written, %zu unchanged\n", summary.written, summary.unchanged);
  return summary.errors.empty() ? 0 : 1;
}
