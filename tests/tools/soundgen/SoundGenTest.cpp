/*
 * Checks the sound generator from two sides: the WAV bytes it makes in memory, read back through
 * the engine's own parser, and the files it writes and compares under an asset root. The first
 * test walks every sound name and measures the parsed samples. The second runs check, write, check
 * on one temporary folder, so each step depends on what the step before left on disk.
 */
#include "tools/soundgen/SoundGen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/audio/AudioClip.h"

namespace towline::soundgen {
namespace {

float Peak(const engine::AudioClip& clip) {
  float peak = 0.0f;
  for (float s : clip.samples()) peak = std::max(peak, std::abs(s));
  return peak;
}

// The largest jump between neighbouring samples; 0 for fewer than two.
float LargestStep(const std::vector<float>& s) {
  float step = 0.0f;
  for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

TEST(SoundGenTest, EverySoundIsAShortMonoClipTheEngineReads) {
  const auto names = SoundNames();
  ASSERT_EQ(names.size(), 12u);
  for (const std::string& name : names) {
    std::string error;
    const auto clip = engine::ParseWav(WavBytes(name), name, error);
    ASSERT_NE(clip, nullptr) << name << ": " << error;
    EXPECT_EQ(clip->channels(), 1) << name;
    EXPECT_EQ(clip->frequency(), kRate) << name;
    EXPECT_GT(clip->length(), 0.05f) << name;
    EXPECT_LE(clip->length(), 1.5f) << name;
    EXPECT_NEAR(Peak(*clip), 0.8f, 0.01f) << name;
    const auto& s = clip->samples();
    if (name == "engine_loop") {
      // Played looped, the seam is no harder a step than the sound's own.
      EXPECT_LE(std::abs(s.front() - s.back()), LargestStep(s)) << name;
    } else {
      // One-shots fade out rather than stop with a click.
      EXPECT_LT(std::abs(s.back()), 0.02f) << name;
    }
  }
  EXPECT_TRUE(Synthesise("no_such_sound").empty());
}

TEST(SoundGenTest, TheCheckFindsMissingAndChangedFiles) {
  // The process id keeps parallel runs apart. The last folder has to be called "assets", because
  // the expected faults begin with the root's own name.
  const auto root = std::filesystem::temp_directory_path() /
                    ("soundgen_" + std::to_string(::getpid())) / "assets";
  std::filesystem::remove_all(root.parent_path());
  std::vector<std::string> faults;
  EXPECT_FALSE(GenerateAll(root, true, faults));
  EXPECT_EQ(faults.size(), 12u);
  EXPECT_EQ(faults.front(), "assets/audio/" + SoundNames().front() + ".wav: missing; run soundgen");
  // GenerateAll adds to the list, so old faults must go before the later comparison.
  faults.clear();
  EXPECT_TRUE(GenerateAll(root, false, faults));
  EXPECT_TRUE(GenerateAll(root, true, faults));
  // One byte appended makes exactly this file differ.
  std::ofstream(root / "audio" / "coin.wav", std::ios::app) << "x";
  EXPECT_FALSE(GenerateAll(root, true, faults));
  EXPECT_EQ(faults, std::vector<std::string>{"assets/audio/coin.wav: differs; run soundgen"});
  std::filesystem::remove_all(root.parent_path());
}

}  // namespace
}  // namespace towline::soundgen
