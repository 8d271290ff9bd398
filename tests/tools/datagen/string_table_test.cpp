// The string table source becomes the UTF-16 file the game's reader takes; lines it could not take are refused.

#include <gtest/gtest.h>

#include <string>

#include "tools/datagen/StringTable.h"

namespace {

// Joins each byte pair with the low byte first, so FF FE comes out as the single unit FEFF. The
// mark stays in the result, and an odd byte at the end would be left out.
std::u16string Units(const std::vector<uint8_t>& bytes) {
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
  return out;
}

// The note and the blank line leave nothing in the output, and each remaining LF becomes CR LF.
// The UTF-8 pair C3 A9 shrinks to the one unit 00E9, while the blank at the end of "Level "
// belongs to the value and has to survive.
TEST(StringTable, WritesUtf16WithMarkAndCrLf) {
  const auto r =
      datagen::ConvertStringTable("# note\n[Buttons]\nMainPlay=Spiel\xC3\xA9\n\n[MenuTexts]\nLevel=Level \n", "s.txt");
  ASSERT_TRUE(r.errors.empty()) << r.errors[0];
  EXPECT_EQ(Units(r.bytes), u"\xFEFF[Buttons]\r\nMainPlay=Spiel\u00E9\r\n[MenuTexts]\r\nLevel=Level \r\n");
  EXPECT_EQ(r.bytes[0], 0xFF);
  EXPECT_EQ(r.bytes[1], 0xFE);
}

TEST(StringTable, RefusesLinesTheReaderCouldNotTake) {
  // Each length sits on one side of a limit: 97 units pass in [Titles] and 98 do not, though
  // [Buttons] takes the same 98. The key of the last case is A and 251 b's; with '=' that makes
  // 253 units, and CR LF brings it to 255, one too many.
  const std::string long97(97, 'a'), long98(98, 'a'), long253(253, 'b');
  struct Case {
    std::string source;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {"Key=x\n", "s.txt:1: text outside a section"},
      {"[Titles]\nMainTitle = Hi\n", "s.txt:2: the key \"MainTitle \" must be plain ASCII with no blanks around '='"},
      {"[Titles]\nMainTitle= Hi\n", "s.txt:2: no blanks after '='"},
      {"[Titles]\nMainTitle\n", "s.txt:2: expected Key=Value"},
      {"[Titles]\nA=1\nA=2\n", "s.txt:3: A is given twice in [Titles]"},
      {"[Titles]\n[Titles]\n", "s.txt:2: section [Titles] is given twice"},
      {"[Titl\xC3\xA9s]\n", "s.txt:1: a section line is [Name] with a plain ASCII name"},
      {"[Titles]\nA=\xC3\n", "s.txt:2: the line is not UTF-8"},
      {"[Titles]\nA=" + long97 + "\n", ""},
      {"[Titles]\nA=" + long98 + "\n", "s.txt:2: the value of A is 98 units; [Titles] values must stay below 98"},
      {"[Buttons]\nA=" + long98 + "\n", ""},
      {"[Buttons]\nA" + long253.substr(2) + "=\n",
       "s.txt:2: the line is 255 units long with its CR LF; at most 254 fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    const auto r = datagen::ConvertStringTable(c.source, "s.txt");
    if (*c.error == '\0') {
      EXPECT_TRUE(r.errors.empty()) << r.errors[0];
      EXPECT_FALSE(r.bytes.empty());
    } else {
      // Stops this test before errors[0] is read from an empty list. A refused source gives one
      // error and no bytes at all, not a partial table.
      ASSERT_EQ(r.errors.size(), 1u);
      EXPECT_EQ(r.errors[0], c.error);
      EXPECT_TRUE(r.bytes.empty());
    }
  }
}

}  // namespace
