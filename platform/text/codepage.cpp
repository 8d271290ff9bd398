/*
 * Converts text between single-byte code pages, UTF-8 and UTF-16. The code-page path picks a
 * 128-entry table for the upper half of the byte range and maps each byte to one unit, so the
 * output length is known before anything is written. The UTF-8 functions work by code point,
 * joining and splitting surrogate pairs, and put U+FFFD in place of malformed input instead of
 * failing. The functions share only constant tables, so calls do not depend on one another.
 */
#include "platform/text/codepage.h"

#include <cstdint>
#include <cstring>

namespace {

// The upper halves (0x80-0xFF) of the two code pages; the lower halves are ASCII. Bytes a code page
// leaves undefined become the control unit of the same value.
constexpr char16_t kCp1252High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Indexed by byte minus 0x80, like the table above. Byte 0xA3 is entry 0x23, which gives 0x0141
// here but 0x00A3 in code page 1252.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

// Returns the number of units written or needed, and 0 for every failure. The flags have no
// effect.
int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar) {
  // Stays null for a page without a table, CP_UTF8 included, and the check below then returns 0.
  const char16_t* high = nullptr;
  if (codePage == 1252 || codePage == CP_ACP)
    high = kCp1252High;
  else if (codePage == 1250)
    high = kCp1250High;
  // A length of -1 is the one negative value with a meaning; zero and anything lower are errors.
  if (!high || !multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0) return 0;
  if (cchWideChar > 0 && !wideChar) return 0;
  // With -1 the terminator is counted and converted too, so "abc" gives 4. An explicit length
  // converts exactly that many bytes and adds no terminator.
  const size_t count = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
  // Single-byte code pages: one unit per byte.
  if (count > static_cast<size_t>(INT32_MAX)) return 0;
  // The size query has to be answered before the capacity check, which would otherwise take 0 for
  // a buffer that is too small.
  if (cchWideChar == 0) return static_cast<int>(count);
  if (static_cast<size_t>(cchWideChar) < count) return 0;  // too small: nothing is converted
  for (size_t i = 0; i < count; ++i) {
    // Plain char may be signed. Without the cast, bytes from 0x80 up would be negative, pass the
    // ASCII test and never reach the table.
    const unsigned char b = static_cast<unsigned char>(multiByte[i]);
    wideChar[i] = b < 0x80 ? static_cast<char16_t>(b) : high[b - 0x80];
  }
  return static_cast<int>(count);
}

namespace plat::text {

// Counts units, not characters: a surrogate pair counts as two. Null counts as empty.
size_t U16Length(const char16_t* s) {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Widens each byte unchanged. A byte from 0x80 up becomes the unit of the same value and goes
// through no code page.
std::u16string FromAscii(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char c : s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // The bounds test comes before the look at the next unit, so a high surrogate at the end of
    // the text falls to the lone-surrogate case.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate has no UTF-8 form
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Three bytes hold 4 + 6 + 6 bits: 0x20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Decodes strictly: overlong forms, encoded surrogates, values above 0x10FFFF and cut-off
// sequences all become replacement units.
std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    // min is the smallest value that needs a sequence of this length. It exposes overlong forms:
    // C0 80 decodes to 0, below 0x80, and is rejected.
    char32_t c = 0, min = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      // A stray continuation byte or a byte from 0xF8 up cannot start a sequence, so it is
      // replaced on its own.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    for (; j < s.size() && j <= i + static_cast<size_t>(extra); ++j) {
      const unsigned char cb = static_cast<unsigned char>(s[j]);
      // j stays on the offending byte, which is then decoded again as a possible lead byte.
      if ((cb & 0xC0) != 0x80) break;
      c = (c << 6) | (cb & 0x3F);
    }
    if (j != i + 1 + static_cast<size_t>(extra) || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // A broken sequence stands for one replacement unit; the next lead byte starts afresh.
      out.push_back(kReplacement);
      // Moves past the lead byte and the continuation bytes read, always by at least one so the
      // loop ends. E2 82 41 gives one replacement unit and then "A".
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    // The reverse of the pairing in ToUtf8: 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D
    // and 0x200, giving D83D DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i = j;
  }
  return out;
}

}  // namespace plat::text
