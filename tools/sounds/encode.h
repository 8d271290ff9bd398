#pragma once

#include <cstdint>
#include <vector>

namespace snd {

// An OGG Vorbis file at kRate from interleaved samples. The stream serial number is the caller's, so the
// same samples always give the same bytes. Throws on an encoder failure.
std::vector<unsigned char> EncodeOgg(const std::vector<float>& samples, int channels, float quality, uint32_t serial);

}  // namespace snd
