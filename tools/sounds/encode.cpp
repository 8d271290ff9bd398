/*
 * Feeds interleaved samples to libvorbis in chunks and collects the resulting Ogg pages in a byte
 * vector. The three header packets are flushed first. After each chunk the finished blocks are
 * drained through the bitrate stage into the Ogg stream, and a write of zero frames ends the
 * input. One Encoder holds the library state for the whole call.
 */
#include "tools/sounds/encode.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

#include "tools/sounds/synth.h"

namespace snd {
namespace {

// Owns the encoder state so every exit path frees it.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Set after each successful start, so the destructor clears no state that was never set up. info
  // and comment need no flag, as the constructor sets them up.
  bool dspReady = false, blockReady = false, streamReady = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (streamReady) ogg_stream_clear(&stream);
    if (blockReady) vorbis_block_clear(&block);
    if (dspReady) vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

void Append(std::vector<unsigned char>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<unsigned char> EncodeOgg(const std::vector<float>& samples, int channels, float quality, uint32_t serial) {
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, kRate, quality) != 0)
    throw std::runtime_error("the vorbis encoder refused its settings");
  if (vorbis_analysis_init(&e.dsp, &e.info) != 0) throw std::runtime_error("the vorbis encoder did not start");
  e.dspReady = true;
  vorbis_block_init(&e.dsp, &e.block);
  e.blockReady = true;
  ogg_stream_init(&e.stream, static_cast<int>(serial));
  e.streamReady = true;

  std::vector<unsigned char> out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  // Flushing forces out a page that is not yet full, so the audio starts on a fresh page, as
  // Vorbis in Ogg requires.
  ogg_page page;
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);

  const size_t frames = samples.size() / channels;
  constexpr size_t kChunk = 4096;
  bool done = false;
  for (size_t pos = 0; !done;) {
    // 10000 frames go in as 4096, 4096 and 1808; the next pass finds n at 0 and ends the stream.
    // Empty input gets there at once.
    const size_t n = std::min(kChunk, frames - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&e.dsp, 0);
      done = true;
    } else {
      float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
      // The encoder wants one array per channel: in stereo, frame 5 comes from samples 10 and 11.
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(pos + i) * channels + c];
      vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      if (vorbis_analysis(&e.block, nullptr) != 0 || vorbis_bitrate_addblock(&e.block) != 0)
        throw std::runtime_error("the vorbis encoder failed on a block");
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page) != 0) Append(out, page);
      }
    }
  }
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);
  return out;
}

}  // namespace snd
