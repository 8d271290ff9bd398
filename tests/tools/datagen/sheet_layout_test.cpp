// Animation sheets take their size from their keys: a layout the game's square pages cannot hold, or a
// missing key, is refused with the file and the key's section instead of making a picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imagelib/ImageDecoders.h"
#include "tools/datagen/Generator.h"

namespace {

namespace fs = std::filesystem;

const char* const kElephant = "Data/game/characters/elephant/run.dds";

datagen::JobResult RunElephant(const std::string& keys) {
  const fs::path data = fs::temp_directory_path() / ("bm_sheet_" + std::to_string(::getpid()));
  fs::create_directories(data / "config");
  std::ofstream(data / "config" / "characters.ini") << keys;
  datagen::JobResult result;
  for (const datagen::Job& job : datagen::GameDataJobs(data))
    if (job.name == kElephant) result = job.run();
  fs::remove_all(data);
  return result;
}

std::string Layout(int last, int inLine, int width, int height) {
  return "[ELEPHANT]\nRun_NumFrames=" + std::to_string(last) + "\nRun_FramesInLine=" + std::to_string(inLine) +
         "\nRun_Frame=0\nRun_FrameWidth=" + std::to_string(width) + "\nRun_FrameHeight=" + std::to_string(height) +
         "\nRun_AnimSpeed=0.2\n";
}

TEST(SheetLayout, TheKeysSizeThePicture) {
  // 7 frames, 2 to a line of 64 x 32: 128 wide, 4 rows of 32.
  const datagen::JobResult r = RunElephant("[elephant]\n" + Layout(6, 2, 64, 32).substr(11));
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_EQ(r.files.size(), 1u);
  DecodedImage image;
  ImageInfo info{};
  ASSERT_EQ(image.Decode(r.files[0].bytes.data(), r.files[0].bytes.size(), &info), 0);
  EXPECT_EQ(image.Rect.right, 128);
  EXPECT_EQ(image.Rect.bottom, 128);
}

TEST(SheetLayout, LayoutsThePagesCannotHoldAreRefused) {
  const struct {
    std::string keys, why;
  } cases[] = {
      {Layout(7, 3, 64, 64), "a width of 192 is no power of two"},
      {Layout(7, 2, 64, 48), "a height of 48 would let frames straddle the 128-pixel pages"},
      {Layout(7, 64, 64, 64), "4096 is wider than a page may be"},
      {Layout(7, 2, 0, 64), "frames without width"},
      {"[ELEPHANT]\nRun_NumFrames=7\nRun_FramesInLine=2\nRun_FrameWidth=64\n", "no frame height"},
      {"[ELEPHANT]\n", "no keys at all"},
      // The game reads only the first section of a name; the keys of a second one do not count.
      {"[ELEPHANT]\nvrun=3\n" + Layout(7, 2, 64, 64), "keys in a second section of the name"},
  };
  for (const auto& c : cases) {
    const datagen::JobResult r = RunElephant(c.keys);
    EXPECT_TRUE(r.files.empty()) << c.why;
    ASSERT_EQ(r.errors.size(), 1u) << c.why;
    EXPECT_NE(r.errors[0].find("characters.ini: [ELEPHANT] Run"), std::string::npos) << r.errors[0];
  }
}

}  // namespace
