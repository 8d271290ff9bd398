// Shared by the decoders: little-endian reads and the limits every decoded picture must keep.
#pragma once

#include <cstdint>

namespace decode {

// Files come from archives and loose folders anyone can replace, so sizes are bounded before anything
// is allocated or read.
constexpr int64_t kMaxSide = 16384;
#ifdef BM_IMAGE_SMALL_LIMIT
// Fuzz builds: under the sanitizers every byte of a picture costs its shadow pages when it is made and when it
// goes, so inputs declaring pictures of hundreds of megabytes would take most of the fuzzer's time in the
// kernel. The refusal at the limit is the same code.
constexpr uint64_t kMaxPictureBytes = 16ull << 20;
#else
constexpr uint64_t kMaxPictureBytes = 256ull << 20;
#endif

constexpr bool SideOk(int64_t side) { return side > 0 && side <= kMaxSide; }
constexpr bool PictureOk(uint64_t pitch, uint64_t rows) { return pitch * rows <= kMaxPictureBytes; }

inline uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace decode
