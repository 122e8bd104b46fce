// The game's sounds, synthesised: short 16-bit mono WAVs at 22050 Hz, the
// same bytes on every run (integer noise, fixed order of operations).
//
// Each sound is a few voices (a sine, square, saw or noise whose pitch
// glides from one frequency to another, with an attack and a decay) mixed
// and scaled to one peak level. The engine loop holds whole cycles of every
// voice, so it repeats without a click.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace towline::soundgen {

inline constexpr int kRate = 22050;

// File names without ".wav", in a fixed order.
std::vector<std::string> SoundNames();
// Empty for an unknown name.
std::vector<std::int16_t> Synthesise(std::string_view name);
// The WAV file's bytes.
std::string WavBytes(std::string_view name);

// Every sound written to <root>/audio/<name>.wav; with `check` nothing is
// written and a file that is missing or differs is a fault
// ("assets/audio/coin.wav: differs; run soundgen"). True when none.
bool GenerateAll(const std::filesystem::path& root, bool check, std::vector<std::string>& faults);

}  // namespace towline::soundgen
