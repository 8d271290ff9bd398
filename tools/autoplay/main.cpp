// The automatic player.
//
//   bm_autoplay [--game DIR] [--packs 1,2] [--levels FIRST-LAST] [--strategies idle,casual,skilled]
//               [--seeds N] [--jobs N] [--frame-ms M] [--out DIR] [--check] [--check-hints]
//
// plays every chosen level with every strategy and seeds 1..N, a few levels to a process (the game's state is
// process-wide), several processes at once, and prints one line per game; it fails (status 1) when a game did
// not run to its end. --out writes levels.md, levels.csv and curve.png there; --check fails when the skilled
// player loses a level or the idle player wins one from the fourth level on; --check-hints fails when a hint of
// the first ten levels of a pack never came up (play them with the "tutor" strategy). Levels are numbered from
// 1 here, as the game shows them.
//
//   bm_autoplay --run PACK FIRST LAST STRATEGY SEED  (PACK from 1, levels from 0; run by the driver)
//   bm_autoplay --list                             (the packs and their level counts; run by the driver)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/AppObjects.h"
#include "tools/autoplay/Players.h"
#include "tools/autoplay/Report.h"
#include "tools/autoplay/Session.h"

namespace {

namespace stdfs = std::filesystem;
using namespace autoplay;

// A 30 fps frame: the frame step the game cuts into sub-steps of at most a tick, as on a slow machine.
constexpr int kDefaultFrameMs = 33;

// Levels a process plays one after another.
constexpr int kBlock = 5;

int Usage() {
  std::fprintf(stderr,
               "usage: bm_autoplay [--game DIR] [--packs 1,2] [--levels FIRST-LAST] [--strategies a,b] [--seeds N]\n"
               "                   [--jobs N] [--frame-ms M] [--out DIR] [--check] [--check-hints]\n"
               "       bm_autoplay --run PACK FIRST LAST STRATEGY SEED | --list\n");
  return 2;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) comma = s.size();
    if (comma > start) out.push_back(s.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Options {
  std::string game = BM_GAME_DIR;
  std::string self;
  std::vector<int> packs;
  int firstLevel = 1, lastLevel = 1000;
  std::vector<std::string> strategies = StrategyNames();
  int seeds = 1;
  int jobs = 0;
  int frameMs = kDefaultFrameMs;
  std::string out;
  bool check = false;
  bool checkHints = false;
};

// Runs this program again in a fresh settings folder with the headless environment; returns its output.
std::string RunChild(const Options& o, const std::string& args, int* status) {
  char pattern[] = "/tmp/bm_autoplay_XXXXXX";
  const char* settings = mkdtemp(pattern);
  if (!settings) {
    *status = -1;
    return "";
  }
  const std::string cmd = "env BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_ROOT=" + Quote(o.game) +
                          " BRINDLEMOOR_SETTINGS=" + Quote(settings) +
                          " BRINDLEMOOR_FRAME_MS=" + std::to_string(o.frameMs) + " " + Quote(o.self) + " " + args;
  std::string output;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  } else {
    *status = -1;
  }
  std::error_code ignored;
  stdfs::remove_all(settings, ignored);
  return output;
}

int ListPacks() {
  ProfileStore& profile = TheProfile();
  for (size_t p = 1; p < profile.Packs.size(); ++p) {
    std::string name = stdfs::path(profile.PackPaths[p]).filename().string();
    const size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".kq") == 0) name.resize(name.size() - 3);
    std::printf("pack %zu %zu %s\n", p, profile.Packs[p].size(), name.c_str());
  }
  return 0;
}

// Levels first..last of a pack in one process, one result line each.
int PlayRun(int pack, int first, int last, const std::string& strategy, int seed) {
  Session session;
  int status = 0;
  for (int level = first; level <= last; ++level) {
    std::unique_ptr<Player> player =
        MakePlayer(strategy, static_cast<uint32_t>(seed) * 7919u + static_cast<uint32_t>(pack * 131 + level * 17));
    if (!player) {
      std::fprintf(stderr, "bm_autoplay: unknown strategy %s\n", strategy.c_str());
      return 2;
    }
    const LevelResult r = session.Play(pack, level, seed, *player);
    std::printf("%s\n", FormatResult(pack, level, strategy, seed, r).c_str());
    std::fflush(stdout);
    if (!r.played) {
      std::fprintf(stderr, "bm_autoplay: pack %d level %d: %s\n", pack, level + 1, r.error.c_str());
      status = 1;
      break;
    }
  }
  // The game's objects are left as they are: the next run is another process.
  std::_Exit(status);
}

int Drive(const Options& o) {
  int status = 0;
  const std::string list = RunChild(o, "--list", &status);
  std::vector<PackInfo> packs;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    int p = 0, n = 0;
    char name[256] = {};
    if (std::sscanf(line.c_str(), "pack %d %d %255[^\n]", &p, &n, name) >= 2 && p == static_cast<int>(packs.size()) + 1)
      packs.push_back({name, n});
  }
  if (status != 0 || packs.empty()) {
    std::fprintf(stderr, "bm_autoplay: no packs in %s\n", o.game.c_str());
    return 1;
  }

  // Levels go to the processes in fixed blocks, so that a level plays the same in every run of the player.
  struct Job {
    int pack, first, last, seed;
    std::string strategy;
  };
  std::vector<Job> jobs;
  for (size_t p = 0; p < packs.size(); ++p) {
    const int pack = static_cast<int>(p + 1);
    if (!o.packs.empty() && std::find(o.packs.begin(), o.packs.end(), pack) == o.packs.end()) continue;
    const int first = std::max(o.firstLevel, 1) - 1, last = std::min(o.lastLevel, packs[p].levels) - 1;
    for (const std::string& s : o.strategies)
      for (int seed = 1; seed <= o.seeds; ++seed)
        for (int block = first / kBlock; block * kBlock <= last; ++block)
          jobs.push_back({pack, std::max(first, block * kBlock), std::min(last, block * kBlock + kBlock - 1), seed, s});
  }
  // The longest first: the skilled player plays every level to its end.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const Job& a, const Job& b) { return (a.strategy == "idle") < (b.strategy == "idle"); });

  std::vector<Run> runs;
  std::atomic<size_t> next{0};
  std::mutex lock;
  const int workers =
      std::max(1, o.jobs > 0 ? o.jobs : static_cast<int>(std::min(8u, std::thread::hardware_concurrency())));
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < jobs.size();) {
        const Job& j = jobs[i];
        int code = 0;
        const std::string out = RunChild(o,
                                         "--run " + std::to_string(j.pack) + " " + std::to_string(j.first) + " " +
                                             std::to_string(j.last) + " " + j.strategy + " " + std::to_string(j.seed),
                                         &code);
        std::vector<Run> got;
        for (size_t at = 0; (at = out.find("result ", at)) != std::string::npos; ++at) {
          Run r;
          if (ParseResult(out.substr(at, out.find('\n', at) - at), &r.pack, &r.level, &r.strategy, &r.seed, &r.result))
            got.push_back(r);
        }
        // Levels the run did not report on failed.
        for (int level = j.first; level <= j.last; ++level)
          if (std::none_of(got.begin(), got.end(), [&](const Run& r) { return r.level == level && r.result.played; })) {
            Run r{j.pack, level, j.seed, j.strategy, LevelResult{}};
            r.result.error = "exit status " + std::to_string(code);
            got.erase(std::remove_if(got.begin(), got.end(), [&](const Run& g) { return g.level == level; }),
                      got.end());
            got.push_back(r);
          }
        const std::lock_guard<std::mutex> hold(lock);
        for (const Run& r : got) {
          std::string hints;
          for (int h = 0; h < 16; ++h)
            if ((r.result.hintsSeen >> h) & 1u) hints += (hints.empty() ? " hints " : ",") + std::to_string(h);
          std::printf("pack %d level %2d %-8s seed %d: %s score %5d gold %d/%d silver %d/%d%s%s\n", r.pack, r.level + 1,
                      r.strategy.c_str(), r.seed,
                      !r.result.played ? "FAILED"
                      : r.result.won   ? "won "
                                       : "lost",
                      r.result.score, r.result.goldLeft, r.result.goldTotal, r.result.silverLeft, r.result.silverTotal,
                      hints.c_str(), r.result.error.empty() ? "" : (" (" + r.result.error + ")").c_str());
          runs.push_back(r);
        }
        std::fflush(stdout);
      }
    });
  for (std::thread& t : pool) t.join();
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    return std::tie(a.pack, a.level, a.strategy, a.seed) < std::tie(b.pack, b.level, b.strategy, b.seed);
  });

  // A game that did not run to its end fails every run of the player.
  int result = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.result.played; }) ? 0 : 1;
  if (!o.out.empty()) {
    std::error_code ignored;
    stdfs::create_directories(o.out, ignored);
    if (!WriteReport(o.out, packs, o.strategies, runs)) result = 1;
    std::printf("report: %s/levels.md, %s/levels.csv, %s/curve.png\n", o.out.c_str(), o.out.c_str(), o.out.c_str());
  }
  if (o.check) {
    const std::vector<std::string> problems = CheckRuns(runs);
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) result = 1;
  }
  if (o.checkHints) {
    const std::vector<std::string> problems = CheckHints(runs);
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) result = 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--list") return ListPacks();
  if (!args.empty() && args[0] == "--run") {
    if (args.size() != 6) return Usage();
    return PlayRun(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), std::atoi(args[3].c_str()), args[4],
                   std::atoi(args[5].c_str()));
  }
  Options o;
  std::error_code ec;
  o.self = stdfs::canonical("/proc/self/exe", ec).string();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--check") {
      o.check = true;
    } else if (a == "--check-hints") {
      o.checkHints = true;
    } else if (!hasValue) {
      return Usage();
    } else if (a == "--game") {
      o.game = args[++i];
    } else if (a == "--packs") {
      for (const std::string& p : Split(args[++i])) o.packs.push_back(std::atoi(p.c_str()));
    } else if (a == "--levels") {
      const std::string v = args[++i];
      const size_t dash = v.find('-');
      o.firstLevel = std::atoi(v.substr(0, dash).c_str());
      o.lastLevel = dash == std::string::npos ? o.firstLevel : std::atoi(v.substr(dash + 1).c_str());
    } else if (a == "--strategies") {
      o.strategies = Split(args[++i]);
    } else if (a == "--seeds") {
      o.seeds = std::max(1, std::atoi(args[++i].c_str()));
    } else if (a == "--jobs") {
      o.jobs = std::atoi(args[++i].c_str());
    } else if (a == "--frame-ms") {
      o.frameMs = std::clamp(std::atoi(args[++i].c_str()), 1, 70);
    } else if (a == "--out") {
      o.out = args[++i];
    } else {
      return Usage();
    }
  }
  for (const std::string& s : o.strategies)
    if (!MakePlayer(s, 1)) {
      std::fprintf(stderr, "bm_autoplay: unknown strategy %s\n", s.c_str());
      return 2;
    }
  return Drive(o);
}
