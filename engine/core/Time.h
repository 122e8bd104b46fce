// Game time. Scaled time stops at a time scale of 0: no physics steps, no
// scaled waits or tweens. Inside a physics step `deltaTime()` reads the fixed
// step, as physics code expects.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // Scaled seconds since start, and the scaled length of this frame.
  double time() const { return time_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  // Real seconds since start (of frames run), and of this frame.
  double unscaledTime() const { return unscaledTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double realtimeSinceStartup() const { return unscaledTime_; }
  // Scaled time at the start of the current (or last) physics step.
  double fixedTime() const { return fixedTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds > 0.0f ? seconds : 0.02f; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  // A long frame counts as at most this much scaled time.
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
  std::int64_t frameCount() const { return frameCount_; }
  std::int64_t physicsStepCount() const { return physicsSteps_; }
  bool inFixedTimeStep() const { return inFixedStep_; }

 private:
  friend class Context;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double fixedTime_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1.0f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  std::int64_t frameCount_ = 0;
  std::int64_t physicsSteps_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
