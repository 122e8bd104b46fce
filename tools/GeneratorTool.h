// What the data generators (levelgen, soundgen) share: their command line,
// "<tool> [--check] [ASSET_ROOT]", and how they name files in faults.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace towline::tools {

// "assets" for ".../assets" and ".../assets/".
inline std::string RootName(const std::filesystem::path& root) {
  const std::filesystem::path normal = root.lexically_normal();
  std::string name = normal.filename().string();
  return name.empty() ? normal.parent_path().filename().string() : name;
}

// Writes (or with --check compares) everything `generate` makes under the
// asset root (default "assets"); prints each fault as "<tool>: <fault>".
// Status 0 when there is none, 1 with faults, 2 for a bad command line.
template <class Generate>
int RunGenerator(int argc, char** argv, const char* tool, Generate generate) {
  bool check = false;
  std::string root = "assets";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--help" || arg == "-h") {
      std::printf("usage: %s [--check] [ASSET_ROOT]\n", tool);
      return 0;
    } else if (!arg.empty() && arg[0] != '-') {
      root = arg;
    } else {
      std::fprintf(stderr, "%s: unknown option '%s'\n", tool, arg.c_str());
      return 2;
    }
  }
  std::vector<std::string> faults;
  if (generate(std::filesystem::path(root), check, faults)) return 0;
  for (const std::string& f : faults) std::fprintf(stderr, "%s: %s\n", tool, f.c_str());
  return 1;
}

}  // namespace towline::tools
