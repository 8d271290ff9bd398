// The game with a frame meter, run by bench_frames: the shipped program's entry, plus an observer of the
// presented frames. From a chosen frame on it paces the frames at 60 Hz, as a window synchronised to the
// display does, and records for every frame its wall time (from the end of the wait to the present), the
// processor time of the whole process and of the drawing thread over the frame's 1/60 s, and the resident
// size. The headless environment, the input script and the settings folder come from bench_frames.
//
//   bench_frames_game OUTPUT PACE_FROM_FRAME RASTER_THREADS
#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AppMain.h"
#include "platform/gfx/gfx_test.h"

namespace {

constexpr int64_t kTickNs = 1000000000 / 60;

struct FrameRecord {
  long frame;
  int64_t workNs;     // wall time from the end of the last wait to the end of this present
  int64_t cpuNs;      // every thread of the process, over this frame's tick and the wait that follows
  int64_t mainCpuNs;  // the drawing thread alone, over the same time
  int64_t rssKb;
};

struct Meter {
  long paceFrom = 0;
  long lastFrame = 0;  // BRINDLEMOOR_FRAMES: the heap is measured at that frame
  int statm = -1;
  int64_t wakeNs = -1, wakeCpu = 0, wakeMainCpu = 0;
  int64_t nextTick = 0;
  std::vector<FrameRecord> frames;
  size_t heapBytes = 0;
} g_meter;

int64_t Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

int64_t ResidentKb() {
  char text[128] = {};
  if (g_meter.statm < 0 || pread(g_meter.statm, text, sizeof text - 1, 0) <= 0) return 0;
  long pages = 0, resident = 0;
  if (std::sscanf(text, "%ld %ld", &pages, &resident) != 2) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void OnPresent(long frame) {
  Meter& m = g_meter;
  const int64_t end = Now(CLOCK_MONOTONIC);
  if (frame == m.lastFrame) {
    const struct mallinfo2 mi = mallinfo2();
    m.heapBytes = mi.uordblks + mi.hblkhd;
  }
  if (frame < m.paceFrom) return;
  const int64_t rss = ResidentKb();
  // The next tick of a 60 Hz display; a frame that overran its tick waits for the one after, as vsync does.
  if (m.nextTick == 0) m.nextTick = end;
  while (m.nextTick <= end) m.nextTick += kTickNs;
  const timespec until{static_cast<time_t>(m.nextTick / 1000000000), static_cast<long>(m.nextTick % 1000000000)};
  const int64_t work = m.wakeNs < 0 ? -1 : end - m.wakeNs;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
  const int64_t wake = Now(CLOCK_MONOTONIC), cpu = Now(CLOCK_PROCESS_CPUTIME_ID),
                mainCpu = Now(CLOCK_THREAD_CPUTIME_ID);
  if (work >= 0) m.frames.push_back({frame, work, cpu - m.wakeCpu, mainCpu - m.wakeMainCpu, rss});
  m.wakeNs = wake;
  m.wakeCpu = cpu;
  m.wakeMainCpu = mainCpu;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUTPUT PACE_FROM_FRAME RASTER_THREADS (run by bench_frames)\n", argv[0]);
    return 2;
  }
  g_meter.paceFrom = std::atol(argv[2]);
  if (const char* frames = std::getenv("BRINDLEMOOR_FRAMES")) g_meter.lastFrame = std::atol(frames);
  g_meter.frames.reserve(8192);
  g_meter.statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  plat::gfx::test::SetRasterThreads(std::atoi(argv[3]));
  plat::gfx::test::SetPresentObserver(&OnPresent);

  const int status = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);

  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 3;
  std::fprintf(out, "heap %zu\n", g_meter.heapBytes);
  for (const FrameRecord& f : g_meter.frames)
    std::fprintf(out, "%ld %lld %lld %lld %lld\n", f.frame, static_cast<long long>(f.workNs),
                 static_cast<long long>(f.cpuNs), static_cast<long long>(f.mainCpuNs), static_cast<long long>(f.rssKb));
  std::fclose(out);
  return status;
}
