/*
 * Synthesises the game's sound effects from a fixed table and keeps their WAV files up to date.
 * GenerateAll takes each name in the table through Synthesise, which adds the sound's voices into
 * one buffer of doubles, scales the loudest sample to a common level and converts to 16 bits. The
 * encoded bytes are then compared with the file on disk. Noise is seeded by a voice's place in its
 * sound, so a rerun gives the same samples.
 */
#include "tools/soundgen/SoundGen.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/data/Files.h"
#include "tools/GeneratorTool.h"

namespace towline::soundgen {
namespace {

enum class Wave { Sine, Square, Saw, Noise };

// One layer of a sound, its start counted from the sound's beginning. Pitch glides linearly from
// `from` to `to`; noise reads only `from`. Gains matter only relative to the other voices of the
// sound, since the finished mix is scaled to a fixed peak.
struct Voice {
  double start;   // seconds
  double length;  // seconds
  double from;    // Hz (noise: low-pass corner)
  double to;      // Hz
  Wave wave;
  double gain;
  double attack;  // seconds
  double decay;   // power of the fall to silence; 0 holds the level
};

// The order of voices picks their noise seeds, so moving a noise voice changes the samples.
// Whatever a voice plays past `seconds` is cut off.
struct Sound {
  const char* name;
  double seconds;
  std::vector<Voice> voices;
};

constexpr double kTwoPi = 6.283185307179586;

const std::vector<Sound>& Sounds() {
  using W = Wave;
  static const std::vector<Sound> sounds = {
      // Whole cycles of 55 Hz and its overtones, throbbing at 8 Hz, in 1 s.
      {"engine_loop",
       1.0,
       {{0, 1.0, 55, 55, W::Saw, 0.5, 0, 0},
        {0, 1.0, 110, 110, W::Sine, 0.35, 0, 0},
        {0, 1.0, 8, 8, W::Sine, 0.15, 0, 0}}},
      {"brake",
       0.5,
       {{0, 0.5, 1800, 1800, W::Noise, 0.6, 0.01, 1.5},
        {0, 0.45, 1900, 1500, W::Sine, 0.25, 0.02, 1}}},
      {"ring_tick", 0.06, {{0, 0.06, 1200, 1200, W::Sine, 1, 0.002, 3}}},
      {"hooked",
       0.35,
       {{0, 0.05, 600, 600, W::Noise, 0.5, 0.001, 2},
        {0, 0.15, 520, 520, W::Sine, 0.8, 0.005, 1},
        {0.12, 0.23, 780, 780, W::Sine, 0.8, 0.005, 1.5}}},
      {"forbidden",
       0.45,
       {{0, 0.18, 180, 170, W::Square, 0.6, 0.005, 0.5},
        {0.22, 0.23, 150, 140, W::Square, 0.6, 0.005, 1}}},
      {"crash",
       0.8,
       {{0, 0.8, 2500, 2500, W::Noise, 1, 0.002, 2.5}, {0, 0.5, 70, 30, W::Sine, 0.7, 0.002, 2}}},
      {"bump",
       0.25,
       {{0, 0.25, 90, 45, W::Sine, 1, 0.003, 2}, {0, 0.06, 400, 400, W::Noise, 0.4, 0.001, 2}}},
      {"coin",
       0.3,
       {{0, 0.08, 988, 988, W::Square, 0.4, 0.002, 0.3},
        {0.08, 0.22, 1319, 1319, W::Square, 0.4, 0.002, 1.5}}},
      {"toll",
       0.6,
       {{0, 0.6, 660, 660, W::Sine, 0.7, 0.003, 2},
        {0, 0.5, 1650, 1650, W::Sine, 0.3, 0.003, 3},
        {0, 0.4, 1320, 1320, W::Sine, 0.25, 0.003, 3}}},
      {"press",
       0.9,
       {{0, 0.75, 70, 50, W::Saw, 0.5, 0.05, 0.5},
        {0, 0.75, 900, 900, W::Noise, 0.35, 0.05, 0.5},
        {0.72, 0.18, 120, 60, W::Sine, 0.9, 0.002, 2}}},
      {"win",
       1.2,
       {{0, 0.6, 523.25, 523.25, W::Sine, 0.5, 0.01, 1.5},
        {0.15, 0.6, 659.25, 659.25, W::Sine, 0.5, 0.01, 1.5},
        {0.3, 0.6, 783.99, 783.99, W::Sine, 0.5, 0.01, 1.5},
        {0.45, 0.75, 1046.5, 1046.5, W::Sine, 0.6, 0.01, 1.5}}},
      {"button", 0.08, {{0, 0.08, 700, 500, W::Sine, 1, 0.002, 2}}},
  };
  return sounds;
}

// xorshift32: the same noise on every machine.
class Noise {
 public:
  // A state of zero would stay zero for good, so the seed is scrambled and offset: seed 1 starts
  // at 2654435762.
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing by 2^31 maps the 32-bit state to the range from -1 to just under 1.
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// Phase counts cycles, not radians, and only its fraction matters: 2.25 is a quarter cycle, where
// the sine is at 1. Noise gives 0 here because Render produces it without a phase.
double Shape(Wave wave, double phase) {
  const double cycle = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * cycle);
    case Wave::Square:
      return cycle < 0.5 ? 0.6 : -0.6;
    case Wave::Saw:
      return 2.0 * cycle - 1.0;
    case Wave::Noise:
      return 0.0;
  }
  return 0.0;
}

// Adds to the mix rather than overwriting it, so voices may overlap.
void Render(const Voice& v, std::uint32_t seed, std::vector<double>& mix) {
  const auto first = static_cast<std::size_t>(std::llround(v.start * kRate));
  const auto count = static_cast<std::size_t>(std::llround(v.length * kRate));
  Noise noise(seed);
  double phase = 0.0;
  double low = 0.0;
  // One-pole low-pass for noise, its corner at `from`.
  const double k = 1.0 - std::exp(-kTwoPi * v.from / kRate);
  for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double share = static_cast<double>(i) / static_cast<double>(count);
    double level = v.attack > 0.0 ? std::min(1.0, t / v.attack) : 1.0;
    // Multiplies the attack ramp by a fall over the whole length, so the two overlap. With decay 2
    // the level is down to a quarter halfway through.
    if (v.decay > 0.0) level *= std::pow(1.0 - share, v.decay);
    double s = 0.0;
    if (v.wave == Wave::Noise) {
      // Each sample moves the output a share k towards fresh noise; a higher corner brings k
      // nearer 1 and lets more of the hiss through.
      low += k * (noise.Next() - low);
      s = low;
    } else {
      s = Shape(v.wave, phase);
      // Phase is summed sample by sample so that a glide bends the pitch without jumps in the
      // wave. Going from 1900 to 1500 Hz, the halfway sample advances it by 1700 / kRate cycles.
      phase += (v.from + (v.to - v.from) * share) / kRate;
    }
    mix[first + i] += v.gain * level * s;
  }
}

}  // namespace

std::vector<std::string> SoundNames() {
  std::vector<std::string> names;
  for (const Sound& s : Sounds()) names.emplace_back(s.name);
  return names;
}

std::vector<std::int16_t> Synthesise(std::string_view name) {
  const auto& sounds = Sounds();
  auto it =
      std::find_if(sounds.begin(), sounds.end(), [name](const Sound& s) { return name == s.name; });
  // An unknown name gives no samples rather than an error.
  if (it == sounds.end()) return {};
  std::vector<double> mix(static_cast<std::size_t>(std::llround(it->seconds * kRate)), 0.0);
  std::uint32_t seed = 1;
  for (const Voice& v : it->voices) Render(v, seed++, mix);
  double peak = 0.0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  // A silent mix keeps a scale of 0 instead of dividing by zero. A peak of 1.6 gives 0.5, so the
  // loudest sample lands at 26214, within 16 bits.
  const double scale = peak > 0.0 ? 0.8 / peak : 0.0;
  std::vector<std::int16_t> out;
  out.reserve(mix.size());
  for (double s : mix) out.push_back(static_cast<std::int16_t>(std::lround(s * scale * 32767.0)));
  return out;
}

std::string WavBytes(std::string_view name) {
  return engine::EncodeWav16(1, kRate, Synthesise(name));
}

bool GenerateAll(const std::filesystem::path& root, bool check, std::vector<std::string>& faults) {
  // The caller's list may already hold faults, so success means that none were added here.
  const std::size_t before = faults.size();
  const std::string shown = tools::RootName(root);
  for (const std::string& name : SoundNames()) {
    const auto path = root / "audio" / (name + ".wav");
    const std::string file = shown + "/audio/" + name + ".wav";
    const std::string bytes = WavBytes(name);
    std::string old;
    std::string why;
    const bool have = engine::ReadFileText(path, engine::kAssetSizeLimit, old, why);
    // Compares whole files byte for byte and leaves a matching one unwritten. A file that can't be
    // read counts as missing.
    if (have && old == bytes) continue;
    if (check) {
      faults.push_back(file + (have ? ": differs; run soundgen" : ": missing; run soundgen"));
      continue;
    }
    std::error_code ec;
    // With an error code this doesn't throw; if the folder can't be made, the write below reports
    // the fault and the loop goes on to the next sound.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!engine::WriteFileReplacing(path, bytes, why)) faults.push_back(file + ": " + why);
  }
  return faults.size() == before;
}

}  // namespace towline::soundgen
