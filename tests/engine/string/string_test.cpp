/*
 * Writes small UTF-16 files into a temporary directory and checks what ReadUiniString finds in
 * them for a given section and key. Each row of the case table names a file variant, a lookup, a
 * buffer size and the text expected in the buffer afterwards. One parameterised test builds the
 * variant's bytes, saves them under a shared path, runs the lookup and removes the file, so the
 * case that needs a missing file does not find one left by an earlier case.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/GE_String.h"
#include "platform/fs/fs.h"

namespace {

// Splits each unit by hand, low byte first, so the result does not depend on the host's byte
// order: U+FEFF becomes the bytes FF FE.
std::string Utf16Le(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// The byte order mark must stay the first unit, because FileBytes cuts it off with substr(1). Line
// order matters too: the second Dup and the second [Buttons] must follow the first ones, and Tail
// must stay last, without a line end.
const std::u16string kTable =
    u"\uFEFF"
    u"[Buttons]\r\n"
    u"Play = Start game\r\n"
    u"Twice==x\r\n"
    u"Tab\t=\tv\r\n"
    u"Eq = = y\r\n"
    u"NoEq value\r\n"
    u"Empty=\r\n"
    u"\r\n"
    u"Dup=first\r\n"
    u"Dup=second\r\n"
    u"Twenty=abcdefghijklmnopqrst\r\n"
    u"\u0141ow=low byte\r\n"
    u"Lone=1\rB=2\nC=3\r\n"
    u"[buttons]\r\n"
    u"Lower=x\r\n"
    u"[Buttons]\r\n"
    u"Late=never\r\n"
    u"[Unclosed\r\n"
    u"Key=u\r\n"
    u"[Last]\r\n"
    u"Tail=abcdefghijklmnopqrst";

enum FileKind { kTableFile, kNoMark, kBigEndianMark, kEmpty, kMissing, kOddByte, kLongLine };

std::string FileBytes(FileKind kind) {
  switch (kind) {
    case kTableFile:
      return Utf16Le(kTable);
    case kNoMark:
      return Utf16Le(std::u16string_view(kTable).substr(1));
    case kBigEndianMark:
      // Only the mark is big-endian; the text behind it stays low byte first.
      return "\xFE\xFF" + Utf16Le(std::u16string_view(kTable).substr(1));
    case kEmpty:
      return "";
    case kOddByte:
      // The extra byte is half a unit, so the file stops in the middle of one.
      return Utf16Le(u"\uFEFF[S]\r\nK=v") + "\x41";
    case kLongLine:
      return Utf16Le(u"\uFEFF[S]\r\nK=" + std::u16string(300, u'a') + u"\r\nNext=n\r\n");
    case kMissing:
      break;
  }
  return "";
}

struct Case {
  const char* name;
  FileKind file;
  const char* section;
  const char* key;
  DWORD size;
  std::u16string want;
};

// Seeds the buffer, and is the expected text where neither the value nor the default fits. It must
// be defined before kCases, whose initialiser copies it.
const std::u16string kOld = u"old";

// Sizes count units, terminator included. Twenty's value is 20 letters plus CR LF, so 23 units
// hold it; at 22 the default PLAY is expected, and at 4 even that, needing 5, does not fit. The
// long line keeps 254 units, of which K= takes 2, leaving 252 letters. U+0141 has the low byte
// 0x41, so the key Aow matches it.
const Case kCases[] = {
    {"blanks_around_equals", kTableFile, "Buttons", "Play", 100, u"Start game\r\n"},
    {"second_equals_is_value", kTableFile, "Buttons", "Twice", 100, u"=x\r\n"},
    {"tabs_are_blanks", kTableFile, "Buttons", "Tab", 100, u"v\r\n"},
    {"equals_after_blanks_is_value", kTableFile, "Buttons", "Eq", 100, u"= y\r\n"},
    {"blank_without_equals", kTableFile, "Buttons", "NoEq", 100, u"value\r\n"},
    {"empty_value_keeps_line_end", kTableFile, "Buttons", "Empty", 100, u"\r\n"},
    {"first_duplicate_key_wins", kTableFile, "Buttons", "Dup", 100, u"first\r\n"},
    {"value_with_line_end_fits_23", kTableFile, "Buttons", "Twenty", 23, u"abcdefghijklmnopqrst\r\n"},
    {"value_with_line_end_misses_22", kTableFile, "Buttons", "Twenty", 22, u"PLAY"},
    {"neither_fits_keeps_out", kTableFile, "Buttons", "Twenty", 4, kOld},
    {"names_compare_low_bytes", kTableFile, "Buttons", "Aow", 100, u"low byte\r\n"},
    {"lone_cr_and_lf_do_not_end_lines", kTableFile, "Buttons", "Lone", 100, u"1\rB=2\nC=3\r\n"},
    {"key_inside_continued_line_missing", kTableFile, "Buttons", "B", 100, u"PLAY"},
    {"missing_key", kTableFile, "Buttons", "Missing", 100, u"PLAY"},
    {"missing_key_default_too_long", kTableFile, "Buttons", "Missing", 4, kOld},
    {"section_case_matters", kTableFile, "BUTTONS", "Play", 100, u"PLAY"},
    {"other_case_section_is_its_own", kTableFile, "buttons", "Lower", 100, u"x\r\n"},
    {"section_ends_at_next_section", kTableFile, "Buttons", "Lower", 100, u"PLAY"},
    {"only_first_of_duplicate_sections", kTableFile, "Buttons", "Late", 100, u"PLAY"},
    {"section_without_bracket", kTableFile, "Unclosed", "Key", 100, u"u\r\n"},
    {"last_line_without_line_end_fits_21", kTableFile, "Last", "Tail", 21, u"abcdefghijklmnopqrst"},
    {"last_line_without_line_end_misses_20", kTableFile, "Last", "Tail", 20, u"PLAY"},
    {"missing_section", kTableFile, "Nowhere", "Play", 100, u"PLAY"},
    {"no_byte_order_mark", kNoMark, "Buttons", "Play", 100, u"PLAY"},
    {"big_endian_mark", kBigEndianMark, "Buttons", "Play", 100, u"PLAY"},
    {"empty_file", kEmpty, "Buttons", "Play", 100, u"PLAY"},
    {"missing_file", kMissing, "Buttons", "Play", 100, u"PLAY"},
    {"odd_trailing_byte_is_end", kOddByte, "S", "K", 100, u"v"},
    {"long_line_keeps_254_units", kLongLine, "S", "K", 300, std::u16string(252, u'a')},
    {"line_after_long_line", kLongLine, "S", "Next", 100, u"n\r\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UiniTable : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bm_uini_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  static void TearDownTestSuite() { plat::fs::Remove(dir_); }

  static std::string dir_;
};
std::string UiniTable::dir_;

TEST_P(UiniTable, Lookup) {
  const Case& c = GetParam();
  const std::string path = dir_ + "/unistring.uini";
  if (c.file != kMissing) {
    const std::string bytes = FileBytes(c.file);
    ASSERT_TRUE(plat::fs::AtomicReplace(path, bytes.data(), bytes.size()));
  }
  // Exactly size units, so a write past the caller's buffer is caught by the sanitizers.
  std::vector<char16_t> out(std::max<DWORD>(c.size, kOld.size() + 1), 0);
  std::copy(kOld.begin(), kOld.end(), out.begin());
  const DWORD length = ReadUiniString(c.section, c.key, u"PLAY", out.data(), c.size, path.c_str());
  EXPECT_EQ(std::u16string(out.data()), c.want);
  // The length leaves out the terminator. When nothing fits, it is still the length of the text
  // already in the buffer, 3 for old.
  EXPECT_EQ(length, c.want.size());
  plat::fs::Remove(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, UiniTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
