#include "platform/audio/vorbis.h"

#include <bit>
#include <cstring>
#include <utility>

namespace plat::audio {
namespace {

// Longest sample decoded at load: about six minutes at 44100 Hz. Anything longer belongs in a stream,
// and the cap keeps a hostile file from asking for gigabytes.
constexpr uint32_t kMaxSampleFrames = 1u << 24;
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;

size_t ReadBytes(void* ptr, size_t size, size_t nmemb, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0 || r->pos >= r->size) return 0;
  size_t items = (r->size - r->pos) / size;
  if (items > nmemb) items = nmemb;
  std::memcpy(ptr, r->data + r->pos, items * size);
  r->pos += items * size;
  return items;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(r->pos)
                                      : static_cast<int64_t>(r->size);
  int64_t to = base + offset;
  if (to < 0 || to > static_cast<int64_t>(r->size)) return -1;
  r->pos = static_cast<size_t>(to);
  return 0;
}

long TellBytes(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }

// libvorbisfile decodes whatever complete pages a cut file still has; a file counts as whole only when it
// ends exactly with its end-of-stream page.
bool EndsWithFinalPage(const uint8_t* d, size_t n) {
  constexpr size_t kHeader = 27;
  constexpr size_t kMaxPage = kHeader + 255 + 255 * 255;
  if (n < kHeader) return false;
  size_t lowest = n > kMaxPage ? n - kMaxPage : 0;
  for (size_t p = n - kHeader + 1; p-- > lowest;) {
    if (std::memcmp(d + p, "OggS", 4) != 0 || d[p + 4] != 0) continue;
    size_t segments = d[p + 26];
    if (p + kHeader + segments > n) continue;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += d[p + kHeader + i];
    if (p + kHeader + segments + body == n) return (d[p + 5] & 4) != 0;
  }
  return false;
}

}  // namespace

VorbisDecoder::~VorbisDecoder() {
  if (open_) ov_clear(&vf_);
}

bool VorbisDecoder::Open(const uint8_t* data, size_t size) {
  if (open_ || !data || size == 0 || !EndsWithFinalPage(data, size)) return false;
  reader_ = MemoryReader{data, size, 0};
  ov_callbacks callbacks{ReadBytes, SeekBytes, nullptr, TellBytes};
  if (ov_open_callbacks(&reader_, &vf_, nullptr, 0, callbacks) != 0) return false;
  open_ = true;
  const vorbis_info* info = ov_info(&vf_, -1);
  // One logical stream only: a chain could change format midway.
  if (!info || ov_streams(&vf_) != 1 || (info->channels != 1 && info->channels != 2) || info->rate < kMinRate ||
      info->rate > kMaxRate) {
    ov_clear(&vf_);
    open_ = false;
    return false;
  }
  channels_ = info->channels;
  rate_ = static_cast<uint32_t>(info->rate);
  totalFrames_ = ov_pcm_total(&vf_, -1);
  return true;
}

long VorbisDecoder::Read(int16_t* out, size_t maxFrames, bool skipHoles) {
  if (!open_) return -1;
  const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
  const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(int16_t);
  size_t wantBytes = maxFrames * frameBytes;
  if (wantBytes > 65536) wantBytes = 65536 - 65536 % frameBytes;
  for (;;) {
    int bitstream = 0;
    long got = ov_read(&vf_, reinterpret_cast<char*>(out), static_cast<int>(wantBytes), bigEndian, 2, 1, &bitstream);
    if (got == OV_HOLE && skipHoles) continue;
    if (got < 0) return -1;
    return got / static_cast<long>(frameBytes);
  }
}

bool VorbisDecoder::Rewind() {
  if (!open_) return false;
  if (ov_raw_seek(&vf_, 0) == 0) return true;
  // Damage can defeat seeking; starting over from the bytes cannot fail where opening did not.
  ov_clear(&vf_);
  open_ = false;
  return Open(reader_.data, reader_.size);
}

bool DecodeAll(const uint8_t* data, size_t size, DecodedPcm& out) {
  VorbisDecoder dec;
  if (!dec.Open(data, size)) return false;
  if (dec.TotalFrames() < 0 || dec.TotalFrames() > kMaxSampleFrames) return false;
  const auto total = static_cast<uint32_t>(dec.TotalFrames());
  const auto channels = static_cast<size_t>(dec.Channels());
  std::vector<int16_t> pcm(static_cast<size_t>(total) * channels);
  uint32_t frames = 0;
  while (frames < total) {
    long got = dec.Read(pcm.data() + static_cast<size_t>(frames) * channels, total - frames, false);
    if (got < 0) return false;
    if (got == 0) break;
    frames += static_cast<uint32_t>(got);
  }
  // Nothing may be left over, and nothing may be missing.
  int16_t spare[16];
  if (frames != total || dec.Read(spare, 16 / channels, false) != 0 || total == 0) return false;
  out.samples = std::move(pcm);
  out.frames = total;
  out.channels = dec.Channels();
  out.rate = dec.Rate();
  return true;
}

}  // namespace plat::audio
