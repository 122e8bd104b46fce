// The debug overlay: a frame-rate counter, a Pause / Play button and an
// on-screen log of at most 13 lines, each shown for 6 seconds, drawn in the
// engine's debug GUI pass (headless nothing is drawn and the button takes
// scripted pointers). The log and the time markers are static: they live in
// the engine context and survive scene loads; the static operations take
// the context or, without one, resolve through the running context (see
// Statics.h).
//
// A time marker counts the real (unscaled) milliseconds from its start
// (StartTimeDecorator) to its stop; its 20-second timeout tween stays
// paused, as nothing plays it but the marker's own Start.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Gui.h"

namespace towline {

struct ScreenMessageBlock {
  ScreenMessageBlock(std::string message, engine::Color color, bool bold)
      : Message(std::move(message)), Color(color), Bold(bold) {}
  std::string Message;
  engine::Color Color;
  bool Bold = false;
};

class TimeDecorator {
 public:
  // `onCleared` runs when the timeout tween completes.
  void Init(engine::Context& context, std::string tag, engine::Color color, float lifetime,
            std::function<void()> onCleared = {});
  // Records the start time and plays the timeout tween.
  void Start(engine::Context& context);

  const std::string& Tag() const { return tag_; }
  engine::Color DecoratorColor() const { return color_; }
  // Real milliseconds since the start.
  long long ElapsedMilliseconds(engine::Context& context) const;
  engine::TweenRef& DestroyTween() { return _destroyTween; }

 private:
  std::string tag_;
  engine::Color color_;
  double startTime_ = 0.0;
  engine::TweenRef _destroyTween;
};

class ScreenMessageController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  static void ScreenLog(engine::Context& context, const std::string& message,
                        std::optional<engine::Color> color = std::nullopt, bool bold = false);
  static void StartTimeDecorator(engine::Context& context, const std::string& tag,
                                 std::optional<engine::Color> color = std::nullopt);
  static void StopTimeDecorator(engine::Context& context, const std::string& tag);

  // The static state of the context.
  static bool ShowDebug(engine::Context& context);
  static std::vector<ScreenMessageBlock> LogMessages(engine::Context& context);
  static std::size_t ActiveTimeDecorators(engine::Context& context);

  static void ScreenLog(const std::string& message,
                        std::optional<engine::Color> color = std::nullopt, bool bold = false);
  static void StartTimeDecorator(const std::string& tag,
                                 std::optional<engine::Color> color = std::nullopt);
  static void StopTimeDecorator(const std::string& tag);
  static bool ShowDebug();
  static std::vector<ScreenMessageBlock> LogMessages();
  static std::size_t ActiveTimeDecorators();

  bool IsPaused() const { return _isPaused; }
  int Counter() const { return counter; }

  void Awake() override;
  void Update() override;
  void OnGUI() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("showGUI", showGUI);
    v.Field("showDebug", showDebug);
  }

  bool showGUI = true;
  bool showDebug = true;
  engine::GuiStyle style;

 private:
  bool _isPaused = false;
  int accumulator = 0;
  int counter = 0;
  float timer = 0.0f;
};

}  // namespace towline
