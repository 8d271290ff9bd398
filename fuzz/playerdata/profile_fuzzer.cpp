// Profile reader on arbitrary bytes: it must never read past the input, and a profile it accepts must
// write back into one that reads the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "playerdata/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProfileData profile;
  if (ParseProfile(data, size, profile) != ProfileParse::Ok) return 0;
  const std::vector<uint8_t> written = SerializeProfile(profile, 3);
  ProfileData again;
  if (ParseProfile(written.data(), written.size(), again) != ProfileParse::Ok) std::abort();
  if (SerializeProfile(again, 3) != written) std::abort();
  return 0;
}
