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
  // `--scene`: an index of the build list, or a scene's name (its file
  // name without folder and extension) to be looked up.
  std::optional<int> scene;
  std::string sceneName;
  // No frame-rate cap in a window (measurements).
  bool fpsUnlimited = false;
  // Check the game's data and end (no run).
  bool checkData = false;
  // Save the run's last frame as a PNG file here (needs a window).
  std::string screenshot;
  // `--clock`: the wall clock's time at the run's start (ISO 8601 UTC);
  // the run's "now" is it plus the game seconds run. Empty: the system clock.
  std::string clock;
  // `--autoplay [careful|greedy]`: the game plays itself in that style.
  std::optional<std::string> autoplay;
  // `--levels N`: an autoplay run ends after N finished levels.
  std::optional<int> levels;
  // `--summary FILE`: an autoplay run writes its per-level account there.
  std::string summary;
  // Options of the services stand-in, handed on as they were given.
  std::vector<std::string> serviceArgs;
};

// Parses argv (without the program name). Values follow their option as the
// next argument or after '=' ("--frames=30"); an option given twice is an
// error. On failure returns false with the reason in `error` ("unknown
// option '--fly'").
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

std::string UsageText();

// The controls of a window run, one line.
std::string ControlsText();

// Whether the environment lifts the frame-rate cap (TOWLINE_FPS_UNLIMITED
// set and not "0").
bool FpsUnlimitedFromEnvironment();

}  // namespace towline::app
