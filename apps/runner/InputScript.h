// Input scripts for headless runs: a JSON array of steps
//   {"t": seconds, "do": "down" | "up" | "tap" | "pause" | "resume" |
//    "focus_lost" | "focus_gained" | "offline" | "online" | "quit" | "kill",
//    "x": px, "y": px, "finger": n}
// with x, y in screen pixels (default the centre of the screen) and finger 0
// by default. A "tap" is a down and an up one frame apart; "offline" and
// "online" switch the run's connection from then on; "kill" ends the process
// at once with SIGKILL, saving nothing (the trace written so far is kept), as
// a player's device may kill the game. Every step has its
// "t", at most kMaxScriptSeconds (so a script without a run limit ends), and
// steps come in time order (equal times keep file order); they are replayed
// when the run's clock reaches them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace towline::app {

// The latest time a step may have: a day.
inline constexpr double kMaxScriptSeconds = 86400.0;

enum class ScriptAction {
  Down,
  Up,
  Tap,
  Pause,
  Resume,
  FocusLost,
  FocusGained,
  Offline,
  Online,
  Quit,
  Kill
};

struct ScriptStep {
  double t = 0.0;
  ScriptAction action = ScriptAction::Down;
  float x = 0.0f;
  float y = 0.0f;
  int finger = 0;
};

// Parses a script; on failure returns false with `error` naming the step
// ("step 3: unknown action 'jump'"). Load's errors do not name the file:
// the caller does, once.
bool ParseInputScript(const std::string& text, float screenWidth, float screenHeight,
                      std::vector<ScriptStep>& steps, std::string& error);
bool LoadInputScript(const std::string& path, float screenWidth, float screenHeight,
                     std::vector<ScriptStep>& steps, std::string& error);

// Hands out the steps due at each frame. A tap is handed out as its down
// and its up at once: the input applies the up a frame after the down.
class ScriptPlayer {
 public:
  // Pointer steps arrive as Down or Up; the rest as they are.
  using Sink = std::function<void(const ScriptStep&)>;

  explicit ScriptPlayer(std::vector<ScriptStep> steps);

  // Delivers every step with t <= now, in order.
  void Advance(double now, const Sink& sink);
  bool Finished() const;
  // Time of the last step (0 for an empty script).
  double EndTime() const;
  // Steps not handed out yet.
  std::size_t Remaining() const { return steps_.size() - next_; }

 private:
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
};

}  // namespace towline::app
