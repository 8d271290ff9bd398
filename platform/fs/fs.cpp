#include "platform/fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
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
    ::fsync(fd);
    ::close(fd);
  }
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

  bool found = true;  // every component so far exists on disk
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view comp(path.data() + pos, end - pos);
    pos = end + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (resolved != "/") resolved = ParentOf(resolved);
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

File Open(std::string_view gamePath, OpenMode mode) { return File(OpenRaw(gamePath, mode)); }

FILE* OpenRaw(std::string_view gamePath, OpenMode mode) {
  const std::string path = Resolve(gamePath);
  int flags = O_CLOEXEC;
  const char* fmode = "rb";
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      fmode = "rb";
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR;
      fmode = "r+b";
      break;
    case OpenMode::Write:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      fmode = "wb";
      break;
    case OpenMode::CreateNew:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      fmode = "wb";
      break;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  if (mode == OpenMode::Read || mode == OpenMode::ReadWrite) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      errno = EISDIR;
      return nullptr;
    }
  }
  if (flags & O_CREAT) Invalidate(path, false);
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

bool GetFileStamp(std::string_view gamePath, FileStamp& out) {
  out = FileStamp();
  struct stat st;
  if (!StatPath(Resolve(gamePath), st) || !S_ISREG(st.st_mode)) return false;
  out.size = static_cast<std::int64_t>(st.st_size);
  out.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool ReadFile(std::string_view gamePath, std::vector<uint8_t>& out) {
  out.clear();
  const std::string path = Resolve(gamePath);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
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
  const std::string path = Resolve(gamePath);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return FromErrno(e);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FromErrno(EISDIR);
  }
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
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

bool CreateDirectories(std::string_view gameFolder, unsigned mode) {
  const std::string path = Resolve(gameFolder);
  size_t pos = path[0] == '/' ? 1 : 0;
  for (;;) {
    const size_t slash = path.find('/', pos);
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && prefix != "/") {
      struct stat st;
      if (!StatPath(prefix, st)) {
        if (::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
        Invalidate(prefix, false);
      }
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool CopyFileNoOverwrite(std::string_view srcGamePath, std::string_view dstGamePath) {
  const std::string src = Resolve(srcGamePath);
  const std::string dst = Resolve(dstGamePath);
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  Invalidate(dst, false);
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(dst.c_str());
  return ok;
}

bool AtomicReplace(std::string_view gamePath, const void* data, size_t size) {
  const std::string target = Resolve(gamePath);
  const std::string dir = ParentOf(target);
  const std::string base = target.substr(target.find_last_of('/') + 1);
  std::string temp = Join(dir, "." + base + ".tmpXXXXXX");
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat st;
  const mode_t perm = StatPath(target, st) ? (st.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, perm) == 0 && WriteAll(fd, data, size) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return false;
  }
  Invalidate(target, false);
  SyncFolder(dir);
  return true;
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
  ::fsync(::fileno(f));
}

}  // namespace plat::fs
