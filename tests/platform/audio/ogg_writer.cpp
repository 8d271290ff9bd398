/*
 * Encodes 16-bit PCM into a complete Ogg Vorbis file in memory with libvorbis and libogg. Tone
 * makes the samples, EncodeOgg turns them into packets and the packets into pages, and Append
 * collects the pages; WriteToneFile chains these steps and saves the result. Nothing is kept
 * between calls.
 */
#include "tests/platform/audio/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace test_audio {
namespace {

// The page only points into buffers of the Ogg stream, which the next call on it may reuse, so
// header and body are copied at once.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& interleaved, int channels, int rate) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.6f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  std::vector<uint8_t> out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing ends the page after the three headers, because Vorbis requires the audio to start on
  // a new page.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  const size_t frames = interleaved.size() / channels;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // Feeds at most 1024 frames at a time: 8820 frames make eight full chunks and one of 628. The
    // next round finds nothing left and reports 0 frames, which tells the encoder that the input
    // has ended.
    const size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = interleaved[(done + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is taken here, because the bitrate calls below hand the finished packets out.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          Append(out, page);
          // The outer loop stops only when the page with the end-of-stream mark is written, so the
          // file is complete.
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Torn down in reverse order: vi goes last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<int16_t> Tone(double hz, int amplitude, int frames, int channels, int rate) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    // The angle comes from the frame number, so no error builds up. At 440 Hz and 44100 frames a
    // second, frame 25 is close to a quarter wave and gives nearly the full amplitude, which must
    // fit 16 bits.
    auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) pcm[static_cast<size_t>(i) * channels + c] = v;
  }
  return pcm;
}

void WriteToneFile(const std::string& path, int frames, int channels, int rate) {
  std::vector<uint8_t> bytes = EncodeOgg(Tone(440, 12000, frames, channels, rate), channels, rate);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_audio
