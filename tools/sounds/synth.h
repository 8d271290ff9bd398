// Building blocks of the sound generator: a voice is one sounding event (oscillator or noise, pitch contour,
// envelope, filter, formants); a layer triggers a voice once, along a note line, periodically or scattered at
// random; a recipe is a set of layers mixed into one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snd {

constexpr int kRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw, Noise, Pluck, Bell };
enum class Pass { None, Low, Band, High };

struct Filter {
  Pass pass = Pass::None;
  float hz = 1000;
  float endHz = 0;  // 0: no sweep
  float q = 0.707f;
  float lfoHz = 0;   // cutoff wobble
  float lfoOct = 0;  // its depth in octaves
};

// A resonant peak; a voice with formants sounds through their sum instead of straight.
struct Formant {
  float hz;
  float endHz;
  float gain;
  float midHz = 0;  // reached at the voice's midAt; 0 sweeps straight from hz to endHz
};

struct Voice {
  Wave wave = Wave::Sine;
  float hz = 440;      // a note replaces it
  float dur = 0;       // seconds; 0 takes the note's length (or, in a loop, the whole file)
  float midRatio = 0;  // pitch contour: 1 -> midRatio at midAt -> endRatio; 0 skips the middle point
  float midAt = 0.5f;
  float endRatio = 1;
  float pw = 0.5f;  // pulse width of Square
  float vibHz = 0, vibSemi = 0;
  float tremHz = 0, tremDepth = 0;
  float noise = 0;  // breath or grit mixed into a tonal wave
  float attack = 0.004f;
  float decay = 0;  // exponential time constant in seconds; 0 holds the level
  float release = 0.01f;
  float bright = 0.5f;  // Pluck: 0 dull .. 1 bright; Bell: how long the upper partials ring
  Filter filter;
  std::vector<Formant> formants;
  float formantQ = 6;
};

enum class Trigger { Once, Notes, Every, Scatter };

struct Layer {
  Voice voice;
  float gain = 1;
  float at = 0;    // seconds
  float pan = 0;   // -1 left .. 1 right (stereo recipes)
  float send = 0;  // share sent to the recipe's echo
  Trigger trigger = Trigger::Once;
  // Notes: "G4:1 A4:.5 r:.5 C4+E4+G4:2 x:1" (pitch or chord or rest or x for the voice's own pitch, then
  // length in beats, which carries over to following tokens that leave it out).
  std::string notes;
  float tempo = 120;
  float legato = 1;
  // Every: a copy each period, count copies (0, in a loop only: all round the loop).
  float period = 0;
  int count = 0;
  // Scatter: count copies over span seconds, bunched towards the start by cluster (1 even, >1 early),
  // each with a random pitch offset and level.
  float span = 0;
  float cluster = 1;
  float pitchSpread = 0;  // semitones either side
  float gainSpread = 0;   // 0 .. 1
  uint32_t seed = 1;
};

struct Recipe {
  std::string stem;
  std::string folder;  // below the output folder, with '/'
  float seconds = 0;   // a loop's length; a one-shot lasts until its last event has rung out (at most 3.5 s)
  bool loop = false;   // the end runs on seamlessly into the start
  int channels = 1;
  float quality = 0.5f;  // encoder quality -0.1 .. 1
  float echoDelay = 0, echoFeedback = 0;
  std::vector<Layer> layers;
};

// Interleaved samples centred on zero, peak at about -3 dBFS.
std::vector<float> Render(const Recipe& recipe);

// Frequency of a note name such as "A4", "F#3" or "Bb2"; throws on a malformed name.
double NoteHz(const std::string& name);

}  // namespace snd
