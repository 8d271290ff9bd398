// Test fixtures: OGG Vorbis files made in memory, so no audio file is committed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_audio {

// Interleaved 16-bit frames encoded as one Vorbis stream.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& interleaved, int channels, int rate);

// A sine tone: `frames` frames of `channels` equal channels.
std::vector<int16_t> Tone(double hz, int amplitude, int frames, int channels, int rate);

// EncodeOgg(Tone(...)) written to `path` (a real path under a temporary folder).
void WriteToneFile(const std::string& path, int frames, int channels = 1, int rate = 44100);

}  // namespace test_audio
