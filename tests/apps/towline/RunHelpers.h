// Runs of the game on the drive scene, and reading their traces.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/SceneManager.h"

namespace towline::app::testing {

using Records = std::vector<nlohmann::json>;

inline int DriveSceneIndex() {
  engine::Context probe;
  probe.log().SetStderr(false);
  return probe.Get<engine::SceneManager>().SceneIndexOf("drive");
}

// The default settings document with `change` made to its gameplay
// settings, written into `dir` for --remote-settings; its path.
inline std::string SettingsFile(const std::filesystem::path& dir,
                                const std::function<void(nlohmann::json&)>& change) {
  std::ifstream in(engine::DefaultAssetRoot() / "settings/game.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  change(doc["gameplaySettings"]);
  const std::filesystem::path path = dir / "settings.json";
  std::ofstream(path) << doc.dump();
  return path.string();
}

// The default document without the golden crusher's offer, for runs of a
// plain crusher.
inline std::string PlainCrusherSettings(const std::filesystem::path& dir) {
  return SettingsFile(dir, [](nlohmann::json& g) { g["goldenCrusher"] = false; });
}

// Every record of a trace file, in order.
inline Records ReadTrace(const std::string& path) {
  Records all;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
  return all;
}

// The records of events named `ev`.
inline Records Events(const Records& all, const std::string& ev) {
  Records out;
  for (const auto& r : all) {
    if (r["ev"] == ev) out.push_back(r);
  }
  return out;
}

// The error-level lines of a run's log, less the notices the game writes at
// that level by design (the shop's start, the offline income's settings).
inline std::vector<std::string> ErrorLines(const std::string& log) {
  static const char* const kNotices[] = {
      "[error] Initialize shop base",
      "[error] GenerationInterval: ", "[error] GenerationDuration: "};
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[error]", 0) != 0) continue;
    bool notice = false;
    for (const char* n : kNotices) notice = notice || line.rfind(n, 0) == 0;
    if (!notice) out.push_back(line);
  }
  return out;
}

// The last truck sample at or before time `t` (samples come only on change).
inline std::optional<nlohmann::json> TruckAt(const Records& all, double t) {
  std::optional<nlohmann::json> last;
  for (const auto& r : all) {
    if (r["ev"] != "truck") continue;
    if (r["t"].get<double>() > t + 1e-9) break;
    last = r;
  }
  return last;
}

inline double SpeedAt(const Records& all, double t) {
  const auto s = TruckAt(all, t);
  return s ? (*s)["speed"].get<double>() : 0.0;
}

// The time of the first truck sample at or after `from` whose speed meets
// `test`, or -1.
template <class F>
double FirstTime(const Records& all, double from, F&& test) {
  for (const auto& r : all) {
    if (r["ev"] != "truck" || r["t"].get<double>() < from - 1e-9) continue;
    if (test(r["speed"].get<double>())) return r["t"].get<double>();
  }
  return -1.0;
}

}  // namespace towline::app::testing
