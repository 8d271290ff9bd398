#include "engine/GE_String.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/fs/fs.h"

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr std::int64_t kMaxTableBytes = std::int64_t{16} << 20;  // far above any real string table
constexpr char16_t kCR = 0x000D;
constexpr char16_t kLF = 0x000A;
// The longest line, CR LF included; the rest of a longer one is dropped up to its CR LF.
constexpr size_t kMaxLineUnits = 254;

bool IsBlank(char16_t u) { return u == u' ' || u == u'\t'; }

// UTF-16LE units of a byte buffer; an odd trailing byte is past the end.
class UnitReader {
 public:
  explicit UnitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes), count_(bytes.size() / 2) {}

  bool AtEnd() const { return pos_ >= count_; }
  char16_t Next() {
    const char16_t u = static_cast<char16_t>(bytes_[2 * pos_] | (bytes_[2 * pos_ + 1] << 8));
    ++pos_;
    return u;
  }

  // The next line with its CR LF, if it has one, cut at its first zero unit as a zero-terminated buffer
  // would be. False at the end of the file.
  bool NextLine(std::u16string_view& line) {
    if (AtEnd()) return false;
    size_t kept = 0;
    char16_t prev = 0;
    while (!AtEnd()) {
      const char16_t u = Next();
      if (kept < kMaxLineUnits) buffer_[kept++] = u;
      if (prev == kCR && u == kLF) break;
      prev = u;
    }
    buffer_[kept] = 0;
    line = std::u16string_view(buffer_, std::char_traits<char16_t>::length(buffer_));
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t count_;
  size_t pos_ = 0;
  char16_t buffer_[kMaxLineUnits + 1];
};

std::u16string_view WithoutLineEnd(std::u16string_view line) {
  if (line.size() >= 2 && line[line.size() - 2] == kCR && line.back() == kLF) line.remove_suffix(2);
  return line;
}

bool NameEquals(std::u16string_view units, LPCSTR name) {
  if (units.size() != std::strlen(name)) return false;
  for (size_t i = 0; i < units.size(); ++i)
    if (static_cast<char>(units[i] & 0xFF) != name[i]) return false;
  return true;
}

size_t Length(LPCWSTR s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

bool CopyIfFits(std::u16string_view value, LPWSTR out, DWORD size) {
  if (value.size() >= size) return false;
  std::copy(value.begin(), value.end(), out);
  out[value.size()] = 0;
  return true;
}

// The value of key in the first section named section, or false.
bool FindValue(UnitReader& reader, LPCSTR section, LPCSTR key, std::u16string_view& value) {
  std::u16string_view line;
  bool inSection = false;
  while (reader.NextLine(line)) {
    const bool opensSection = !line.empty() && line[0] == u'[';
    if (!inSection) {
      if (!opensSection) continue;
      std::u16string_view name = WithoutLineEnd(line).substr(1);
      name = name.substr(0, name.find(u']'));
      inSection = NameEquals(name, section);
      continue;
    }
    if (opensSection) return false;
    const std::u16string_view body = WithoutLineEnd(line);
    if (body.empty()) continue;
    size_t keyEnd = 1;
    while (keyEnd < body.size() && !IsBlank(body[keyEnd]) && body[keyEnd] != u'=') ++keyEnd;
    if (!NameEquals(body.substr(0, keyEnd), key)) continue;
    size_t start = keyEnd;
    bool equalsSeen = false;
    while (start < body.size()) {
      if (IsBlank(body[start])) {
        ++start;
      } else if (body[start] == u'=' && !equalsSeen) {
        equalsSeen = true;
        ++start;
      } else {
        break;
      }
    }
    value = line.substr(start);
    return true;
  }
  return false;
}

}  // namespace

DWORD ReadUiniString(LPCSTR section, LPCSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size, LPCSTR path) {
  if (!out) return 0;
  const std::u16string_view fallback(defaultValue ? defaultValue : u"", Length(defaultValue));
  std::vector<uint8_t> bytes;
  if (plat::fs::ReadFile(path, bytes, kMaxTableBytes)) {
    UnitReader reader(bytes);
    std::u16string_view value;
    if (!reader.AtEnd() && reader.Next() == kByteOrderMark && FindValue(reader, section, key, value) &&
        CopyIfFits(value, out, size))
      return static_cast<DWORD>(Length(out));
  }
  CopyIfFits(fallback, out, size);
  return static_cast<DWORD>(Length(out));
}
