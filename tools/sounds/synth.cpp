/*
 * Turns a Recipe into interleaved float samples. Render expands each layer into timed events,
 * sizes the output from them, gets mono sound for an event from RenderVoice, and pans it into a
 * dry and a wet bus. Echo, high-pass, peak scaling and, for one-shots, trimming follow in that
 * order. Randomness is hashed from seeds and counters with no global state, so a recipe draws the
 * same noise on each run.
 */
#include "tools/sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace snd {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr float kPeak = 0.7079f;      // -3 dBFS
constexpr double kMaxOneShot = 3.5;   // seconds; effects stay short
constexpr double kTailFloor = 0.002;  // -54 dB under the peak counts as rung out
constexpr double kDcCutHz = 20;       // the high-pass that keeps every file centred

// Counter-based noise: any sample can be drawn on its own, so a loop can wrap its noise exactly.
float Hash01(uint32_t seed, uint32_t n) {
  uint32_t h = seed * 0x9E3779B1u ^ (n + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // A float holds the 24 bits kept here exactly, so the result stays in [0, 1) and cannot round up
  // to 1.
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}
float White(uint32_t seed, uint32_t n) { return Hash01(seed, n) * 2 - 1; }

// Walks Hash01 in call order, so adding, dropping or reordering a Next call changes the values
// drawn after it.
class Rng {
 public:
  explicit Rng(uint32_t seed) : seed_(seed) {}
  float Next() { return Hash01(seed_, n_++); }

 private:
  uint32_t seed_;
  uint32_t n_ = 0;
};

// Correction that rounds off a waveform's step at phase 0, where t is the phase in [0, 1) and dt
// its advance per sample. It is nonzero only within one sample of the wrap: -1 at t = 0, rising to
// +1 just before t = 1. The saw subtracts it, so its jump from 1 to -1 passes through 0 on both
// sides. dt must stay below 0.5 or the two windows overlap.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Topology-preserving state-variable filter; stays stable under fast cutoff sweeps.
class Svf {
 public:
  void Set(double hz, double q) {
    // The upper clamp keeps the tangent away from its pole at half the sample rate. Only
    // coefficients change here; the integrator states carry on, so a sweep does not restart the
    // filter.
    hz = std::clamp(hz, 10.0, kRate * 0.45);
    g_ = std::tan(kPi * hz / kRate);
    k_ = 1 / std::max(q, 0.1);
    a1_ = 1 / (1 + g_ * (g_ + k_));
  }
  // Returns low, band (normalised to unit peak) or high.
  double Run(double x, Pass pass) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * (ic1_ + g_ * v3);
    const double v2 = ic2_ + g_ * v1;
    // Both states advance on every call, whichever output is asked for, so each instance must be
    // run exactly once per sample.
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (pass) {
      case Pass::Low:
        return v2;
      case Pass::Band:
        return v1 * k_;
      case Pass::High:
        return x - k_ * v1 - v2;
      case Pass::None:
        break;
    }
    return x;
  }

 private:
  double g_ = 0, k_ = 1, a1_ = 1, ic1_ = 0, ic2_ = 0;
};

// Plucked string: a noise burst circulating in a damped delay line, tuned with an all-pass.
class Pluck {
 public:
  Pluck(double hz, const Voice& v, uint32_t seed) {
    smooth_ = 0.5 - 0.45 * std::clamp<double>(v.bright, 0, 1);
    // The averaging in Next delays the loop by about smooth_ samples, so that much is taken off
    // the line or the string would sound flat.
    const double period = kRate / std::max(hz, 20.0) - smooth_;
    const int len = std::max(2, static_cast<int>(period));
    const double frac = period - len;
    // The all-pass supplies the fraction of a sample the integer line cannot. A period of 100.25
    // gives len 100, frac 0.25 and c_ = 0.75 / 1.25 = 0.6, whose low-frequency delay is (1 - 0.6)
    // / (1 + 0.6) = 0.25.
    c_ = (1 - frac) / (1 + frac);
    line_.resize(len);
    double lp = 0;
    const double pick = 0.1 + 0.5 * v.bright;  // how bright the pluck's first burst is
    for (int i = 0; i < len; ++i) {
      lp += pick * (White(seed, i) - lp);
      line_[i] = lp;
    }
    // The loop passes a constant offset with almost no loss, so any mean left in the burst would
    // linger under the whole note.
    double mean = 0;
    for (double s : line_) mean += s;
    mean /= len;
    for (double& s : line_) s -= mean;
    const double decay = v.decay > 0 ? v.decay : 1.5;
    // Loss per trip round the line. There are about hz trips a second, so decay * hz trips bring
    // the level down to 1/e: 1.5 s at 200 Hz is 300 trips of exp(-1/300).
    rho_ = std::exp(-1 / (decay * hz));
  }
  double Next() {
    const double out = line_[pos_];
    const double avg = (1 - smooth_) * out + smooth_ * prev_;
    prev_ = out;
    const double ap = c_ * avg + apIn_ - c_ * apOut_;
    apIn_ = avg;
    apOut_ = ap;
    line_[pos_] = rho_ * ap;
    pos_ = (pos_ + 1) % line_.size();
    return out * 2.2;
  }

 private:
  std::vector<double> line_;
  size_t pos_ = 0;
  double smooth_, c_, rho_, prev_ = 0, apIn_ = 0, apOut_ = 0;
};

// Rounds a rate to whole cycles per loop, at least one: 5.3 Hz over 2 s is 10.6 cycles, becomes
// 11, and returns 5.5 Hz. A zero rate or a zero loop length passes through unchanged.
double LoopRate(double hz, double loopSeconds) {
  if (loopSeconds <= 0 || hz <= 0) return hz;
  return std::max(1.0, std::round(hz * loopSeconds)) / loopSeconds;
}

// One event: `loopSeconds` > 0 makes every rate a whole number of cycles per loop and wraps the noise.
std::vector<float> RenderVoice(const Voice& v, double hz, double seconds, uint32_t seed, double loopSeconds) {
  const int n = std::max(1, static_cast<int>(std::lround(seconds * kRate)));
  const int loopN = static_cast<int>(std::lround(loopSeconds * kRate));
  std::vector<float> out(n);
  hz = LoopRate(hz, loopSeconds);
  const double vibHz = LoopRate(v.vibHz, loopSeconds);
  const double tremHz = LoopRate(v.tremHz, loopSeconds);
  const double lfoHz = LoopRate(v.filter.lfoHz, loopSeconds);
  // Pitch glides linearly in log frequency, so equal times cover equal intervals. midRatio at or
  // below zero means no midpoint; endRatio has to be positive because its logarithm is always
  // taken.
  const double logMid = v.midRatio > 0 ? std::log(v.midRatio) : 0;
  const double logEnd = std::log(v.endRatio);
  // The clamp keeps both glide segments from dividing by zero; the formant glides below share this
  // midpoint.
  const double midAt = std::clamp<double>(v.midAt, 0.01, 0.99);
  const double cutEnd = v.filter.endHz > 0 ? v.filter.endHz : v.filter.hz;
  // A loop's bed runs on through the seam, so it neither fades in nor out.
  const int relN = loopN > 0 ? 0 : std::min(n, static_cast<int>(v.release * kRate) + 1);
  const bool tonal = v.wave != Wave::Noise && v.wave != Wave::Pluck;

  Svf filter;
  std::vector<Svf> formants(v.formants.size());
  std::unique_ptr<Pluck> pluck;
  // The string's length is fixed here from hz, so the glide and vibrato computed per sample do not
  // reach a plucked voice.
  if (v.wave == Wave::Pluck) pluck = std::make_unique<Pluck>(hz, v, seed);

  static constexpr double kBellRatio[] = {1.0, 2.0, 2.76, 5.40, 8.93};
  static constexpr double kBellAmp[] = {1.0, 0.45, 0.6, 0.28, 0.18};
  double bellPhase[5] = {};
  double bellDecay[5];
  for (int p = 0; p < 5; ++p) {
    // Higher partials die sooner, less so when bright. With a decay of 1 s, the fifth lasts 1 / (1
    // + 4 * 1) = 0.2 s at bright 0.5 and 1 / (1 + 4 * 0.5) = 0.33 s at bright 1.
    const double tau = (v.decay > 0 ? v.decay : 1.0) / (1 + p * (1.5 - v.bright));
    bellDecay[p] = std::exp(-1 / (tau * kRate));
  }
  double bellLevel[5] = {1, 1, 1, 1, 1};

  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = static_cast<double>(i) / n;
    double logRatio;
    // With midRatio 2, endRatio 1 and midAt 0.5, the pitch is up half an octave at x = 0.25, a
    // full octave at 0.5, and back to half an octave at 0.75.
    if (v.midRatio > 0)
      logRatio = x < midAt ? logMid * x / midAt : logMid + (logEnd - logMid) * (x - midAt) / (1 - midAt);
    else
      logRatio = logEnd * x;
    double f = hz * std::exp(logRatio);
    if (v.vibSemi != 0) f *= std::exp2(v.vibSemi * std::sin(kTwoPi * vibHz * t) / 12);
    // Capped under half a cycle per sample, which also keeps the two PolyBlep windows apart.
    const double dt = std::min(f / kRate, 0.49);

    const uint32_t noiseIndex = loopN > 0 ? static_cast<uint32_t>(i % loopN) : static_cast<uint32_t>(i);
    double s = 0;
    switch (v.wave) {
      case Wave::Sine:
        s = std::sin(kTwoPi * phase);
        break;
      case Wave::Triangle:
        s = 4 * std::abs(phase - 0.5) - 1;
        break;
      // Two edges need smoothing: the rise at phase 0 and the fall at pw, which the fmod shifts to
      // phase 0 for PolyBlep. At pw 0.25 the levels 1 and -1 average -0.5, so they become 1.5 and
      // -0.5.
      case Wave::Square: {
        // Centred on zero: a narrow pulse otherwise carries its duty cycle as a DC offset.
        s = (phase < v.pw ? 1 : -1) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 1 - v.pw, 1.0), dt) -
            (2 * v.pw - 1);
        break;
      }
      case Wave::Saw:
        s = 2 * phase - 1 - PolyBlep(phase, dt);
        break;
      case Wave::Noise:
        s = White(seed, noiseIndex);
        break;
      case Wave::Pluck:
        s = pluck->Next();
        break;
      case Wave::Bell:
        for (int p = 0; p < 5; ++p) {
          // A partial too high for the sample rate is muted to avoid aliasing, but its phase and
          // level still advance, so it returns in step if the pitch glides back down.
          if (kBellRatio[p] * f < kRate * 0.45) s += kBellAmp[p] * bellLevel[p] * std::sin(kTwoPi * bellPhase[p]);
          bellPhase[p] += kBellRatio[p] * dt;
          bellPhase[p] -= std::floor(bellPhase[p]);
          bellLevel[p] *= bellDecay[p];
        }
        s *= 0.5;
        break;
    }
    phase += dt;
    phase -= std::floor(phase);
    if (tonal && v.noise > 0) s += v.noise * White(seed ^ 0xA5A5u, noiseIndex);

    if (v.filter.pass != Pass::None) {
      // Coefficients are refreshed every eighth sample to save the costly maths. Sample 0
      // qualifies, so the filter is always set before its first run.
      if ((i & 7) == 0) {
        // The sweep is geometric: from 200 to 3200 Hz it passes 800 at the halfway point. Both
        // frequencies must be positive.
        double cut = v.filter.hz * std::pow(cutEnd / v.filter.hz, x);
        if (v.filter.lfoOct != 0) cut *= std::exp2(v.filter.lfoOct * std::sin(kTwoPi * lfoHz * t));
        filter.Set(cut, v.filter.q);
      }
      s = filter.Run(s, v.filter.pass);
    }
    if (!v.formants.empty()) {
      double sum = 0;
      // The formants are parallel band-passes fed the same input; their weighted sum replaces the
      // signal, so nothing unfiltered remains.
      for (size_t k = 0; k < v.formants.size(); ++k) {
        const Formant& fm = v.formants[k];
        if ((i & 7) == 0) {
          const double endHz = fm.endHz > 0 ? fm.endHz : fm.hz;
          double hzNow;
          if (fm.midHz > 0)
            hzNow = x < midAt ? fm.hz * std::pow(fm.midHz / fm.hz, x / midAt)
                              : fm.midHz * std::pow(endHz / fm.midHz, (x - midAt) / (1 - midAt));
          else
            hzNow = fm.hz * std::pow(endHz / fm.hz, x);
          formants[k].Set(hzNow, v.formantQ);
        }
        sum += fm.gain * formants[k].Run(s, Pass::Band);
      }
      s = sum;
    }

    double env = v.attack > 0 && loopN == 0 ? std::min(1.0, t / v.attack) : 1.0;
    // Pluck and Bell already decay inside their own generators; applying this as well would damp
    // them twice.
    if (v.decay > 0 && v.wave != Wave::Pluck && v.wave != Wave::Bell) env *= std::exp(-t / v.decay);
    if (relN > 0 && i >= n - relN) env *= static_cast<double>(n - i) / relN;
    // Tremolo only lowers the level: a depth of 0.4 swings the gain between 0.6 and 1.
    if (v.tremDepth > 0) env *= 1 - v.tremDepth * (0.5 + 0.5 * std::sin(kTwoPi * tremHz * t));
    out[i] = static_cast<float>(s * env);
  }
  return out;
}

// One sounding of a voice, with times in seconds from the start of the recipe. index is added to
// the layer's noise seed, so repeats within a layer differ.
struct Event {
  double time;
  double hz;
  double seconds;
  float gain;
  uint32_t index;
};

std::vector<Event> Events(const Layer& layer, double total) {
  std::vector<Event> events;
  const Voice& v = layer.voice;
  switch (layer.trigger) {
    case Trigger::Once:
      events.push_back({layer.at, v.hz, v.dur > 0 ? v.dur : total - layer.at, 1, 0});
      break;
    case Trigger::Notes: {
      std::istringstream in(layer.notes);
      std::string token;
      // beats carries over until another token sets it. At tempo 120, "A4:0.5 C5 r:1 E5" starts A4
      // at 0, C5 at 0.25 and E5 at 1.0 s after the layer's start, and E5 lasts one beat. legato
      // scales how long a note sounds, not when the next begins.
      double beats = 1, t = layer.at;
      const double beat = 60.0 / layer.tempo;
      uint32_t index = 0;
      while (in >> token) {
        const size_t colon = token.find(':');
        if (colon != std::string::npos) beats = std::stod(token.substr(colon + 1));
        const std::string pitches = token.substr(0, colon);
        if (pitches != "r") {
          size_t from = 0;
          // Notes joined by '+' start together. The last name sets from past the end, which stops
          // the loop; a trailing '+' yields an empty name, which NoteHz rejects.
          while (from <= pitches.size()) {
            size_t plus = pitches.find('+', from);
            if (plus == std::string::npos) plus = pitches.size();
            const std::string name = pitches.substr(from, plus - from);
            const double hz = name == "x" ? v.hz : NoteHz(name);
            events.push_back({t, hz, v.dur > 0 ? v.dur : beats * beat * layer.legato, 1, index++});
            from = plus + 1;
          }
        }
        t += beats * beat;
      }
      break;
    }
    case Trigger::Every:
      if (layer.period <= 0) throw std::runtime_error("a periodic layer needs a period");
      for (int k = 0; layer.count == 0 || k < layer.count; ++k) {
        const double t = layer.at + k * layer.period;
        // The margin drops a hit that lands on the end but rounds just below it; in a loop that
        // hit is the next round's first.
        if (t >= total - 1e-9) break;
        events.push_back({t, v.hz, v.dur > 0 ? v.dur : layer.period, 1, static_cast<uint32_t>(k)});
      }
      break;
    case Trigger::Scatter: {
      Rng rng(layer.seed * 31 + 7);
      for (int k = 0; k < layer.count; ++k) {
        // Draws are uniform, so a cluster above 1 crowds events toward the start: at 2, a draw of
        // 0.5 lands a quarter of the way into the span.
        const double t = layer.at + layer.span * std::pow(rng.Next(), layer.cluster);
        const double hz = v.hz * std::exp2(layer.pitchSpread * (2 * rng.Next() - 1) / 12);
        const float gain = 1 - layer.gainSpread * rng.Next();
        events.push_back({t, hz, v.dur > 0 ? v.dur : 0.05, gain, static_cast<uint32_t>(k)});
      }
      break;
    }
  }
  return events;
}

}  // namespace

// Accepts a letter A to G, an optional '#' or 'b', and one octave digit from 0 to 8, in equal
// temperament from A4 = 440 Hz. A4 gives 12 * 5 + 9 = 69 and C4 gives 60; Cb4 gives 59, the same
// as B3.
double NoteHz(const std::string& name) {
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note \"" + name + "\"");
  int semi = kSemitone[name[0] - 'A'];
  size_t pos = 1;
  if (name[pos] == '#')
    ++semi, ++pos;
  else if (name[pos] == 'b')
    --semi, ++pos;
  // The length test comes first so that "A#", which has no octave, is rejected before the digit is
  // read.
  if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '8')
    throw std::runtime_error("bad note \"" + name + "\"");
  const int midi = 12 * (name[pos] - '0' + 1) + semi;
  return 440.0 * std::exp2((midi - 69) / 12.0);
}

std::vector<float> Render(const Recipe& recipe) {
  const int channels = recipe.channels;
  const bool loop = recipe.loop;
  // Every layer's events first: a one-shot lasts until its last event has rung out.
  std::vector<std::vector<Event>> events;
  double end = 0;
  for (const Layer& layer : recipe.layers) {
    if (!loop && layer.trigger == Trigger::Once && layer.voice.dur <= 0)
      throw std::runtime_error("a one-shot voice needs a length");
    if (!loop && layer.trigger == Trigger::Every && layer.count == 0)
      throw std::runtime_error("a one-shot repeat needs a count");
    // A one-shot's end is not known yet, so it gets a practically unlimited total. The two checks
    // above have turned away the layers that would try to fill it.
    events.push_back(Events(layer, loop ? recipe.seconds : 1e9));
    for (const Event& e : events.back()) end = std::max(end, e.time + e.seconds);
  }
  const int length =
      static_cast<int>(std::lround((loop ? recipe.seconds : std::min<double>(end, kMaxOneShot)) * kRate));
  if (length <= 0) throw std::runtime_error("recipe has no length");
  // A loop renders two rounds and keeps the second, which then starts with the first round's tails and
  // filter state: exactly what follows its own end.
  const int total = loop ? 2 * length : length;
  const double totalSeconds = static_cast<double>(total) / kRate;
  const double loopSeconds = loop ? recipe.seconds : 0;
  std::vector<std::vector<double>> dry(channels, std::vector<double>(total)), wet = dry;

  for (size_t k = 0; k < recipe.layers.size(); ++k) {
    const Layer& layer = recipe.layers[k];
    // Only a bed gets loopSeconds in RenderVoice. Timed events in a loop keep their exact pitch
    // and envelope, and are repeated instead.
    const bool bed = loop && layer.trigger == Trigger::Once && layer.voice.dur <= 0;
    std::vector<Event>& list = events[k];
    if (bed) {
      list[0].seconds = totalSeconds - layer.at;  // through both rounds
    } else if (loop) {
      const size_t count = list.size();
      for (size_t i = 0; i < count; ++i) {
        // Copied by value because push_back may move the list's storage. The copy keeps its index,
        // so the second round draws the same noise as the first.
        Event e = list[i];
        e.time += recipe.seconds;
        list.push_back(e);
      }
    }
    // Each layer draws its own noise, so two layers never share a grain.
    const uint32_t noiseSeed = layer.seed * 7919u + static_cast<uint32_t>(k) * 104729u;
    // Equal-power panning scaled so the centre is unity: pan 0 gives 1 on both sides, pan -1 gives
    // about 1.41 left and 0 right.
    const double left = channels == 2 ? std::cos((layer.pan + 1) * kPi / 4) * std::sqrt(2.0) : 1;
    const double right = channels == 2 ? std::sin((layer.pan + 1) * kPi / 4) * std::sqrt(2.0) : 1;
    for (const Event& e : list) {
      const int start = static_cast<int>(std::lround(e.time * kRate));
      if (start >= total) continue;
      const std::vector<float> sound =
          RenderVoice(layer.voice, e.hz, e.seconds, noiseSeed + e.index, bed ? loopSeconds : 0);
      const double g = layer.gain * e.gain;
      for (int c = 0; c < channels; ++c) {
        const double pan = c == 0 ? left : right;
        for (size_t i = 0; i < sound.size() && start + static_cast<int>(i) < total; ++i) {
          const double s = sound[i] * g * pan;
          dry[c][start + i] += s * (1 - layer.send);
          wet[c][start + i] += s * layer.send;
        }
      }
    }
  }

  // Each pass feeds line back into itself. With a feedback of 0.5, a wet click repeats at 0.6, 0.3
  // and 0.15 after one, two and three delays. The wet signal itself is added back in full, so send
  // does not thin the direct sound. Echoes do not lengthen a one-shot, whose length came from its
  // events.
  if (recipe.echoDelay > 0) {
    for (int c = 0; c < channels; ++c) {
      // The right side repeats a little later, for width.
      const int d = static_cast<int>(recipe.echoDelay * kRate * (c == 0 ? 1.0 : 1.09));
      std::vector<double> line(total);
      for (int i = 0; i < total; ++i) {
        const double back = i >= d ? wet[c][i - d] + recipe.echoFeedback * line[i - d] : 0;
        line[i] = back;
        dry[c][i] += wet[c][i] + back * 0.6;
      }
    }
  } else {
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < total; ++i) dry[c][i] += wet[c][i];
  }

  // Low-passed noise and sweeps still leave a slow drift: a gentle high-pass under the audible range takes
  // it out, so sounds that pile up in the mix do not push it off centre. A loop's first round warms it.
  const double pole = 1 - kTwoPi * kDcCutHz / kRate;
  // This must precede the peak search, since removing the drift changes the peaks.
  for (int c = 0; c < channels; ++c) {
    double lastIn = 0, lastOut = 0;
    for (int i = 0; i < total; ++i) {
      const double in = dry[c][i];
      lastOut = in - lastIn + pole * lastOut;
      lastIn = in;
      dry[c][i] = lastOut;
    }
  }

  const int from = total - length;
  double peak = 0;
  // One peak is taken across all channels, so scaling keeps the stereo balance, and only over the
  // part that is kept.
  for (int c = 0; c < channels; ++c)
    for (int i = from; i < total; ++i) peak = std::max(peak, std::abs(dry[c][i]));
  if (peak <= 0) throw std::runtime_error("recipe renders silence");
  const double scale = kPeak / peak;
  int keep = length;
  int fade = 0;
  if (!loop) {
    // Drop the inaudible end of the decays, then fade the rest out briefly so nothing stops with a click.
    const double quiet = peak * kTailFloor;
    // A frame is dropped only when every channel is below the floor, so a sound panned to one side
    // is not cut short.
    while (keep > 1 &&
           std::all_of(dry.begin(), dry.end(), [&](const auto& ch) { return std::abs(ch[keep - 1]) < quiet; }))
      --keep;
    fade = std::min(keep, kRate / 100);
    // Half the fade is laid over the quiet samples just dropped, where there is room: of a
    // 480-sample ramp, 240 fall past the last audible one.
    keep = std::min(length, keep + fade / 2);
    fade = std::min(keep, fade);
  }
  std::vector<float> out(static_cast<size_t>(keep) * channels);
  for (int i = 0; i < keep; ++i) {
    // For a loop fade is 0, so the condition never holds, nothing divides by zero and the seam
    // stays at full level.
    const double tail = i >= keep - fade ? static_cast<double>(keep - i) / fade : 1;
    for (int c = 0; c < channels; ++c) out[i * channels + c] = static_cast<float>(dry[c][from + i] * scale * tail);
  }
  return out;
}

}  // namespace snd
