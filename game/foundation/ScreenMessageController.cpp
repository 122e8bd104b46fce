/*
 * Shows timed debug lines and a frame rate on screen, and measures tagged spans of real time. The
 * lists and the debug flag sit in one service per context, shared by the static operations and the
 * component; Awake copies the component's setting into the flag, and until then messages and
 * markers are dropped. ScreenLog adds a line and a tween that later removes it, and OnGUI draws
 * what the list still holds. Stopping a marker ends in ScreenLog, so its result shows as a bold
 * line among the others.
 */
#include "game/foundation/ScreenMessageController.h"

#include <algorithm>
#include <cmath>

#include "engine/data/SceneManager.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/Statics.h"

namespace towline {
namespace {

using Blocks = std::vector<std::shared_ptr<ScreenMessageBlock>>;
using Markers = std::vector<std::shared_ptr<TimeDecorator>>;

constexpr std::size_t kMaxBlocks = 12;  // more than this: the oldest goes first
constexpr float kBlockSeconds = 6.0f;
constexpr float kMarkerLifetime = 20.0f;

struct OverlayStatics : engine::Service {
  explicit OverlayStatics(engine::Context&) {}
  bool _showDebug = false;
  // Shared so the tweens that drop entries hold them weakly.
  std::shared_ptr<Blocks> _logMessages = std::make_shared<Blocks>();
  std::shared_ptr<Markers> _activeTimeDecorators = std::make_shared<Markers>();
};

// Removes an entry by address. The pointer is only compared, never followed, and with no match or
// with the list itself gone nothing happens.
template <class T>
void Drop(const std::weak_ptr<std::vector<std::shared_ptr<T>>>& list, const T* entry) {
  if (auto l = list.lock()) {
    std::erase_if(*l, [entry](const std::shared_ptr<T>& e) { return e.get() == entry; });
  }
}

}  // namespace

// Leaves the timeout tween paused, so the lifetime does not run until Start plays it. The start
// time is set already here, so ElapsedMilliseconds has a base even when Start is not called.
void TimeDecorator::Init(engine::Context& context, std::string tag, engine::Color color,
                         float lifetime, std::function<void()> onCleared) {
  tag_ = std::move(tag);
  color_ = color;
  startTime_ = context.time().realtimeSinceStartup();
  const std::string line = "Decorator " + tag_ + " timeout and clear";
  engine::Sequence sequence = engine::TweenManager::Of(context).MakeSequence();
  sequence.AppendInterval(lifetime);
  // The tween belongs to this context's manager, so it never runs after it.
  sequence.AppendCallback([&context, line] { DebugX::ColorMessage(context, line); });
  sequence.SetPaused(true);
  if (onCleared) sequence.OnComplete(std::move(onCleared));
  _destroyTween = sequence;
}

// Needs Init first, which makes the tween played here. The start time is taken again, so the time
// between the two calls does not count.
void TimeDecorator::Start(engine::Context& context) {
  startTime_ = context.time().realtimeSinceStartup();
  _destroyTween.Play();
}

long long TimeDecorator::ElapsedMilliseconds(engine::Context& context) const {
  return std::llround((context.time().realtimeSinceStartup() - startTime_) * 1000.0);
}

bool ScreenMessageController::ShowDebug(engine::Context& context) {
  return context.Get<OverlayStatics>()._showDebug;
}

std::vector<ScreenMessageBlock> ScreenMessageController::LogMessages(engine::Context& context) {
  std::vector<ScreenMessageBlock> out;
  for (const auto& b : *context.Get<OverlayStatics>()._logMessages) out.push_back(*b);
  return out;
}

std::size_t ScreenMessageController::ActiveTimeDecorators(engine::Context& context) {
  return context.Get<OverlayStatics>()._activeTimeDecorators->size();
}

void ScreenMessageController::ScreenLog(engine::Context& context, const std::string& message,
                                        std::optional<engine::Color> color, bool bold) {
  OverlayStatics& s = context.Get<OverlayStatics>();
  if (!s._showDebug) {
    return;
  }
  auto block =
      std::make_shared<ScreenMessageBlock>(message, color.value_or(engine::Color::White()), bold);
  Blocks& blocks = *s._logMessages;
  // Tested before the new block goes in, so the list settles at 13: with 12 held nothing is erased
  // and the push makes 13; with 13 held one goes and one comes.
  if (blocks.size() > kMaxBlocks) {
    blocks.erase(blocks.begin());
  }
  blocks.push_back(block);
  std::weak_ptr<Blocks> list = s._logMessages;
  engine::Sequence sequence = engine::TweenManager::Of(context).MakeSequence();
  sequence.AppendInterval(kBlockSeconds);
  sequence.AppendCallback([list, entry = block.get()] { Drop(list, entry); });
}

void ScreenMessageController::StartTimeDecorator(engine::Context& context, const std::string& tag,
                                                 std::optional<engine::Color> color) {
  OverlayStatics& s = context.Get<OverlayStatics>();
  if (!s._showDebug) {
    return;
  }
  auto marker = std::make_shared<TimeDecorator>();
  s._activeTimeDecorators->push_back(marker);
  std::weak_ptr<Markers> list = s._activeTimeDecorators;
  // The marker holds this tween, so the callback takes a bare pointer: a shared one would let the
  // tween keep its own marker alive.
  marker->Init(context, tag, color.value_or(engine::Color::Cyan()), kMarkerLifetime,
               [list, entry = marker.get()] { Drop(list, entry); });
}

void ScreenMessageController::StopTimeDecorator(engine::Context& context, const std::string& tag) {
  OverlayStatics& s = context.Get<OverlayStatics>();
  if (!s._showDebug) {
    return;
  }
  Markers& markers = *s._activeTimeDecorators;
  // Tags need not be unique: of two markers with the same tag, the one started first is found and
  // stopped first.
  const auto it = std::find_if(markers.begin(), markers.end(),
                               [&tag](const auto& m) { return m->Tag() == tag; });
  if (it == markers.end()) {
    DebugX::ColorMessage(context, "Decorator " + tag + " not found!", engine::Color::Yellow());
    return;
  }
  // A shared copy, because the marker leaves the list below while its colour is still to be read
  // for the log line.
  const std::shared_ptr<TimeDecorator> marker = *it;
  const long long elapsed = marker->ElapsedMilliseconds(context);
  marker->DestroyTween().Kill(true);
  Drop(std::weak_ptr<Markers>(s._activeTimeDecorators), marker.get());
  ScreenLog(context, "Event " + tag + ". Time: " + std::to_string(elapsed) + " ms",
            marker->DecoratorColor(), true);
}

void ScreenMessageController::ScreenLog(const std::string& message,
                                        std::optional<engine::Color> color, bool bold) {
  OnRunning("ScreenMessageController::ScreenLog",
            [&](engine::Context& c) { ScreenLog(c, message, color, bold); });
}
void ScreenMessageController::StartTimeDecorator(const std::string& tag,
                                                 std::optional<engine::Color> color) {
  OnRunning("ScreenMessageController::StartTimeDecorator",
            [&](engine::Context& c) { StartTimeDecorator(c, tag, color); });
}
void ScreenMessageController::StopTimeDecorator(const std::string& tag) {
  OnRunning("ScreenMessageController::StopTimeDecorator",
            [&](engine::Context& c) { StopTimeDecorator(c, tag); });
}
bool ScreenMessageController::ShowDebug() {
  return OnRunning("ScreenMessageController::ShowDebug",
                   [](engine::Context& c) { return ShowDebug(c); });
}
std::vector<ScreenMessageBlock> ScreenMessageController::LogMessages() {
  return OnRunning("ScreenMessageController::LogMessages",
                   [](engine::Context& c) { return LogMessages(c); });
}
std::size_t ScreenMessageController::ActiveTimeDecorators() {
  return OnRunning("ScreenMessageController::ActiveTimeDecorators",
                   [](engine::Context& c) { return ActiveTimeDecorators(c); });
}

// Each Awake writes the flag, so the latest controller to wake decides for the whole context.
// OnGUI looks at the component's own showDebug instead.
void ScreenMessageController::Awake() {
  engine::Context& context = Ctx();
  context.Get<OverlayStatics>()._showDebug = showDebug;
  if (showGUI) {
    style.textColor = engine::Color::White();
    style.fontSize = 32;
    style.fontStyle = engine::FontStyle::Bold;
  }
  context.Get<engine::SceneManager>().DontDestroyOnLoad(gameObject());
  engine::Application& app = context.app();
  app.sleepTimeout = -1;
  app.orientation = engine::ScreenOrientation::Portrait;
  app.targetFrameRate = 30;
}

// Counts frames and publishes the total once a second of delta time has built up: at 0.04 s a
// frame, about 25. The counter stays 0 until then, and the timer restarts from 0, not from the
// excess over 1.
void ScreenMessageController::Update() {
  if (!showGUI) {
    return;
  }
  ++accumulator;
  timer += Ctx().time().deltaTime();
  if (timer >= 1.0f) {
    counter = accumulator;
    accumulator = 0;
    timer = 0.0f;
  }
}

void ScreenMessageController::OnGUI() {
  if (!showGUI) {
    return;
  }
  engine::Gui& gui = Ctx().Get<engine::Gui>();
  gui.Label(engine::Rect(10, 10, 100, 34), "FPS: " + std::to_string(counter), style);
  if (showDebug) {
    // Drawn from a copy, whose shared pointers keep each block alive through the loop whatever
    // happens to the list meanwhile.
    const Blocks blocks = *Ctx().Get<OverlayStatics>()._logMessages;
    // Rows are 50 apart, so the last of 13 lines is at 60 + 12 * 50 = 660.
    float y = 60.0f;
    for (const auto& block : blocks) {
      if (!block) continue;
      engine::GuiStyle line;
      line.textColor = block->Color;
      line.fontSize = 32;
      line.fontStyle = block->Bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
      gui.Label(engine::Rect(10, y, 300, 34), block->Message, line);
      y += 50.0f;
    }
  }
  const float width = static_cast<float>(gui.screenWidth());
  // The caption names what a press will do. It and the new time scale are both read from _isPaused
  // before the flip: a press while running sets 0, the next one 1.
  if (gui.Button(engine::Rect(width - 200, 20, 200, 100), _isPaused ? "Play" : "Pause", style)) {
    Ctx().time().SetTimeScale(_isPaused ? 1.0f : 0.0f);
    _isPaused = !_isPaused;
  }
}

}  // namespace towline
