// The recipe table: one entry per file, each mixed from the building blocks below.
#include "tools/sounds/recipes.h"

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>

namespace snd {
namespace {

using Layers = std::vector<Layer>;

// ---- Triggers ----

Layers One(const Voice& v, float gain, float at = 0) {
  // Returns a list of one, so that a single voice and a block of several layers can stand side by
  // side in an Entry. Fields not set here keep the defaults of Layer.
  Layer l;
  l.voice = v;
  l.gain = gain;
  l.at = at;
  return {l};
}

// Notes are blank-separated tokens of a pitch or "r" for a rest, with '+' joining the pitches of a
// chord and a length in beats after the colon. Tempo is in beats per minute, so "C7:1" at 600
// takes 0.1 seconds.
Layers Notes(const Voice& v, const std::string& notes, float tempo, float gain, float at = 0, float pan = 0,
             float send = 0) {
  Layer l;
  l.voice = v;
  l.gain = gain;
  l.at = at;
  l.pan = pan;
  l.send = send;
  l.trigger = Trigger::Notes;
  l.notes = notes;
  l.tempo = tempo;
  return {l};
}

Layers Repeat(const Voice& v, float period, int count, float gain, float at = 0) {
  Layer l;
  l.voice = v;
  l.gain = gain;
  l.at = at;
  l.trigger = Trigger::Every;
  l.period = period;
  l.count = count;
  return {l};
}

// The seed is an argument and not drawn at run time, so that a rebuild can scatter the grains in
// the same way and leave the finished file unchanged.
Layers Spray(const Voice& v, int count, float span, float cluster, float pitchSpread, uint32_t seed, float gain,
             float at = 0) {
  Layer l;
  l.voice = v;
  l.gain = gain;
  l.at = at;
  l.trigger = Trigger::Scatter;
  l.count = count;
  l.span = span;
  l.cluster = cluster;
  l.pitchSpread = pitchSpread;
  l.gainSpread = 0.7f;
  l.seed = seed;
  return {l};
}

// ---- Voices ----

Voice Body(float hz, float decay, float drop = 0.9f) {
  // The duration follows from the decay, so a caller sets one number: a decay of 0.05 gives 0.31
  // seconds. drop is the ratio of the last pitch to the first; below 1 the tone sinks like a
  // struck body.
  return {.wave = Wave::Sine, .hz = hz, .dur = decay * 6 + 0.01f, .endRatio = drop, .attack = 0.001f, .decay = decay};
}
Voice Snap(float hz, float decay, float q = 1.5f) {
  // Designated initialisers have to keep the order in which Voice declares its fields, and a field
  // left out takes its default. A decay of 0.003 gives a click of 0.023 seconds.
  return {.wave = Wave::Noise,
          .dur = decay * 6 + 0.005f,
          .attack = 0.0005f,
          .decay = decay,
          .filter = {.pass = Pass::Band, .hz = hz, .q = q}};
}
// Snap with a higher default q, 2 against 1.5, for the callers that scatter many short grains.
Voice Grain(float hz, float decay, float q = 2) { return Snap(hz, decay, q); }
Voice Bubble(float hz) {
  return {.wave = Wave::Sine, .hz = hz, .dur = 0.06f, .endRatio = 2.3f, .attack = 0.002f, .decay = 0.018f};
}
// No decay is set, so the shape comes from attack and release, with the release taking half the
// duration. Splash adds a decay of its own afterwards.
Voice Hiss(float from, float to, float dur, float attack, float q = 1.6f) {
  return {.wave = Wave::Noise,
          .dur = dur,
          .attack = attack,
          .release = dur * 0.5f,
          .filter = {.pass = Pass::Band, .hz = from, .endHz = to, .q = q}};
}
Voice Rumble(float from, float to, float dur, float decay) {
  return {.wave = Wave::Noise,
          .dur = dur,
          .attack = 0.005f,
          .decay = decay,
          .release = dur * 0.3f,
          .filter = {.pass = Pass::Low, .hz = from, .endHz = to, .q = 0.8f}};
}
Voice Chime(float hz, float decay) {
  return {.wave = Wave::Bell,
          .hz = hz,
          .dur = decay * 5,
          .attack = 0.001f,
          .decay = decay,
          .release = 0.05f,
          .bright = 0.6f};
}
// A creature's voice: a buzzy tone through a moving pair of formants, so it reads as a vowel sliding.
Voice Cry(Wave wave, float hz, float dur, float mid, float end, float f1a, float f1b, float f2a, float f2b,
          float vib = 0.3f) {
  // mid and end are ratios to hz, while the formant arguments are in Hz. With hz 230, mid 1.1 and
  // end 0.5 the pitch goes from 230 to 253 at 35% of the duration and ends at 115. The first two
  // formants slide from their a value to their b value and the third stays at 3100. Callers that
  // want a turning point in the vowel set midHz on the result.
  return {.wave = wave,
          .hz = hz,
          .dur = dur,
          .midRatio = mid,
          .midAt = 0.35f,
          .endRatio = end,
          .pw = 0.35f,
          .vibHz = 5.5f,
          .vibSemi = vib,
          .noise = 0.06f,
          .attack = 0.025f,
          .release = dur * 0.45f,
          .filter = {.pass = Pass::Low, .hz = 4200, .q = 0.7f},
          .formants = {{f1a, f1b, 1.0f}, {f2a, f2b, 0.55f}, {3100, 3100, 0.18f}}};
}
// dur is left at its default, as in Flute, because these voices are played from note lists whose
// tokens carry the lengths. Pluck takes a dur instead and rings for that time.
Voice Lead(float cutoff, float decay, float pw = 0.3f) {
  return {.wave = Wave::Square,
          .pw = pw,
          .vibHz = 5.5f,
          .vibSemi = 0.08f,
          .attack = 0.004f,
          .decay = decay,
          .release = 0.04f,
          .filter = {.pass = Pass::Low, .hz = cutoff, .q = 0.8f}};
}
Voice Flute() {
  return {.wave = Wave::Triangle,
          .vibHz = 5,
          .vibSemi = 0.12f,
          .noise = 0.05f,
          .attack = 0.04f,
          .release = 0.06f,
          .filter = {.pass = Pass::Low, .hz = 3000, .q = 0.7f}};
}
Voice Pluck(float decay, float bright, float dur) {
  return {.wave = Wave::Pluck, .dur = dur, .attack = 0.001f, .decay = decay, .release = 0.08f, .bright = bright};
}

// ---- Building blocks made of several layers ----

// A wooden tap; strength 1 light, 2 normal, 3 heavy (lower, longer, with a knock underneath).
Layers Tap(int strength, float hz, float at = 0, float gain = 1) {
  // Each step of strength lowers the tone and lengthens it. Tap(3, 900) gives a body at 900 / 1.5
  // = 600 Hz with a decay of 0.035, a click at 2700 Hz and the knock at 315 Hz; Tap(1, 900) keeps
  // 900 Hz with a decay of 0.017.
  Layers p = One(Body(hz / (1 + 0.25f * (strength - 1)), 0.008f + 0.009f * strength), gain, at);
  // The list returned by One lives until the loop ends, so the reference into it is valid while
  // its layer is copied.
  for (Layer& l : One(Snap(hz * 3, 0.003f + 0.001f * strength), gain * (0.5f + 0.2f * strength), at)) p.push_back(l);
  if (strength >= 3)
    for (Layer& l : One(Body(hz * 0.35f, 0.04f, 0.6f), gain * 0.9f, at)) p.push_back(l);
  return p;
}
// The tone falls to 0.45 of its pitch while a short rumble gives it weight. Thump(75, 0.12f, ...)
// drops from 75 to about 34 Hz, under a rumble of 0.36 seconds.
Layers Thump(float hz, float decay, float gain, float at = 0) {
  Layers p = One(Body(hz, decay, 0.45f), gain, at);
  for (Layer& l : One(Rumble(900, 200, decay * 3, decay * 0.6f), gain * 0.5f, at)) p.push_back(l);
  return p;
}
// Falling debris: many short noise grains bunched at the start over a low rumble.
Layers Crumble(float hz, float span, int count, uint32_t seed, float at = 0) {
  Layers p = Spray(Grain(hz, 0.012f), count, span, 1.8f, 8, seed, 1.8f, at);
  // A third as many coarse grains, lower and longer, in whole numbers: a count of 14 gives 4. seed
  // + 1 keeps them from repeating the random sequence of the fine grains. The rumble below runs
  // 0.3 seconds past the span, so the debris does not end on bare grains.
  for (Layer& l : Spray(Grain(hz * 0.45f, 0.03f, 1.2f), count / 3, span * 0.8f, 1.5f, 6, seed + 1, 1.5f, at))
    p.push_back(l);
  for (Layer& l : One(Rumble(400, 140, span + 0.3f, span * 0.35f), 0.5f, at)) p.push_back(l);
  return p;
}
Layers Splash(float hz, float dur, uint32_t seed, float at = 0) {
  Layers p = One(Hiss(hz * 3, hz, dur, 0.004f, 0.9f), 0.8f, at);
  // Changes the hiss alone, as it is still the one layer in the list. For a dur of 0.6 the decay
  // is 0.18, and the bubbles are spread over 0.84 seconds, so they outlast the hiss.
  p[0].voice.decay = dur * 0.3f;
  for (Layer& l : Spray(Bubble(hz * 0.5f), 22, dur * 1.4f, 1.6f, 9, seed, 0.45f, at + 0.02f)) p.push_back(l);
  for (Layer& l : One(Bubble(hz * 0.25f), 0.8f, at)) p.push_back(l);
  return p;
}
// "mi-a-ow": the mouth opens, then rounds.
Layers Meow(float hz, float dur, float mid, float end, float vib = 0.3f, float at = 0) {
  // Cry knows just the start and end of each formant. Setting midHz turns the first into 400, 900,
  // 550, up and back down, where a straight slide would pass from 400 to 550 without opening.
  Voice v = Cry(Wave::Saw, hz, dur, mid, end, 400, 550, 1700, 1000, vib);
  v.formants[0].midHz = 900;
  v.formants[1].midHz = 1500;
  return One(v, 1, at);
}
// The two workers' cartoon voices: the hero a low rounded "oh", his friend a higher "ee-ah".
Layers Hero(float hz, float dur, float mid, float end, float vib = 0.3f, float at = 0, float gain = 1) {
  // Both formants stay low and close together: the first goes 450, 650, 500 and the second 900,
  // 1100, 850. Pal starts them far apart, at 300 and 2300, which is what separates the two voices
  // apart from their pitch.
  Voice v = Cry(Wave::Saw, hz, dur, mid, end, 450, 500, 900, 850, vib);
  v.formants[0].midHz = 650;
  v.formants[1].midHz = 1100;
  return One(v, gain, at);
}
Layers Pal(float hz, float dur, float mid, float end, float vib = 0.3f, float at = 0, float gain = 1) {
  Voice v = Cry(Wave::Saw, hz, dur, mid, end, 300, 500, 2300, 1600, vib);
  v.formants[0].midHz = 700;
  v.formants[1].midHz = 1800;
  return One(v, gain, at);
}
// A torch catching: a swelling rush of flame with crackles.
Layers Flame(float gain, uint32_t seed, float at = 0) {
  // The low-pass opens from 400 to 1800 Hz, so the rush grows brighter as it swells. The crackles
  // start 0.04 seconds later and span 0.55, which keeps their starts within the 0.6 seconds of the
  // rush.
  Layers p = One({.wave = Wave::Noise,
                  .dur = 0.6f,
                  .attack = 0.06f,
                  .decay = 0.25f,
                  .release = 0.2f,
                  .filter = {.pass = Pass::Low, .hz = 400, .endHz = 1800, .q = 0.9f}},
                 gain, at);
  for (Layer& l : Spray(Snap(3500, 0.003f, 2), 25, 0.55f, 1.3f, 8, seed, gain * 0.5f, at + 0.04f)) p.push_back(l);
  return p;
}
// The short rolled "mrrp" a cat makes.
Layers Chirp(float hz, float at = 0) {
  // The roll comes from the tremolo: at 28 Hz a call of 0.17 seconds holds nearly five pulses. A
  // much slower tremolo would leave a plain short meow.
  Voice v = Cry(Wave::Saw, hz, 0.17f, 0, 1.35f, 350, 750, 1200, 1800, 0.1f);
  v.tremHz = 28;
  v.tremDepth = 0.6f;
  return One(v, 1, at);
}
Layers Bark(float hz, float at = 0, float gain = 1) {
  // Cry is tuned for longer calls, so its envelope is replaced here. The attack goes from 0.025 to
  // 0.005 for a hard start, and the release from about 0.077 to 0.04. The peak moves forward to
  // 15% of the call, and more noise with a short decay makes it rough.
  Voice v = Cry(Wave::Saw, hz, 0.17f, 1.2f, 0.75f, 650, 500, 1500, 1200, 0);
  v.midAt = 0.15f;
  v.noise = 0.5f;
  v.attack = 0.005f;
  v.decay = 0.07f;
  v.release = 0.04f;
  v.formantQ = 4;
  Layers p = One(v, gain, at);
  for (Layer& l : One(Rumble(1400, 500, 0.1f, 0.03f), gain * 0.6f, at)) p.push_back(l);
  return p;
}
Layers Whoosh(float from, float to, float dur, float gain = 1, float at = 0) {
  // The rise takes 35% of the duration and the release set by Hiss takes 50%. A whoosh of 0.4
  // seconds thus swells for 0.14 and fades for 0.2.
  return One(Hiss(from, to, dur, dur * 0.35f, 1.8f), gain, at);
}
Layers Jingle(const Voice& v, const std::string& notes, float tempo, float gain = 1, float at = 0) {
  return Notes(v, notes, tempo, gain, at);
}
// end is a ratio and not a frequency: 880 Hz with 0.65 slides down to 572 Hz.
Layers Glide(Wave wave, float hz, float end, float dur, float gain = 1, float at = 0) {
  return One({.wave = wave,
              .hz = hz,
              .dur = dur,
              .endRatio = end,
              .attack = 0.01f,
              .release = dur * 0.4f,
              .filter = {.pass = Pass::Low, .hz = 3000, .q = 0.7f}},
             gain, at);
}

// Flattens the blocks into one list of layers, each keeping its own start time, so blocks overlap
// unless their at values part them. Length, looping and channels stay at the defaults of Recipe;
// Run and Song set these themselves.
Recipe Entry(const char* stem, const char* folder, std::initializer_list<Layers> parts) {
  Recipe r;
  r.stem = stem;
  r.folder = folder;
  for (const Layers& p : parts) r.layers.insert(r.layers.end(), p.begin(), p.end());
  return r;
}
Recipe Game(const char* stem, std::initializer_list<Layers> parts) { return Entry(stem, "data/sounds/game", parts); }
Recipe Menu(const char* stem, std::initializer_list<Layers> parts) { return Entry(stem, "data/sounds/menu", parts); }

// A herd's run: four uneven feet per stride, a gallop, over a low rumble and trickling dust.
Recipe Run(const char* stem, float seconds, float stride, float hz, float weight) {
  // A stride of 1.0 gives a beat of 0.25 and an offset of 0.125, so the feet fall at 0.125, 0.4,
  // 0.625 and 0.9. The factors 1.1 and 3.1 push the second and fourth foot late, which makes the
  // gallop uneven.
  const float beat = stride / 4;
  const float off = beat * 0.5f;  // the loop seam falls between two feet
  Recipe r = Game(
      stem, {Repeat(Body(hz, 0.05f * weight, 0.5f), stride, 0, 1.0f, off),
             Repeat(Body(hz * 1.12f, 0.045f * weight, 0.5f), stride, 0, 0.7f, off + beat * 1.1f),
             Repeat(Body(hz * 0.94f, 0.05f * weight, 0.5f), stride, 0, 0.9f, off + beat * 2),
             Repeat(Body(hz * 1.2f, 0.04f * weight, 0.5f), stride, 0, 0.6f, off + beat * 3.1f),
             Repeat(Rumble(600, 250, 0.15f, 0.04f), stride / 2, 0, 0.35f, off),
             One({.wave = Wave::Noise,
                  .filter = {.pass = Pass::Low, .hz = 140 + 60 / weight, .q = 0.9f, .lfoHz = 0.5f, .lfoOct = 0.4f}},
                 0.5f),
             Spray(Grain(1100, 0.01f), static_cast<int>(seconds * 6), seconds, 1, 6, 77, 0.12f)});
  r.loop = true;
  // The length has to be a whole number of strides, or the gait would stumble where the loop
  // wraps: 8 / 1.0 is 8 strides and 6 / 0.6 is 10. Both lengths are also multiples of 2 seconds,
  // the period of the filter's 0.5 Hz sweep.
  r.seconds = seconds;
  r.quality = 0.7f;  // less coding noise where the stream wraps
  return r;
}

// ---- Music ----

const char* const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Octaves change at C, with midi 60 as C4: 69 gives index 9 and octave 5 - 1, so "A4". Black keys
// come out as sharps. midi must not be negative, since the remainder is used as an index.
std::string Name(int midi) { return kNoteNames[midi % 12] + std::to_string(midi / 12 - 1); }

// The inverse of Name, going through the frequency; rounding removes the small error of the
// logarithm. Flats work here as well: "Bb2" gives 46, which Name writes as "A#2".
int Midi(const std::string& name) { return static_cast<int>(std::lround(69 + 12 * std::log2(NoteHz(name) / 440.0))); }

struct Chord {
  int root;  // midi, octave 2
  bool minor;
};

// A trailing 'm' marks a minor chord and what remains is the root, so major and minor are the two
// kinds understood. "Em" becomes root E2, midi 40, with minor set.
std::vector<Chord> Chords(const std::string& text) {
  std::vector<Chord> out;
  std::istringstream in(text);
  for (std::string c; in >> c;) {
    const bool minor = c.back() == 'm';
    if (minor) c.pop_back();
    out.push_back({Midi(c + "2"), minor});
  }
  return out;
}

// Adds up the lengths, rests included. A token without a colon takes the length of the one before
// it, starting from 1, so "E4 D4:2 C4" counts 1 + 2 + 2 = 5. A chord joined with '+' is one token
// and counts once.
double Beats(const std::string& notes) {
  std::istringstream in(notes);
  double beats = 1, total = 0;
  for (std::string token; in >> token; total += beats) {
    const size_t colon = token.find(':');
    if (colon != std::string::npos) beats = std::stod(token.substr(colon + 1));
  }
  return total;
}

enum class Feel { Folk, Waltz, Chip };

// A track in sections (each the same number of bars); the form spells their order, as in "AABA". The
// accompaniment follows the chords bar by bar.
Recipe Song(const char* stem, float tempo, int beatsPerBar, Feel feel, const std::string& form,
            const std::vector<std::pair<std::string, std::string>>& sections /* chords, melody */) {
  // Seven parts written side by side as note text. Each section has to add the same number of
  // beats to all of them, because they start together and nothing brings them back in step later.
  std::string melody, second, bass, chords, kickLine, snareLine, hatLine;
  int bars = 0;
  for (size_t k = 0; k < form.size(); ++k) {
    // A character below 'A' wraps round to a huge unsigned value, so the one range check below
    // catches wrong letters on either side.
    const size_t section = static_cast<size_t>(form[k] - 'A');
    if (section >= sections.size()) throw std::runtime_error(std::string(stem) + ": no section " + form[k]);
    const auto& [chordText, tune] = sections[section];
    const std::vector<Chord> prog = Chords(chordText);
    // The other parts are built from the chords, so a tune that is too long or short would drift
    // against them for the rest of the track. Eight chords at four beats need 32 beats. The small
    // tolerance allows for rounding in fractional lengths.
    if (std::abs(Beats(tune) - static_cast<double>(prog.size() * beatsPerBar)) > 1e-6)
      throw std::runtime_error(std::string(stem) + ": section " + form[k] + " has " + std::to_string(Beats(tune)) +
                               " beats of tune for " + std::to_string(prog.size()) + " bars");
    melody += tune + " ";
    // The second voice doubles the tune only on repeats, for lift.
    const bool doubled = k > 0 && form.find(form[k]) < k;
    // A rest as long as the section keeps the second voice in step while it is silent. In "AABA"
    // it rests in the first A and in B, and plays in the second and last A.
    std::string rest = "r:" + std::to_string(prog.size() * beatsPerBar) + " ";
    second += doubled ? tune + " " : rest;
    for (size_t bar = 0; bar < prog.size(); ++bar) {
      const Chord& c = prog[bar];
      const bool fill = bar + 1 == prog.size();  // the drums lead into the next section
      // Semitones above the root: 3 for a minor third, 4 for a major one, 7 for the fifth. Am has
      // root A2, 45, and its triad an octave higher is A3+C4+E4.
      const int third = c.root + (c.minor ? 3 : 4), fifth = c.root + 7;
      const std::string triad = Name(c.root + 12) + "+" + Name(third + 12) + "+" + Name(fifth + 12);
      // Each pattern fills one bar, 4 beats for Folk and Chip and 3 for Waltz, so beatsPerBar must
      // agree with the feel. A changed pattern must keep its sum, as the fills do: "r:1 x:2 x:.5
      // x:.5 " is 4 beats, like the plain bar.
      switch (feel) {
        case Feel::Folk:
          bass += Name(c.root) + ":2 " + Name(fifth) + ":2 ";
          chords += "r:1 " + triad + ":1 r:1 " + triad + ":1 ";
          kickLine += "x:2 x:2 ";
          snareLine += fill ? "r:1 x:2 x:.5 x:.5 " : "r:1 x:2 x:1 ";
          hatLine += "x:.5 x:.5 x:.5 x:.5 x:.5 x:.5 x:.5 x:.5 ";
          break;
        case Feel::Waltz:
          bass += Name(c.root) + ":3 ";
          chords += "r:1 " + triad + ":1 " + triad + ":1 ";
          kickLine += "x:3 ";
          snareLine += fill ? "r:2 x:.5 x:.5 " : "r:2 x:1 ";
          hatLine += "x:1 x:1 x:1 ";
          break;
        case Feel::Chip: {
          // Eight half beats jumping between the root and its octave. The fifth replaces the root
          // in the last pair, so the bass moves at the end of the bar.
          bass += Name(c.root) + ":.5 " + Name(c.root + 12) + ":.5 ";
          bass += Name(c.root) + ":.5 " + Name(c.root + 12) + ":.5 ";
          bass += Name(c.root) + ":.5 " + Name(c.root + 12) + ":.5 ";
          bass += Name(fifth) + ":.5 " + Name(c.root + 12) + ":.5 ";
          const std::string up[] = {Name(c.root + 24), Name(third + 24), Name(fifth + 24), Name(third + 24)};
          // The chord is broken into single notes, root, third, fifth, third, four to a beat: 16
          // quarter beats fill the bar.
          for (int i = 0; i < 16; ++i) chords += up[i % 4] + ":.25 ";
          kickLine += "x:1 x:1 x:1 x:1 ";
          snareLine += fill ? "r:1 x:1 r:1 x:.25 x:.25 x:.25 x:.25 " : "r:1 x:1 r:1 x:1 ";
          hatLine += "r:.5 x:.5 r:.5 x:.5 r:.5 x:.5 r:.5 x:.5 ";
          break;
        }
      }
      ++bars;
    }
  }
  const float beat = 60 / tempo;
  Recipe r;
  r.stem = stem;
  r.folder = "data/music";
  // Whole bars, so the loop wraps on a bar line. "AABA" with eight-bar sections in four at tempo
  // 112 is 128 beats of 0.536 seconds, about 68.6 seconds.
  r.seconds = bars * beatsPerBar * beat;
  r.loop = true;
  r.channels = 2;
  r.quality = 0.4f;
  // Tied to the beat, so the echoes keep to the rhythm at each tempo: three quarters of a beat is
  // 0.4 seconds at 112.
  r.echoDelay = 0.75f * beat;
  r.echoFeedback = 0.3f;

  // Per feel: the voice and level of each part of the band (levels balanced by ear against the tune).
  struct Player {
    Voice voice;
    // Points at one of the strings above, which live until Song returns; the text is copied into a
    // layer before then.
    const std::string* line;
    float gain, pan, send;
  };
  const Voice kick = Body(110, 0.07f, 0.4f);
  // Chip gets a lower and longer snare than the other feels.
  const Voice snare = Snap(feel == Feel::Chip ? 2200 : 3200, feel == Feel::Chip ? 0.05f : 0.03f, 0.8f);
  const Voice hat = Snap(8500, 0.012f, 1.2f);
  const Voice triangleBass = {.wave = Wave::Triangle, .attack = 0.003f, .release = 0.03f};
  std::vector<Player> band;
  switch (feel) {
    case Feel::Folk:
      band = {{Pluck(1.2f, 0.65f, 1.4f), &melody, 1.0f, 0.1f, 0.3f},
              {Flute(), &second, 0.45f, -0.35f, 0.35f},
              {Pluck(1.0f, 0.25f, 1.6f), &bass, 0.72f, 0, 0},
              {Pluck(0.5f, 0.45f, 0.6f), &chords, 0.36f, -0.25f, 0.2f},
              {kick, &kickLine, 0.8f, 0, 0},
              {snare, &snareLine, 1.5f, 0.05f, 0.15f},
              {hat, &hatLine, 0.8f, 0.2f, 0}};
      break;
    case Feel::Waltz:
      // The roles of Folk are swapped here: the flute carries the tune and a pluck doubles it on
      // the repeats. The gains differ to match, since each level belongs to the voice it stands
      // beside.
      band = {{Flute(), &melody, 0.38f, 0.1f, 0.35f},
              {Pluck(1.3f, 0.7f, 1.5f), &second, 0.56f, -0.3f, 0.3f},
              {Pluck(1.1f, 0.3f, 1.8f), &bass, 0.54f, 0, 0},
              {Pluck(0.6f, 0.5f, 0.8f), &chords, 0.18f, 0.3f, 0.2f},
              {kick, &kickLine, 0.63f, 0, 0},
              {snare, &snareLine, 1.7f, 0.05f, 0.15f},
              {hat, &hatLine, 0.85f, 0.2f, 0}};
      break;
    case Feel::Chip:
      band = {{Lead(3200, 0.5f, 0.25f), &melody, 0.3f, 0.1f, 0.3f},
              {Pluck(1.0f, 0.8f, 1.0f), &second, 0.5f, -0.3f, 0.3f},
              {triangleBass, &bass, 0.22f, 0, 0},
              {Lead(2200, 0.06f, 0.5f), &chords, 0.13f, -0.2f, 0.3f},
              {kick, &kickLine, 0.25f, 0, 0},
              {snare, &snareLine, 1.3f, 0.05f, 0.15f},
              {hat, &hatLine, 0.55f, 0.2f, 0}};
      break;
  }
  for (const Player& p : band) {
    // Notes returns a list of one, so its first element is the whole part. Body, Snap and Pluck
    // set a positive dur and so keep the default legato.
    Layer l = Notes(p.voice, *p.line, tempo, p.gain, 0, p.pan, p.send)[0];
    // Held notes leave a breath before the next; plucks and drums ring on by themselves.
    if (p.voice.dur <= 0) l.legato = 0.92f;
    r.layers.push_back(l);
  }
  return r;
}

std::vector<Recipe> Build() {
  // The pitch is 0 because this voice is played from note lists, which supply it. Its duration is
  // 5 * 0.22 = 1.1 seconds, longer than a beat at the tempos used, so successive notes ring over
  // each other.
  const Voice chime = Chime(0, 0.22f);
  const Voice pluck = Pluck(0.6f, 0.75f, 0.9f);
  const Voice lead = Lead(3600, 0.3f);
  const Voice flute = Flute();
  const Voice buzz = {.wave = Wave::Square,
                      .hz = 120,
                      .dur = 0.55f,
                      .tremHz = 14,
                      .tremDepth = 0.5f,
                      .attack = 0.015f,
                      .release = 0.08f,
                      .filter = {.pass = Pass::Band, .hz = 900, .q = 1.4f}};
  const Voice squeak = {.wave = Wave::Sine,
                        .hz = 900,
                        .dur = 0.22f,
                        .endRatio = 1.6f,
                        .vibHz = 18,
                        .vibSemi = 0.6f,
                        .attack = 0.01f,
                        .release = 0.08f};
  // In the falling tree this starts at 0.05 and ends at 0.75, just after the rustle enters at 0.7,
  // so the crack runs into the leaves without a gap.
  const Voice creak = {.wave = Wave::Saw,
                       .hz = 85,
                       .dur = 0.7f,
                       .endRatio = 1.5f,
                       .tremHz = 24,
                       .tremDepth = 0.7f,
                       .attack = 0.05f,
                       .release = 0.2f,
                       .filter = {.pass = Pass::Band, .hz = 650, .q = 4}};
  const Voice rustle = {.wave = Wave::Noise,
                        .dur = 0.5f,
                        .attack = 0.03f,
                        .decay = 0.15f,
                        .release = 0.2f,
                        .filter = {.pass = Pass::High, .hz = 3200, .q = 0.7f}};
  // The 30 Hz vibrato and 32 Hz tremolo differ by 2 Hz, so over half a second they drift through
  // one full cycle against each other and the trill does not sound fixed.
  const Voice whistle = {.wave = Wave::Sine,
                         .hz = 2700,
                         .dur = 0.5f,
                         .vibHz = 30,
                         .vibSemi = 0.5f,
                         .tremHz = 32,
                         .tremDepth = 0.55f,
                         .noise = 0.12f,
                         .attack = 0.02f,
                         .release = 0.06f};
  const Voice wind = {.wave = Wave::Noise,
                      .dur = 2.8f,
                      .attack = 0.5f,
                      .release = 0.9f,
                      .filter = {.pass = Pass::Band, .hz = 500, .endHz = 800, .q = 3, .lfoHz = 1.4f, .lfoOct = 1.1f}};
  // A copy, so that the shorter gust for the cat leaves the wind of the tornado sound at its 2.8
  // seconds.
  Voice gust = wind;
  gust.dur = 1.3f;
  std::vector<Recipe> t;
  // clang-format off
  // Cats: a soft rolled chirp or a formant meow, over wooden taps for the clicks.
  t.push_back(Game("cat_take", {Chirp(640), One(Chime(2600, 0.08f), 0.35f, 0.12f)}));
  // The thump is placed at 0.5, where the call of 0.5 seconds ends, so the landing follows the
  // cry. Changing one of the two numbers means moving the other.
  t.push_back(Game("cat_fall", {Meow(900, 0.5f, 1.1f, 0.5f), Thump(120, 0.06f, 0.7f, 0.5f)}));
  t.push_back(Game("cat_pump", {Whoosh(600, 2400, 0.35f, 0.5f), Meow(520, 0.45f, 1.5f, 2.0f, 0.5f, 0.22f)}));
  t.push_back(Game("cat_click_easy", {Tap(1, 1500, 0, 0.5f), Chirp(700, 0.05f)}));
  // From easy to hard the tap grows stronger and is given a lower pitch, while the voice enters
  // 0.05 seconds later, so the click is heard before the answer.
  t.push_back(Game("cat_click_normal", {Tap(2, 1300, 0, 0.5f), Meow(650, 0.35f, 1.3f, 0.9f, 0.3f, 0.05f)}));
  t.push_back(Game("cat_click_hard", {Tap(3, 1100, 0, 0.5f), Meow(800, 0.55f, 1.5f, 0.8f, 0.6f, 0.05f)}));
  t.push_back(Game("cat_afraid", {Meow(820, 0.65f, 1.5f, 1.1f, 0.8f)}));
  t.push_back(Game("cat_tornado", {One(gust, 0.5f), Meow(700, 1.1f, 1.6f, 0.7f, 2.5f, 0.1f)}));
  // Dogs: short barks.
  t.push_back(Game("dog_attack", {Bark(380), Bark(360, 0.22f, 0.9f)}));
  t.push_back(Game("dog_afraid", {One(Cry(Wave::Saw, 900, 0.45f, 1.35f, 0.75f, 700, 500, 1700, 1300, 0.7f), 1)}));
  t.push_back(Game("dog_fall", {One(Cry(Wave::Saw, 750, 0.45f, 1.1f, 0.5f, 650, 450, 1500, 1100, 0.4f), 1), Thump(100, 0.07f, 0.8f, 0.48f)}));
  t.push_back(Game("dog_click_easy", {Tap(1, 1400, 0, 0.5f), Bark(520, 0.05f, 0.5f)}));
  t.push_back(Game("dog_click_normal", {Tap(2, 1200, 0, 0.5f), Bark(420, 0.05f, 0.8f)}));
  t.push_back(Game("dog_click_hard", {Tap(3, 1000, 0, 0.5f), Bark(400, 0.05f), One(Cry(Wave::Saw, 950, 0.3f, 1.3f, 0.8f, 700, 500, 1700, 1300, 0.5f), 0.6f, 0.3f)}));
  // The workers.
  t.push_back(Game("vorlo_afraid", {Hero(190, 0.5f, 1.5f, 1.1f, 0.8f)}));
  t.push_back(Game("vorlo_fall", {Hero(230, 0.55f, 1.1f, 0.5f), Thump(90, 0.08f, 0.8f, 0.5f)}));
  t.push_back(Game("vorlo_click_easy", {Tap(1, 1200, 0, 0.5f), Hero(170, 0.18f, 1.15f, 0.9f, 0.2f, 0.04f, 0.7f)}));
  t.push_back(Game("vorlo_click_hard", {Tap(3, 950, 0, 0.5f), Hero(200, 0.32f, 1.35f, 0.75f, 0.4f, 0.05f)}));
  t.push_back(Game("friend_afraid", {Pal(330, 0.45f, 1.45f, 1.15f, 0.8f)}));
  t.push_back(Game("friend_fall", {Pal(380, 0.55f, 1.1f, 0.5f), Thump(130, 0.05f, 0.6f, 0.5f)}));
  t.push_back(Game("friend_click_easy", {Tap(1, 1600, 0, 0.5f), Pal(300, 0.16f, 1.15f, 0.9f, 0.2f, 0.04f, 0.7f)}));
  t.push_back(Game("friend_click_hard", {Tap(3, 1200, 0, 0.5f), Pal(340, 0.3f, 1.35f, 0.8f, 0.4f, 0.05f)}));
  // Interface cues.
  // The charge rises for as long as a full charge takes, then rings once.
  t.push_back(Game("power", {One({.wave = Wave::Square, .hz = 160, .dur = 2.1f, .endRatio = 5.5f, .pw = 0.4f, .tremHz = 12, .tremDepth = 0.25f, .attack = 0.01f, .release = 0.05f, .filter = {.pass = Pass::Low, .hz = 500, .endHz = 5000, .q = 2}}, 0.6f), Jingle(chime, "C7:1", 600, 0.4f, 2.05f)}));
  t.push_back(Game("timer", {Tap(1, 2100), Tap(1, 1600, 0.25f)}));
  t.push_back(Game("lastfish", {Jingle(chime, "A5:1 F5:1 A5:1 F5:1", 300)}));
  t.push_back(Game("elephant", {One({.wave = Wave::Saw, .hz = 320, .dur = 1.1f, .midRatio = 1.5f, .midAt = 0.3f, .endRatio = 1.25f, .vibHz = 6, .vibSemi = 0.4f, .noise = 0.15f, .attack = 0.08f, .release = 0.35f, .formants = {{700, 900, 1}, {1400, 1600, 0.7f}, {2600, 2600, 0.3f}}, .formantQ = 5}, 1)}));
  t.push_back(Run("elephant_run", 8, 1.0f, 65, 1.6f));
  t.push_back(Run("elephant_run_small", 6, 0.6f, 95, 1.0f));
  t.push_back(Game("itemappear", {Jingle(chime, "C6:1 E6:1 G6:1 C7:2", 480), Whoosh(3000, 8000, 0.5f, 0.15f)}));
  // Two note lists at one tempo line up through rests: r:1 at 400 is 0.15 seconds, so the chime
  // enters with the lead's second note. The same method places the chimes in the rewards and
  // combos below.
  t.push_back(Game("getitemfrommap", {Jingle(lead, "G5:1 C6:2", 400, 0.5f), Jingle(chime, "r:1 C7:1", 400, 0.3f, 0.15f)}));
  t.push_back(Game("getitemfrommenu", {Glide(Wave::Sine, 500, 1.8f, 0.14f), Tap(1, 1800)}));
  // Items, each with its own voice.
  t.push_back(Game("click_pump", {Repeat(Hiss(700, 2600, 0.25f, 0.04f, 1.2f), 0.32f, 2, 0.8f), Repeat(Body(160, 0.02f, 0.8f), 0.32f, 2, 0.6f, 0.2f)}));
  // The second strike comes at 0.22, while the first still rings for its 5 * 0.35 = 1.75 seconds.
  t.push_back(Game("click_bell", {One(Chime(1320, 0.35f), 1), One(Chime(1320, 0.35f), 0.7f, 0.22f)}));
  t.push_back(Game("click_muffler", {One(Rumble(700, 180, 0.35f, 0.1f), 1), One(Body(110, 0.05f, 0.7f), 0.7f)}));
  t.push_back(Game("click_hammer", {Tap(3, 700), One(Chime(2400, 0.03f), 0.15f), Tap(2, 760, 0.19f)}));
  // The added saw repeats the duration, attack and release of buzz, so both start and stop as one
  // sound; a change to buzz has to be made here too.
  t.push_back(Game("click_speaker", {One(buzz, 1), One({.wave = Wave::Saw, .hz = 241, .dur = 0.55f, .attack = 0.015f, .release = 0.08f, .filter = {.pass = Pass::Band, .hz = 1600, .q = 2}}, 0.3f)}));
  t.push_back(Game("click_noisemaker", {Flame(1, 31)}));
  t.push_back(Game("click_whistle", {One(whistle, 1)}));
  t.push_back(Game("click_flute", {Jingle(flute, "A5:1 C6:1 E6:2", 360)}));
  // The grains begin 0.05 seconds after the blast, so the debris does not blur its onset.
  t.push_back(Game("click_bomb", {One(Rumble(4000, 120, 1.9f, 0.45f), 1), One(Body(85, 0.3f, 0.35f), 1.0f), Spray(Grain(1800, 0.01f), 30, 1.2f, 2, 8, 11, 0.3f, 0.05f)}));
  // Houses crumble, each a little differently; the hard clicks knock on the rubble.
  t.push_back(Game("housedestruction1", {Tap(3, 500, 0, 0.5f), Crumble(900, 1.2f, 70, 101), Thump(75, 0.12f, 0.6f, 0.05f)}));
  // Each house has its own pitch, span, grain count and seed; the second thump at 0.6 falls while
  // debris is still coming down.
  t.push_back(Game("housedestruction2", {Tap(3, 450, 0, 0.5f), Crumble(750, 1.4f, 80, 102), Thump(65, 0.14f, 0.6f, 0.1f), Thump(85, 0.08f, 0.6f, 0.6f)}));
  t.push_back(Game("housedestruction3", {Tap(3, 560, 0, 0.5f), Crumble(1100, 1.1f, 60, 103), Thump(80, 0.1f, 0.55f, 0.02f)}));
  t.push_back(Game("housedestruction4", {Tap(3, 420, 0, 0.5f), Crumble(820, 1.6f, 90, 104), Thump(60, 0.15f, 0.6f, 0.15f), Thump(90, 0.06f, 0.5f, 0.9f)}));
  t.push_back(Game("housedestruction5", {Tap(3, 520, 0, 0.5f), Crumble(980, 1.3f, 75, 105), Thump(70, 0.12f, 0.6f, 0.08f)}));
  t.push_back(Game("click_house_hard1", {Tap(3, 600), Crumble(1200, 0.3f, 12, 201)}));
  t.push_back(Game("click_house_hard2", {Tap(3, 540), Crumble(1000, 0.35f, 14, 202)}));
  t.push_back(Game("click_house_hard3", {Tap(3, 660), Crumble(1350, 0.4f, 12, 203)}));
  t.push_back(Game("click_house_hard4", {Tap(3, 500), Crumble(900, 0.3f, 16, 204)}));
  t.push_back(Game("click_house_hard5", {Tap(3, 580), Tap(2, 640, 0.12f), Crumble(1100, 0.4f, 12, 205)}));
  // Stone: brighter, sharper grains.
  t.push_back(Game("rockdestruction", {Tap(3, 900, 0, 0.5f), Spray(Grain(2800, 0.007f, 3), 90, 1.2f, 1.8f, 7, 301, 2.2f), Crumble(1500, 1.0f, 40, 302), Thump(70, 0.12f, 0.6f)}));
  t.push_back(Game("click_rock_hard", {One(Body(950, 0.014f, 0.95f), 1), One(Snap(3800, 0.004f, 2), 0.6f), Spray(Grain(3000, 0.005f, 3), 6, 0.15f, 1, 5, 303, 0.3f, 0.02f)}));
  // Trees: a cracking creak, a rustle of leaves, a thump.
  t.push_back(Game("treedestruction", {Tap(3, 800, 0, 0.5f), One(creak, 0.6f, 0.05f), One(rustle, 0.6f, 0.7f), Spray(Grain(3500, 0.01f, 1), 40, 0.8f, 1.5f, 6, 401, 0.25f, 0.7f), Thump(70, 0.13f, 1, 1.1f)}));
  t.push_back(Game("click_tree_easy", {Tap(1, 850), One(rustle, 0.15f, 0.01f)}));
  t.push_back(Game("click_tree_normal", {Tap(2, 800), One(rustle, 0.3f, 0.01f)}));
  t.push_back(Game("click_tree_hard1", {Tap(3, 760), One(rustle, 0.5f, 0.02f)}));
  // The second tap comes 0.14 seconds later and a little higher, which tells this hard click from
  // the first one.
  t.push_back(Game("click_tree_hard2", {Tap(3, 700), Tap(3, 740, 0.14f), One(rustle, 0.45f, 0.03f)}));
  t.push_back(Game("lakesplash", {Splash(1500, 0.6f, 501)}));
  t.push_back(Game("tornado", {One(wind, 1), One({.wave = Wave::Noise, .dur = 2.8f, .attack = 0.6f, .release = 1.0f, .filter = {.pass = Pass::Low, .hz = 220, .q = 1, .lfoHz = 0.7f, .lfoOct = 0.5f}}, 0.8f)}));
  // Rewards: bright chimes.
  t.push_back(Game("bonusappear", {Jingle(chime, "E6:1 B6:1 E7:2", 420), Whoosh(2500, 7000, 0.4f, 0.12f)}));
  t.push_back(Game("getscorebonus", {Jingle(lead, "B5:1 E6:4", 480, 0.5f), Jingle(chime, "r:1 E7:1", 480, 0.25f)}));
  t.push_back(Game("getangryfish", {Jingle(Lead(1800, 0.15f), "E4:1 C4:1 A3:2", 400, 0.7f), Spray(Bubble(700), 8, 0.5f, 1.2f, 6, 601, 0.3f)}));
  t.push_back(Game("getturtle", {Jingle({.wave = Wave::Triangle, .endRatio = 1.04f, .attack = 0.01f, .decay = 0.15f, .release = 0.05f}, "C5:1 G5:2", 260), Jingle(chime, "r:1 G6:1", 260, 0.2f)}));
  t.push_back(Game("message_appear", {Whoosh(600, 3000, 0.3f, 0.6f), Jingle(chime, "G6:1", 300, 0.4f, 0.2f)}));
  t.push_back(Game("message_disappear", {Whoosh(3000, 500, 0.3f, 0.6f), Glide(Wave::Sine, 900, 0.55f, 0.25f, 0.3f)}));
  // The lead's three short notes take 3 beats of 0.2 seconds, and the chord and chime rest for as
  // long, so all three parts meet on the C at 0.6 seconds.
  t.push_back(Game("levelcompleted1", {Jingle(lead, "C5:1 E5:1 G5:1 C6:3", 300, 1.0f), Jingle(pluck, "r:3 C4+E4+G4+C5:3", 300, 0.2f), Jingle(chime, "r:3 C7:3", 300, 0.3f)}));
  // Lengths of .67 stand for triplets: three make 2.01 beats, about 3 milliseconds over two beats
  // at tempo 200.
  t.push_back(Game("levelcompleted2", {Jingle(lead, "G4:.67 C5:.67 E5:.67 G5:2 E5:1 G5:3", 200, 1.0f), Jingle(pluck, "r:4 C4+G4+E5:1 r:1 C4+G4+C5+E5:3", 200, 0.2f), Jingle(chime, "r:5 G6:3", 200, 0.25f)}));
  // All three parts last 7 beats, 2.8 seconds at 150; the flute enters after four, together with
  // the final A4 and the low E2.
  t.push_back(Game("gameover", {Jingle(Pluck(1.0f, 0.5f, 1.2f), "E5:1 D5:1 C5:1 B4:1 A4:3", 150), Jingle(Pluck(1.4f, 0.3f, 1.6f), "A2:4 E2:3", 150, 0.7f), Jingle(flute, "r:4 A4:3", 150, 0.25f)}));
  t.push_back(Game("esc", {Glide(Wave::Sine, 880, 0.65f, 0.1f), Tap(1, 1500)}));
  t.push_back(Game("cheat", {Jingle(chime, "C6:1 D6:1 E6:1 G6:1 A6:1 C7:3", 720), Whoosh(3000, 9000, 0.8f, 0.12f)}));
  // Combos: bright rising jingles, each after its item's own sound.
  t.push_back(Game("combo_3out", {Jingle(lead, "C5:1 E5:1 G5:3", 360, 0.5f), Jingle(chime, "r:2 G6:2", 360, 0.3f)}));
  t.push_back(Game("combo_5out", {Jingle(lead, "C5:1 D5:1 E5:1 G5:1 C6:4", 480, 0.5f), Jingle(chime, "r:4 C7:3", 480, 0.3f)}));
  t.push_back(Game("combo_bomb", {One(Rumble(2500, 150, 0.6f, 0.2f), 0.6f), One(Body(80, 0.12f, 0.4f), 0.7f), Jingle(lead, "G4:1 C5:1 E5:1 G5:3", 400, 0.45f, 0.25f)}));
  t.push_back(Game("combo_boxing", {One(Chime(1100, 0.25f), 0.6f), One(Chime(1100, 0.25f), 0.5f, 0.16f), Jingle(pluck, "C5:1 E5:1 G5:1 C6:3", 420, 0.8f, 0.35f)}));
  // Lead and chime share the start 0.15 as well as the tempo, so r:3 puts the chime on the final
  // F5. Changing the start of one alone would part them.
  t.push_back(Game("combo_hammer", {Tap(3, 700), Jingle(lead, "F4:1 A4:1 C5:1 F5:3", 420, 0.5f, 0.15f), Jingle(chime, "r:3 F6:2", 420, 0.25f, 0.15f)}));
  t.push_back(Game("combo_noisemaker", {Flame(0.6f, 32), Jingle(pluck, "D5:1 F#5:1 A5:1 D6:3", 420, 0.8f, 0.25f), Jingle(chime, "r:3 A6:2", 420, 0.25f, 0.25f)}));
  t.push_back(Game("combo_pump", {Whoosh(700, 2600, 0.25f, 0.5f), Jingle(squeak, "A4:1 C#5:1 E5:1 A5:2", 420, 0.6f, 0.2f), Jingle(chime, "r:3 E7:2", 420, 0.25f, 0.2f)}));
  t.push_back(Game("combo_speaker", {One(buzz, 0.35f), Jingle(lead, "Bb4:1 D5:1 F5:1 Bb5:3", 420, 0.5f, 0.2f), Jingle(chime, "r:3 D7:2", 420, 0.25f, 0.2f)}));
  // Menu.
  t.push_back(Menu("activatebutton", {One(Body(1900, 0.012f, 1.05f), 0.6f), One(Snap(5000, 0.002f), 0.3f)}));
  t.push_back(Menu("clickbutton", {Tap(2, 950)}));
  t.push_back(Menu("clickarrow", {Tap(1, 1350)}));
  t.push_back(Menu("switchscreen1", {Whoosh(400, 2500, 0.45f), Glide(Wave::Sine, 400, 1.5f, 0.4f, 0.15f)}));
  // The falling counterpart of the first screen change: the noise sweeps down and the tone goes
  // from 700 to 490 Hz, where the other rises from 400 to 600.
  t.push_back(Menu("switchscreen2", {Whoosh(2500, 500, 0.45f), Glide(Wave::Sine, 700, 0.7f, 0.4f, 0.15f)}));
  t.push_back(Menu("switchscreen3", {Whoosh(800, 1800, 0.5f), Glide(Wave::Triangle, 500, 1.25f, 0.45f, 0.15f)}));
  t.push_back(Menu("error", {Jingle(Lead(900, 0.12f, 0.5f), "A3:1 F3:2", 300)}));

  // Music: three tunes, each its own key, metre and tempo.
  t.push_back(Song("music1", 112, 4, Feel::Folk, "AABA", {
      {"G D Em C G C D G",
       "D4:1 G4:.5 A4:.5 B4:1 G4:1 A4:1 F#4:.5 G4:.5 A4:2 B4:1 G4:.5 A4:.5 B4:1 E5:1 C5:1.5 B4:.5 A4:1 G4:1 "
       "B4:1 D5:.5 C5:.5 B4:1 G4:1 E5:1 C5:.5 D5:.5 E5:1 G4:1 F#4:1 A4:1 D5:1 C5:.5 A4:.5 G4:3 r:1"},
      {"C G Am D Em C D G",
       "E5:1 E5:.5 D5:.5 C5:1 E5:1 D5:1.5 B4:.5 G4:2 C5:1 C5:.5 B4:.5 A4:1 C5:1 B4:1 A4:1 F#4:2 "
       "G4:1 B4:.5 A4:.5 G4:1 E4:1 E4:1 G4:.5 A4:.5 C5:2 D5:1 C5:.5 B4:.5 A4:1 F#4:1 G4:4"}}));
  // Eight chords in three need 24 beats of tune per section. The adjacent strings form one text,
  // so each must end in a blank before the next: without it two tokens would merge, the second
  // length would be lost and the beat check would throw.
  t.push_back(Song("music2", 100, 3, Feel::Waltz, "AABBA", {
      {"Am G F E Am Dm E Am",
       "E4:1 A4:1 B4:1 C5:1.5 B4:.5 A4:1 A4:1 F4:1 A4:1 G#4:2 E4:1 "
       "A4:1 C5:1 E5:1 F5:1.5 E5:.5 D5:1 B4:1 C5:.5 B4:.5 G#4:1 A4:3"},
      {"C G Am Em F C E Am",
       "E5:1 D5:.5 C5:.5 G4:1 D5:1 B4:1 G4:1 C5:1 B4:.5 A4:.5 E4:1 G4:2 B4:1 "
       "C5:1 A4:1 F4:1 E5:1.5 D5:.5 C5:1 B4:1 G#4:1 B4:1 A4:2 r:1"}}));
  // The second voice first plays in the third section, where A returns, and stays to the end,
  // since the last B and A are repeats too. Forty bars of four at 138 last about 69.6 seconds.
  t.push_back(Song("music3", 138, 4, Feel::Chip, "ABABA", {
      {"F C Dm Bb F Bb C F",
       "F4:.5 A4:.5 C5:.5 A4:.5 F5:1 C5:1 E5:.5 D5:.5 C5:.5 D5:.5 E5:1 G4:1 "
       "A4:.5 D5:.5 F5:.5 D5:.5 A5:1 F5:1 D5:1 C5:.5 Bb4:.5 A4:1 G4:1 "
       "A4:.5 C5:.5 F5:.5 C5:.5 A5:1 G5:.5 F5:.5 D5:1 F5:1 Bb4:1 D5:1 "
       "C5:.5 D5:.5 E5:.5 F5:.5 G5:1 E5:1 F5:2 r:2"},
      {"Bb F Gm C Am Dm C F",
       "D5:1.5 C5:.5 Bb4:1 D5:1 C5:1.5 A4:.5 F4:2 Bb4:.5 A4:.5 G4:.5 A4:.5 Bb4:1 D5:1 C5:3 r:1 "
       "E5:1.5 D5:.5 C5:1 A4:1 F5:1.5 E5:.5 D5:1 A4:1 G4:.5 A4:.5 Bb4:.5 C5:.5 D5:1 E5:1 F5:3 r:1"}}));
  // clang-format on
  return t;
}

}  // namespace

const std::vector<Recipe>& Recipes() {
  // Built on the first call and kept until the program ends, so references to its recipes stay
  // valid. If Build throws, the table counts as not built and the next call tries again.
  static const std::vector<Recipe> table = Build();
  return table;
}

}  // namespace snd
