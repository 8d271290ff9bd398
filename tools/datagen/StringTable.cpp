/*
 * Converts the table in one pass over its lines. Each line is decoded to UTF-16 first, because the
 * length limits count units and not bytes, and is then checked as a section header or as a
 * Key=Value pair under the section last opened. Accepted lines gather in one string, which is
 * split into bytes at the end if no error was recorded. An error does not stop the pass, so a
 * single run can report many lines.
 */
#include "tools/datagen/StringTable.h"

#include <set>
#include <sstream>

namespace datagen {

namespace {

// Buffer size in UTF-16 units of the game's readers of each section; any other section is read into 100.
struct SectionBuffer {
  const char* section;
  size_t units;
};
constexpr SectionBuffer kBuffers[] = {{"Buttons", 255}};
constexpr size_t kDefaultBuffer = 100;
constexpr size_t kMaxLineUnits = 254;  // with the CR LF

size_t BufferFor(const std::string& section) {
  for (const SectionBuffer& b : kBuffers)
    if (section == b.section) return b.units;
  return kDefaultBuffer;
}

// UTF-8 to UTF-16 for the Basic Multilingual Plane, which is all the game's fonts cover.
bool Utf16(const std::string& s, std::u16string& out, std::string& why) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    uint32_t cp;
    size_t len;
    if (c < 0x80)
      cp = c, len = 1;
    else if ((c & 0xE0) == 0xC0)
      cp = c & 0x1F, len = 2;
    else if ((c & 0xF0) == 0xE0)
      cp = c & 0x0F, len = 3;
    else {
      why = (c & 0xF8) == 0xF0 ? "characters beyond U+FFFF are not supported" : "the line is not UTF-8";
      return false;
    }
    // The length is checked before the continuation bytes are read, so a sequence cut short by the
    // line's end is refused, not read past it.
    if (i + len > s.size()) {
      why = "the line is not UTF-8";
      return false;
    }
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) {
        why = "the line is not UTF-8";
        return false;
      }
      // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82, then 0x20AC.
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms decode to a value that a shorter form could hold: C0 80 gives 0 in two bytes.
    // Surrogates are refused because they are not characters by themselves.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF)) {
      why = "the line is not UTF-8";
      return false;
    }
    out.push_back(char16_t(cp));
    i += len;
  }
  return true;
}

bool PlainName(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c <= ' ' || c >= 0x7F || c == '=' || c == '[' || c == ']') return false;
  return true;
}

}  // namespace

StringTableResult ConvertStringTable(const std::string& utf8, const std::string& fileName) {
  StringTableResult result;
  auto error = [&](int line, const std::string& message) {
    result.errors.push_back(fileName + ":" + std::to_string(line) + ": " + message);
  };
  std::u16string out = u"\xFEFF";
  std::istringstream in(utf8);
  std::string line, section;
  std::set<std::string> sections, keys;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline removes the LF alone, so dropping the CR here gives the same output for either line
    // end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::u16string units;
    std::string why;
    if (!Utf16(line, units, why)) {
      error(lineNo, why);
      continue;
    }
    if (units.size() + 2 > kMaxLineUnits) {
      error(lineNo, "the line is " + std::to_string(units.size() + 2) + " units long with its CR LF; at most " +
                        std::to_string(kMaxLineUnits) + " fit");
      continue;
    }
    if (line[0] == '[') {
      section = line.size() > 2 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
      if (!PlainName(section)) {
        error(lineNo, "a section line is [Name] with a plain ASCII name");
        // With no section open, the entries below a bad header are refused too, up to the next
        // good header.
        section.clear();
        continue;
      }
      if (!sections.insert(section).second) error(lineNo, "section [" + section + "] is given twice");
      keys.clear();
    } else {
      if (section.empty()) {
        error(lineNo, "text outside a section");
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string::npos) {
        error(lineNo, "expected Key=Value");
        continue;
      }
      const std::string key = line.substr(0, eq);
      if (!PlainName(key)) {
        error(lineNo, "the key \"" + key + "\" must be plain ASCII with no blanks around '='");
        continue;
      }
      if (eq + 1 < line.size() && (line[eq + 1] == ' ' || line[eq + 1] == '\t')) {
        error(lineNo, "no blanks after '='");
        continue;
      }
      if (!keys.insert(key).second) error(lineNo, key + " is given twice in [" + section + "]");
      // eq counts bytes, but the key is known to be ASCII here, so it counts units as well: "Ok=é"
      // has 4 units and eq 2, which leaves a value of 1 unit.
      const size_t valueUnits = units.size() - (eq + 1), buffer = BufferFor(section);
      // In a 100-unit section, 97 units pass (99 < 100) and 98 are refused.
      if (valueUnits + 2 >= buffer)
        error(lineNo, "the value of " + key + " is " + std::to_string(valueUnits) + " units; [" + section +
                          "] values must stay below " + std::to_string(buffer - 2));
    }
    out += units;
    out += u"\r\n";
  }
  if (!result.errors.empty()) return result;
  result.bytes.reserve(out.size() * 2);
  for (char16_t u : out) {
    result.bytes.push_back(uint8_t(u));
    result.bytes.push_back(uint8_t(u >> 8));
  }
  return result;
}

}  // namespace datagen
