/*
 * Loads glyph tables from bytes, archives and loose files, then measures and draws text with them
 * and checks the resulting quads. BuildGlyphTable makes the bytes, ReadGlyphTable puts them into
 * the font, and the drawing calls send sprites that the SpriteCapture base records. Quads hands
 * over what was recorded since its last call, so each check sees only the newest drawing. Changing
 * text also carries a TextEffectState from call to call, and its progress depends on the global
 * FrameStep.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/GE_Font.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "tests/engine/font/sprite_capture.h"

namespace {

namespace stdfs = std::filesystem;

// Cells of 8 x 10 pixels, four to a line of a 64 x 64 page.
std::vector<GlyphRecord> DigitGlyphs() {
  // A record is cell, character and advance. Each record here sits at the position of its own
  // cell, so measuring and drawing use the same advance.
  return {{0, u'0', 10}, {1, u'1', 12}, {2, u'2', 14}, {3, u'3', 16}, {4, u'9', 10}, {5, u'A', 20}};
}

class FontTest : public SpriteCapture {
 protected:
  GE_Font font;
  void SetUp() override {
    SpriteCapture::SetUp();
    // With a 64-pixel page and scale 1, a texture coordinate is simply pixels / 64.
    font.Page.Width = font.Page.Height = 64;
    font.Page.ScaleU = font.Page.ScaleV = 1.0f;
    auto bytes = BuildGlyphTable(8, 10, 4, DigitGlyphs());
    ASSERT_TRUE(font.ReadGlyphTable(bytes.data(), bytes.size()));
    // One full step per frame makes an effect advance by exactly its Rate in each draw call.
    FrameStep = 1.0;
  }
  // Replaces the whole table; the arguments before the records are cell width, cell height and
  // cells per line.
  void Use(const std::vector<GlyphRecord>& glyphs) {
    auto bytes = BuildGlyphTable(8, 10, 4, glyphs);
    ASSERT_TRUE(font.ReadGlyphTable(bytes.data(), bytes.size()));
  }
};

TEST_F(FontTest, ForeignOrShortTablesChangeNothing) {
  auto good = BuildGlyphTable(16, 20, 8, {{0, u'x', 5}, {1, u'y', 6}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool read;
  } cases[] = {
      {"valid", good, true},
      {"trailing bytes",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       true},
      {"wrong magic",
       [&] {
         auto b = good;
         b[2] = 1;
         return b;
       }(),
       false},
      {"header cut", {good.begin(), good.begin() + 15}, false},
      {"records cut", {good.begin(), good.end() - 1}, false},
      {"count beyond the data",
       [&] {
         auto b = good;
         // The count at byte 4 now says three records while the data holds two, so the size check
         // must go by the count.
         b[4] = 3;
         return b;
       }(),
       false},
      {"no cells per line",
       [&] {
         auto b = good;
         // Bytes 10 and 11 hold the cells per line; with zero, no cell would have a line or a
         // column on the page.
         b[10] = b[11] = 0;
         return b;
       }(),
       false},
      {"empty", {}, false},
  };
  for (const Case& k : cases) {
    // A fresh font must stay wholly empty after a refused table, which shows that no field is set
    // before all checks have passed.
    GE_Font f;
    EXPECT_EQ(f.ReadGlyphTable(k.bytes.data(), k.bytes.size()), k.read) << k.what;
    EXPECT_EQ(f.Glyphs.size(), k.read ? 2u : 0u) << k.what;
    EXPECT_EQ(f.CellWidth, k.read ? 16 : 0) << k.what;
    EXPECT_EQ(f.CellsPerLine, k.read ? 8 : 0) << k.what;
    // A loaded font keeps its table when a foreign one comes along.
    EXPECT_EQ(font.ReadGlyphTable(k.bytes.data(), k.bytes.size()), k.read);
    EXPECT_EQ(font.Glyphs.size(), k.read ? 2u : 6u) << k.what;
    // Valid cases replace the shared font's table, so the six records are put back for the next
    // case.
    Use(DigitGlyphs());
  }
}

TEST_F(FontTest, LoadsFromTheArchivesBeforeTheLooseFile) {
  stdfs::path root = stdfs::temp_directory_path() / ("bm_font_" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  stdfs::create_directories(root / "data" / "fonts");
  setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
  plat::env::ResetForTests();
  // This fixture does not manage archives, so the test clears the lists itself, here and again
  // before its directory is removed.
  ResetArchivesForTests();
  auto write = [](const char* path, const std::vector<uint8_t>& b) {
    ASSERT_TRUE(plat::fs::AtomicReplace(path, b.data(), b.size()));
  };
  write("data\\fonts\\loose.ufpt", BuildGlyphTable(4, 4, 2, {{0, u'L', 1}}));
  auto cut = BuildGlyphTable(4, 4, 2, {{0, u'C', 1}, {1, u'D', 1}});
  // Losing three bytes damages only the last record, yet the whole table is refused: zero glyphs,
  // not one.
  cut.resize(cut.size() - 3);
  write("data\\fonts\\cut.ufpt", cut);
  // The two copies differ in glyph count and cell width, 1 and 4 loose against 2 and 6 archived,
  // so the loaded values tell which copy was used.
  write("data\\fonts\\both.ufpt", BuildGlyphTable(4, 4, 2, {{0, u'L', 1}}));
  write(
      "data\\data.vhf",
      BuildArchive({{"data\\fonts\\both.ufpt", BuildGlyphTable(6, 6, 3, {{0, u'R', 2}, {1, u'S', 2}}), 0x21}}, 0x1234));
  struct Case {
    const char* path;
    size_t glyphs;
    int cellWidth;
  } cases[] = {{"data\\fonts\\loose.ufpt", 1, 4},
               {"data\\fonts\\both.ufpt", 2, 6},
               {"Data\\Fonts\\BOTH.ufpt", 2, 6},
               {"data\\fonts\\cut.ufpt", 0, 0},
               {"data\\fonts\\missing.ufpt", 0, 0}};
  for (const Case& k : cases) {
    GE_Font f;
    f.LoadGlyphTable(k.path);
    EXPECT_EQ(f.Glyphs.size(), k.glyphs) << k.path;
    EXPECT_EQ(f.CellWidth, k.cellWidth) << k.path;
  }
  ResetArchivesForTests();
  stdfs::remove_all(root);
}

TEST_F(FontTest, FindGlyphAndWidths) {
  // 'a' occurs twice to show that the first record wins. 'z' is the fourth record but lies in cell
  // 7, which shows that FindGlyph returns the cell, not the position.
  Use({{0, u'a', 10}, {1, u'b', 12}, {2, u'a', 30}, {7, u'z', 3}});
  EXPECT_EQ(font.FindGlyph(u'a'), 0);
  EXPECT_EQ(font.FindGlyph(u'z'), 7);
  // 1000 is the result for a character without a record; callers must test for it before using it
  // as a cell.
  EXPECT_EQ(font.FindGlyph(u'q'), 1000);
  // (10 + 12) * 2 = 44. In the next check the unknown 'q' adds nothing, leaving 10 + 10.
  EXPECT_DOUBLE_EQ(font.TextWidth(2.0, u"ab"), 44.0);
  EXPECT_DOUBLE_EQ(font.TextWidth(1.0, u"aqa"), 20.0);
  EXPECT_DOUBLE_EQ(font.TextWidthA(1.0, "ab"), 22.0);
  EXPECT_DOUBLE_EQ(font.TextWidth(1.0, u""), 0.0);
  Use({{0, 0xE9, 7}});
  EXPECT_DOUBLE_EQ(font.TextWidthA(1.0, "\xE9\xE9"), 14.0);  // code page 1252
}

TEST_F(FontTest, DrawTextCentresEachGlyphOnItsAdvance) {
  Use({{0, u'a', 10}, {1, u'b', 12}, {6, u'c', 4}});
  struct Case {
    bool centred;
    // At scale 2 the advances are 20 and 24. From x 100 the centres are 100 + 10 = 110 and 120 +
    // 12 = 132; centred, the text starts 22 further left, at 78, giving 88 and 110.
    double first, second;
  } cases[] = {{false, 110, 132}, {true, 88, 110}};
  for (const Case& k : cases) {
    // The return value counts all three characters, although '?' has no glyph, is not drawn and
    // takes no room.
    EXPECT_EQ(font.DrawText(u"a?b", 100, 50, 2.0, false, k.centred, 0xFF112233), 3);
    auto q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_DOUBLE_EQ(q[0].CentreX(), k.first);
    EXPECT_DOUBLE_EQ(q[1].CentreX(), k.second);
    EXPECT_DOUBLE_EQ(q[0].CentreY(), 50);
    EXPECT_DOUBLE_EQ(q[0].Width(), 16);  // the 8-pixel cell at scale 2
    EXPECT_DOUBLE_EQ(q[0].Height(), 20);
    EXPECT_EQ(q[0].v[0].colour, 0xFF112233u);
    EXPECT_FLOAT_EQ(q[1].v[0].u, 8 / 64.0f);  // cell 1
    EXPECT_FLOAT_EQ(q[1].v[2].u, 16 / 64.0f);
  }
  // Cell 6 lies on the second line of the page; it has no record at position 6, so its own advance counts.
  font.DrawText(u"c", 0, 0, 1.0, false, false, 0xFFFFFFFF);
  auto q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(q[0].v[0].u, 16 / 64.0f);
  EXPECT_FLOAT_EQ(q[0].v[0].v, 10 / 64.0f);
  EXPECT_DOUBLE_EQ(q[0].CentreX(), 2);
  EXPECT_EQ(font.DrawTextA("ab", 0, 0, 1.0, false, false, 0xFFFFFFFF), 2);
  EXPECT_EQ(Quads().size(), 2u);
}

TEST_F(FontTest, DrawingTakesTheAdvanceOfTheRecordAtTheCell) {
  // Out of cell order: 'x' is drawn with the advance of record 1 (12) but measured with its own (10).
  Use({{1, u'x', 10}, {0, u'y', 12}});
  EXPECT_DOUBLE_EQ(font.TextWidth(1.0, u"xx"), 20.0);
  font.DrawText(u"xx", 0, 0, 1.0, false, false, 0xFFFFFFFF);
  auto q = Quads();
  ASSERT_EQ(q.size(), 2u);
  // Half of 12 is 6, and the next centre is 12 + 6 = 18.
  EXPECT_DOUBLE_EQ(q[0].CentreX(), 6);
  EXPECT_DOUBLE_EQ(q[1].CentreX(), 18);
}

TEST_F(FontTest, BuildGlyphQuads) {
  Use({{0, u'a', 20}, {1, u'b', 25}});
  std::vector<GlyphQuad> quads;
  font.BuildGlyphQuads(u"a-b", 100, 40, 1.0, 0, 0, true, &quads);  // width 45: x moves left by 22
  ASSERT_EQ(quads.size(), 2u);
  // The start is 100 - 22 = 78, since half of 45 is cut to a whole number. The centres are then 78
  // + 10 = 88 and 98 + 12.5 = 110.5; '-' is passed over.
  EXPECT_DOUBLE_EQ(quads[0].X, 88);
  EXPECT_DOUBLE_EQ(quads[1].X, 110.5);
  EXPECT_DOUBLE_EQ(quads[1].Y, 40);
  EXPECT_EQ(quads[1].Source.left, 8);
  EXPECT_EQ(quads[1].Source.right, 16);
  EXPECT_EQ(quads[1].Source.bottom, 10);
  font.BuildGlyphQuads(u"b", 10, 0, 2.0, 0, 0, false, &quads);
  ASSERT_EQ(quads.size(), 3u);  // appended
  // Uncentred at scale 2, the advance is 50, so the centre is 10 + 25 = 35.
  EXPECT_DOUBLE_EQ(quads[2].X, 35);
}

TEST_F(FontTest, ChangingTextRollsTheCharactersThatChange) {
  TextEffectState state;
  state.Rate = 0.25;
  font.DrawChangingText(u"12", 100, 50, &state, 1.0, false, false, 0xFFFFFFFF, 1.0);
  EXPECT_EQ(Quads().size(), 2u);
  // The first text is only remembered; with nothing older to change from, it is drawn whole.
  // Repeating it adds no entry.
  ASSERT_EQ(state.History.size(), 1u);
  font.DrawChangingText(u"12", 100, 50, &state, 1.0, false, false, 0xFFFFFFFF, 1.0);
  EXPECT_EQ(state.History.size(), 1u);
  EXPECT_EQ(Quads().size(), 2u);

  // 12 -> 13: the first position is drawn from the new text, then the second starts rolling.
  double expectedProgress[] = {0.25, 0.5, 0.75, 1.0, 0.0};
  for (int call = 0; call < 5; ++call) {
    double p = call == 4 ? 1.0 : call * 0.25;  // progress while drawing
    font.DrawChangingText(u"13", 100, 50, &state, 1.0, false, false, 0xFFFFFFFF, 1.0);
    auto q = Quads();
    ASSERT_EQ(q.size(), 3u) << call;
    EXPECT_DOUBLE_EQ(q[0].Height(), 10) << call;  // '1' stays whole
    // The '1' advances by 12 and half of the advance of '3' is 8. The new glyph's advance places
    // the cell even while the old one is still visible.
    EXPECT_DOUBLE_EQ(q[1].CentreX(), 100 + 12 + 8) << call;
    EXPECT_NEAR(q[1].Height(), 10 * p, 1e-4) << call;              // '3' grows from its bottom
    EXPECT_NEAR(q[2].Height(), 10 * (1 - p), 1e-4) << call;        // '2' shrinks toward its top
    EXPECT_NEAR(q[1].v[3].y, q[2].v[3].y - 10 * p, 1e-4) << call;  // the old one's bottom rises as far
    EXPECT_DOUBLE_EQ(state.Progress, expectedProgress[call]) << call;
  }
  // When the roll ends the old text is dropped, so the new one becomes the start of the next
  // change.
  ASSERT_EQ(state.History.size(), 1u);
  EXPECT_EQ(state.History[0], u"13");
  font.DrawChangingText(u"13", 100, 50, &state, 1.0, false, false, 0xFFFFFFFF, 1.0);
  EXPECT_EQ(Quads().size(), 2u);
}

TEST_F(FontTest, ChangingTextGrowingLongerAndFrozenWhilePaused) {
  TextEffectState state;
  state.Rate = 0.5;
  font.DrawChangingText(u"9", 0, 0, &state, 1.0, false, false, 0xFFFFFFFF, 1.0);
  // Discards the quads of the first text so that the loop counts only its own.
  Quads();
  // A zero step stands for a paused game: drawing goes on, but Rate times zero adds no progress.
  // The first call gives two quads and the later ones three, with progress at 0.0 throughout.
  FrameStep = 0.0;
  for (int i = 0; i < 3; ++i) {
    font.DrawChangingText(u"10", 0, 0, &state, 1.0, false, false, 0xFFFFFFFF, -1.0);
    // Position 0: the new '1' and the old '9'; position 1 has no old character: only the new '0'.
    auto q = Quads();
    ASSERT_EQ(q.size(), i == 0 ? 2u : 3u);
    EXPECT_DOUBLE_EQ(state.Progress, 0.0);
  }
  FrameStep = 1.0;
  font.DrawChangingText(u"10", 0, 0, &state, 1.0, false, false, 0xFFFFFFFF, -1.0);
  // One full step adds 0.5 * 1.0, so the frozen roll goes on from where it stood.
  EXPECT_DOUBLE_EQ(state.Progress, 0.5);
  state.Clear();
  EXPECT_TRUE(state.History.empty());
}

}  // namespace
