// The profile file "data.zqp": volumes, the ten best scores, the players with their progress and the
// current player.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A name as the profile keeps it: 100 UTF-16 units, zero-filled, at most 99 of them used.
using NameBuffer = std::array<char16_t, 100>;

constexpr uint32_t kProfileMagic = 0x515A;  // "ZQ\0\0"
constexpr size_t kProfileHeaderSize = 20;
constexpr int kScoreEntries = 10;
constexpr size_t kMaxNameLength = 99;
constexpr size_t kMaxPlayers = 127;  // the player count is a signed byte

// Units before the terminator (all 100 when there is none).
size_t NameLength(const NameBuffer& name);

struct ProfileData {
  int32_t MusicVolume = 0;
  int32_t SoundVolume = 0;
  std::array<NameBuffer, kScoreEntries> HighScoreNames{};
  std::array<int32_t, kScoreEntries> HighScores{};
  std::vector<NameBuffer> PlayerNames;
  std::vector<int32_t> PlayerProgress;
  uint32_t CurrentPlayer = 0;
};

enum class ProfileParse {
  Ok,
  NotProfile,  // shorter than the header or another magic
  Corrupt,     // the right magic but the content does not hold together
};

// Reads a whole profile image into `out`; `out` is left unchanged unless the result is Ok. A name length
// outside 0..99, a negative player count or any field past the end makes the file Corrupt; only the
// reserved last byte may be missing.
ProfileParse ParseProfile(const uint8_t* data, size_t size, ProfileData& out);

// The profile image. Names are cut to 99 units and the list to 127 players, the format's limits.
std::vector<uint8_t> SerializeProfile(const ProfileData& profile, uint32_t packCount);
