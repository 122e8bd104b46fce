/*
 * Expands a 32-bit seed into four state words and steps them to produce numbers. Value and both
 * Range overloads draw from Next on the same state, so adding or removing one draw shifts every
 * later result.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
// k must lie in 1 to 31, since shifting a 32-bit value by 32 is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint32_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}
}  // namespace

Random::Random(std::uint32_t seed) { Seed(seed); }

void Random::Seed(std::uint32_t seed) {
  std::uint64_t state = seed;
  for (auto& s : s_) {
    s = SplitMix(state);
  }
  // An all-zero state would step to itself forever and yield only zeros.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) {
    s_[0] = 1;
  }
}

std::uint32_t Random::Next() {
  const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(Next() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
  const float v = min + (max - min) * Value();
  // Rounding may step past an end; keep the result inside.
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int min, int max) {
  // An empty range returns without drawing, so the sequence does not advance.
  if (max <= min) {
    return min;
  }
  // The width is taken in 64 bits because max - min can overflow int. For Range(-2, 3) the span is
  // 5, and a draw of 13 gives -2 + 3 = 1.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(Next() % span));
}

}  // namespace engine
