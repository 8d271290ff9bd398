// The game shows every pack of its packs folder: a pack whose source is gone leaves the folder with the next
// run of the generator, and nothing else there is touched.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/datagen/Generator.h"

namespace {

namespace fs = std::filesystem;

TEST(StalePacks, PacksWithoutASourceAreRemoved) {
  const fs::path root = fs::temp_directory_path() / ("bm_stale_packs_" + std::to_string(::getpid()));
  const fs::path data = root / "data", game = root / "game";
  fs::create_directories(data / "levels");
  fs::create_directories(game / "packs");
  for (const fs::path& f : {data / "levels" / "Meadows.txt", game / "packs" / "Meadows.kq",
                            game / "packs" / "formenu.kq", game / "packs" / "pack01.kq", game / "packs" / "notes.txt"})
    std::ofstream(f) << "x";
  std::ofstream(data / "levels" / "formenu.txt") << "x";

  const auto removed = datagen::RemoveStalePacks(data, game);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(fs::path(removed[0]).filename(), "pack01.kq");
  EXPECT_FALSE(fs::exists(game / "packs" / "pack01.kq"));
  for (const char* kept : {"Meadows.kq", "formenu.kq", "notes.txt"})
    EXPECT_TRUE(fs::exists(game / "packs" / kept)) << kept;
  fs::remove_all(root);
}

}  // namespace
