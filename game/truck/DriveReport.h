// The drive in the run's events, and the account of a drive read from them.
//
// - `TruckReport` reports "truck" (speed m/s, pos metres along the road,
//   tf share 0-1 of the road, isMove, isAutoMove) when one of them changed
//   since its last report. The component holding a drive calls it once at the
//   end of every frame (after every update, tween, follower and routine), so
//   a sample shows the frame's final state. While no one reads the run's
//   events it does nothing and forgets its last sample, so a reader that
//   comes later gets the state at its first frame.
// - `DriveNarration` reads the run's events and tells a person what
//   happened, one line per thing with the game time ("0.52 s  the truck
//   drives off"): fingers down and up, taps on buttons, the truck driving
//   off and braking; at "quit" the top speed, the distance driven and the
//   frames run (or that no truck drove).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Context.h"
#include "game/foundation/RunEvents.h"

namespace towline {

class SplineMoveModule;

class TruckReport {
 public:
  void Sample(engine::Context& context, const SplineMoveModule& drive);

 private:
  struct Values {
    float speed;
    float pos;
    float tf;
    bool isMove;
    bool isAutoMove;
    bool operator==(const Values&) const = default;
  };
  std::optional<Values> last_;
};

class DriveNarration {
 public:
  // Reads the events of `context` from now on; it must not outlive it.
  explicit DriveNarration(engine::Context& context);
  ~DriveNarration();
  DriveNarration(const DriveNarration&) = delete;
  DriveNarration& operator=(const DriveNarration&) = delete;

  // Every line so far, each ending in a newline.
  const std::string& Text() const { return text_; }

 private:
  void Read(const RunEvent& e);
  void Line(const std::string& line);

  engine::Context& context_;
  RunEvents::Id id_;
  std::string text_;
  bool sawTruck_ = false;
  bool moving_ = false;
  double topSpeed_ = 0.0;
  double pos_ = 0.0;
};

}  // namespace towline
