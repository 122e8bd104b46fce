// Command-line options of the game binary. Headless runs are driven through
// these, so options may be added but never renamed or removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace towline::app {

struct Options {
  bool help = false;
  bool headless = false;
  std::string script;
  std::string trace;
  std::optional<double> seconds;
  std::optional<std::int64_t> frames;
  std::uint32_t seed = 1;
  std::string dataDir;
  std::optional<int> scene;
  // Save the run's last frame as a PNG file here (needs a window).
  std::string screenshot;
  // Options of the services stand-in, handed on as they were given.
  std::vector<std::string> serviceArgs;
};

// Parses argv (without the program name). On failure returns false with the
// reason in `error` ("unknown option '--fly'").
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

std::string UsageText();

}  // namespace towline::app
