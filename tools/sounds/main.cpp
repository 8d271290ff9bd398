// bm_gensounds <outdir> [--only stem,...]: synthesises the game's sound effects and music as OGG Vorbis files
// under <outdir>. A file whose bytes would not change is left alone, so repeated builds stay cheap.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/sounds/encode.h"
#include "tools/sounds/recipes.h"
#include "tools/sounds/synth.h"

namespace fs = std::filesystem;

namespace {

// FNV-1a of the stem: each file gets its own fixed stream serial number.
uint32_t Serial(const std::string& stem) {
  // The multiplication wraps at 32 bits, which this hash relies on. Nothing but the stem goes in,
  // so a rerun gives the same serial and SameBytes can find the file unchanged.
  uint32_t h = 2166136261u;
  for (unsigned char c : stem) h = (h ^ c) * 16777619u;
  return h;
}

bool SameBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::error_code ec;
  // A missing file sets ec and so counts as different. Comparing sizes first settles many changed
  // files without reading them.
  if (fs::file_size(path, ec) != bytes.size() || ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return old == bytes;
}

// Written beside the target and renamed over it, so an interrupted run never leaves half a file.
void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  fs::create_directories(path.parent_path());
  const fs::path tmp = path.string() + ".tmp";
  {
    // The inner scope closes the stream before the rename. A failed write throws before that
    // point, leaving the old target in place.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, path);
}

int Usage() {
  std::fprintf(stderr, "usage: bm_gensounds <outdir> [--only stem,...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return Usage();
  const fs::path outdir = argv[1];
  const std::vector<snd::Recipe>* table = nullptr;
  try {
    table = &snd::Recipes();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bm_gensounds: bad recipe: %s\n", e.what());
    return 1;
  }
  const std::vector<snd::Recipe>& all = *table;
  std::vector<const snd::Recipe*> todo;
  if (argc == 4) {
    if (std::string(argv[2]) != "--only") return Usage();
    // A set drops repeated stems, and empty pieces as in "a,,b" are skipped below.
    std::set<std::string> wanted;
    std::stringstream list(argv[3]);
    for (std::string stem; std::getline(list, stem, ',');)
      if (!stem.empty()) wanted.insert(stem);
    for (const std::string& stem : wanted)
      if (std::none_of(all.begin(), all.end(), [&](const snd::Recipe& r) { return r.stem == stem; })) {
        std::fprintf(stderr, "bm_gensounds: no sound is called \"%s\"\n", stem.c_str());
        return 1;
      }
    for (const snd::Recipe& r : all)
      if (wanted.count(r.stem)) todo.push_back(&r);
    // Reached when the list holds no stem at all, as with "--only ,".
    if (todo.empty()) {
      std::fprintf(stderr, "bm_gensounds: --only names no sound\n");
      return 1;
    }
  } else {
    for (const snd::Recipe& r : all) todo.push_back(&r);
  }
  // Longest first, so the long tracks do not start last and hold up the end.
  std::stable_sort(todo.begin(), todo.end(), [](const snd::Recipe* a, const snd::Recipe* b) {
    // Estimated work is seconds times channels, doubled for a loop: a stereo loop of 68.6 seconds
    // weighs about 274.
    return a->seconds * a->channels * (a->loop ? 2 : 1) > b->seconds * b->channels * (b->loop ? 2 : 1);
  });

  std::atomic<size_t> next{0};
  std::atomic<int> written{0};
  std::mutex errorLock;
  std::vector<std::string> errors;
  auto work = [&] {
    // The atomic increment gives each index to one worker. A worker that draws an index past the
    // end stops.
    for (size_t k; (k = next++) < todo.size();) {
      const snd::Recipe& r = *todo[k];
      const fs::path path = outdir / r.folder / (r.stem + ".ogg");
      try {
        const std::vector<unsigned char> bytes = snd::EncodeOgg(snd::Render(r), r.channels, r.quality, Serial(r.stem));
        if (!SameBytes(path, bytes)) {
          WriteFile(path, bytes);
          ++written;
        }
      } catch (const std::exception& e) {
        // An exception leaving a thread would end the program, so it is recorded under the lock
        // and the worker goes on with the next sound.
        std::lock_guard<std::mutex> hold(errorLock);
        errors.push_back(path.string() + ": " + e.what());
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker.
  const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), todo.size()));
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  // Threads finish in varying order; sorting keeps the report stable.
  std::sort(errors.begin(), errors.end());
  for (const std::string& e : errors) std::fprintf(stderr, "bm_gensounds: %s\n", e.c_str());
  if (!errors.empty()) return 1;
  std::printf("bm_gensounds: %zu sounds, %d written, %zu unchanged\n", todo.size(), written.load(),
              todo.size() - written.load());
  return 0;
}
