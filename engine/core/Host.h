// Hosts drive the frame loop. The headless host steps a fixed frame time
// (1/60 s by default, whatever frame rate the game asks for), so a run is
// deterministic for a given seed and input. Pause, focus and quit requests
// are raised at the next frame boundary; they do not lift held pointers. A
// stop signal (engine/core/StopSignal.h) is a quit request.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Context;

// Pause, focus and quit requests waiting for the next frame boundary, raised
// in the order they came; a quit ends the batch.
class HostRequests {
 public:
  void Pause(bool paused) { pending_.push_back({Kind::Pause, paused}); }
  void Focus(bool focused) { pending_.push_back({Kind::Focus, focused}); }
  void Quit() { pending_.push_back({Kind::Quit, true}); }
  // Raises what waits on `context`; true when a quit was raised.
  bool Raise(Context& context);

 private:
  enum class Kind { Pause, Focus, Quit };
  struct Request {
    Kind kind;
    bool value;
  };
  std::vector<Request> pending_;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual bool IsHeadless() const = 0;
  // Runs one frame (raising pending application events first).
  virtual void RunFrame() = 0;
  virtual bool Running() const = 0;
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(Context& context, double frameTime = 1.0 / 60.0);

  bool IsHeadless() const override { return true; }
  void RunFrame() override;
  bool Running() const override { return !stopped_; }

  void RunFrames(int count);
  // Runs whole frames until `seconds` of frame time have passed.
  void RunSeconds(double seconds);
  // Runs frames until `done` holds or `maxFrames` ran; true when it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000);

  void RequestPause(bool paused);
  void RequestFocus(bool focused);
  void RequestQuit();

  double FrameTime() const { return frameTime_; }
  void SetFrameTime(double seconds) { frameTime_ = seconds; }

 private:
  void RaisePending();

  Context& context_;
  double frameTime_;
  HostRequests requests_;
  bool stopped_ = false;
  bool signalled_ = false;
};

}  // namespace engine
