// Input scripts for headless runs: a JSON array of steps
//   {"t": seconds, "do": "down" | "up" | "tap" | "pause" | "resume" |
//    "focus_lost" | "focus_gained" | "quit", "x": px, "y": px, "finger": n}
// with x, y in screen pixels (default the centre of the screen) and finger 0
// by default. A "tap" is a down and an up one frame apart. Steps are replayed
// in time order (ties keep file order) when the run's clock reaches them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace towline::app {

enum class ScriptAction { Down, Up, Tap, Pause, Resume, FocusLost, FocusGained, Quit };

struct ScriptStep {
  double t = 0.0;
  ScriptAction action = ScriptAction::Down;
  float x = 0.0f;
  float y = 0.0f;
  int finger = 0;
};

// Parses a script; on failure returns false with `error` naming the step
// ("step 3: unknown action 'jump'").
bool ParseInputScript(const std::string& text, float screenWidth, float screenHeight,
                      std::vector<ScriptStep>& steps, std::string& error);
bool LoadInputScript(const std::string& path, float screenWidth, float screenHeight,
                     std::vector<ScriptStep>& steps, std::string& error);

// Hands out the steps due at each frame. A tap's up comes on the frame after
// its down.
class ScriptPlayer {
 public:
  // Pointer steps arrive as Down or Up; the rest as they are.
  using Sink = std::function<void(const ScriptStep&)>;

  explicit ScriptPlayer(std::vector<ScriptStep> steps);

  // Delivers every step with t <= now, then the ups of taps delivered on the
  // previous call.
  void Advance(double now, const Sink& sink);
  bool Finished() const;
  // Time of the last step (0 for an empty script).
  double EndTime() const;

 private:
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  std::vector<ScriptStep> pendingUps_;
};

}  // namespace towline::app
