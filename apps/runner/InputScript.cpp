/*
 * Turns the JSON text of an input script into checked steps and replays them against the run's
 * clock. Loading reads the file and passes its text to the parser, which checks each step by
 * itself and then its time against the step before. The player walks the resulting list with one
 * forward index, so it hands out each step once and relies on the time order the parser has
 * checked.
 */
#include "apps/runner/InputScript.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/data/Files.h"

namespace towline::app {

namespace {

const std::map<std::string, ScriptAction>& ActionNames() {
  static const std::map<std::string, ScriptAction> names = {
      {"down", ScriptAction::Down},
      {"up", ScriptAction::Up},
      {"tap", ScriptAction::Tap},
      {"pause", ScriptAction::Pause},
      {"resume", ScriptAction::Resume},
      {"focus_lost", ScriptAction::FocusLost},
      {"focus_gained", ScriptAction::FocusGained},
      {"offline", ScriptAction::Offline},
      {"online", ScriptAction::Online},
      {"quit", ScriptAction::Quit},
      {"kill", ScriptAction::Kill},
  };
  return names;
}

// Returns false so that a check can set the error and leave in one statement. The index counts
// from 0: the second step of the array is "step 1".
bool Fail(std::string& error, std::size_t index, const std::string& what) {
  error = "step " + std::to_string(index) + ": " + what;
  return false;
}

// A missing key is no failure and gives `fallback`; false means the key holds something other than
// a finite number.
bool ReadNumber(const nlohmann::json& step, const char* key, double fallback, double& out) {
  const auto it = step.find(key);
  if (it == step.end()) {
    out = fallback;
    return true;
  }
  if (!it->is_number()) {
    return false;
  }
  out = it->get<double>();
  return std::isfinite(out);
}

// A position kept as a float: a number past the float range would be
// infinity there.
bool ReadCoordinate(const nlohmann::json& step, const char* key, double fallback, float& out) {
  double value = 0;
  // The range is checked on the double, before the cast: 1e39 is finite as a double but lies above
  // the float maximum of about 3.4e38.
  if (!ReadNumber(step, key, fallback, value) ||
      std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    return false;
  }
  out = static_cast<float>(value);
  return true;
}

bool ParseStep(const nlohmann::json& j, std::size_t index, float width, float height,
               ScriptStep& step, std::string& error) {
  if (!j.is_object()) {
    return Fail(error, index, "expected an object");
  }
  static const char* kKnown[] = {"t", "do", "x", "y", "finger"};
  // A misspelt key such as "fingr" fails here instead of quietly leaving the finger at its
  // default.
  for (const auto& [key, value] : j.items()) {
    if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown)) {
      return Fail(error, index, "unknown field '" + key + "'");
    }
  }
  const auto action = j.find("do");
  if (action == j.end() || !action->is_string()) {
    return Fail(error, index, "\"do\" must be a string");
  }
  const auto named = ActionNames().find(action->get<std::string>());
  if (named == ActionNames().end()) {
    return Fail(error, index, "unknown action '" + action->get<std::string>() + "'");
  }
  step.action = named->second;
  double t = 0;
  double finger = 0;
  // Checked apart from the range, because ReadNumber would turn a missing "t" into its fallback 0.
  if (!j.contains("t")) {
    return Fail(error, index, "\"t\" is missing");
  }
  if (!ReadNumber(j, "t", 0.0, t) || t < 0.0 || t > kMaxScriptSeconds) {
    return Fail(error, index,
                "\"t\" must be a number of seconds from 0 to " +
                    std::to_string(static_cast<int>(kMaxScriptSeconds)));
  }
  if (!ReadCoordinate(j, "x", width * 0.5, step.x) ||
      !ReadCoordinate(j, "y", height * 0.5, step.y)) {
    return Fail(error, index, "\"x\" and \"y\" must be numbers in the float range");
  }
  // The range tests come first, so the cast to int sees only 0 to 9. 2.0 passes; 2.5 is cut to 2,
  // differs and fails.
  if (!ReadNumber(j, "finger", 0.0, finger) || finger < 0.0 || finger > 9.0 ||
      finger != static_cast<double>(static_cast<int>(finger))) {
    return Fail(error, index, "\"finger\" must be a whole number from 0 to 9");
  }
  step.t = t;
  step.finger = static_cast<int>(finger);
  return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, float width, float height,
                      std::vector<ScriptStep>& steps, std::string& error) {
  nlohmann::json json;
  if (!engine::ParseJsonText(text, json, error)) return false;
  if (!json.is_array()) {
    error = "expected an array of steps";
    return false;
  }
  // Steps gather in a local list, so a failure at a later step leaves the caller's `steps` as it
  // was.
  std::vector<ScriptStep> parsed;
  parsed.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    ScriptStep step;
    if (!ParseStep(json[i], i, width, height, step, error)) {
      return false;
    }
    // Equal times pass: 0, 1, 1 is good, while 0, 2, 1 fails at step 2.
    if (!parsed.empty() && step.t < parsed.back().t) {
      return Fail(error, i, "\"t\" comes before the previous step's (steps go in time order)");
    }
    parsed.push_back(step);
  }
  steps = std::move(parsed);
  return true;
}

bool LoadInputScript(const std::string& path, float width, float height,
                     std::vector<ScriptStep>& steps, std::string& error) {
  std::string text;
  return engine::ReadFileText(path, engine::kDocumentSizeLimit, text, error) &&
         ParseInputScript(text, width, height, steps, error);
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

void ScriptPlayer::Advance(double now, const Sink& sink) {
  // A tiny tolerance so a step at t = N frames of time lands on frame N.
  while (next_ < steps_.size() && steps_[next_].t <= now + 1e-9) {
    // A copy, since a tap's action is rewritten below. The index moves on before the sink runs, so
    // Remaining no longer counts this step when the sink is called.
    ScriptStep step = steps_[next_++];
    if (step.action != ScriptAction::Tap) {
      sink(step);
      continue;
    }
    // The input gives a finger one phase a frame, so the up waits a frame.
    step.action = ScriptAction::Down;
    sink(step);
    step.action = ScriptAction::Up;
    sink(step);
  }
}

bool ScriptPlayer::Finished() const { return next_ >= steps_.size(); }

// The last step is also the latest one, given the time order of a parsed script.
double ScriptPlayer::EndTime() const { return steps_.empty() ? 0.0 : steps_.back().t; }

}  // namespace towline::app
