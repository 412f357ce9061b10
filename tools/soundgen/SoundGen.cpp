// Synthesises the game's sound effects and its background tune as 44.1 kHz mono
// 16-bit WAV files: soft, toy-like sounds made of sines, plucks and filtered noise.
// Every file is normalised to a peak of -3 dBFS; effects last at most 1.5 s.
// Usage: tbm_soundgen OUTPUT_DIR   (the same files every run: the noise is seeded)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds each sound by mixing layers into a zero-filled buffer of doubles and then saves that
// buffer as PCM. Each sound has a recipe function that calls Make for the buffer, adds layers with
// AddTone and AddNoise, and in some cases runs Soften over the finished mix. Levels inside a
// recipe are relative, because Write scales the whole buffer by its own peak. The table in main
// pairs file names with recipes, checks the length of effects and passes each buffer to Write.
// Nothing is shared between sounds: noise state, phase and filter state are local to each call, so
// recipes can run in any order.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
// Fraction of full scale, 10 to the power -3/20, that the loudest sample of a file reaches.
constexpr double kPeak = 0.70794578;  // -3 dBFS
// Seconds. Checked in main just for table entries marked as effects, so the two looping tunes may
// be longer.
constexpr double kLongestEffect = 1.5;

using Samples = std::vector<double>;

// A small deterministic noise source.
struct Noise {
  // The whole state of the sequence. Equal seeds give equal noise, so layers that should differ
  // need different seeds.
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  double Next() {
    // Unsigned arithmetic wraps modulo 2^32, which the generator depends on.
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits, the least random ones in this kind of generator. The remaining 24 bits
    // divided by 2^23 give 0 up to just under 2, so the result lies in [-1, 1).
    return double(state >> 8) / double(1 << 23) - 1.0;
  }
};

// The zeros matter because layers are added to what is already there. The length is cut to whole
// samples: 0.38 s gives 16758.
Samples Make(double seconds) { return Samples(size_t(seconds * kRate), 0.0); }
double TimeOf(size_t i) { return double(i) / kRate; }

// Attack then exponential decay.
double Pluck(double t, double attack, double decay) {
  // Callers cut the start time down to a whole sample, so the first t of a layer can fall slightly
  // below zero.
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  // Continues from exactly 1 at the end of the attack. With attack 0.002 and decay 0.12 the level
  // is 0.5 at 1 ms and about 0.37 at 122 ms.
  return std::exp(-(t - attack) / decay);
}

// A sine whose frequency follows `freq(t)`, added with envelope `env(t)`, from `start` seconds.
void AddTone(Samples& s, double start, double length, const std::function<double(double)>& freq,
             const std::function<double(double)>& env, double gain = 1.0, int harmonics = 1) {
  // The phase is accumulated sample by sample rather than computed as frequency times t, so a
  // changing pitch glides without jumps and sounds at the frequency that freq returns.
  double phase = 0;
  // The end is clipped to the buffer, so a layer that would run past it is cut off, and one
  // starting beyond it adds nothing.
  size_t from = size_t(start * kRate), to = std::min(s.size(), size_t((start + length) * kRate));
  for (size_t i = from; i < to; ++i) {
    double t = TimeOf(i) - start;
    phase += 2 * kPi * freq(t) / kRate;
    double v = 0;
    // Harmonic h has amplitude 1/h², so three harmonics weigh 1, 1/4 and 1/9. Higher counts
    // brighten the tone while the fundamental stays dominant.
    for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / (h * h);
    s[i] += gain * v * env(t);
  }
}

// Noise through a resonant band-pass whose centre follows `centre(t)`.
void AddNoise(Samples& s, double start, double length, uint32_t seed, const std::function<double(double)>& centre,
              double q, const std::function<double(double)>& env, double gain = 1.0) {
  Noise n(seed);
  // Memory of the two-stage filter. It starts at rest and carries over from sample to sample, so
  // the centre can move without a restart.
  double low = 0, band = 0;
  size_t from = size_t(start * kRate), to = std::min(s.size(), size_t((start + length) * kRate));
  for (size_t i = from; i < to; ++i) {
    double t = TimeOf(i) - start;
    // Tuning coefficient of the filter, recomputed for each sample. The cap at 8000 Hz holds f to
    // about 1.08, since this filter becomes unstable as f grows towards 2.
    double f = 2 * std::sin(kPi * std::min(centre(t), 8000.0) / kRate);
    double in = n.Next();
    // low must be updated before high is taken from it. With the old value the loop would gain
    // energy as soon as f exceeded 1/q.
    low += f * band;
    // The band / q term is the damping: a larger q means less of it, hence a narrower, more
    // pitched band.
    double high = in - low - band / q;
    band += f * high;
    s[i] += gain * band * env(t);
  }
}

// Gentle low-pass to take the edge off (toy-like, not harsh).
void Soften(Samples& s, double cutoff) {
  // One-pole filter coefficient: a cutoff of 3000 Hz gives a of about 0.35, so each output moves
  // 35% of the way to its input. It works in place on the whole buffer, so layers added afterwards
  // would stay unfiltered.
  double a = 1 - std::exp(-2 * kPi * cutoff / kRate), y = 0;
  for (double& v : s) v = y += a * (v - y);
}

// Short fades at both ends so nothing clicks.
void Fade(Samples& s, double in = 0.002, double out = 0.01) {
  size_t ni = size_t(in * kRate), no = size_t(out * kRate);
  // The defaults give 88 samples in and 441 out. The first and last samples become exactly zero,
  // and the size checks keep both loops inside a buffer shorter than a fade.
  for (size_t i = 0; i < ni && i < s.size(); ++i) s[i] *= double(i) / double(ni);
  for (size_t i = 0; i < no && i < s.size(); ++i) s[s.size() - 1 - i] *= double(i) / double(no);
}

// Takes the buffer by value, so fading does not touch a copy the caller keeps. The fade comes
// before the peak search, so the peak is that of the samples actually stored.
bool Write(const std::filesystem::path& path, Samples s) {
  Fade(s);
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  // An empty or silent buffer has no peak to divide by; it is reported as a failure before any
  // file is opened.
  if (peak <= 0) return false;
  std::vector<int16_t> pcm(s.size());
  // The loudest sample lands on 23197 or -23197, well within the 16-bit range.
  for (size_t i = 0; i < s.size(); ++i) pcm[i] = int16_t(std::lround(s[i] / peak * kPeak * 32767.0));
  std::ofstream o(path, std::ios::binary);
  // Copies the value's bytes in host order, which is the order RIFF expects on a little-endian
  // machine.
  auto put32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = uint32_t(pcm.size() * 2);
  o.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36, plus the samples.
  put32(36 + bytes);
  o.write("WAVEfmt ", 8);
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  // Bytes per second: one channel of two bytes per frame. This, the 2 and the 16 below must change
  // together if the sample format does.
  put32(kRate * 2);
  put16(2);
  put16(16);
  o.write("data", 4);
  put32(bytes);
  o.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
  // If the file could not be opened, the stream stays failed, the writes above do nothing and this
  // is false.
  return bool(o);
}

// Equal temperament around note 69 at 440 Hz: 12 steps double the frequency, so 81 gives 880 Hz.
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// --- the effects -----------------------------------------------------------------

Samples Throw() {  // a quick whoosh, rising then falling
  Samples s = Make(0.38);
  AddNoise(s, 0, 0.38, 11, [](double t) { return 600 + 2600 * std::sin(kPi * t / 0.38); }, 3.0,
           [](double t) { return std::pow(std::sin(kPi * t / 0.38), 2); });
  return s;
}

// A weapon's own throw: a whoosh of its length and pitch, with a ring for metal
// (`ring` > 0, its pitch in Hz) or a woody knock (`ring` < 0) at the release.
Samples WeaponThrow(double length, double low, double sweep, double ring, uint32_t seed) {
  Samples s = Make(length);
  AddNoise(s, 0, length, seed, [=](double t) { return low + sweep * std::sin(kPi * t / length); }, 3.0,
           [=](double t) { return std::pow(std::sin(kPi * t / length), 2); });
  // A ring of exactly 0 adds neither layer and leaves the plain whoosh.
  if (ring > 0) {
    AddTone(s, 0, length, [=](double) { return ring; }, [](double t) { return 0.35 * Pluck(t, 0.002, 0.09); });
  } else if (ring < 0) {
    // The sign only selects the knock and is removed here: -700 starts at 700 Hz and falls to 676
    // Hz by 0.12 s.
    AddTone(s, 0, 0.12, [=](double t) { return -ring - 200 * t; }, [](double t) { return 0.5 * Pluck(t, 0.002, 0.025); });
  }
  return s;
}
Samples ThrowFork() { return WeaponThrow(0.36, 700, 2400, 2200, 21); }
Samples ThrowCleaver() { return WeaponThrow(0.48, 380, 1500, 900, 22); }
Samples ThrowSpoon() { return WeaponThrow(0.34, 650, 2200, 1750, 23); }
Samples ThrowSpatula() { return WeaponThrow(0.42, 450, 1800, 1200, 24); }
Samples ThrowWhisk() { return WeaponThrow(0.38, 900, 2800, 3100, 25); }
Samples ThrowLadle() { return WeaponThrow(0.45, 420, 1600, 1050, 26); }
Samples ThrowSkewer() { return WeaponThrow(0.28, 1100, 3200, -700, 27); }
Samples ThrowPizzaCutter() { return WeaponThrow(0.40, 600, 2000, 1500, 28); }
Samples ThrowChopsticks() { return WeaponThrow(0.30, 1000, 3000, -900, 29); }

Samples Hit() {  // a soft, squishy thud
  Samples s = Make(0.28);
  AddTone(s, 0, 0.28, [](double t) { return 210 - 120 * t / 0.28; }, [](double t) { return Pluck(t, 0.004, 0.06); });
  AddNoise(s, 0, 0.12, 12, [](double) { return 900; }, 1.5, [](double t) { return 0.6 * Pluck(t, 0.002, 0.03); });
  Soften(s, 3000);
  return s;
}

Samples Ricochet() {  // a bright metallic ping bending down
  Samples s = Make(0.7);
  // The partials are not whole multiples of the base, which makes the ping metallic. Higher ones
  // are quieter and die sooner: the 5.40 partial decays in about 0.04 s against 0.22 s for the
  // lowest.
  for (double ratio : {1.0, 2.76, 5.40}) {
    AddTone(s, 0, 0.7, [ratio](double t) { return ratio * (1500 - 500 * t); },
            [ratio](double t) { return Pluck(t, 0.002, 0.22 / ratio); }, 1.0 / ratio);
  }
  return s;
}

Samples Bomb() {  // a round boom with a rumbling tail
  Samples s = Make(1.4);
  AddTone(s, 0, 1.4, [](double t) { return 70 - 30 * t; }, [](double t) { return Pluck(t, 0.005, 0.35); }, 1.0);
  AddNoise(s, 0, 1.4, 13, [](double t) { return 1800 * std::exp(-t * 2.5) + 150; }, 0.8,
           [](double t) { return Pluck(t, 0.003, 0.3); }, 1.4);
  Soften(s, 2500);
  return s;
}

Samples Meow() {  // pitch up then down through a vowel-like filter
  Samples s = Make(0.8);
  // The min stops the sine arch at 0.55 s; without it the sine would go negative and pull the
  // pitch far down. The pitch runs from 520 Hz to about 800 Hz and back to 487 Hz, then drifts
  // lower.
  auto pitch = [](double t) { return 520 + 300 * std::sin(kPi * std::min(t / 0.55, 1.0)) - 60 * t; };
  auto env = [](double t) { return std::min(t / 0.06, 1.0) * std::exp(-std::max(0.0, t - 0.45) / 0.12); };
  AddTone(s, 0, 0.8, pitch, env, 1.0, 6);
  Soften(s, 2200);
  return s;
}

Samples Chew() {  // three crunchy bites
  Samples s = Make(0.9);
  for (int k = 0; k < 3; ++k) {
    double at = 0.05 + k * 0.28;
    // A seed per bite keeps the three crunches from being identical.
    AddNoise(s, at, 0.18, 20 + uint32_t(k), [](double) { return 1400; }, 1.2,
             [](double t) { return Pluck(t, 0.004, 0.045); });
    AddTone(s, at, 0.12, [](double) { return 160; }, [](double t) { return 0.5 * Pluck(t, 0.003, 0.04); });
  }
  Soften(s, 4000);
  return s;
}

Samples Lick() {  // a short wet slurp
  Samples s = Make(0.42);
  AddNoise(s, 0, 0.42, 31, [](double t) { return 500 + 2200 * t / 0.42; }, 4.0,
           [](double t) { return std::sin(kPi * t / 0.42); });
  AddTone(s, 0, 0.42, [](double t) { return 300 + 500 * t / 0.42; }, [](double t) { return 0.3 * std::sin(kPi * t / 0.42); });
  return s;
}

Samples Coins() {  // two bright coin pings
  Samples s = Make(0.75);
  for (auto [at, midi] : {std::pair{0.0, 88}, std::pair{0.11, 93}}) {
    // The init capture copies the note because a structured binding cannot be captured by name
    // before C++20.
    AddTone(s, at, 0.64, [m = midi](double) { return Note(m); }, [](double t) { return Pluck(t, 0.002, 0.12); }, 1.0, 3);
    AddTone(s, at, 0.64, [m = midi](double) { return Note(m) * 2.4; }, [](double t) { return Pluck(t, 0.001, 0.05); }, 0.3);
  }
  return s;
}

Samples Tick() {  // a clock tick
  Samples s = Make(0.08);
  AddTone(s, 0, 0.08, [](double) { return 2200; }, [](double t) { return Pluck(t, 0.0008, 0.012); });
  AddNoise(s, 0, 0.03, 41, [](double) { return 4000; }, 2.0, [](double t) { return Pluck(t, 0.0005, 0.006); }, 0.5);
  return s;
}

Samples Alarm() {  // four soft two-tone beeps
  Samples s = Make(1.2);
  for (int k = 0; k < 4; ++k) {
    double f = k % 2 == 0 ? 880 : 660;
    // Beeps start every 0.3 s and last 0.24 s, leaving a 60 ms gap. The envelope's 0.24 must match
    // the length passed, so that the 30 ms release reaches zero as the tone ends.
    AddTone(s, k * 0.3, 0.24, [f](double) { return f; },
            [](double t) { return std::min(t / 0.01, 1.0) * std::min((0.24 - t) / 0.03, 1.0); }, 1.0, 3);
  }
  Soften(s, 5000);
  return s;
}

Samples Win() {  // a rising bell arpeggio
  Samples s = Make(1.45);
  int notes[] = {72, 76, 79, 84};
  for (int k = 0; k < 4; ++k) {
    double at = k * 0.14;
    double decay = k == 3 ? 0.45 : 0.25;
    // Each note gets the rest of the buffer, so earlier ones ring on under later ones and form a
    // chord.
    AddTone(s, at, 1.45 - at, [m = notes[k]](double) { return Note(m); }, [decay](double t) { return Pluck(t, 0.003, decay); },
            1.0, 3);
  }
  return s;
}

Samples Lose() {  // a descending, drooping "wah wah"
  Samples s = Make(1.45);
  int notes[] = {67, 66, 65, 64};
  for (int k = 0; k < 4; ++k) {
    double at = k * 0.3;
    double len = k == 3 ? 0.55 : 0.28;
    // Just the last note wobbles, by 4% either way at 30 radians per second, a little under 5
    // times a second.
    AddTone(s, at, len, [m = notes[k], k](double t) { return Note(m) * (k == 3 ? 1 - 0.04 * std::sin(t * 30) : 1.0); },
            [len](double t) { return std::min(t / 0.03, 1.0) * std::min((len - t) / 0.08, 1.0); }, 1.0, 5);
  }
  Soften(s, 1800);
  return s;
}

Samples ChainUnlock() {  // a rattle of chain links and a final clack
  Samples s = Make(0.95);
  for (int k = 0; k < 6; ++k) {
    // Odd links come 15 ms late, which makes the rattle uneven: 0.02, 0.125, 0.2, 0.305, 0.38 and
    // 0.485 s.
    double at = 0.02 + k * 0.09 + (k % 2) * 0.015;
    double f = 2300 + 400 * ((k * 7) % 3);
    for (double ratio : {1.0, 1.93, 3.1})
      AddTone(s, at, 0.2, [f, ratio](double) { return f * ratio; }, [](double t) { return Pluck(t, 0.001, 0.03); }, 0.5 / ratio);
  }
  AddTone(s, 0.62, 0.3, [](double) { return 420; }, [](double t) { return Pluck(t, 0.002, 0.06); }, 1.2, 4);
  AddNoise(s, 0.62, 0.1, 51, [](double) { return 2500; }, 1.0, [](double t) { return Pluck(t, 0.001, 0.02); }, 0.8);
  return s;
}

Samples Wheel() {  // even ratchet clicks of a turning wheel; loops seamlessly
  Samples s = Make(1.0);
  // Ten clicks 0.1 s apart fill the 1.0 s buffer exactly, so the step from the last click back to
  // the first equals the others. Changing the count, spacing or length alone would break the loop.
  for (int k = 0; k < 10; ++k) {
    AddTone(s, k * 0.1, 0.06, [](double) { return 1700; }, [](double t) { return Pluck(t, 0.0008, 0.01); });
    AddNoise(s, k * 0.1, 0.03, 60 + uint32_t(k), [](double) { return 3000; }, 1.5,
             [](double t) { return Pluck(t, 0.0005, 0.005); }, 0.6);
  }
  return s;
}

Samples Button() {  // a soft round pop under the finger
  Samples s = Make(0.16);
  AddTone(s, 0, 0.16, [](double t) { return 620 + 380 * std::exp(-t * 40); }, [](double t) { return Pluck(t, 0.001, 0.035); },
          1.0, 2);
  AddNoise(s, 0, 0.02, 81, [](double) { return 3000; }, 1.5, [](double t) { return Pluck(t, 0.0005, 0.004); }, 0.3);
  Soften(s, 5000);
  return s;
}

Samples Screen() {  // a short airy swish as a screen slides in
  Samples s = Make(0.32);
  AddNoise(s, 0, 0.32, 82, [](double t) { return 1200 + 3200 * t / 0.32; }, 2.5,
           [](double t) { return std::pow(std::sin(kPi * t / 0.32), 3); });
  Soften(s, 7000);
  return s;
}

Samples Popup() {  // two gentle chime notes, up a fourth
  Samples s = Make(0.6);
  for (auto [at, midi] : {std::pair{0.0, 79}, std::pair{0.09, 84}})
    AddTone(s, at, 0.6 - at, [m = midi](double) { return Note(m); }, [](double t) { return Pluck(t, 0.003, 0.14); }, 1.0, 3);
  return s;
}

// The winter tune: 8 bars at 120 beats per minute in G major, a music-box melody over a
// walking bass, with sleigh bells on every beat; loops seamlessly.
Samples Christmas() {
  constexpr double beat = 0.5;
  Samples s = Make(32 * beat);
  // Midi notes in eighths, 0 for a rest, two bars per row. The 64 entries of 0.25 s fill the 16 s
  // buffer, so the count must stay in step with its length.
  const int melody[] = {67, 71, 74, 71, 72, 71, 69, 0,   66, 69, 72, 69, 71, 69, 67, 0,
                        67, 71, 74, 79, 78, 76, 74, 71,  72, 74, 71, 69, 67, 0, 0, 0,
                        71, 71, 72, 74, 76, 74, 72, 71,  69, 71, 72, 69, 66, 0, 62, 0,
                        67, 71, 74, 76, 74, 72, 71, 69,  67, 69, 71, 66, 67, 0, 0, 0};
  for (size_t k = 0; k < std::size(melody); ++k) {
    if (!melody[k]) continue;
    // Played an octave above the table. Each note lasts 0.6 s in a 0.25 s slot, so neighbours
    // overlap and blend; the rests at the end let the last one finish by 15.6 s, before the loop
    // point.
    AddTone(s, k * beat / 2, beat * 1.2, [m = melody[k]](double) { return Note(m + 12); },
            [](double t) { return Pluck(t, 0.004, 0.28); }, 0.5, 3);
  }
  const int bass[] = {43, 50, 48, 50, 43, 47, 48, 50,  40, 47, 45, 50, 43, 50, 43, 43};  // two per bar
  for (size_t k = 0; k < std::size(bass); ++k)
    AddTone(s, k * 2 * beat, beat * 1.9, [m = bass[k]](double) { return Note(m); }, [](double t) { return Pluck(t, 0.01, 0.45); },
            0.45, 2);
  for (int k = 0; k < 32; ++k) {
    for (double f : {5200.0, 6900.0, 8100.0})
      AddTone(s, k * beat, 0.18, [f](double) { return f; }, [](double t) { return Pluck(t, 0.001, 0.05); }, 0.04);
    AddNoise(s, k * beat, 0.12, 90 + uint32_t(k), [](double) { return 7500; }, 2.0,
             [](double t) { return Pluck(t, 0.002, 0.03); }, 0.1);
  }
  Soften(s, 7000);
  return s;
}

// A cheerful loop: 8 bars at 110 beats per minute, melody, bass and a soft pulse.
Samples Background() {
  constexpr double beat = 60.0 / 110.0;
  Samples s = Make(32 * beat);
  // Melody in eighths (midi, or 0 for a rest), two bars per line.
  const int melody[] = {72, 0, 76, 79, 76, 0, 74, 72,  74, 0, 77, 81, 79, 0, 77, 76,
                        72, 0, 76, 79, 84, 0, 83, 81,  79, 77, 76, 74, 72, 0, 0, 0,
                        69, 0, 72, 76, 74, 0, 72, 71,  72, 0, 74, 76, 77, 0, 79, 0,
                        81, 0, 79, 77, 76, 0, 74, 72,  74, 76, 74, 71, 72, 0, 0, 0};
  // A slot is half a beat, about 0.27 s, and 64 of them make the 32 beats of the buffer. The three
  // closing rests leave room for the last note to end inside it.
  for (size_t k = 0; k < std::size(melody); ++k) {
    if (!melody[k]) continue;
    AddTone(s, k * beat / 2, beat * 0.9, [m = melody[k]](double) { return Note(m); },
            [](double t) { return Pluck(t, 0.01, 0.22); }, 0.55, 3);
  }
  const int bass[] = {48, 55, 53, 55, 48, 55, 43, 48};  // one root per bar, on beats 1 and 3
  for (size_t bar = 0; bar < 8; ++bar) {
    for (int half = 0; half < 2; ++half) {
      // The second half of each bar plays the fifth above the root, 7 semitones up: 48 is followed
      // by 55.
      int m = half ? bass[bar] + 7 : bass[bar];
      // Bar 7, second half, starts at beat 30 and lasts 1.9 beats, so the bass also ends before
      // the buffer does.
      AddTone(s, (bar * 4 + half * 2) * beat, beat * 1.9, [m](double) { return Note(m); },
              [](double t) { return Pluck(t, 0.01, 0.5); }, 0.5, 2);
    }
  }
  for (int k = 0; k < 32; ++k)
    AddNoise(s, k * beat, 0.06, 70 + uint32_t(k), [](double) { return 6000; }, 2.0,
             [](double t) { return Pluck(t, 0.001, 0.015); }, 0.08);
  Soften(s, 6000);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tbm_soundgen OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path out(argv[1]);
  std::error_code ec;
  // The overload with ec does not throw. If the directory cannot be made, the writes below fail
  // and are counted there.
  std::filesystem::create_directories(out, ec);
  struct Sound {
    const char* file;
    Samples (*make)();
    // True applies the length limit of kLongestEffect; the looping tunes pass false.
    bool effect;
  } sounds[] = {
      {"throw.wav", Throw, true},       {"hit.wav", Hit, true},     {"ricochet.wav", Ricochet, true},
      {"bomb.wav", Bomb, true},         {"meow.wav", Meow, true},   {"chew.wav", Chew, true},
      {"lick.wav", Lick, true},         {"coins.wav", Coins, true}, {"tick.wav", Tick, true},
      {"alarm.wav", Alarm, true},       {"win.wav", Win, true},     {"lose.wav", Lose, true},
      {"chain_unlock.wav", ChainUnlock, true}, {"wheel.wav", Wheel, true},
      {"button.wav", Button, true},     {"screen.wav", Screen, true}, {"popup.wav", Popup, true},
      {"throw_fork.wav", ThrowFork, true}, {"throw_cleaver.wav", ThrowCleaver, true},
      {"throw_spoon.wav", ThrowSpoon, true}, {"throw_spatula.wav", ThrowSpatula, true},
      {"throw_whisk.wav", ThrowWhisk, true}, {"throw_ladle.wav", ThrowLadle, true},
      {"throw_skewer.wav", ThrowSkewer, true}, {"throw_pizzacutter.wav", ThrowPizzaCutter, true},
      {"throw_chopsticks.wav", ThrowChopsticks, true},
      {"background.wav", Background, false}, {"christmas.wav", Christmas, false},
  };
  int failures = 0;
  for (const Sound& sound : sounds) {
    Samples s = sound.make();
    // Taken before the buffer is moved into Write, because it is printed afterwards.
    double seconds = double(s.size()) / kRate;
    if (sound.effect && seconds > kLongestEffect) {
      std::fprintf(stderr, "%s is %.2f s, longer than an effect may be\n", sound.file, seconds);
      ++failures;
      // A failed sound is counted and skipped while the rest are still made, so one run reports
      // each failure.
      continue;
    }
    if (!Write(out / sound.file, std::move(s))) {
      std::fprintf(stderr, "cannot write %s\n", sound.file);
      ++failures;
      continue;
    }
    std::printf("%-18s %.2f s\n", sound.file, seconds);
  }
  // Exit code 1 means at least one sound failed; wrong usage returns 2 above.
  return failures ? 1 : 0;
}
