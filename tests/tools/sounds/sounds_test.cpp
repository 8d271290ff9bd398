// Runs the sound generator into temporary folders and checks what it writes through the decoder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/sounds/recipes.h"
#include "tools/sounds/synth.h"
#include "world/SoundBank.h"

namespace {

namespace stdfs = std::filesystem;

const char* const kTracks[] = {"music1", "music2", "music3"};

// Every file the game loads: the sound bank's paths and the three fixed music tracks.
std::set<std::string> ExpectedFiles() {
  std::set<std::string> files;
#define BM_EXPECT_FILE(name, stem, folder, stream) \
  files.insert(std::string(#folder) == "Game" ? "data/sounds/game/" #stem ".ogg" : "data/sounds/menu/" #stem ".ogg");
  BM_SOUND_BANK(BM_EXPECT_FILE)
#undef BM_EXPECT_FILE
  for (const char* track : kTracks) files.insert(std::string("data/music/") + track + ".ogg");
  return files;
}

struct Decoded {
  long rate = 0;
  int channels = 0;
  std::vector<float> mono;   // channels averaged
  float peak = 0;            // over every channel
  std::vector<double> mean;  // each channel's
};

Decoded Decode(const stdfs::path& path) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    ADD_FAILURE() << "cannot decode " << path;
    return d;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  d.rate = info->rate;
  d.channels = info->channels;
  d.mean.assign(d.channels, 0.0);
  float** pcm;
  int section;
  for (long n; (n = ov_read_float(&vf, &pcm, 4096, &section)) > 0;) {
    for (long i = 0; i < n; ++i) {
      float sum = 0;
      for (int c = 0; c < d.channels; ++c) {
        sum += pcm[c][i];
        d.mean[c] += pcm[c][i];
        d.peak = std::max(d.peak, std::abs(pcm[c][i]));
      }
      d.mono.push_back(sum / d.channels);
    }
  }
  ov_clear(&vf);
  for (double& m : d.mean) m /= std::max<size_t>(d.mono.size(), 1);
  return d;
}

std::vector<char> Bytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Generate(const std::string& args) {
  const int status = std::system((std::string(BM_GENSOUNDS) + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Rms(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / count);
}

std::set<std::string> FilesUnder(const stdfs::path& dir) {
  std::set<std::string> found;
  for (const auto& entry : stdfs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) found.insert(stdfs::relative(entry.path(), dir).generic_string());
  return found;
}

float Percentile(std::vector<float> values, double share) {
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * (values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

class GeneratedSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = stdfs::temp_directory_path() / ("bm_sounds_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
  }
  void TearDown() override { stdfs::remove_all(root_); }
  stdfs::path root_;
};

// The one full run: every file the game loads, each playable as the game needs it.
TEST_F(GeneratedSounds, FullRunWritesEveryFileTheGameLoads) {
  const stdfs::path full = root_ / "full";
  ASSERT_EQ(Generate(full.string()), 0);
  EXPECT_EQ(FilesUnder(full).size(), 88u);
  EXPECT_EQ(FilesUnder(full), ExpectedFiles());
  for (const std::string& file : ExpectedFiles()) {
    SCOPED_TRACE(file);
    const Decoded d = Decode(full / file);
    const bool music = file.rfind("data/music/", 0) == 0;
    const bool run = file.find("elephant_run") != std::string::npos;
    const double seconds = static_cast<double>(d.mono.size()) / 44100;
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.channels, music ? 2 : 1);
    if (music) {
      EXPECT_GE(seconds, 60);
    } else if (run) {
      EXPECT_GE(seconds, 5);
    } else {
      EXPECT_TRUE(seconds >= 0.05 && seconds <= 3.5) << seconds << " s";
    }
    // Headroom for the mix as decoded, and no DC offset for many sounds to pile up.
    const double peakDb = 20 * std::log10(std::max(d.peak, 1e-9f));
    EXPECT_LE(peakDb, -1);
    EXPECT_GT(peakDb, -6);
    for (double mean : d.mean) EXPECT_LE(std::abs(mean), 0.002);
    // A one-shot effect rings out instead of being cut off.
    if (!music && !run && d.mono.size() > 88) {
      EXPECT_LT(std::abs(d.mono.back()), 0.01f);
      EXPECT_LT(Rms(d.mono, d.mono.size() - 88, 88), 0.03);
    }
  }

  // The same bytes again from a run of a few entries, scheduled quite differently over the threads.
  const stdfs::path part = root_ / "part";
  ASSERT_EQ(Generate(part.string() + " --only elephant_run,cat_take,music2,error"), 0);
  const std::set<std::string> want = {"data/sounds/game/elephant_run.ogg", "data/sounds/game/cat_take.ogg",
                                      "data/music/music2.ogg", "data/sounds/menu/error.ogg"};
  EXPECT_EQ(FilesUnder(part), want);
  for (const std::string& file : want) EXPECT_EQ(Bytes(part / file), Bytes(full / file)) << file;
}

TEST_F(GeneratedSounds, LoopsJoinSeamlessly) {
  ASSERT_EQ(Generate(root_.string() + " --only elephant_run,elephant_run_small,music1,music2,music3"), 0);
  for (const char* file : {"data/sounds/game/elephant_run.ogg", "data/sounds/game/elephant_run_small.ogg",
                           "data/music/music1.ogg", "data/music/music2.ogg", "data/music/music3.ogg"}) {
    SCOPED_TRACE(file);
    const std::vector<float> s = Decode(root_ / file).mono;
    ASSERT_GT(s.size(), 44100u);
    const size_t n = s.size();
    // How far each sample lies from the straight line through the two before it, inside the file and
    // across the seam (the last two samples, then the first).
    std::vector<float> errors;
    for (size_t i = 2; i < n; ++i) errors.push_back(std::abs(s[i] - (2 * s[i - 1] - s[i - 2])));
    const float seam = std::abs(s[0] - (2 * s[n - 1] - s[n - 2]));
    EXPECT_LE(seam, Percentile(errors, 0.999)) << "first " << s[0] << " last " << s[n - 1];
    EXPECT_LT(std::abs(s[0] - s[n - 1]), 0.05f);
    // Neither end is silent: the sound runs on through the seam.
    const size_t edge = 44100 / 20;
    const double whole = Rms(s, 0, n);
    EXPECT_GT(Rms(s, 0, edge), whole * 0.1);
    EXPECT_GT(Rms(s, n - edge, edge), whole * 0.1);
  }
}

// Before encoding, a loop's end runs on into its start as smoothly as any two neighbouring samples inside.
TEST(SoundRecipes, LoopsRenderSeamless) {
  for (const snd::Recipe& r : snd::Recipes()) {
    if (!r.loop || r.stem == "music2" || r.stem == "music3") continue;  // one track stands for the three
    SCOPED_TRACE(r.stem);
    const std::vector<float> s = snd::Render(r);
    const size_t n = s.size() / r.channels;
    auto at = [&](size_t i) { return s[i * r.channels]; };
    std::vector<float> errors;
    for (size_t i = 2; i < n; ++i) errors.push_back(std::abs(at(i) - (2 * at(i - 1) - at(i - 2))));
    EXPECT_LE(std::abs(at(0) - (2 * at(n - 1) - at(n - 2))), Percentile(errors, 0.999));
  }
}

TEST(SoundRecipes, NoteNames) {
  const std::pair<const char*, double> cases[] = {{"A4", 440.0},     {"A0", 27.5},      {"C4", 261.6256},
                                                  {"C#4", 277.1826}, {"Db4", 277.1826}, {"Bb2", 116.5409},
                                                  {"B3", 246.9417},  {"F#5", 739.9888}, {"Cb4", 246.9417}};
  for (const auto& [name, hz] : cases) EXPECT_NEAR(snd::NoteHz(name), hz, 0.001) << name;
  for (const char* bad : {"", "A", "H4", "a4", "A#", "A44", "C##4", "x"})
    EXPECT_THROW(snd::NoteHz(bad), std::runtime_error) << bad;
}

TEST_F(GeneratedSounds, RewritesOnlyFilesWhoseBytesChanged) {
  const stdfs::path dir = root_ / "rerun", once = root_ / "once";
  const std::string only = " --only cat_take,clickarrow";
  ASSERT_EQ(Generate(once.string() + only), 0);
  ASSERT_EQ(Generate(dir.string() + only), 0);
  const stdfs::path kept = dir / "data/sounds/game/cat_take.ogg", spoilt = dir / "data/sounds/menu/clickarrow.ogg";
  const auto old = stdfs::file_time_type::clock::now() - std::chrono::hours(24);
  stdfs::last_write_time(kept, old);
  stdfs::resize_file(spoilt, 100);
  ASSERT_EQ(Generate(dir.string() + only), 0);
  EXPECT_EQ(stdfs::last_write_time(kept), old);
  EXPECT_EQ(Bytes(spoilt), Bytes(once / "data/sounds/menu/clickarrow.ogg"));
}

TEST_F(GeneratedSounds, RefusesBadCommandLines) {
  const stdfs::path dir = root_ / "bad";
  const stdfs::path file = root_ / "a_file";
  stdfs::create_directories(root_);
  std::ofstream(file) << "x";
  const std::string cases[] = {
      "",                                               // no folder
      dir.string() + " --only",                         // no list
      dir.string() + " --only cat_take,no_such_sound",  // unknown stem
      dir.string() + " --only ,",                       // an empty selection
      dir.string() + " --every cat_take",               // unknown option
      file.string() + " --only cat_take",               // the output folder is a file
  };
  for (const std::string& args : cases) EXPECT_NE(Generate(args), 0) << args;
  EXPECT_FALSE(stdfs::exists(dir / "data/sounds/game/cat_take.ogg"));
}

}  // namespace
