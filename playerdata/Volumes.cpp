#include <cstdint>

// The sound engine owns the two volumes; these weak definitions, with its start values, let the player
// data link and be tested without it.
__attribute__((weak)) int32_t MusicVolume = 0;
__attribute__((weak)) int32_t SoundVolume = 100;
