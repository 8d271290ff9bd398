#include "platform/ini/ini.h"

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

struct Ini {
  std::string text;
  std::vector<Line> lines;

  std::string_view Name(const Line& l) const {
    return std::string_view(text).substr(l.nameBegin, l.nameEnd - l.nameBegin);
  }
  std::string_view Value(const Line& l) const {
    return std::string_view(text).substr(l.valueBegin, l.valueEnd - l.valueBegin);
  }
};

void Trim(const std::string& t, size_t& b, size_t& e) {
  while (b < e && IsBlank(t[b])) ++b;
  while (e > b && IsBlank(t[e - 1])) --e;
}

std::vector<Line> Parse(const std::string& t) {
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

// Index of the first section line named `section`, or -1.
long FindSection(const Ini& ini, std::string_view section) {
  for (size_t i = 0; i < ini.lines.size(); ++i)
    if (ini.lines[i].kind == Line::Section && EqualNoCase(ini.Name(ini.lines[i]), section)) return static_cast<long>(i);
  return -1;
}

// Index of the first entry `key` in the section starting at line `sectionLine`, or -1.
long FindKey(const Ini& ini, long sectionLine, std::string_view key) {
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < ini.lines.size(); ++i) {
    const Line& l = ini.lines[i];
    if (l.kind == Line::Section) break;
    if (l.kind == Line::Entry && EqualNoCase(ini.Name(l), key)) return static_cast<long>(i);
  }
  return -1;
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

std::shared_ptr<const Ini> Load(std::string_view file) {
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
    fresh->lines = Parse(fresh->text);
    ini = std::move(fresh);
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache().insert_or_assign(std::string(file), CachedIni{stamp, nowNs - stamp.mtimeNs >= 2000000000LL, ini});
  return ini;
}

// The value of section/key with one pair of enclosing quotes removed; false when there is none.
bool Lookup(const char* section, const char* key, const char* file, std::string& out) {
  std::shared_ptr<const Ini> ini = Load(file);
  if (!ini) return false;
  const long s = FindSection(*ini, section);
  if (s < 0) return false;
  const long k = FindKey(*ini, s, key);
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
    ini.lines = Parse(ini.text);
  }
  std::string& t = ini.text;
  const long s = FindSection(ini, appName);
  if (s < 0) {
    if (!t.empty() && t.back() != '\n' && t.back() != '\r') t += "\r\n";
    t += std::string("[") + appName + "]\r\n" + keyName + "=" + value + "\r\n";
  } else if (const long k = FindKey(ini, s, keyName); k >= 0) {
    const Line& l = ini.lines[static_cast<size_t>(k)];
    t.replace(l.valueBegin, l.valueEnd - l.valueBegin, l.hasEquals ? std::string(value) : "=" + std::string(value));
  } else {
    // After the section's last line that holds anything, so blank lines before the next section stay there.
    size_t last = static_cast<size_t>(s);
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
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache().erase(std::string(fileName));
  return TRUE;
}
