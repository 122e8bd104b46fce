/*
 * Turns the drive's state into "truck" run events, and run events into readable text. Sample
 * compares the current values with the last reported set and publishes on a difference;
 * DriveNarration subscribes in its constructor, and Read folds the events into running values that
 * the "quit" event prints.
 */
#include "game/truck/DriveReport.h"

#include <algorithm>
#include <cstdio>

#include "game/truck/SplineMoveModule.h"

namespace towline {
namespace {

std::string Fixed(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

}  // namespace

void TruckReport::Sample(engine::Context& context, const SplineMoveModule& drive) {
  if (!RunEvents::Listening(context)) {
    last_.reset();
    return;
  }
  const engine::SplineFollower* follower = drive._splineController.Get();
  // Without a follower the position reads 0, while the other values still come from the drive.
  const Values now{drive.Speed(), follower != nullptr ? follower->AbsolutePosition() : 0.0f,
                   drive.TF(), drive.IsMove(), drive.IsAutoMove()};
  // An empty last_ equals no set of values, so the first sample after a reset is reported even if
  // nothing moved.
  if (last_ == now) return;
  last_ = now;
  RunEvents::Report(context, "truck",
                    {{"speed", now.speed},
                     {"pos", now.pos},
                     {"tf", now.tf},
                     {"isMove", now.isMove},
                     {"isAutoMove", now.isAutoMove}});
}

DriveNarration::DriveNarration(engine::Context& context) : context_(context) {
  id_ = context.Get<RunEvents>().Subscribe([this](const RunEvent& e) { Read(e); });
}

DriveNarration::~DriveNarration() {
  // The subscription captures `this`, so it has to end before the object does.
  if (RunEvents* events = context_.Find<RunEvents>()) events->Unsubscribe(id_);
}

void DriveNarration::Line(const std::string& line) {
  text_ += Fixed(context_.time().time()) + " s  " + line + "\n";
}

void DriveNarration::Read(const RunEvent& e) {
  if (e.name == "touch_down" || e.name == "touch_up") {
    Line("finger " + std::to_string(e.Int("finger")) + (e.name == "touch_down" ? " down" : " up"));
  } else if (e.name == "button_click") {
    Line("tap on " + std::string(e.Text("name")));
  } else if (e.name == "truck") {
    sawTruck_ = true;
    topSpeed_ = std::max(topSpeed_, e.Number("speed"));
    pos_ = e.Number("pos");
    const bool moving = e.Bool("isMove");
    // Compared before moving_ is updated, so only a change writes a line; a first event with
    // isMove false writes none.
    if (moving != moving_) Line(moving ? "the truck drives off" : "the truck brakes");
    moving_ = moving;
  } else if (e.name == "quit") {
    const std::string frames = std::to_string(e.Int("frames"));
    text_ += sawTruck_ ? "top speed " + Fixed(topSpeed_) + ", distance driven " + Fixed(pos_) +
                             " m in " + frames + " frames\n"
                       : "no drive in this scene; ran " + frames + " frames\n";
  }
}

}  // namespace towline
