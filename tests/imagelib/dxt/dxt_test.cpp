/*
 * Tests the block codecs on 4 x 4 pixels held as 0xAARRGGBB. Decoding is checked against
 * hand-built blocks, and encoding by reading the end colours and codes straight from the block or
 * by decoding it again. Colour blocks have two modes chosen by the order of their ends, and
 * interpolated alpha does the same with its two end values, so many cases turn on which end comes
 * first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "imagelib/DxtBlock.h"

namespace {

using Pixels = std::array<DWORD, 16>;
using Block8 = std::array<BYTE, 8>;
using Block16 = std::array<BYTE, 16>;

// Writes both ends and the indices low byte first, whatever the byte order of the machine.
Block8 ColorBlock(WORD c0, WORD c1, DWORD indices) {
  Block8 b{};
  b[0] = static_cast<BYTE>(c0), b[1] = static_cast<BYTE>(c0 >> 8);
  b[2] = static_cast<BYTE>(c1), b[3] = static_cast<BYTE>(c1 >> 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<BYTE>(indices >> (8 * i));
  return b;
}
WORD C0(const BYTE* b) { return static_cast<WORD>(b[0] | b[1] << 8); }
WORD C1(const BYTE* b) { return static_cast<WORD>(b[2] | b[3] << 8); }
DWORD Indices(const BYTE* b) { return b[4] | b[5] << 8 | b[6] << 16 | static_cast<DWORD>(b[7]) << 24; }
// Each pixel has two bits, with pixel 0 in the lowest.
DWORD IndexOf(const BYTE* b, int pixel) { return (Indices(b) >> (2 * pixel)) & 3; }
DWORD AlphaCode(const BYTE* b, int pixel) {
  // The 48 code bits are read as two 24-bit halves of eight pixels each, three bits a pixel. Pixel
  // 9 is in the half at byte 5, shifted by 3.
  const BYTE* c = b + 2 + 3 * (pixel / 8);
  DWORD v = c[0] | c[1] << 8 | c[2] << 16;
  return (v >> (3 * (pixel % 8))) & 7;
}

Pixels Fill(DWORD v) {
  Pixels p;
  p.fill(v);
  return p;
}

TEST(DxtDecode, ColorBlocksInBothModes) {
  struct Case {
    WORD c0, c1;
    DWORD expect[4];  // colours of indices 0..3
  } cases[] = {
      // c0 > c1: two interpolated opaque colours.
      {0xF800, 0x001F, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
      // c0 <= c1: the midpoint and transparent black.
      {0x001F, 0xF800, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
      {0x07E0, 0x07E0, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0x00000000}},
  };
  for (const Case& c : cases) {
    Block8 b = ColorBlock(c.c0, c.c1, 0xE4E4E4E4);  // indices 0, 1, 2, 3 along each row
    Pixels out;
    DecodeColorBlock(b.data(), out.data());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], c.expect[i % 4]) << std::hex << c.c0 << " pixel " << i;
  }
  Pixels out;
  // The old contents prove that a null block writes all 16 pixels, as transparent black.
  out.fill(0x12345678);
  DecodeColorBlock(nullptr, out.data());
  EXPECT_EQ(out, Fill(0));
}

TEST(DxtDecode, UnpackWidensByRepeatingTopBits) {
  EXPECT_EQ(UnpackRgb565(0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(UnpackRgb565(0x0000), 0xFF000000u);
  EXPECT_EQ(UnpackRgb565(0x8410), 0xFF848284u);  // 10000 -> 0x84, 100000 -> 0x82
  EXPECT_EQ(PackRgb565(0xFF848284u), 0x8410);
}

TEST(DxtDecode, ExplicitAlpha) {
  Block16 b{};
  // Read from the low nibble up, the rows count 0 to 15, so pixel i has alpha nibble i. It widens
  // to i * 17, which takes 15 to 255.
  const WORD rows[4] = {0x3210, 0x7654, 0xBA98, 0xFEDC};
  for (int r = 0; r < 4; ++r) b[2 * r] = static_cast<BYTE>(rows[r]), b[2 * r + 1] = static_cast<BYTE>(rows[r] >> 8);
  Block8 color = ColorBlock(0xFFFF, 0x0000, 0);
  std::memcpy(b.data() + 8, color.data(), 8);
  Pixels out;
  DecodeDxt3Block(b.data(), out.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], (static_cast<DWORD>(i * 17) << 24) | 0xFFFFFFu) << i;
}

TEST(DxtDecode, InterpolatedAlphaLevels) {
  // With a0 above a1 there are six levels between them: code 2 is (6 * 200 + 60) / 7 = 180.
  // Otherwise there are four, code 2 being (4 * 60 + 200) / 5 = 88, and codes 6 and 7 are fixed at
  // 0 and 255.
  struct Case {
    BYTE a0, a1;
    BYTE levels[8];
  } cases[] = {
      {200, 60, {200, 60, 180, 160, 140, 120, 100, 80}},
      {60, 200, {60, 200, 88, 116, 144, 172, 0, 255}},
      {7, 0, {7, 0, 6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    Block16 b{};
    b[0] = c.a0, b[1] = c.a1;
    // Pixel i takes code i & 7.
    DWORD codes = 0;
    for (int i = 0; i < 8; ++i) codes |= static_cast<DWORD>(i) << (3 * i);
    // The same 24 bits go into both halves, so pixels 8 to 15 repeat the codes of 0 to 7.
    for (int h = 0; h < 2; ++h)
      for (int k = 0; k < 3; ++k) b[2 + 3 * h + k] = static_cast<BYTE>(codes >> (8 * k));
    Pixels out;
    DecodeDxt5Block(b.data(), out.data());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i] >> 24, c.levels[i & 7]) << int(c.a0) << " pixel " << i;
  }
}

TEST(DxtEncode, Dxt1SolidAndTransparentBlocks) {
  Block8 b;
  EncodeDxt1Block(Fill(0xFF336699).data(), b.data());
  EXPECT_EQ(C0(b.data()), PackRgb565(0xFF336699));
  EXPECT_EQ(C1(b.data()), C0(b.data()));
  EXPECT_EQ(Indices(b.data()), 0u);

  EncodeDxt1Block(Fill(0x00336699).data(), b.data());
  // The first end must not exceed the second: only in that mode does index 3 mean transparent.
  EXPECT_EQ(C0(b.data()), 0);
  EXPECT_EQ(C1(b.data()), 0xFFFF);
  EXPECT_EQ(Indices(b.data()), 0xFFFFFFFFu);
  Pixels out;
  DecodeDxt1Block(b.data(), out.data());
  EXPECT_EQ(out, Fill(0));

  // Transparent pixels around one opaque colour: that colour for both ends, index 3 for the holes.
  Pixels p = Fill(0x00000000);
  for (int i : {0, 5, 10, 15}) p[i] = 0xFF408020;
  EncodeDxt1Block(p.data(), b.data());
  EXPECT_EQ(C0(b.data()), PackRgb565(0xFF408020));
  EXPECT_EQ(C1(b.data()), C0(b.data()));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(IndexOf(b.data(), i), i % 5 == 0 ? 0u : 3u) << i;
}

TEST(DxtEncode, TwoColorBlocksSurviveExactly) {
  // Every channel is 0 or 255, which 5 and 6 bits hold exactly, so equality can be asked for. The
  // clear pixel is all zero because that is what index 3 decodes to.
  const DWORD red = 0xFFFF0000, blue = 0xFF0000FF, white = 0xFFFFFFFF, clear = 0x00000000;
  struct Case {
    DWORD a, b, c;  // the block cycles a, b, c, a, ...
  } cases[] = {{red, blue, blue}, {white, red, red}, {red, clear, blue}, {clear, white, clear}};
  for (const Case& c : cases) {
    Pixels p;
    const DWORD cycle[3] = {c.a, c.b, c.c};
    for (int i = 0; i < 16; ++i) p[i] = cycle[i % 3];
    Block8 b;
    EncodeDxt1Block(p.data(), b.data());
    Pixels out;
    DecodeDxt1Block(b.data(), out.data());
    EXPECT_EQ(out, p) << std::hex << c.a << " " << c.b << " " << c.c;
    // The top byte of the combined value is 0xFF only if all three colours are opaque. Cases with
    // a hole stop here, as the four-colour mode has no transparent index.
    if ((c.a & c.b & c.c) >> 24 != 0xFF) continue;
    // Colour blocks of the alpha formats always use the four-colour mode.
    Block16 b3;
    EncodeDxt3Block(p.data(), b3.data());
    DecodeDxt3Block(b3.data(), out.data());
    EXPECT_EQ(out, p);
  }
}

TEST(DxtEncode, FourColorThresholdsCountFromTheFirstEnd) {
  // Pure blue from 255 down to 0: the first end is blue 255. A pixel a quarter of the way along takes
  // index 2; one just short of the quarter keeps index 0, although colour 2 would be nearer.
  Pixels p = Fill(0xFF0000FF);
  for (int i = 8; i < 16; ++i) p[i] = 0xFF000000;
  p[1] = 0xFF0000BF;  // 191: 64/255 along
  p[2] = 0xFF0000C0;  // 192: 63/255 along
  Block8 b;
  EncodeColorBlock(p.data(), b.data());
  EXPECT_EQ(C0(b.data()), 0x001F);
  EXPECT_EQ(C1(b.data()), 0x0000);
  EXPECT_EQ(IndexOf(b.data(), 0), 0u);
  EXPECT_EQ(IndexOf(b.data(), 1), 2u);
  // Colour 2 decodes to blue 170, only 22 away from 192, while the first end is 63 away. A
  // nearest-colour search would therefore break this expectation.
  EXPECT_EQ(IndexOf(b.data(), 2), 0u);
  EXPECT_EQ(IndexOf(b.data(), 15), 1u);
}

TEST(DxtEncode, ExplicitAlphaKeepsTopNibble) {
  Pixels p = Fill(0x7F808080);
  Block16 b;
  EncodeDxt3Block(p.data(), b.data());
  // Alpha 0x7F keeps its top nibble 7, and two pixels share the byte. Decoding gives 7 * 17 = 119.
  EXPECT_EQ(b[0], 0x77);
  Pixels out;
  DecodeDxt3Block(b.data(), out.data());
  EXPECT_EQ(out[0] >> 24, 119u);
}

TEST(DxtEncode, InterpolatedAlphaModes) {
  struct Case {
    std::array<int, 4> alphas;  // repeated over the block
    BYTE a0, a1;
    std::array<DWORD, 4> codes;
  } cases[] = {
      {{0, 255, 0, 255}, 255, 0, {1, 0, 1, 0}},
      {{0, 100, 200, 255}, 100, 200, {6, 0, 1, 7}},
      // A single value between 0 and 255 does not make a six-level block.
      {{0, 100, 100, 255}, 255, 0, {1, 5, 5, 0}},
      {{80, 80, 80, 80}, 80, 80, {0, 0, 0, 0}},
      {{10, 160, 85, 31}, 160, 10, {1, 0, 5, 7}},
  };
  for (const Case& c : cases) {
    Pixels p;
    for (int i = 0; i < 16; ++i) p[i] = static_cast<DWORD>(c.alphas[i % 4]) << 24 | 0x404040;
    Block16 b;
    EncodeDxt5Block(p.data(), b.data());
    EXPECT_EQ(b[0], c.a0) << c.alphas[1];
    EXPECT_EQ(b[1], c.a1) << c.alphas[1];
    for (int i = 0; i < 16; ++i) EXPECT_EQ(AlphaCode(b.data(), i), c.codes[i % 4]) << c.alphas[1] << " pixel " << i;
  }
}

TEST(DxtEncode, AlphaRampDecodesWithinHalfALevel) {
  Pixels p;
  for (int i = 0; i < 16; ++i) p[i] = static_cast<DWORD>(20 + 13 * i) << 24 | 0x848284;
  Block16 b;
  EncodeDxt5Block(p.data(), b.data());
  Pixels out;
  DecodeDxt5Block(b.data(), out.data());
  // The ramp runs from 20 to 215, so eight levels lie 195 / 7, about 27.9, apart. The integer step
  // is 27, and 27 / 2 + 1 = 14 just covers half of the true distance.
  const int step = (20 + 13 * 15 - 20) / 7;
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(static_cast<int>(out[i] >> 24), 20 + 13 * i, step / 2 + 1) << i;
    // 0x848284 is what a 565 colour widens to, so the colour must come back unchanged beside the
    // lossy alpha.
    EXPECT_EQ(out[i] & 0xFFFFFF, 0x848284u);
  }
}

}  // namespace
