// Pack reader on arbitrary bytes: it must never read past the input, and whatever it accepts must
// write back into a pack that reads the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "playerdata/LevelRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<LevelRecord> levels;
  const PackReadResult result = ReadPack(data, size, levels);
  if (!result.HeaderOk) return 0;
  const std::vector<uint8_t> written = WritePack(levels);
  std::vector<LevelRecord> again;
  const PackReadResult second = ReadPack(written.data(), written.size(), again);
  if (second.Damaged || again.size() != levels.size() || WritePack(again) != written) std::abort();
  return 0;
}
