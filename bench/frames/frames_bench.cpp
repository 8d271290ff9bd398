// Whole-program frame costs: runs the real game (bench_frames_game) headless on the generated data set over
// the main menu and over a scripted busy level, paced at 60 Hz like a window on a display, and prints per
// frame the wall time (median, 99th percentile, worst) and the processor time of all the program's threads,
// the resident size and the machine's steal during each run. The level also runs with one raster thread, so
// the processor time of its busiest frames (the 5% that cost most on one raster thread) can be set against the
// same frames drawn without parallelism; their wall times (median, 90th percentile, worst) are printed too,
// and again with each frame at its best over the runs.
// Every figure is the median over the runs (--runs N, default 3). The machine may be shared: the processor
// times hold up under load better than the wall times, and the steal and the machine's load say how much.
// On a virtual machine the host also delays a thread that sleeps and wakes at 60 Hz, so before and after the
// runs a probe of the machine itself does a fixed amount of pure arithmetic per 60 Hz tick on one thread:
// its wall times are what the host alone does to a frame of that cost. Then, at the same tick, it reads and
// writes 8 MiB: drawing is bound by memory, and a host whose other guests keep the memory busy slows it
// (and every processor time) without showing in the arithmetic or the steal.
//
//   bench_frames [--runs N] [--only menu|level]
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

// ---- The scripts ----

std::string Click(long frame, int x, int y, long hold) {
  return std::to_string(frame - 10) + " mouse to " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(frame) + " mouse down left\n" + std::to_string(frame + hold) + " mouse up left\n";
}

// Past the logo and the intro screen: the main menu stands from about frame 330.
std::string ToTheMenu() {
  return "3 key down Space\n6 key up Space\n20 key down Space\n23 key up Space\n300 key down Space\n"
         "303 key up Space\n";
}

// A press held while the pointer moves on, as a player charges a hit and then aims it: the press at one
// place, the pointer at another just before the release.
std::string Aimed(long press, int x0, int y0, long release, int x, int y) {
  return std::to_string(press - 10) + " mouse to " + std::to_string(x0) + " " + std::to_string(y0) + "\n" +
         std::to_string(press) + " mouse down left\n" + std::to_string(release - 2) + " mouse to " + std::to_string(x) +
         " " + std::to_string(y) + "\n" + std::to_string(release) + " mouse up left\n";
}

// The typed word that opens every level of the pack, Play, the level arrow 29 times and Start bring level 30
// of the first pack (the great heist: sixteen thieves, a guard, two workers, all ten items hidden in the
// trees, a 2800 x 1800 map) from about frame 740; the view stays on the middle, over its three piles, the
// pine below and the birch above them. Before the measured frames: charged hits on the pine and the birch
// drop a flute and a torch, the flute is taken, and at frame 1930 it is played from the item menu, so the
// herd it calls takes some 950 frames to reach the view. Measured from frame 2150, as the thieves reach the
// silver pile: weak hits on them (floating scores), the torch taken from the map at 2360, charged hits on
// the pine and the birch (leaves, birds), more hits, one of them charged; from about 2850 to 3100 the herd
// crosses the view over the piles, trampling thieves, workers and the guard; a charged hit on a stunned
// thief; from 3075 the torch in hand burns thieves and workers around the piles and at last the pine
// ("VERYSTRONGHIT"); the pause panel stands from 3280 to 3340. The hits were aimed where the thieves are
// at each release, found by running the game headless with captures: a change to the game's behaviour or to
// the pack moves the thieves, and the script then needs aiming anew.
std::string BusyLevel() {
  std::string s = ToTheMenu() + "325 text morvidak\n" + Click(340, 400, 230, 5) + "400 mouse to 560 254\n";
  for (long f = 410; f < 410 + 29 * 8; f += 8)
    s += std::to_string(f) + " mouse down left\n" + std::to_string(f + 3) + " mouse up left\n";
  s += Click(665, 480, 510, 5);
  s += Click(800, 210, 440, 80) + Click(1000, 432, 45, 80) + Click(1250, 322, 500, 3);  // pine, birch, flute
  s += Click(1900, 400, 562, 3) + Click(1930, 400, 300, 3);                             // the flute played

  s += Aimed(2200, 677, 180, 2210, 665, 180) + Aimed(2300, 599, 180, 2325, 569, 180);
  s += Click(2360, 597, 48, 3);                               // the torch taken from the map
  s += Click(2400, 210, 440, 70) + Click(2500, 432, 45, 70);  // pine, birch
  s += Aimed(2600, 564, 188, 2612, 552, 184) + Aimed(2650, 544, 196, 2680, 560, 188) +
       Aimed(2720, 464, 180, 2740, 440, 180) + Aimed(2780, 434, 180, 2850, 74, 188) +
       Aimed(2990, 165, 190, 3060, 231, 180);
  s += Click(3075, 400, 562, 3);  // the torch taken from the item menu
  const int torch[][3] = {{3105, 194, 95},  {3130, 165, 190}, {3155, 531, 189}, {3180, 504, 180},
                          {3205, 473, 180}, {3230, 115, 180}, {3270, 210, 440}};
  for (const auto& t : torch) s += Click(t[0], t[1], t[2], 3);
  s += "3280 key down Escape\n3285 key up Escape\n3340 key down Escape\n3345 key up Escape\n";
  return s;
}

struct Scenario {
  const char* name;
  std::string script;
  long paceFrom, first, last;  // paced from paceFrom; measured over [first, last]
  int rasterThreads;           // 0: the program's own choice
};

// ---- The machine ----

struct CpuTimes {
  long long busy = 0, steal = 0, total = 0;
};

CpuTimes ReadCpuTimes() {
  std::ifstream in("/proc/stat");
  std::string cpu;
  long long v[10] = {};
  in >> cpu;
  for (long long& x : v) in >> x;
  CpuTimes t;
  // user nice system idle iowait irq softirq steal guest guest_nice; guests are inside user already.
  t.busy = v[0] + v[1] + v[2] + v[5] + v[6];
  t.steal = v[7];
  t.total = v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[6] + v[7];
  return t;
}

// ---- One run ----

struct Frame {
  long frame;
  double workMs, cpuMs, mainCpuMs;
  long rssKb;
};

struct Run {
  bool ok = false;
  std::vector<Frame> frames;  // those measured
  double heapMb = 0;
  double stealPct = 0, machineBusyCores = 0;
};

Run RunOnce(const Scenario& sc, const stdfs::path& work) {
  Run r;
  stdfs::remove_all(work);
  stdfs::create_directories(work / "settings");
  std::ofstream(work / "input.txt", std::ios::binary) << sc.script;
  const std::string out = (work / "frames.txt").string();

  const CpuTimes before = ReadCpuTimes();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    setenv("BRINDLEMOOR_ROOT", BM_GAME_DIR, 1);
    setenv("BRINDLEMOOR_SETTINGS", (work / "settings").c_str(), 1);
    setenv("BRINDLEMOOR_INPUT", (work / "input.txt").c_str(), 1);
    setenv("BRINDLEMOOR_FRAMES", std::to_string(sc.last + 1).c_str(), 1);
    unsetenv("BRINDLEMOOR_CAPTURE");
    if (!std::freopen((work / "stderr.txt").c_str(), "w", stderr)) _exit(126);
    const std::string pace = std::to_string(sc.paceFrom), threads = std::to_string(sc.rasterThreads);
    execl(BM_GAME_METER, BM_GAME_METER, out.c_str(), pace.c_str(), threads.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: the game failed (see %s)\n", sc.name, (work / "stderr.txt").c_str());
    return r;
  }
  const CpuTimes after = ReadCpuTimes();
  const double total = static_cast<double>(after.total - before.total);
  r.stealPct = total > 0 ? 100.0 * static_cast<double>(after.steal - before.steal) / total : 0;
  r.machineBusyCores = total > 0 ? static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN)) *
                                       static_cast<double>(after.busy - before.busy) / total
                                 : 0;

  std::ifstream in(out);
  std::string word;
  size_t heap = 0;
  in >> word >> heap;
  r.heapMb = static_cast<double>(heap) / (1 << 20);
  long frame;
  long long work_, cpu, mainCpu, rss;
  while (in >> frame >> work_ >> cpu >> mainCpu >> rss)
    if (frame >= sc.first && frame <= sc.last)
      r.frames.push_back({frame, work_ / 1e6, cpu / 1e6, mainCpu / 1e6, static_cast<long>(rss)});
  r.ok = !r.frames.empty();
  return r;
}

// ---- Figures ----

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}
double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

struct Figures {
  double medianMs, p99Ms, worstMs;
  double cpuMsPerFrame, mainCpuMsPerFrame, corePct;
  double rssMaxMb, heapMb;
  double stealPct, machineBusyCores;
};

Figures FiguresOf(const Run& r) {
  Figures f{};
  std::vector<double> work;
  double cpu = 0, mainCpu = 0;
  long rss = 0;
  for (const Frame& fr : r.frames) {
    work.push_back(fr.workMs);
    cpu += fr.cpuMs;
    mainCpu += fr.mainCpuMs;
    rss = std::max(rss, fr.rssKb);
  }
  const double n = static_cast<double>(r.frames.size());
  f.medianMs = Median(work);
  f.p99Ms = Quantile(work, 0.99);
  f.worstMs = Quantile(work, 1.0);
  f.cpuMsPerFrame = cpu / n;
  f.mainCpuMsPerFrame = mainCpu / n;
  f.corePct = 100.0 * f.cpuMsPerFrame / (1000.0 / 60);
  f.rssMaxMb = static_cast<double>(rss) / 1024;
  f.heapMb = r.heapMb;
  f.stealPct = r.stealPct;
  f.machineBusyCores = r.machineBusyCores;
  return f;
}

// The busiest frames: the 5% that cost the single-threaded runs the most processor time (the median over
// the runs, so that a run's stalls do not choose them). The runs repeat exactly (virtual clock, seeded
// randomness), so a frame number names the same picture in every run.
std::vector<long> BusiestFrames(const std::vector<Run>& single) {
  std::vector<std::pair<double, long>> cost;
  for (const Frame& f : single.front().frames) {
    std::vector<double> c;
    for (const Run& r : single)
      for (const Frame& g : r.frames)
        if (g.frame == f.frame) c.push_back(g.cpuMs);
    cost.push_back({Median(c), f.frame});
  }
  std::sort(cost.rbegin(), cost.rend());
  cost.resize(std::max<size_t>(1, cost.size() / 20));
  std::vector<long> frames;
  for (const auto& c : cost) frames.push_back(c.second);
  return frames;
}

struct Busiest {
  double ratio, cpuMs, singleCpuMs, medianMs, p90Ms, worstMs, singleMedianMs;
};

Busiest BusiestOf(const std::vector<long>& frames, const Run& multi, const Run& single) {
  auto at = [](const Run& r, long frame) {
    auto it = std::find_if(r.frames.begin(), r.frames.end(), [&](const Frame& g) { return g.frame == frame; });
    return it == r.frames.end() ? nullptr : &*it;
  };
  Busiest b{};
  double m = 0, s = 0, n = 0;
  std::vector<double> walls, singleWalls;
  for (long frame : frames) {
    const Frame* fm = at(multi, frame);
    const Frame* fs = at(single, frame);
    if (!fm || !fs) continue;
    m += fm->cpuMs;
    s += fs->cpuMs;
    n += 1;
    walls.push_back(fm->workMs);
    singleWalls.push_back(fs->workMs);
  }
  b.medianMs = Quantile(walls, 0.5);
  b.p90Ms = Quantile(walls, 0.9);
  b.worstMs = Quantile(walls, 1.0);
  b.singleMedianMs = Quantile(singleWalls, 0.5);
  b.ratio = s > 0 ? m / s : 0;
  b.cpuMs = n > 0 ? m / n : 0;
  b.singleCpuMs = n > 0 ? s / n : 0;
  return b;
}

template <class T, class F>
double MedianOf(const std::vector<T>& v, F get) {
  std::vector<double> x;
  for (const T& e : v) x.push_back(get(e));
  return Median(x);
}

void Print(const char* name, const std::vector<Figures>& runs) {
  auto m = [&](double Figures::*field) { return MedianOf(runs, [&](const Figures& f) { return f.*field; }); };
  std::printf(
      "%-22s wall ms: median %.3f  p99 %.3f  worst %.3f | cpu ms/frame: all %.3f (main %.3f) = %.1f%% of a core"
      " | rss max %.0f MB, malloc heap %.0f MB | steal %.2f%%, machine busy %.1f cores\n",
      name, m(&Figures::medianMs), m(&Figures::p99Ms), m(&Figures::worstMs), m(&Figures::cpuMsPerFrame),
      m(&Figures::mainCpuMsPerFrame), m(&Figures::corePct), m(&Figures::rssMaxMb), m(&Figures::heapMb),
      m(&Figures::stealPct), m(&Figures::machineBusyCores));
}

// ---- The machine's own noise ----

constexpr double kProbeWorkMs = 1.0;
constexpr int kProbeTicks = 600;  // ten seconds at 60 Hz
constexpr int64_t kTickNs = 1000000000 / 60;

int64_t NowNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// A dependent chain of multiplications and shifts: no memory traffic, no calls, nothing the compiler may drop.
uint64_t Arithmetic(uint64_t rounds) {
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (uint64_t i = 0; i < rounds; ++i) x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9u + i;
  return x;
}
volatile uint64_t g_sink;

// Rounds per millisecond, from the fastest of several unpaced tries: the least disturbed one.
double RoundsPerMs() {
  constexpr uint64_t kRounds = 1u << 22;
  double best = 0;
  for (int i = 0; i < 7; ++i) {
    const int64_t start = NowNs(CLOCK_MONOTONIC);
    g_sink = Arithmetic(kRounds);
    const double ms = static_cast<double>(NowNs(CLOCK_MONOTONIC) - start) / 1e6;
    if (ms > 0) best = std::max(best, static_cast<double>(kRounds) / ms);
  }
  return best;
}

// Reads and adds up a buffer of 8 MiB, more than a core's caches hold, as drawing reads its textures and
// writes the frame: the arithmetic does not show a host whose other guests take the memory's time.
constexpr size_t kProbeWords = (size_t{8} << 20) / sizeof(uint64_t);
uint64_t Memory(std::vector<uint64_t>& words) {
  uint64_t sum = 0;
  for (uint64_t& w : words) sum += w++;
  return sum;
}

// The fastest of several unpaced passes over the buffer, in ms: the least disturbed one.
double BestMemoryPassMs(std::vector<uint64_t>& words) {
  double best = 1e9;
  for (int i = 0; i < 7; ++i) {
    const int64_t start = NowNs(CLOCK_MONOTONIC);
    g_sink = Memory(words);
    best = std::min(best, static_cast<double>(NowNs(CLOCK_MONOTONIC) - start) / 1e6);
  }
  return best;
}

// One thread paced at 60 Hz as the game's frames are, doing the same work at every tick: the arithmetic,
// then a pass over the memory buffer.
void ProbeMachine(const char* when, uint64_t rounds, std::vector<uint64_t>& words, double bestPassMs) {
  std::vector<double> wall, cpu, pass;
  const CpuTimes before = ReadCpuTimes();
  int64_t next = NowNs(CLOCK_MONOTONIC) + kTickNs;
  for (int i = 0; i < kProbeTicks; ++i) {
    const timespec until{static_cast<time_t>(next / 1000000000), static_cast<long>(next % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
    const int64_t wake = NowNs(CLOCK_MONOTONIC), wakeCpu = NowNs(CLOCK_THREAD_CPUTIME_ID);
    g_sink = Arithmetic(rounds);
    const int64_t done = NowNs(CLOCK_MONOTONIC);
    cpu.push_back(static_cast<double>(NowNs(CLOCK_THREAD_CPUTIME_ID) - wakeCpu) / 1e6);
    g_sink = Memory(words);
    const int64_t end = NowNs(CLOCK_MONOTONIC);
    wall.push_back(static_cast<double>(done - wake) / 1e6);
    pass.push_back(static_cast<double>(end - done) / 1e6);
    // The next tick; one the arithmetic overran is missed, as vsync misses it.
    next += kTickNs;
    while (next <= end) next += kTickNs;
  }
  const CpuTimes after = ReadCpuTimes();
  const double total = static_cast<double>(after.total - before.total);
  const double steal = static_cast<double>(after.steal - before.steal);
  const double busy = static_cast<double>(after.busy - before.busy) + steal;
  std::printf(
      "machine, %s: a fixed %.3f ms of arithmetic per 60 Hz tick: wall median %.3f  p99 %.3f  worst %.3f ms"
      " (thread cpu median %.3f); 8 MiB read and written: median %.3f  p99 %.3f ms (%.3f at best unpaced)"
      " | steal %.2f%% of all processor time, %.1f%% of the busy time\n",
      when, kProbeWorkMs, Median(wall), Quantile(wall, 0.99), Quantile(wall, 1.0), Median(cpu), Median(pass),
      Quantile(pass, 0.99), bestPassMs, total > 0 ? 100.0 * steal / total : 0, busy > 0 ? 100.0 * steal / busy : 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
      only = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--only menu|level]\n", argv[0]);
      return 2;
    }
  }
  const std::vector<Scenario> scenarios = {
      {"menu", ToTheMenu(), 380, 400, 1000, 0},
      {"menu, 1 raster thread", ToTheMenu(), 380, 400, 1000, 1},
      {"level", BusyLevel(), 2130, 2150, 3350, 0},
      {"level, 1 raster thread", BusyLevel(), 2130, 2150, 3350, 1},
  };
  const stdfs::path work = stdfs::temp_directory_path() / ("bm_bench_frames_" + std::to_string(getpid()));
  std::printf("%d runs of each; %ld processors; load average at the start: ", runs, sysconf(_SC_NPROCESSORS_ONLN));
  std::fflush(stdout);
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    char text[128] = {};
    if (std::fgets(text, sizeof text, f)) std::fputs(text, stdout);
    std::fclose(f);
  }

  const auto probeRounds = static_cast<uint64_t>(RoundsPerMs() * kProbeWorkMs);
  std::vector<uint64_t> probeWords(kProbeWords, 1);
  const double bestPassMs = BestMemoryPassMs(probeWords);
  ProbeMachine("before the runs", probeRounds, probeWords, bestPassMs);

  std::vector<std::vector<Run>> all(scenarios.size());
  for (int r = 0; r < runs; ++r)
    for (size_t i = 0; i < scenarios.size(); ++i) {
      if (!only.empty() && std::strncmp(scenarios[i].name, only.c_str(), only.size()) != 0) continue;
      Run run = RunOnce(scenarios[i], work / std::to_string(i));
      if (!run.ok) return 1;
      all[i].push_back(std::move(run));
    }
  stdfs::remove_all(work);
  ProbeMachine("after the runs", probeRounds, probeWords, bestPassMs);

  for (size_t i = 0; i < scenarios.size(); ++i) {
    if (all[i].empty()) continue;
    std::vector<Figures> f;
    for (const Run& r : all[i]) f.push_back(FiguresOf(r));
    Print(scenarios[i].name, f);
  }
  // The level against itself on one raster thread, run by run.
  if (!all[2].empty() && all[2].size() == all[3].size()) {
    const std::vector<long> frames = BusiestFrames(all[3]);
    std::vector<Busiest> b;
    for (size_t r = 0; r < all[2].size(); ++r) b.push_back(BusiestOf(frames, all[2][r], all[3][r]));
    std::printf(
        "busiest 5%% of level frames: cpu ms/frame %.3f vs %.3f on 1 raster thread = %.2f x | wall ms: median %.3f"
        "  p90 %.3f  worst %.3f (median %.3f on 1 raster thread)\n",
        MedianOf(b, [](const Busiest& x) { return x.cpuMs; }),
        MedianOf(b, [](const Busiest& x) { return x.singleCpuMs; }),
        MedianOf(b, [](const Busiest& x) { return x.ratio; }), MedianOf(b, [](const Busiest& x) { return x.medianMs; }),
        MedianOf(b, [](const Busiest& x) { return x.p90Ms; }), MedianOf(b, [](const Busiest& x) { return x.worstMs; }),
        MedianOf(b, [](const Busiest& x) { return x.singleMedianMs; }));
    // Each busiest frame at its best over the runs: a stall the host gives one run seldom meets the same
    // frame in the others, so this is what the frame's own work takes.
    std::vector<double> best;
    for (long frame : frames) {
      double least = -1;
      for (const Run& r : all[2])
        for (const Frame& g : r.frames)
          if (g.frame == frame && (least < 0 || g.workMs < least)) least = g.workMs;
      if (least >= 0) best.push_back(least);
    }
    if (!best.empty())
      std::printf(
          "busiest 5%% of level frames, each at its best of %zu runs: wall ms median %.3f  p90 %.3f  worst %.3f;"
          " the busiest frame %.3f\n",
          all[2].size(), Quantile(best, 0.5), Quantile(best, 0.9), Quantile(best, 1.0), best.front());
  }
  return 0;
}
