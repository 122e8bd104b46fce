/*
 * Steps the context by a fixed frame time and raises queued requests between frames. RunFrame
 * raises what waits, runs the frame, then raises a quit the app asked for during it. Once a quit
 * is raised, stopped_ stays set and the run loops end.
 */
#include "engine/core/Host.h"

#include "engine/core/Context.h"
#include "engine/core/StopSignal.h"

namespace engine {

bool HostRequests::Raise(Context& context) {
  // Requests made by callbacks land in the emptied list and wait for the next Raise.
  const auto pending = std::move(pending_);
  pending_.clear();
  for (const Request& r : pending) {
    switch (r.kind) {
      case Kind::Pause:
        context.RaiseApplicationPause(r.value);
        break;
      case Kind::Focus:
        context.RaiseApplicationFocus(r.value);
        break;
      case Kind::Quit:
        context.RaiseApplicationQuit();
        // Anything queued behind the quit is dropped with the local batch.
        return true;
    }
  }
  return false;
}

HeadlessHost::HeadlessHost(Context& context, double frameTime)
    : context_(context), frameTime_(frameTime) {
  context_.app().SetHeadless(true);
}

void HeadlessHost::RaisePending() {
  if (!stopped_ && !signalled_ && StopSignalReceived() != 0) {
    // Latched so one stop signal queues a single quit.
    signalled_ = true;
    requests_.Quit();
  }
  if (requests_.Raise(context_)) {
    stopped_ = true;
  }
}

void HeadlessHost::RunFrame() {
  RaisePending();
  if (stopped_) {
    return;
  }
  context_.Frame(frameTime_);
  if (context_.app().QuitRequested()) {
    RequestQuit();
    RaisePending();
  }
}

void HeadlessHost::RunFrames(int count) {
  for (int i = 0; i < count && !stopped_; ++i) {
    RunFrame();
  }
}

void HeadlessHost::RunSeconds(double seconds) {
  // Rounds to the nearest frame: 0.02 s at 1/60 is 1.2 frames, so one runs.
  const auto frames = static_cast<int>(seconds / frameTime_ + 0.5);
  RunFrames(frames);
}

bool HeadlessHost::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !stopped_; ++i) {
    if (done()) {
      return true;
    }
    RunFrame();
  }
  // Tests the result of the last frame, which the loop has not checked.
  return done();
}

void HeadlessHost::RequestPause(bool paused) { requests_.Pause(paused); }
void HeadlessHost::RequestFocus(bool focused) { requests_.Focus(focused); }
void HeadlessHost::RequestQuit() { requests_.Quit(); }

}  // namespace engine
