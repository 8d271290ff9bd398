/*
 * Checks single-byte to UTF-16 conversion for code pages 1250 and 1252, and the UTF-8/UTF-16
 * helpers. Convert turns one byte into one unit; it serves both a table of known values and a
 * sweep of the 256 bytes, which SystemConvert cross-checks through iconv. The remaining tests
 * cover lengths, refused arguments and malformed text.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

namespace {

char16_t Convert(UINT cp, unsigned char b) {
  const char in = static_cast<char>(b);
  // Starts at 0xFFFF so that a call that writes nothing yields a unit no table row expects. The
  // EXPECT does not stop the test, so this value does get returned and compared.
  char16_t out = 0xFFFF;
  EXPECT_EQ(MultiByteToWideChar(cp, 0, &in, 1, &out, 1), 1) << cp << " " << int(b);
  return out;
}

// The system's converter, as an independent check of every defined byte; 0 where it has none.
char16_t SystemConvert(iconv_t cd, unsigned char b) {
  char in = static_cast<char>(b);
  char16_t out = 0;
  char* inp = &in;
  char* outp = reinterpret_cast<char*>(&out);
  size_t inLeft = 1, outLeft = sizeof(out);
  // Puts the descriptor back in its initial state, because one descriptor serves the whole sweep
  // and an earlier failed byte must not affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return 0;
  return out;
}

}  // namespace

TEST(CodePage, KnownBytes) {
  // Bytes that a page leaves undefined, such as 0x81 in both pages, are expected to come out as
  // the unit of the same value.
  struct Case {
    UINT cp;
    unsigned char byte;
    char16_t unit;
  } cases[] = {
      {1252, 0x41, u'A'},     {1252, 0x80, 0x20AC}, {1252, 0x9F, 0x0178}, {1252, 0x99, 0x2122}, {1252, 0xE9, 0x00E9},
      {1252, 0x81, 0x0081},   {1252, 0x8D, 0x008D}, {1252, 0x8F, 0x008F}, {1252, 0x90, 0x0090}, {1252, 0x9D, 0x009D},
      {CP_ACP, 0x80, 0x20AC}, {1250, 0x8A, 0x0160}, {1250, 0xA3, 0x0141}, {1250, 0xB9, 0x0105}, {1250, 0xE6, 0x0107},
      {1250, 0xEA, 0x0119},   {1250, 0xF1, 0x0144}, {1250, 0x9F, 0x017A}, {1250, 0xBF, 0x017C}, {1250, 0xFF, 0x02D9},
      {1250, 0x81, 0x0081},   {1250, 0x83, 0x0083}, {1250, 0x88, 0x0088}, {1250, 0x90, 0x0090}, {1250, 0x98, 0x0098},
      {1250, 0x00, 0x0000},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.cp, c.byte), c.unit) << c.cp << " byte " << int(c.byte);
}

TEST(CodePage, WholeTablesAgreeWithTheSystemAndAreOneToOne) {
  for (UINT cp : {1250u, 1252u}) {
    iconv_t cd = iconv_open("UTF-16LE", ("CP" + std::to_string(cp)).c_str());
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
      const char16_t u = Convert(cp, static_cast<unsigned char>(b));
      EXPECT_TRUE(seen.insert(u).second) << cp << " byte " << b << " repeats a unit";
      if (b < 0x80) {
        EXPECT_EQ(u, b);
      }
      // Without a system converter the comparison is skipped, but the uniqueness and ASCII checks
      // still run.
      if (cd != reinterpret_cast<iconv_t>(-1)) {
        const char16_t sys = SystemConvert(cd, static_cast<unsigned char>(b));
        // Zero means "no mapping" except for byte 0, whose correct result is also zero, so that
        // byte is compared regardless.
        if (sys != 0 || b == 0) {
          EXPECT_EQ(u, sys) << cp << " byte " << b;
        }
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
}

TEST(CodePage, LengthsAndRefusals) {
  char16_t buf[8];
  const char* text = "a\xe9z";
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, nullptr, 0), 4);  // with the NUL
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, 3, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, buf, 8), 4);
  EXPECT_EQ(std::u16string(buf), u"a\u00e9z");
  // The text needs four units with its NUL, so room for three must give 0 rather than a truncated
  // count.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, buf, 3), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, 0, buf, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, nullptr, 1, buf, 8), 0);
  for (UINT cp : {1251u, 437u, 65001u, 1u}) {
    // A marker renewed for each page, to show that a refusal leaves the buffer untouched.
    buf[0] = u'#';
    EXPECT_EQ(MultiByteToWideChar(cp, 0, text, -1, buf, 8), 0) << cp;
    EXPECT_EQ(MultiByteToWideChar(cp, 0, text, -1, nullptr, 0), 0) << cp;
    EXPECT_EQ(buf[0], u'#');
  }
}

TEST(Utf16, Helpers) {
  EXPECT_EQ(plat::text::U16Length(u"Hello"), 5u);
  EXPECT_EQ(plat::text::U16Length(u""), 0u);
  EXPECT_EQ(plat::text::U16Length(nullptr), 0u);
  EXPECT_EQ(plat::text::FromAscii("PLAY 1"), u"PLAY 1");

  struct Case {
    std::u16string units;
    std::string utf8;
  } roundTrips[] = {
      {u"A", "A"},
      {u"\u00e9\u0142", "\xc3\xa9\xc5\x82"},
      {u"\u20ac", "\xe2\x82\xac"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {u"", ""},
  };
  for (const auto& c : roundTrips) {
    EXPECT_EQ(plat::text::ToUtf8(c.units), c.utf8);
    EXPECT_EQ(plat::text::FromUtf8(c.utf8), c.units);
  }
  // A high surrogate with no partner becomes U+FFFD (EF BF BD), and the "x" after it survives.
  EXPECT_EQ(plat::text::ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");

  // A malformed sequence gives one U+FFFD, not one per byte: C0 AF followed by "a" gives two
  // units. The literals are split because "a", "b" and "c" would otherwise be read as further hex
  // digits of the escape.
  struct Bad {
    std::string utf8;
    std::u16string units;
  } broken[] = {
      {"\xc3", u"\ufffd"},  // cut short
      {"\xc0\xaf"
       "a",
       u"\ufffda"},                 // overlong
      {"\xed\xa0\x80", u"\ufffd"},  // a surrogate
      {"\xff"
       "b",
       u"\ufffdb"},  // never a lead byte
      {"\xe2\x82"
       "c",
       u"\ufffdc"},                     // broken by a new character
      {"\xf4\x90\x80\x80", u"\ufffd"},  // beyond U+10FFFF
  };
  for (const auto& c : broken) EXPECT_EQ(plat::text::FromUtf8(c.utf8), c.units);
}
