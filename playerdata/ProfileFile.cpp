/*
 * Converts between the profile's bytes and ProfileData. Names are stored as a length byte and that
 * many 16-bit units, and in memory as fixed zero-filled buffers. Parsing builds a local copy and
 * hands it over at the end, while serializing clamps names and players so that each length fits
 * the signed byte ParseProfile expects. The two must keep the same field order.
 */
#include "playerdata/ProfileFile.h"

#include <algorithm>

#include "playerdata/ByteCursor.h"

using playerdata::ByteReader;
using playerdata::ByteWriter;

size_t NameLength(const NameBuffer& name) {
  return static_cast<size_t>(std::find(name.begin(), name.end(), u'\0') - name.begin());
}

namespace {

bool ReadName(ByteReader& r, NameBuffer& name) {
  int8_t length;
  // The length is signed, so a byte of 0xFF reads as -1 and is refused. The limit of 99 leaves the
  // last unit zero as terminator.
  if (!r.I8(length) || length < 0 || static_cast<size_t>(length) > kMaxNameLength) return false;
  name.fill(0);
  for (int i = 0; i < length; ++i) {
    uint16_t unit;
    if (!r.U16(unit)) return false;
    name[static_cast<size_t>(i)] = static_cast<char16_t>(unit);
  }
  return true;
}

void WriteName(ByteWriter& w, const NameBuffer& name) {
  // A buffer without a terminator measures 100 and is cut to 99.
  size_t length = std::min(NameLength(name), kMaxNameLength);
  w.U8(static_cast<uint8_t>(length));
  for (size_t i = 0; i < length; ++i) w.U16(static_cast<uint16_t>(name[i]));
}

}  // namespace

ProfileParse ParseProfile(const uint8_t* data, size_t size, ProfileData& out) {
  ByteReader r(data, size);
  uint32_t magic = 0, music = 0, sound = 0;
  // The size test covers all 20 header bytes, so the skip and the two volume reads below cannot
  // fail and go unchecked.
  if (size < kProfileHeaderSize || !r.U32(magic) || magic != kProfileMagic) return ProfileParse::NotProfile;
  // Bytes 4..11 (version, counts) are written for other readers and not needed here.
  r.Skip(8);
  r.U32(music);
  r.U32(sound);

  ProfileData p;
  p.MusicVolume = static_cast<int32_t>(music);
  p.SoundVolume = static_cast<int32_t>(sound);
  for (int i = 0; i < kScoreEntries; ++i)
    if (!ReadName(r, p.HighScoreNames[i]) || !r.I32(p.HighScores[i])) return ProfileParse::Corrupt;

  int8_t players;
  // A signed byte also caps the loop at 127 players.
  if (!r.I8(players) || players < 0) return ProfileParse::Corrupt;
  for (int i = 0; i < players; ++i) {
    NameBuffer name;
    int8_t progress;
    if (!ReadName(r, name) || !r.I8(progress)) return ProfileParse::Corrupt;
    p.PlayerNames.push_back(name);
    p.PlayerProgress.push_back(progress);
  }
  // The reserved byte after the current player carries nothing, so a file that ends without it is whole.
  if (!r.U32(p.CurrentPlayer)) return ProfileParse::Corrupt;
  out = std::move(p);
  return ProfileParse::Ok;
}

std::vector<uint8_t> SerializeProfile(const ProfileData& profile, uint32_t packCount) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U32(kProfileMagic);
  w.U32(16);
  w.U8(kScoreEntries);
  w.U8(static_cast<uint8_t>(packCount));
  w.U8(1);
  w.U8(1);
  w.U32(static_cast<uint32_t>(profile.MusicVolume));
  w.U32(static_cast<uint32_t>(profile.SoundVolume));
  for (int i = 0; i < kScoreEntries; ++i) {
    WriteName(w, profile.HighScoreNames[i]);
    w.I32(profile.HighScores[i]);
  }
  // A name still being typed has no progress yet, so taking the smallest size leaves it out: three
  // names with two progress values store two players.
  size_t players = std::min({profile.PlayerNames.size(), profile.PlayerProgress.size(), kMaxPlayers});
  w.U8(static_cast<uint8_t>(players));
  for (size_t i = 0; i < players; ++i) {
    WriteName(w, profile.PlayerNames[i]);
    // Progress takes one byte and is read back signed: -1 is stored as 0xFF and returns as -1.
    w.U8(static_cast<uint8_t>(profile.PlayerProgress[i]));
  }
  w.U32(profile.CurrentPlayer);
  w.U8(0);  // reserved
  return out;
}
