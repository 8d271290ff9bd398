#include "platform/fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/env/env.h"

namespace plat::fs {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldString(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Fold(c);
  return out;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(Fold(a[i]));
    const unsigned char y = static_cast<unsigned char>(Fold(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// One folder's names by their case-folded spelling. The folder's change time is kept so that changes
// made behind our back (another process, a test fixture) are noticed; our own writes drop the entry.
struct Listing {
  struct timespec mtime {};
  ino_t inode = 0;
  // Read so soon after the folder's last change that a change within the same clock tick could be
  // missing: a miss reads the folder again.
  bool racy = false;
  std::unordered_map<std::string, std::string> byFolded;
};

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, Listing>& Cache() {
  static std::map<std::string, Listing> c;
  return c;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Forgets the listing of the folder holding `path` and, for a folder that was renamed or removed,
// every listing at or below it.
void Invalidate(const std::string& path, bool subtree) {
  std::lock_guard<std::mutex> lock(CacheMutex());
  auto& cache = Cache();
  cache.erase(ParentOf(path));
  if (subtree) {
    const std::string prefix = path + "/";
    for (auto it = cache.lower_bound(path); it != cache.end();) {
      if (it->first == path || it->first.compare(0, prefix.size(), prefix) == 0)
        it = cache.erase(it);
      else if (it->first > prefix)
        break;
      else
        ++it;
    }
  }
}

// The on-disk name in `dir` that equals `name` without regard to case, or empty. When several differ
// only in case, the byte-wise smallest wins so the choice does not depend on the listing order.
std::string FindNoCase(const std::string& dir, std::string_view name) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::lock_guard<std::mutex> lock(CacheMutex());
  auto& cache = Cache();
  const std::string folded = FoldString(name);
  auto it = cache.find(dir);
  const bool fresh = it != cache.end() && it->second.inode == st.st_ino &&
                     it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec;
  if (fresh) {
    auto hit = it->second.byFolded.find(folded);
    if (hit != it->second.byFolded.end()) return hit->second;
    if (!it->second.racy) return {};
  }
  Listing listing;
  listing.mtime = st.st_mtim;
  listing.inode = st.st_ino;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  listing.racy = now.tv_sec - st.st_mtim.tv_sec < 2;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    auto [slot, inserted] = listing.byFolded.emplace(FoldString(entry), entry);
    if (!inserted && entry < slot->second) slot->second = entry;
  }
  ::closedir(d);
  it = cache.insert_or_assign(dir, std::move(listing)).first;
  auto hit = it->second.byFolded.find(folded);
  return hit == it->second.byFolded.end() ? std::string() : hit->second;
}

bool StatPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool SyncFd([[maybe_unused]] int fd) {
#ifdef BM_FS_NO_SYNC
  return true;
#else
  return ::fsync(fd) == 0;
#endif
}

// Opens without waiting: a FIFO or a device at a game path must not block the game, so the descriptor is
// opened non-blocking and kept only when it is a regular file (errno EISDIR for a folder, EINVAL for
// anything else). On a regular file the non-blocking flag changes nothing. `info` receives its status.
int OpenRegular(const std::string& path, int flags, struct stat* info = nullptr) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = e;
    return -1;
  }
  if (info) *info = st;
  return fd;
}

// Creates or truncates a regular file for writing. A symlink in its place is removed and a new file made,
// so the write can never land in whatever the link points at.
int OpenForWriting(const std::string& path) {
  int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) == 0)
      fd = OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  }
  return fd;
}

// rename() that never replaces: fails with EEXIST when `to` exists. Where the file system cannot do that
// in one step, a hard link and an unlink do the same.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

std::string TempPattern(const std::string& target) {
  return Join(ParentOf(target), "." + target.substr(target.find_last_of('/') + 1) + ".tmpXXXXXX");
}

// A temporary name made by TempPattern: "." + name + ".tmp" + six characters.
bool IsTempName(const std::string& name) {
  return name.size() > 11 && name[0] == '.' && name.compare(name.size() - 10, 4, ".tmp") == 0;
}

File FromFd(int fd, const char* mode) {
  if (fd < 0) return File();
  FILE* f = ::fdopen(fd, mode);
  if (!f) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return File(f);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void SyncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    SyncFd(fd);
    ::close(fd);
  }
}

struct ReportQueue {
  std::mutex lock;
  Reporter reporter = nullptr;
  std::deque<std::string> waiting;
};
ReportQueue& Reports() {
  static ReportQueue* q = new ReportQueue;  // never destroyed: saves report from static destructors too
  return *q;
}

HRESULT FromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return HRESULT_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return static_cast<HRESULT>(0x80070005u);  // access denied
    default:
      return E_FAIL;
  }
}

}  // namespace

namespace {

// The real path of a game path that needs no walk: no empty, "." or ".." component (nor any name that
// starts with '.'), no trailing separator. Such a path, where it exists exactly as written, is its own
// resolution. Empty for any other path.
std::string AsWritten(std::string_view gamePath) {
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path.find("//") != std::string::npos || path.find("/.") != std::string::npos || path[0] == '.' ||
      path.back() == '/')
    return {};
  if (path[0] == '/') return path;
  const std::string& root = plat::env::GameRoot();
  return Join(root.empty() ? "." : root, path);
}

// Runs `attempt` (true on success, else errno set) on the real path of a game path: as written when it
// exists so (one call for the common case), else as resolved. `path` receives the real path.
template <typename Attempt>
bool OnRealPath(std::string_view gamePath, std::string& path, Attempt attempt) {
  path = AsWritten(gamePath);
  if (!path.empty()) {
    if (attempt(path)) return true;
    if (errno != ENOENT && errno != ENOTDIR) return false;
  }
  path = Resolve(gamePath);
  return attempt(path);
}

// Opens a game path for reading; `path` receives the real path.
int OpenForReading(std::string_view gamePath, std::string& path, struct stat* info) {
  int fd = -1;
  OnRealPath(gamePath, path, [&](const std::string& p) { return (fd = OpenRegular(p, O_RDONLY, info)) >= 0; });
  return fd;
}

}  // namespace

std::string Resolve(std::string_view gamePath) {
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');

  std::string resolved;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
  } else {
    resolved = plat::env::GameRoot();
    if (resolved.empty()) resolved = ".";
  }
  // ".." never climbs above where the path started: a relative path read from a data file stays inside
  // the game folder.
  const std::string floor = resolved;

  // Most paths exist exactly as written: one lstat answers them.
  if (std::string whole = AsWritten(gamePath); !whole.empty()) {
    struct stat st;
    if (::lstat(whole.c_str(), &st) == 0) return whole;
  }

  bool found = true;  // every component so far exists on disk
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view comp(path.data() + pos, end - pos);
    pos = end + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (resolved.size() > floor.size()) resolved = ParentOf(resolved);
      continue;
    }
    if (found) {
      std::string exact = Join(resolved, comp);
      struct stat st;
      if (::lstat(exact.c_str(), &st) == 0) {
        resolved = std::move(exact);
        continue;
      }
      const std::string onDisk = FindNoCase(resolved, comp);
      if (!onDisk.empty()) {
        resolved = Join(resolved, onDisk);
        continue;
      }
      found = false;
    }
    resolved = Join(resolved, comp);
  }
  return resolved;
}

std::string GameRoot() { return plat::env::GameRoot(); }

std::string SettingsRoot() {
  std::string root;
  if (auto over = plat::env::SettingsOverride()) {
    root = *over;
  } else {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for this variable and are ignored.
    if (xdg && xdg[0] == '/') {
      root = xdg;
    } else {
      const char* home = std::getenv("HOME");
      std::string h = (home && home[0]) ? home : "";
      if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
      }
      root = h + "/.local/share";
    }
  }
  std::replace(root.begin(), root.end(), '\\', '/');
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  CreateDirectories(root, 0700);
  return root;
}

void Report(std::string line) {
  ReportQueue& q = Reports();
  std::unique_lock<std::mutex> lock(q.lock);
  if (Reporter r = q.reporter) {
    lock.unlock();
    r(line);
    return;
  }
  if (q.waiting.size() < 256) q.waiting.push_back(std::move(line));
}

void SetReporter(Reporter reporter) {
  ReportQueue& q = Reports();
  std::deque<std::string> waiting;
  {
    std::lock_guard<std::mutex> lock(q.lock);
    q.reporter = reporter;
    if (reporter) waiting.swap(q.waiting);
  }
  for (const std::string& line : waiting) reporter(line);
}

File Open(std::string_view gamePath, OpenMode mode) { return File(OpenRaw(gamePath, mode)); }

FILE* OpenRaw(std::string_view gamePath, OpenMode mode) {
  const std::string path = Resolve(gamePath);
  int fd = -1;
  const char* fmode = "rb";
  switch (mode) {
    case OpenMode::Read:
      fd = OpenRegular(path, O_RDONLY);
      break;
    case OpenMode::ReadWrite:
      fd = OpenRegular(path, O_RDWR);
      fmode = "r+b";
      break;
    case OpenMode::Write:
      fd = OpenForWriting(path);
      fmode = "wb";
      break;
    case OpenMode::CreateNew:
      fd = OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL);
      fmode = "wb";
      break;
  }
  if (fd < 0) return nullptr;
  if (mode == OpenMode::Write || mode == OpenMode::CreateNew) Invalidate(path, false);
  return FromFd(fd, fmode).release();
}

bool Exists(std::string_view gamePath) {
  struct stat st;
  return StatPath(Resolve(gamePath), st);
}

bool IsFile(std::string_view gamePath) {
  struct stat st;
  return StatPath(Resolve(gamePath), st) && S_ISREG(st.st_mode);
}

bool IsDirectory(std::string_view gamePath) {
  struct stat st;
  return StatPath(Resolve(gamePath), st) && S_ISDIR(st.st_mode);
}

bool CanOpenForWriting(std::string_view gamePath) {
  const std::string path = Resolve(gamePath);
  struct stat st;
  // No write bit at all is the read-only attribute: refuse it even where the open would succeed (root).
  if (!StatPath(path, st) || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool CanOpenForReading(std::string_view gamePath) {
  const std::string path = Resolve(gamePath);
  struct stat st;
  if (!StatPath(path, st) || !S_ISREG(st.st_mode) || (st.st_mode & 0444) == 0) return false;
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string FileInsideGameRoot(std::string_view gamePath) {
  // Every link on the way is followed: a file reached through one that leads out of the folder is outside.
  auto canonical = [](const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
  };
  const std::string root = canonical(GameRoot());
  const std::string file = canonical(Resolve(gamePath));
  struct stat st;
  if (root.empty() || file.rfind(root + "/", 0) != 0 || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {};
  return file;
}

std::int64_t FileSize(std::string_view gamePath) {
  struct stat st;
  if (!StatPath(Resolve(gamePath), st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.size = static_cast<std::int64_t>(st.st_size);
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  return s;
}

}  // namespace

bool GetFileStamp(std::string_view gamePath, FileStamp& out) {
  out = FileStamp();
  struct stat st;
  std::string path;
  // Asked for every key an INI read looks up: one call where the path exists as written.
  if (!OnRealPath(gamePath, path, [&](const std::string& p) { return StatPath(p, st); }) || !S_ISREG(st.st_mode))
    return false;
  out = StampOf(st);
  return true;
}

bool ReadFile(std::string_view gamePath, std::vector<uint8_t>& out, std::int64_t maxBytes) {
  FileStamp stamp;
  return ReadFileStamped(gamePath, out, maxBytes, stamp);
}

bool ReadFileStamped(std::string_view gamePath, std::vector<uint8_t>& out, std::int64_t maxBytes, FileStamp& stamp) {
  out.clear();
  stamp = FileStamp();
  std::string path;
  struct stat st;
  const int fd = OpenForReading(gamePath, path, &st);
  if (fd < 0) return false;
  if (st.st_size > maxBytes) {
    ::close(fd);
    char line[160];
    std::snprintf(line, sizeof line, ": %lld bytes, more than the %lld a file of its kind may have",
                  static_cast<long long>(st.st_size), static_cast<long long>(maxBytes));
    Report("File too large - " + path + line);
    errno = EFBIG;
    return false;
  }
  // Read straight into place; one byte more than the size shows whether the file grew meanwhile.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (static_cast<std::int64_t>(got) > maxBytes) {
        ::close(fd);
        out.clear();
        errno = EFBIG;
        return false;
      }
      out.resize(std::min<size_t>(out.size() * 2, static_cast<size_t>(maxBytes) + 1));
    }
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  stamp = StampOf(st);
  return true;
}

MappedFile::~MappedFile() { Unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

HRESULT MappedFile::Map(std::string_view gamePath) {
  Unmap();
  std::string path;
  struct stat st;
  const int fd = OpenForReading(gamePath, path, &st);
  if (fd < 0) return FromErrno(errno);
  if (st.st_size <= 0) {
    ::close(fd);
    return E_FAIL;
  }
  void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return errno == ENOMEM ? E_OUTOFMEMORY : E_FAIL;
  data_ = static_cast<const uint8_t*>(p);
  size_ = static_cast<size_t>(st.st_size);
  return S_OK;
}

void MappedFile::Unmap() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

std::vector<std::string> FindFiles(std::string_view gameFolder, std::string_view ext) {
  std::vector<std::string> names;
  const std::string dir = Resolve(gameFolder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  const std::string suffix = "." + FoldString(ext);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() < suffix.size() || FoldString(name.substr(name.size() - suffix.size())) != suffix) continue;
    bool regular = e->d_type == DT_REG;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      regular = StatPath(Join(dir, name), st) && S_ISREG(st.st_mode);
    }
    if (regular) names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

bool CreateDirectories(std::string_view gameFolder, unsigned mode, std::string* blocked) {
  std::string path = Resolve(gameFolder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t pos = path[0] == '/' ? 1 : 0;
  for (;;) {
    const size_t slash = path.find('/', pos);
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && prefix != "/") {
      struct stat st;
      bool ok;
      if (StatPath(prefix, st)) {
        ok = S_ISDIR(st.st_mode);
      } else {
        ok = ::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) == 0 ||
             (errno == EEXIST && StatPath(prefix, st) && S_ISDIR(st.st_mode));
        Invalidate(prefix, false);
      }
      if (!ok) {
        if (blocked) *blocked = prefix;
        return false;
      }
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return true;
}

bool RestrictToOwner(std::string_view gameFolder) {
  const std::string path = Resolve(gameFolder);
  struct stat st;
  if (!StatPath(path, st) || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 077) == 0) return true;
  return ::chmod(path.c_str(), st.st_mode & 07700) == 0;
}

bool CopyFileNoOverwrite(std::string_view srcGamePath, std::string_view dstGamePath) {
  const std::string src = Resolve(srcGamePath);
  const std::string dst = Resolve(dstGamePath);
  struct stat st;
  if (::lstat(dst.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  const int in = OpenRegular(src, O_RDONLY, &st);
  if (in < 0) return false;
  std::string temp = TempPattern(dst);
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = ::fchmod(out, st.st_mode & 0777) == 0;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, buf, static_cast<size_t>(n));
  }
  ::close(in);
  ok = ok && SyncFd(out);
  if (::close(out) != 0) ok = false;
  if (ok) ok = RenameNoReplace(temp, dst);
  const int saved = errno;
  ::unlink(temp.c_str());  // the temporary name, whether or not the copy reached its place
  Invalidate(dst, false);
  if (!ok) {
    errno = saved;
    return false;
  }
  SyncFolder(ParentOf(dst));
  return true;
}

namespace {

// AtomicReplace on a real path. `noTemp` tells that the temporary file could not even be made.
bool ReplaceAt(const std::string& target, const void* data, size_t size, bool& noTemp) {
  std::string temp = TempPattern(target);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  noTemp = fd < 0;
  if (fd < 0) return false;
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat st;
  const mode_t perm = StatPath(target, st) ? (st.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, perm) == 0 && WriteAll(fd, data, size) && SyncFd(fd);
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return false;
  }
  Invalidate(target, false);
  SyncFolder(ParentOf(target));
  return true;
}

// Rewrites an existing regular file where it stands, never through a symlink.
bool WriteInPlace(const std::string& target, const void* data, size_t size) {
  const int fd = OpenRegular(target, O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size) && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && SyncFd(fd);
  const int saved = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

}  // namespace

bool AtomicReplace(std::string_view gamePath, const void* data, size_t size) {
  bool noTemp = false;
  return ReplaceAt(Resolve(gamePath), data, size, noTemp);
}

bool SaveFile(std::string_view gamePath, const void* data, size_t size, bool followLinks) {
  std::string target = Resolve(gamePath);
  struct stat st;
  if (followLinks && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = ::realpath(target.c_str(), nullptr);
    if (!real) return false;
    target = real;
    std::free(real);
  }
  bool noTemp = false;
  if (ReplaceAt(target, data, size, noTemp)) return true;
  // Only a folder that refuses new files is worked around; a full disk must not be met by rewriting the
  // only copy in place.
  if (!noTemp || (errno != EACCES && errno != EPERM && errno != EROFS)) return false;
  return WriteInPlace(target, data, size);
}

std::string SetAside(std::string_view gamePath) {
  const std::string path = Resolve(gamePath);
  for (int i = 0; i < 1000; ++i) {
    const std::string aside = path + ".bad" + (i ? "." + std::to_string(i) : std::string());
    if (RenameNoReplace(path, aside)) {
      Invalidate(path, true);
      Invalidate(aside, true);
      return aside;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) return {};
  }
  return {};
}

int RemoveStaleTemporaries(std::string_view gameFolder) {
  const std::string dir = Resolve(gameFolder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    struct stat st;
    if (IsTempName(name) && ::lstat(Join(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      stale.push_back(Join(dir, name));
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& path : stale) removed += ::unlink(path.c_str()) == 0;
  if (removed) Invalidate(Join(dir, "x"), false);
  return removed;
}

bool Rename(std::string_view fromGamePath, std::string_view toGamePath) {
  const std::string from = Resolve(fromGamePath);
  const std::string to = Resolve(toGamePath);
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  Invalidate(from, true);
  Invalidate(to, true);
  return true;
}

bool Remove(std::string_view gamePath) {
  const std::string path = Resolve(gamePath);
  if (::remove(path.c_str()) != 0) return false;
  Invalidate(path, true);
  return true;
}

void Commit(FILE* f) {
  if (!f) return;
  std::fflush(f);
  SyncFd(::fileno(f));
}

}  // namespace plat::fs
