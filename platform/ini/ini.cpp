#include "platform/ini/ini.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/debug/debug.h"
#include "platform/fs/fs.h"

namespace {

// Far above any real INI file of the game.
constexpr std::int64_t kMaxIniBytes = std::int64_t{16} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// One line of the file as offsets into its text, so a write can change a value and keep every other byte.
struct Line {
  enum Kind { Other, Section, Entry } kind = Other;
  size_t begin = 0;
  size_t contentEnd = 0;                // before the line end
  size_t end = 0;                       // after the line end
  size_t nameBegin = 0, nameEnd = 0;    // section name or key, trimmed
  size_t valueBegin = 0, valueEnd = 0;  // value, trimmed; empty at nameEnd when there is no '='
  bool hasEquals = false;
};

// A hash of a name that ignores the case of ASCII letters, as the lookups do.
uint64_t HashNoCase(std::string_view s) {
  uint64_t h = 14695981039346656037ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(Fold(c))) * 1099511628211ull;
  return h;
}

// A section or key by the hash of its name.
struct Named {
  uint64_t hash = 0;
  size_t line = 0;
};

// The first section line of one name, with the first entry of each key up to the next section line, so a
// lookup is two binary searches over hashes instead of a walk through the file (a level start asks for a
// thousand keys).
struct SectionIndex : Named {
  size_t keysBegin = 0, keysEnd = 0;  // into Ini::keys
};

struct Ini {
  std::string text;
  std::vector<Line> lines;
  std::vector<SectionIndex> sections;  // by hash
  std::vector<Named> keys;             // entries, by hash within each section's range

  std::string_view Name(const Line& l) const {
    return std::string_view(text).substr(l.nameBegin, l.nameEnd - l.nameBegin);
  }
  std::string_view Name(size_t line) const { return Name(lines[line]); }
  std::string_view Value(const Line& l) const {
    return std::string_view(text).substr(l.valueBegin, l.valueEnd - l.valueBegin);
  }
};

void Trim(const std::string& t, size_t& b, size_t& e) {
  while (b < e && IsBlank(t[b])) ++b;
  while (e > b && IsBlank(t[e - 1])) --e;
}

std::vector<Line> SplitLines(const std::string& t) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < t.size()) {
    Line l;
    l.begin = pos;
    size_t stop = t.find_first_of("\r\n", pos);
    if (stop == std::string::npos) stop = t.size();
    l.contentEnd = stop;
    l.end = stop;
    if (l.end < t.size() && t[l.end] == '\r') ++l.end;
    if (l.end < t.size() && t[l.end] == '\n') ++l.end;

    size_t b = pos, e = stop;
    Trim(t, b, e);
    if (b < e && t[b] == '[') {
      const size_t close = t.rfind(']', e - 1);
      if (close != std::string::npos && close > b) {
        l.kind = Line::Section;
        l.nameBegin = b + 1;
        l.nameEnd = close;
        Trim(t, l.nameBegin, l.nameEnd);
      }
    }
    if (l.kind == Line::Other && b < e && t[b] != ';') {
      l.kind = Line::Entry;
      const size_t eq = t.find('=', b);
      l.hasEquals = eq != std::string::npos && eq < e;
      l.nameBegin = b;
      l.nameEnd = l.hasEquals ? eq : e;
      Trim(t, l.nameBegin, l.nameEnd);
      if (l.hasEquals) {
        l.valueBegin = eq + 1;
        l.valueEnd = e;
        Trim(t, l.valueBegin, l.valueEnd);
      } else {
        l.valueBegin = l.valueEnd = l.nameEnd;
      }
    }
    lines.push_back(l);
    pos = l.end;
  }
  return lines;
}

// Sorts by hash and keeps, of the names that differ only in case, the first in the file: the one read.
template <typename T>
void IndexByName(const Ini& ini, std::vector<T>& v, size_t from) {
  const auto first = v.begin() + static_cast<std::ptrdiff_t>(from);
  std::sort(first, v.end(),
            [](const T& a, const T& b) { return a.hash != b.hash ? a.hash < b.hash : a.line < b.line; });
  auto kept = first;
  for (auto it = first; it != v.end(); ++it) {
    bool seen = false;
    for (auto k = kept; k != first && (k - 1)->hash == it->hash && !seen; --k)
      seen = EqualNoCase(ini.Name((k - 1)->line), ini.Name(it->line));
    if (!seen) *kept++ = *it;
  }
  v.erase(kept, v.end());
}

template <typename T>
const T* FindNamed(const Ini& ini, const std::vector<T>& v, size_t from, size_t to, std::string_view name) {
  const uint64_t h = HashNoCase(name);
  auto it = std::lower_bound(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to),
                             h, [](const T& n, uint64_t x) { return n.hash < x; });
  for (; it != v.begin() + static_cast<std::ptrdiff_t>(to) && it->hash == h; ++it)
    if (EqualNoCase(ini.Name(it->line), name)) return &*it;
  return nullptr;
}

// The lines of `text` with the index of its sections and keys.
void Parse(Ini& ini) {
  ini.lines = SplitLines(ini.text);
  ini.sections.clear();
  ini.keys.clear();
  for (size_t i = 0; i < ini.lines.size(); ++i)
    if (ini.lines[i].kind == Line::Section) {
      SectionIndex s;
      s.hash = HashNoCase(ini.Name(i));
      s.line = i;
      ini.sections.push_back(s);
    }
  IndexByName(ini, ini.sections, 0);
  for (SectionIndex& s : ini.sections) {
    s.keysBegin = ini.keys.size();
    for (size_t i = s.line + 1; i < ini.lines.size() && ini.lines[i].kind != Line::Section; ++i)
      if (ini.lines[i].kind == Line::Entry) ini.keys.push_back({HashNoCase(ini.Name(i)), i});
    IndexByName(ini, ini.keys, s.keysBegin);
    s.keysEnd = ini.keys.size();
  }
}

// The first section named `section`, or null.
const SectionIndex* FindSection(const Ini& ini, std::string_view section) {
  return FindNamed(ini, ini.sections, 0, ini.sections.size(), section);
}

// Line of the first entry `key` in the section, or -1.
long FindKey(const Ini& ini, const SectionIndex& s, std::string_view key) {
  const Named* k = FindNamed(ini, ini.keys, s.keysBegin, s.keysEnd, key);
  return k ? static_cast<long>(k->line) : -1;
}

// Parsed files by the path the caller gave. An entry is trusted only when the file had been left alone
// for a while before it was read: a change within the same clock tick would not alter its stamp.
struct CachedIni {
  plat::fs::FileStamp stamp;
  bool trusted = false;
  std::shared_ptr<const Ini> ini;
};
std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, CachedIni, std::less<>>& Cache() {
  static std::map<std::string, CachedIni, std::less<>> c;
  return c;
}

std::shared_ptr<const Ini> LoadFromDisk(std::string_view file) {
  CachedIni cached;
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto it = Cache().find(file);
    if (it != Cache().end()) cached = it->second;
  }
  plat::fs::FileStamp stamp;
  // Only a trusted entry needs the stamp on its own; any other is read again anyway.
  if (cached.trusted) {
    if (!plat::fs::GetFileStamp(file, stamp)) return nullptr;
    if (cached.stamp == stamp) return cached.ini;
  }
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadFileStamped(file, bytes, kMaxIniBytes, stamp)) return nullptr;
  std::shared_ptr<const Ini> ini = cached.ini;
  // Read again but unchanged (a file written moments ago is read for every key): the parse still holds.
  if (!ini || ini->text.size() != bytes.size() || std::memcmp(ini->text.data(), bytes.data(), bytes.size()) != 0) {
    auto fresh = std::make_shared<Ini>();
    fresh->text.assign(bytes.begin(), bytes.end());
    Parse(*fresh);
    ini = std::move(fresh);
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache().insert_or_assign(std::string(file), CachedIni{stamp, nowNs - stamp.mtimeNs >= 2000000000LL, ini});
  return ini;
}

// The files read on this thread since its outermost read batch began, as they were then.
struct BatchState {
  int depth = 0;
  std::vector<std::pair<std::string, std::shared_ptr<const Ini>>> files;
};
thread_local BatchState Batch;

std::shared_ptr<const Ini> Load(std::string_view file) {
  if (Batch.depth == 0) return LoadFromDisk(file);
  for (const auto& [name, ini] : Batch.files)
    if (name == file) return ini;
  std::shared_ptr<const Ini> ini = LoadFromDisk(file);
  if (ini) Batch.files.emplace_back(std::string(file), ini);
  return ini;
}

// The value of section/key with one pair of enclosing quotes removed; false when there is none.
bool Lookup(const char* section, const char* key, const char* file, std::string& out) {
  std::shared_ptr<const Ini> ini = Load(file);
  if (!ini) return false;
  const SectionIndex* s = FindSection(*ini, section);
  if (!s) return false;
  const long k = FindKey(*ini, *s, key);
  if (k < 0) return false;
  std::string_view v = ini->Value(ini->lines[static_cast<size_t>(k)]);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  out.assign(v);
  return true;
}

}  // namespace

UINT GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName) {
  if (!appName || !keyName || !fileName) return static_cast<UINT>(defaultValue);
  std::string v;
  if (!Lookup(appName, keyName, fileName, v) || v.empty()) return static_cast<UINT>(defaultValue);
  size_t i = 0;
  while (i < v.size() && (IsBlank(v[i]) || v[i] == '\r' || v[i] == '\n')) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  UINT n = 0;  // wraps like the 32-bit original on overflow
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10u + static_cast<UINT>(v[i] - '0');
  return negative ? 0u - n : n;
}

DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName) {
  if (!returned || size == 0) return 0;
  if (!appName || !keyName || !fileName) {
    // The game never lists sections or keys; refuse rather than half-support it.
    OutputDebugStringA("GetPrivateProfileStringA: listing sections or keys is not supported\n");
    returned[0] = '\0';
    return 0;
  }
  std::string v;
  if (!Lookup(appName, keyName, fileName, v)) {
    v = defaultValue ? defaultValue : "";
    while (!v.empty() && v.back() == ' ') v.pop_back();  // trailing blanks of a default are dropped
  }
  const size_t n = std::min<size_t>(v.size(), size - 1);
  std::memcpy(returned, v.data(), n);
  returned[n] = '\0';
  return static_cast<DWORD>(n);
}

BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR value, LPCSTR fileName) {
  if (!appName || !fileName) return FALSE;
  if (!keyName || !value) {
    // Deleting sections or keys is not something the game does.
    OutputDebugStringA("WritePrivateProfileStringA: deleting sections or keys is not supported\n");
    return FALSE;
  }
  Ini ini;
  if (plat::fs::Exists(fileName)) {
    if (!plat::fs::CanOpenForWriting(fileName)) return FALSE;
    std::vector<uint8_t> bytes;
    if (!plat::fs::ReadFile(fileName, bytes, kMaxIniBytes)) return FALSE;
    ini.text.assign(bytes.begin(), bytes.end());
    Parse(ini);
  }
  std::string& t = ini.text;
  const SectionIndex* s = FindSection(ini, appName);
  if (!s) {
    if (!t.empty() && t.back() != '\n' && t.back() != '\r') t += "\r\n";
    t += std::string("[") + appName + "]\r\n" + keyName + "=" + value + "\r\n";
  } else if (const long k = FindKey(ini, *s, keyName); k >= 0) {
    const Line& l = ini.lines[static_cast<size_t>(k)];
    t.replace(l.valueBegin, l.valueEnd - l.valueBegin, l.hasEquals ? std::string(value) : "=" + std::string(value));
  } else {
    // After the section's last line that holds anything, so blank lines before the next section stay there.
    size_t last = s->line;
    for (size_t i = last + 1; i < ini.lines.size() && ini.lines[i].kind != Line::Section; ++i) {
      const Line& l = ini.lines[i];
      size_t b = l.begin;
      size_t e = l.contentEnd;
      Trim(t, b, e);
      if (b < e) last = i;
    }
    const Line& after = ini.lines[last];
    std::string entry = std::string(keyName) + "=" + value + "\r\n";
    if (after.end == after.contentEnd) entry = "\r\n" + entry;
    t.insert(after.end, entry);
  }
  if (!plat::fs::SaveFile(fileName, t.data(), t.size())) return FALSE;
  Batch.files.clear();  // under any spelling of its path, the file is read again
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache().erase(std::string(fileName));
  return TRUE;
}

namespace plat::ini {

ReadBatch::ReadBatch() { ++Batch.depth; }

ReadBatch::~ReadBatch() {
  if (--Batch.depth == 0) Batch.files.clear();
}

}  // namespace plat::ini
