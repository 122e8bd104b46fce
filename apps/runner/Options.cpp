#include "apps/runner/Options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace towline::app {

namespace {

bool ToDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

template <class Int>
bool ToInt(const std::string& text, Int& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// The services stand-in's own options and whether each takes a value.
struct ServiceOption {
  std::string_view name;
  bool takesValue;
};
constexpr ServiceOption kServiceOptions[] = {
    {"--ads", true},
    {"--offline", false},
    {"--remote-settings", true},
    {"--remote-settings-delay", true},
};

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option '" + a + "' needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--trace") {
      if (!value(o.trace)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return false;
      if (!ToDouble(v, s) || s < 0) {
        error = "--seconds takes a number of seconds, 0 or more: '" + v + "'";
        return false;
      }
      o.seconds = s;
    } else if (a == "--frames") {
      std::int64_t n = 0;
      if (!value(v)) return false;
      if (!ToInt(v, n) || n < 0) {
        error = "--frames takes a whole number, 0 or more: '" + v + "'";
        return false;
      }
      o.frames = n;
    } else if (a == "--seed") {
      std::uint32_t n = 0;
      if (!value(v)) return false;
      if (!ToInt(v, n)) {
        error = "--seed takes a whole number from 0 to 4294967295: '" + v + "'";
        return false;
      }
      o.seed = n;
    } else if (a == "--scene") {
      int n = 0;
      if (!value(v)) return false;
      if (!ToInt(v, n) || n < 0) {
        error = "--scene takes a scene index, 0 or more: '" + v + "'";
        return false;
      }
      o.scene = n;
    } else {
      bool known = false;
      for (const ServiceOption& s : kServiceOptions) {
        if (a == s.name) {
          known = true;
          o.serviceArgs.push_back(a);
          if (s.takesValue) {
            if (!value(v)) return false;
            o.serviceArgs.push_back(v);
          }
        }
      }
      if (!known) {
        error = "unknown option '" + a + "' (see --help)";
        return false;
      }
    }
  }
  return true;
}

std::string UsageText() {
  return R"(usage: towline [options]

Runs the game in a window when a display is there, headless otherwise.

  --help                     show this text
  --headless                 run without a window
  --script FILE              replay an input script (JSON array of steps)
  --trace FILE               write a trace, one JSON object per line
  --seconds S                stop after S seconds of game time
  --frames N                 stop after N frames
  --seed N                   seed of the random generator (default 1)
  --data-dir DIR             keep the stored progress in DIR
  --scene N                  start in scene N of the build list
  --screenshot FILE          save the last frame as a PNG file and end the run
                             (needs a window; with neither --frames nor
                             --seconds the first frame is saved)
  --ads finished|skipped|failed|offline
                             the outcome of every ad
  --offline                  no internet: connection checks fail
  --remote-settings FILE     a remote game-settings document
  --remote-settings-delay S  deliver it after S seconds
)";
}

}  // namespace towline::app
