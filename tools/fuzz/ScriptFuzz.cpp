// libFuzzer target: any bytes as an input script. A parse either fails with
// a reason or gives steps a run can replay: in time order, within the run's
// time limit, at finite positions, with a real finger.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/runner/InputScript.h"
#include "tools/fuzz/FuzzSeeds.h"

namespace {

using towline::app::ScriptStep;

bool Replayable(const std::vector<ScriptStep>& steps) {
  double previous = 0.0;
  for (const ScriptStep& step : steps) {
    if (!(step.t >= previous && step.t <= towline::app::kMaxScriptSeconds)) return false;
    if (!std::isfinite(step.x) || !std::isfinite(step.y) || step.finger < 0) return false;
    previous = step.t;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string step = R"({"t": 0.5, "do": "tap", "x": 10, "y": 20, "finger": 1})";
  fuzz::WriteSeeds(
      *argc, *argv,
      {
          {"deep-steps", fuzz::Nest("[", step, "]", 10000)},
          {"deep-x", R"([{"t": 0, "do": "down", "x": )" + fuzz::Nest("[", "1", "]", 300) + "}]"},
          {"deep-objects", "[" + fuzz::Nest(R"({"t": )", "0", "}", 5000) + "]"},
          {"many-steps", "[" + fuzz::Nest(step + ",", step, "", 300) + "]"},
      });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  std::string error;
  if (!towline::app::ParseInputScript(text, 800.0f, 600.0f, steps, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!Replayable(steps)) std::abort();
  return 0;
}
