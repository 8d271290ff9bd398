// Resource loading: the resource archives searched before loose files, and (with the renderer) textures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/SpriteRecords.h"

struct ArchiveHeader {
  uint32_t Magic;
  uint32_t FileCount;
  uint32_t NameKey;
  uint32_t EntryTableOffset;
};

class GE_BitmapLoader : public GE_D3DDevice {
 public:
  // A new buffer with the first archive's copy of `name` (case-insensitive), or null; the caller frees it
  // with delete[]. The seven archives are opened on the first call, once per process.
  static uint8_t* ReadFromArchives(const char* name, uint32_t* sizeOut);
  // True when an archive lists `name` exactly (case significant), else when the loose file exists and can be
  // opened for writing.
  static bool FileExists(const char* name);

  // A picture (or the `source` part of it) in the top-left corner of a square power-of-two texture; the rest
  // of the texture is zero. 0, or E_FAIL after the error box "Can't load - " + path.
  static HRESULT LoadTexture(SpriteRecord* out, const char* path, const RECT* source = nullptr);
  // A tall strip cut into square pages as wide as the strip, appended to out->Pages.
  static HRESULT LoadSlicedTexture(SpriteSheet* out, const char* path);
  // The six keys name + "_NumFrames" ... "_AnimSpeed" of `section` in the INI file; -1 counts as missing.
  static HRESULT LoadAnimation(AnimationRecord* out, const char* section, const char* name, const char* iniPath);
};

// ASCII case-insensitive equality of two byte strings.
bool NamesEqualNoCase(std::string_view a, std::string_view b);

// The archives in search order.
extern const char* const ArchivePaths[7];

// Tests: close every archive so the next lookup opens them again.
void ResetArchivesForTests();

// One file to be stored in an archive.
struct ArchiveFile {
  std::string Name;  // as the loaders ask for it, e.g. "data\\menu\\loading.dds"
  std::vector<uint8_t> Bytes;
  uint32_t FileKey;  // its low byte scrambles the first 20 bytes
};
// Builds the bytes of an archive holding `files` (names scrambled with nameKey).
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveFile>& files, uint32_t nameKey);
