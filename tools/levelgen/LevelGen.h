// Level sources expanded into scene files (the format is in docs/levels.md).
//
// A source lays out roads as segments from a start pose (the first road) or
// from a distance along an earlier road (a fork, joined to it by a spline
// connection), and places prefabs at distances along them. Expansion turns
// the segments into control points of Catmull-Rom splines, samples them the
// way the engine's splines do, and places every prefab on the sampled curve,
// so a distance in the source is the distance the game's followers measure.
//
// - A bad source throws SourceError naming the entry ("placements[3].at")
//   and the reason; the caller adds the file.
// - Output is deterministic: numbers are rounded (positions to millimetres,
//   angles to hundredths of a degree) and written in a fixed order, one
//   object a line.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace towline::levelgen {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RoadSummary {
  std::string name;
  float length = 0.0f;  // along the sampled spline
};

struct PlacementSummary {
  std::string name;
  std::string road;
  float at = 0.0f;
  engine::Vector3 position{0.0f};
};

struct Level {
  OrderedJson scene;
  std::vector<RoadSummary> roads;
  std::vector<PlacementSummary> placements;
};

// Expands one source; prefabs and materials are looked up under `assetRoot`.
Level Expand(const Json& source, const std::filesystem::path& assetRoot);

// The scene as file text.
std::string SceneText(const OrderedJson& scene);

// Every source under <root>/levels-src expanded into <root>/levels. With
// `check` nothing is written: a level that would change, one that is missing
// and one without a source are faults. Each fault is one line
// "<file>: <entry>: <reason>" (files named "assets/..."); true when none.
bool GenerateAll(const std::filesystem::path& root, bool check, std::vector<std::string>& faults);

}  // namespace towline::levelgen
