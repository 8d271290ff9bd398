/*
 * Decodes Direct3D 8 surface pixels into 32-bit ARGB and works out how such surfaces lie in
 * memory. LayoutOf is the table the rest leans on: pitch, row count and the branch DecodeToArgb
 * takes all come from it. DXT surfaces are decoded in 4 x 4 blocks, YUV ones through shared pixel
 * pairs, and the others one pixel at a time by DecodePixel, so a plain format listed in LayoutOf
 * without a case there comes out white. No state is kept between calls.
 */
#include "platform/gfx/formats.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

namespace {

// Widens a channel of 1 to 6 bits to 8 by repeating its bits, so 0 stays 0 and the maximum becomes
// 255: three-bit 5 (101) gives 160 | 20 | 2 = 182. Callers mask v to its width first, since stray
// higher bits would spill into the neighbouring channel in Argb.
uint32_t Expand(uint32_t v, int bits) {
  switch (bits) {
    case 1:
      return v ? 255 : 0;
    case 2:
      return v * 85;
    case 3:
      return (v << 5) | (v << 2) | (v >> 1);
    case 4:
      return v * 17;
    case 5:
      return (v << 3) | (v >> 2);
    case 6:
      return (v << 2) | (v >> 4);
    default:
      return v;
  }
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The alpha byte is cleared because DecodeDxtBlock ORs its own alpha over the palette entry.
uint32_t From565(uint16_t c) { return Rgb565ToArgb(c) & 0x00FFFFFFu; }

// Blends the three colour channels separately and leaves the top byte 0. The weights must add up
// to div, or a channel could pass 255 and carry into the next; div / 2 rounds to nearest. Channels
// 255 and 0 weighted 2 and 1 over 3 give (510 + 1) / 3 = 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    uint32_t ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
    out |= ((ca * wa + cb * wb + div / 2) / div) << s;
  }
  return out;
}

// Colour part of a DXT block: four RGB entries (alpha bits unused here) and, for DXT1 in three-colour
// mode, entry 3 is transparent black.
void DxtColours(const uint8_t* blk, bool dxt1, uint32_t pal[4], bool& punch) {
  uint16_t c0 = Le16(blk), c1 = Le16(blk + 2);
  pal[0] = From565(c0);
  pal[1] = From565(c1);
  punch = false;
  // For DXT1 the order of the raw 16-bit endpoints selects the mode, and equal endpoints mean
  // three colours. The other DXT formats carry alpha separately, so they use four colours in
  // either order.
  if (c0 > c1 || !dxt1) {
    pal[2] = Mix(pal[0], pal[1], 2, 1, 3);
    pal[3] = Mix(pal[0], pal[1], 1, 2, 3);
  } else {
    pal[2] = Mix(pal[0], pal[1], 1, 1, 2);
    pal[3] = 0;
    punch = true;
  }
}

void DecodeDxtBlock(D3DFORMAT f, const uint8_t* blk, uint32_t out[16]) {
  uint8_t alpha[16];
  const uint8_t* colour = blk;
  if (f == D3DFMT_DXT2 || f == D3DFMT_DXT3) {
    // Explicit alpha has four bits per pixel, low nibble first: pixel 0 is the low half of byte 0
    // and pixel 1 the high half. Times 17 maps 15 to 255.
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(((blk[i / 2] >> ((i & 1) * 4)) & 0xF) * 17);
    colour = blk + 8;
  } else if (f == D3DFMT_DXT4 || f == D3DFMT_DXT5) {
    uint32_t a0 = blk[0], a1 = blk[1], ap[8];
    ap[0] = a0;
    ap[1] = a1;
    // The endpoint order again selects the mode: six blends in between, or four blends plus fixed
    // 0 and 255. With a0 = 255 and a1 = 0, ap[2] is (6 * 255 + 3) / 7 = 219.
    if (a0 > a1) {
      for (int i = 1; i < 7; ++i) ap[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
      for (int i = 1; i < 5; ++i) ap[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
      ap[6] = 0;
      ap[7] = 255;
    }
    // Sixteen 3-bit indices fill 48 bits and cross byte borders (pixel 2 uses bits 6 to 8), so
    // they are gathered into one integer first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(blk[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(ap[(bits >> (3 * i)) & 7]);
    colour = blk + 8;
  } else {
    std::memset(alpha, 255, sizeof alpha);
  }
  uint32_t pal[4];
  bool punch = false;
  DxtColours(colour, f == D3DFMT_DXT1, pal, punch);
  uint32_t idx = Le32(colour + 4);
  for (int i = 0; i < 16; ++i) {
    uint32_t k = (idx >> (2 * i)) & 3;
    uint32_t a = alpha[i];
    if (punch && k == 3) a = 0;
    out[i] = (a << 24) | pal[k];
  }
}

// Clamping comes before the cast because converting a negative double to unsigned is undefined.
// The added half rounds to nearest, and 255.5 still truncates to 255.
uint32_t Clamp255(double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// Reads one pixel whose bytes are stored lowest first, which is why R8G8B8 has blue at p[0].
// Formats with a layout but no colour meaning here, such as P8 or V8U8, reach the default and give
// opaque white.
uint32_t DecodePixel(D3DFORMAT f, const uint8_t* p) {
  switch (f) {
    case D3DFMT_R8G8B8:
      return Argb(255, p[2], p[1], p[0]);
    case D3DFMT_A8R8G8B8:
      return Le32(p);
    case D3DFMT_X8R8G8B8:
      return Le32(p) | 0xFF000000u;
    case D3DFMT_R5G6B5:
      return Rgb565ToArgb(Le16(p));
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      uint16_t v = Le16(p);
      uint32_t a = (f == D3DFMT_X1R5G5B5) ? 255 : Expand(v >> 15, 1);
      return Argb(a, Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      uint16_t v = Le16(p);
      uint32_t a = (f == D3DFMT_X4R4G4B4) ? 255 : Expand(v >> 12, 4);
      return Argb(a, Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4));
    }
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2: {
      uint32_t v = p[0];
      uint32_t a = (f == D3DFMT_A8R3G3B2) ? p[1] : 255;
      return Argb(a, Expand(v >> 5, 3), Expand((v >> 2) & 7, 3), Expand(v & 3, 2));
    }
    case D3DFMT_A8:
      return Argb(p[0], 255, 255, 255);
    case D3DFMT_L8:
      return Argb(255, p[0], p[0], p[0]);
    case D3DFMT_A8L8:
      return Argb(p[1], p[0], p[0], p[0]);
    case D3DFMT_A4L4: {
      uint32_t l = Expand(p[0] & 15, 4);
      return Argb(Expand(p[0] >> 4, 4), l, l, l);
    }
    default:
      return 0xFFFFFFFFu;
  }
}

}  // namespace

FormatLayout LayoutOf(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_W11V11U10:
      return {true, false, 4, false};
    case D3DFMT_R8G8B8:
      return {true, false, 3, false};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
      return {true, false, 2, false};
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
      return {true, false, 1, false};
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
      return {true, false, 2, true};
    case D3DFMT_DXT1:
      return {true, true, 8, false};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return {true, true, 16, false};
    default:
      return {};
  }
}

bool IsDxt(D3DFORMAT f) { return LayoutOf(f).block; }

// DXT widths round up to whole blocks, at least one: DXT1 at width 5 takes 2 * 8 = 16 bytes. YUV
// widths round up to a full pair, so width 3 takes 8 bytes. An unknown format has 0 bytes per
// pixel and so pitch 0.
uint32_t PitchOf(D3DFORMAT f, uint32_t w) {
  FormatLayout l = LayoutOf(f);
  if (l.block) return std::max(1u, (w + 3) / 4) * l.bytes;
  if (l.evenWidth) w = (w + 1) & ~1u;
  return (w * l.bytes + 3) & ~3u;  // rows start on 4-byte boundaries, as drivers lay them out
}

uint32_t RowsOf(D3DFORMAT f, uint32_t h) { return LayoutOf(f).block ? std::max(1u, (h + 3) / 4) : h; }

void DecodeToArgb(D3DFORMAT f, const uint8_t* src, uint32_t pitch, uint32_t w, uint32_t h, uint32_t* dst) {
  FormatLayout l = LayoutOf(f);
  if (l.block) {
    uint32_t blk[16];
    for (uint32_t by = 0; by < (h + 3) / 4; ++by)
      for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
        DecodeDxtBlock(f, src + by * pitch + bx * l.bytes, blk);
        // Edge blocks are decoded whole, but only pixels inside the surface are stored: at width 5
        // the second block supplies just its first column. Without these bounds dst would be
        // overrun.
        for (uint32_t y = 0; y < 4 && by * 4 + y < h; ++y)
          for (uint32_t x = 0; x < 4 && bx * 4 + x < w; ++x) dst[(by * 4 + y) * w + bx * 4 + x] = blk[y * 4 + x];
      }
    return;
  }
  if (l.evenWidth) {
    bool yuy2 = f == D3DFMT_YUY2;
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* row = src + y * pitch;
      for (uint32_t x = 0; x < w; ++x) {
        // Both pixels of a pair start from the same four bytes: x = 5 gives offset 8, the pair of
        // pixels 4 and 5. An odd last pixel still reads its full pair, which the even width in
        // PitchOf provides for.
        const uint8_t* pair = row + (x & ~1u) * 2;
        uint32_t Y = yuy2 ? pair[(x & 1) * 2] : pair[(x & 1) * 2 + 1];
        uint32_t U = yuy2 ? pair[1] : pair[0];
        uint32_t V = yuy2 ? pair[3] : pair[2];
        // Video-range BT.601 conversion: luma 16 maps to 0 and 235 to 255, with chroma centred on
        // 128. Results can fall outside 0 to 255, hence Clamp255.
        double yy = (static_cast<double>(Y) - 16) * 1.164383;
        double r = yy + 1.596027 * (static_cast<double>(V) - 128);
        double g = yy - 0.391762 * (static_cast<double>(U) - 128) - 0.812968 * (static_cast<double>(V) - 128);
        double b = yy + 2.017232 * (static_cast<double>(U) - 128);
        dst[y * w + x] = Argb(255, Clamp255(r), Clamp255(g), Clamp255(b));
      }
    }
    return;
  }
  // The source is not read for an unknown format, as its pixel size is 0.
  if (!l.known) {
    std::fill(dst, dst + static_cast<size_t>(w) * h, 0xFFFFFFFFu);
    return;
  }
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = src + y * pitch;
    for (uint32_t x = 0; x < w; ++x) dst[y * w + x] = DecodePixel(f, row + x * l.bytes);
  }
}

}  // namespace plat::gfx
