/*
 * Turns the command-line arguments into an Options record and holds the usage and controls texts.
 * A table of rules ties an option's name to whether it takes a value and to a function that checks
 * and stores it. The parser looks each argument up there, works out where its value comes from and
 * applies the rule. Checks that span several options run after the last argument, so the order of
 * the options does not matter to them. The first error ends the parse, and what was stored before
 * it stays in the record.
 */
#include "apps/runner/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "engine/data/Clock.h"

namespace towline::app {

namespace {

// The whole text has to be the number: `ptr` must reach the end, so "5s" fails, as does an empty
// text. from_chars ignores the locale and accepts no leading space or plus sign. It does read
// "inf" and "nan", which isfinite then turns away.
bool ToDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// The type of `out` sets the range, since from_chars reports a number that does not fit. An
// unsigned type also refuses a minus sign.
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

// One option of the command line: its name, whether it takes a value, and
// what it does with it (false with the reason in `error`).
struct Rule {
  // A view, not a copy, so it must point at text that outlives the static rule table, as the
  // string literals used here do.
  std::string_view name;
  bool takesValue;
  std::function<bool(Options&, const std::string& value, std::string& error)> apply;
};

bool ReadSeconds(Options& o, const std::string& v, std::string& error) {
  double s = 0;
  if (!ToDouble(v, s) || s <= 0) {
    error = "--seconds takes a number of seconds, more than 0: '" + v + "'";
    return false;
  }
  o.seconds = s;
  return true;
}

bool ReadFrames(Options& o, const std::string& v, std::string& error) {
  std::int64_t n = 0;
  if (!ToInt(v, n) || n < 1) {
    error = "--frames takes a whole number, 1 or more: '" + v + "'";
    return false;
  }
  o.frames = n;
  return true;
}

bool ReadSeed(Options& o, const std::string& v, std::string& error) {
  // Read straight into the seed, whose 32-bit unsigned type gives the range in the message: -1 and
  // 4294967296 both fail.
  if (!ToInt(v, o.seed)) {
    error = "--seed takes a whole number from 0 to 4294967295: '" + v + "'";
    return false;
  }
  return true;
}

bool ReadScene(Options& o, const std::string& v, std::string& error) {
  int n = 0;
  // A text that reads as an int is an index and is not tried as a name: "3" sets `scene`, "Level3"
  // sets `sceneName`. A negative number has to be refused here, because "-1" would pass the name
  // test below, which allows hyphens and digits.
  if (ToInt(v, n)) {
    if (n < 0) {
      error = "--scene takes a scene index, 0 or more, or a scene name: '" + v + "'";
      return false;
    }
    o.scene = n;
    return true;
  }
  // isalnum is undefined for the negative values a plain char can hold, hence the cast. Dots and
  // slashes fail the test, so a name carries no folder or extension.
  const bool name = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  if (!name) {
    error = "--scene takes a scene index, 0 or more, or a scene name: '" + v + "'";
    return false;
  }
  o.sceneName = v;
  return true;
}

bool ReadAutoplay(Options& o, const std::string& v, std::string& error) {
  // Empty stands for the option without a value and also for "--autoplay="; both mean careful.
  const std::string style = v.empty() ? "careful" : v;
  if (style != "careful" && style != "greedy") {
    error = "--autoplay takes careful or greedy: '" + v + "'";
    return false;
  }
  o.autoplay = style;
  return true;
}

bool ReadLevels(Options& o, const std::string& v, std::string& error) {
  int n = 0;
  if (!ToInt(v, n) || n < 1) {
    error = "--levels takes a whole number, 1 or more: '" + v + "'";
    return false;
  }
  o.levels = n;
  return true;
}

// What the options say together that none says alone.
bool CheckTogether(const Options& o, std::string& error) {
  // When both options are given without --autoplay, the message names --levels.
  if (!o.autoplay && (o.levels || !o.summary.empty())) {
    error = std::string(o.levels ? "--levels" : "--summary") + " needs --autoplay";
    return false;
  }
  if (o.autoplay && !o.script.empty()) {
    error = "--autoplay and --script exclude each other";
    return false;
  }
  return true;
}

bool ReadClock(Options& o, const std::string& v, std::string& error) {
  // The parsed time serves only as a check here; the text itself is stored as it was given.
  if (!engine::ParseUtc(v)) {
    error = "--clock takes a time in ISO 8601 UTC, such as 2026-01-01T00:00:00Z: '" + v + "'";
    return false;
  }
  o.clock = v;
  return true;
}

// Makes the function of a rule that stores its text unchecked in the field the member pointer
// names. An empty value, as in "--trace=", leaves that field as if the option were absent.
auto Text(std::string Options::*field) {
  return [field](Options& o, const std::string& v, std::string&) {
    o.*field = v;
    return true;
  };
}

// Makes the function of a plain switch. It can ignore the value, because ParseOptions refuses one
// for a rule that takes none.
auto Flag(bool Options::*field) {
  return [field](Options& o, const std::string&, std::string&) {
    o.*field = true;
    return true;
  };
}

// Built on the first call and not changed afterwards. FindRule depends on that, as it hands out
// pointers into this vector.
const std::vector<Rule>& Rules() {
  // --autoplay is listed as taking no value because ParseOptions handles its optional value
  // itself.
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r = {
        {"--help", false, Flag(&Options::help)},
        {"-h", false, Flag(&Options::help)},
        {"--headless", false, Flag(&Options::headless)},
        {"--fps-unlimited", false, Flag(&Options::fpsUnlimited)},
        {"--check-data", false, Flag(&Options::checkData)},
        {"--script", true, Text(&Options::script)},
        {"--trace", true, Text(&Options::trace)},
        {"--screenshot", true, Text(&Options::screenshot)},
        {"--data-dir", true, Text(&Options::dataDir)},
        {"--seconds", true, ReadSeconds},
        {"--frames", true, ReadFrames},
        {"--seed", true, ReadSeed},
        {"--scene", true, ReadScene},
        {"--clock", true, ReadClock},
        {"--autoplay", false, ReadAutoplay},
        {"--levels", true, ReadLevels},
        {"--summary", true, Text(&Options::summary)},
    };
    for (const ServiceOption& s : kServiceOptions) {
      const std::string name(s.name);
      r.push_back({s.name, s.takesValue,
                   [name, value = s.takesValue](Options& o, const std::string& v, std::string&) {
                     // Name and value become two entries however they were written: "--ads=failed"
                     // is handed on as "--ads" and "failed". The value is not checked here.
                     o.serviceArgs.push_back(name);
                     if (value) o.serviceArgs.push_back(v);
                     return true;
                   }});
    }
    return r;
  }();
  return rules;
}

// Names must match in full, so a shortened option such as "--head" gives nullptr and ends as an
// unknown option.
const Rule* FindRule(std::string_view name) {
  for (const Rule& rule : Rules()) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  // Holds views of the rule table's names and of a literal, not of `args`.
  std::vector<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only an argument that starts with two dashes is split, and at its first '=': "--trace=a=b"
    // has the value "a=b", while "-h=1" stays whole and is unknown. Without '=' the position is
    // npos, and substr then takes the whole argument as the name.
    const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, eq);
    const Rule* rule = FindRule(name);
    if (rule == nullptr) {
      error = "unknown option '" + name + "' (see --help)";
      return false;
    }
    // -h and --help are one option.
    const std::string_view key = rule->name == "-h" ? "--help" : rule->name;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
      error = "option '" + name + "' is given twice";
      return false;
    }
    seen.push_back(key);
    std::string value;
    // The one option whose value may be left out: it is the next argument
    // only when that is no option.
    const bool optionalValue = rule->name == "--autoplay";
    // "--autoplay greedy" uses up the next argument. In "--autoplay --headless" the dash leaves
    // that argument for the next turn of the loop, and the value stays empty.
    if (optionalValue && eq == std::string::npos && i + 1 < args.size() &&
        args[i + 1].rfind("-", 0) != 0) {
      value = args[++i];
    } else if (eq != std::string::npos) {
      if (!rule->takesValue && !optionalValue) {
        error = "option '" + name + "' takes no value";
        return false;
      }
      value = a.substr(eq + 1);
    } else if (rule->takesValue) {
      if (i + 1 >= args.size()) {
        error = "option '" + name + "' needs a value";
        return false;
      }
      // Taken whatever it starts with, so "--seconds -1" reaches ReadSeconds and gets its message.
      // Moving `i` on keeps the value from being read as an option itself.
      value = args[++i];
    }
    if (!rule->apply(o, value, error)) return false;
  }
  return CheckTogether(o, error);
}

std::string ControlsText() {
  return "controls: hold the left mouse button (or a finger) to drive, let go to brake; "
         "F11 full screen; close the window to quit";
}

bool FpsUnlimitedFromEnvironment() {
  const char* value = std::getenv("TOWLINE_FPS_UNLIMITED");
  // The null test has to come first, since a string_view must not be made from a null pointer. An
  // empty variable counts as unset.
  return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
}

std::string UsageText() {
  // A raw string, so line breaks and quotes print as laid out here. It is not derived from the
  // rule table: a new or changed option has to be written in both places.
  return R"(usage: towline [options]

Runs the game in a window when a display is there, headless otherwise.
In a window: hold the left mouse button (or a finger) to drive, let go to
brake; F11 switches full screen; closing the window quits. Headless with
none of --seconds, --frames or --script it plays a short demonstration
(hold, release, tap) and prints what happened.

Options (a value follows its option or comes after '=': --frames=30):
  -h, --help                 show this text
  --check-data               check every scene, prefab, asset and string the
                             game ships and end: status 0, or the first
                             fault as "towline: <file>: <path>: <reason>"
  --headless                 run without a window (default: a window when
                             there is a display)
  --script FILE              replay an input script (default: none), a JSON
                             array of steps in time order, each
                             {"t": s, "do": "down|up|tap|pause|resume|focus_lost|focus_gained|offline|online|quit", "x": px, "y": px, "finger": 0-9}
                             (t required, at most 86400; x, y on the
                             1080 x 1920 screen, default its centre;
                             finger default 0)
  --trace FILE               write a trace, one JSON object per line
                             (default: none; see docs/trace.md)
  --seconds S                stop after S seconds of game time, S > 0
                             (default: no limit)
  --frames N                 stop after N frames, N >= 1 (default: no limit)
                             With neither, a script run ends one second after
                             its last step has been applied.
  --seed N                   seed of the random generator (default 1)
  --data-dir DIR             keep the stored progress in DIR (default:
                             $XDG_DATA_HOME/towline, else
                             ~/.local/share/towline)
  --scene N|NAME             start in scene N of assets/build.json, or the
                             scene of that file name (default: the boot
                             scene, which loads the game scene)
  --clock TIME               start the wall clock at TIME, ISO 8601 UTC such
                             as 2026-01-01T00:00:00Z; it then runs with the
                             game seconds (default: the system clock)
  --screenshot FILE          save the last frame as a PNG file and end the run
                             (default: none; needs a window; with neither
                             --frames nor --seconds the first frame is saved)
  --autoplay [careful|greedy]
                             the game plays itself, headless or in a window,
                             as a careful player (default) or a greedy one;
                             the clock defaults to 2026-01-01T00:00:00Z and
                             ads to finished
  --levels N                 end an autoplay run after N finished levels,
                             N >= 1 (default: no limit)
  --summary FILE             write an autoplay run's per-level figures and
                             totals as JSON at its end (default: none)
  --fps-unlimited            no frame-rate cap in a window (default: the
                             game's frame-rate target, 60; also
                             TOWLINE_FPS_UNLIMITED=1)
  --ads finished|skipped|failed|offline
                             the outcome of every ad (default: asked on a
                             stand-in panel in a window, finished headless)
  --offline                  no internet: connection checks fail (default:
                             online)
  --remote-settings FILE     a remote game-settings document (default: none)
  --remote-settings-delay S  deliver it after S seconds (default 0)
)";
}

}  // namespace towline::app
