#include "apps/runner/InputScript.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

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
      {"quit", ScriptAction::Quit},
  };
  return names;
}

bool Fail(std::string& error, std::size_t index, const std::string& what) {
  error = "step " + std::to_string(index) + ": " + what;
  return false;
}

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

bool ParseStep(const nlohmann::json& j, std::size_t index, float width, float height,
               ScriptStep& step, std::string& error) {
  if (!j.is_object()) {
    return Fail(error, index, "expected an object");
  }
  static const char* kKnown[] = {"t", "do", "x", "y", "finger"};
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
  double x = 0;
  double y = 0;
  double finger = 0;
  if (!ReadNumber(j, "t", 0.0, t) || t < 0.0) {
    return Fail(error, index, "\"t\" must be a number of seconds, 0 or more");
  }
  if (!ReadNumber(j, "x", width * 0.5, x) || !ReadNumber(j, "y", height * 0.5, y)) {
    return Fail(error, index, "\"x\" and \"y\" must be numbers");
  }
  if (!ReadNumber(j, "finger", 0.0, finger) || finger < 0.0 || finger > 9.0 ||
      finger != static_cast<double>(static_cast<int>(finger))) {
    return Fail(error, index, "\"finger\" must be a whole number from 0 to 9");
  }
  step.t = t;
  step.x = static_cast<float>(x);
  step.y = static_cast<float>(y);
  step.finger = static_cast<int>(finger);
  return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, float width, float height,
                      std::vector<ScriptStep>& steps, std::string& error) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!json.is_array()) {
    error = "expected an array of steps";
    return false;
  }
  std::vector<ScriptStep> parsed;
  for (std::size_t i = 0; i < json.size(); ++i) {
    ScriptStep step;
    if (!ParseStep(json[i], i, width, height, step, error)) {
      return false;
    }
    parsed.push_back(step);
  }
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.t < b.t; });
  steps = std::move(parsed);
  return true;
}

bool LoadInputScript(const std::string& path, float width, float height,
                     std::vector<ScriptStep>& steps, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!ParseInputScript(buffer.str(), width, height, steps, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

void ScriptPlayer::Advance(double now, const Sink& sink) {
  const auto ups = std::move(pendingUps_);
  pendingUps_.clear();
  for (const ScriptStep& up : ups) {
    sink(up);
  }
  // A tiny tolerance so a step at t = N frames of time lands on frame N.
  while (next_ < steps_.size() && steps_[next_].t <= now + 1e-9) {
    ScriptStep step = steps_[next_++];
    if (step.action == ScriptAction::Tap) {
      step.action = ScriptAction::Down;
      sink(step);
      ScriptStep up = step;
      up.action = ScriptAction::Up;
      pendingUps_.push_back(up);
      continue;
    }
    sink(step);
  }
}

bool ScriptPlayer::Finished() const { return next_ >= steps_.size() && pendingUps_.empty(); }

double ScriptPlayer::EndTime() const { return steps_.empty() ? 0.0 : steps_.back().t; }

}  // namespace towline::app
