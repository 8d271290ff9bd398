/*
 * Takes one snapshot of the BRINDLEMOOR_ environment variables and answers the getters from it.
 * The first getter call fills the cache through Load, under the mutex. Later changes to the
 * environment go unseen until ResetForTests empties the cache. Some getters return references into
 * the cache, so none may be kept across a reset.
 */
#include "platform/env/env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>

namespace plat::env {
namespace {

struct Values {
  std::string root;
  std::optional<std::string> settings;
  bool headless = false;
  int frames = -1;
  int frameMs = 16;
  std::string input, capture, captureFrames;
  std::set<long> captureSet;
  bool debug = false;
};

std::string Get(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

int GetInt(const char* name, int fallback, int minValue) {
  std::string s = Get(name);
  if (s.empty()) return fallback;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // Text after the number is ignored, so "12ms" gives 12. No leading number, or one outside
  // minValue to INT_MAX, gives the fallback.
  if (end == s.c_str() || v < minValue || v > INT_MAX) return fallback;
  return static_cast<int>(v);
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the length must come from n.
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Installed, the game folder lies at a fixed place beside the executable's folder (share/games/brindlemoor
// next to games/); in the build tree it is the executable's own folder.
std::string DefaultRoot() {
  const std::string exe = ExecutableFolder();
  const std::string installed = exe + "/" BM_INSTALLED_GAME_FOLDER;
  char real[PATH_MAX];
  struct stat st;
  // realpath resolves links and ".." steps, so the root comes out as a plain absolute path.
  if (::stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::realpath(installed.c_str(), real)) return real;
  return exe;
}

Values Load() {
  Values v;
  v.root = Get("BRINDLEMOOR_ROOT");
  if (v.root.empty()) v.root = DefaultRoot();
  while (v.root.size() > 1 && v.root.back() == '/') v.root.pop_back();
  std::string s = Get("BRINDLEMOOR_SETTINGS");
  // An empty variable counts as unset, leaving the optional without a value.
  if (!s.empty()) v.settings = s;
  v.headless = Get("BRINDLEMOOR_HEADLESS") == "1";
  v.frames = GetInt("BRINDLEMOOR_FRAMES", -1, 0);
  v.frameMs = GetInt("BRINDLEMOOR_FRAME_MS", 16, 0);
  v.input = Get("BRINDLEMOOR_INPUT");
  v.capture = Get("BRINDLEMOOR_CAPTURE");
  v.captureFrames = Get("BRINDLEMOOR_CAPTURE_FRAMES");
  const char* p = v.captureFrames.c_str();
  while (*p) {
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    // No number starts here, so one character is skipped; this lets any separator work. "10, 20"
    // gives the set {10, 20}.
    if (end == p) {
      ++p;
      continue;
    }
    v.captureSet.insert(n);
    p = end;
  }
  v.debug = Get("BRINDLEMOOR_DEBUG") == "1";
  return v;
}

// A function-local static is built on first call, so getters also work from static initialisers in
// other source files.
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::optional<Values>& Cache() {
  static std::optional<Values> c;
  return c;
}
const Values& V() {
  std::lock_guard<std::mutex> g(Mutex());
  // The lock is held through Load, so threads that arrive together still read the environment only
  // once.
  if (!Cache()) Cache() = Load();
  return *Cache();
}

}  // namespace

const std::string& GameRoot() { return V().root; }
std::optional<std::string> SettingsOverride() { return V().settings; }
bool Headless() { return V().headless; }
int FramesLimit() { return V().frames; }
int FrameMs() { return V().frameMs; }
const std::string& InputScript() { return V().input; }
const std::string& CaptureDir() { return V().capture; }
const std::string& CaptureFrames() { return V().captureFrames; }
bool CaptureFrameWanted(long n) {
  const Values& v = V();
  // A list without a single number also leaves the set empty, so every frame is wanted.
  return v.captureSet.empty() || v.captureSet.count(n) != 0;
}
bool DebugOutput() { return V().debug; }

void ResetForTests() {
  std::lock_guard<std::mutex> g(Mutex());
  Cache().reset();
}

}  // namespace plat::env
