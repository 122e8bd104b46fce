// levelgen [--check] [ASSET_ROOT]: expands the level sources under
// ASSET_ROOT/levels-src (default: "assets") into ASSET_ROOT/levels; with
// --check writes nothing and fails when a committed level differs.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/levelgen/LevelGen.h"

int main(int argc, char** argv) {
  bool check = false;
  std::string root = "assets";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--help" || arg == "-h") {
      std::puts("usage: levelgen [--check] [ASSET_ROOT]");
      return 0;
    } else if (!arg.empty() && arg[0] != '-') {
      root = arg;
    } else {
      std::fprintf(stderr, "levelgen: unknown option '%s'\n", arg.c_str());
      return 2;
    }
  }
  std::vector<std::string> faults;
  if (towline::levelgen::GenerateAll(root, check, faults)) return 0;
  for (const std::string& f : faults) std::fprintf(stderr, "levelgen: %s\n", f.c_str());
  return 1;
}
