// Seeds a fuzz target writes for itself: inputs too large to keep in the
// repository (nesting thousands of levels deep) are made at start-up and put
// into the first corpus folder named on the command line, which libFuzzer
// then reads with the rest.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

struct Seed {
  std::string name;
  std::string text;
};

// `open` repeated `depth` times, then `inner`, then `close` as many times.
std::string Nest(std::string_view open, std::string_view inner, std::string_view close, int depth);

// Writes each seed missing from the first folder among the arguments (those
// not starting with '-'); does nothing when the first such argument is not a
// folder (a single input being replayed).
void WriteSeeds(int argc, char** argv, const std::vector<Seed>& seeds);

}  // namespace fuzz
