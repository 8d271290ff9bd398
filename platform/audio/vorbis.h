// OGG Vorbis decoding from bytes in memory (internal to the audio library).
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::audio {

struct MemoryReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
};

// An open decoder over bytes that outlive it.
class VorbisDecoder {
 public:
  VorbisDecoder() = default;
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // False for anything that is not a complete mono or stereo Vorbis file.
  bool Open(const uint8_t* data, size_t size);
  // Up to maxFrames interleaved frames into out. 0 at the end; -1 on damage that cannot be skipped.
  // A damaged stretch that can be skipped is skipped when skipHoles is set, else it is an error.
  long Read(int16_t* out, size_t maxFrames, bool skipHoles);
  bool Rewind();

  int Channels() const { return channels_; }
  uint32_t Rate() const { return rate_; }
  int64_t TotalFrames() const { return totalFrames_; }

 private:
  MemoryReader reader_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int channels_ = 0;
  uint32_t rate_ = 0;
  int64_t totalFrames_ = -1;
};

struct DecodedPcm {
  std::vector<int16_t> samples;  // interleaved
  uint32_t frames = 0;
  int channels = 0;
  uint32_t rate = 0;
};

// The whole file at once. False for a damaged, truncated or unsupported file.
bool DecodeAll(const uint8_t* data, size_t size, DecodedPcm& out);

}  // namespace plat::audio
