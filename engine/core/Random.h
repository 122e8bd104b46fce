// The engine's one seedable random generator (xoshiro128**): the same seed
// gives the same sequence on every machine.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1);

  void Seed(std::uint32_t seed);
  std::uint32_t Next();
  // A float in [min, max], both ends included; min > max swaps nothing and
  // returns a value between them all the same.
  float Range(float min, float max);
  // An int in [min, max): the upper end is excluded; max <= min returns min.
  int Range(int min, int max);
  // A float in [0, 1], both ends included.
  float Value();

 private:
  std::uint32_t s_[4] = {};
};

}  // namespace engine
