// soundgen [--check] [ASSET_ROOT]: writes the game's synthesised sounds into
// ASSET_ROOT/audio (default: "assets"); with --check writes nothing and
// fails when a committed sound differs.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/soundgen/SoundGen.h"

int main(int argc, char** argv) {
  bool check = false;
  std::string root = "assets";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--help" || arg == "-h") {
      std::puts("usage: soundgen [--check] [ASSET_ROOT]");
      return 0;
    } else if (!arg.empty() && arg[0] != '-') {
      root = arg;
    } else {
      std::fprintf(stderr, "soundgen: unknown option '%s'\n", arg.c_str());
      return 2;
    }
  }
  std::vector<std::string> faults;
  if (towline::soundgen::GenerateAll(root, check, faults)) return 0;
  for (const std::string& f : faults) std::fprintf(stderr, "soundgen: %s\n", f.c_str());
  return 1;
}
