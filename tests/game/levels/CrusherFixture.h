// A crusher built in code: the press with its animator (idle and press
// states, "interactable" scaling the 1 s press clip, its two events at 0.5 s
// and 1 s), its counter, a start point 10 m ahead, a press path 10 m beyond
// it, the crusher screen on a touch surface, the money counter, and parked
// cars on the test road.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/TextMesh.h"
#include "game/foundation/AdController.h"
#include "game/foundation/RunEvents.h"
#include "game/foundation/TarselGameSettings.h"
#include "game/levels/LevelsComponents.h"
#include "game/levels/Yardstick.h"
#include "tests/game/truck/CarFixture.h"

namespace towline::testing {

// Builds the press's state machine. Setting "pressing" leads from idle to press; the way back has
// no condition and waits for the clip to end. "interactable" multiplies the clip's speed, so at
// 0.5 the clip takes 2 s and its events come at 1 s and 2 s.
inline std::shared_ptr<engine::AnimatorController> PressAnimation() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "press";
  clip->length = 1.0f;
  engine::AnimationEvent closed;
  closed.time = 0.5f;
  // The events reach the controller by function name, so the names come from its own constants.
  closed.functionName = PressController::kEndPressEvent;
  engine::AnimationEvent ended;
  ended.time = 1.0f;
  ended.functionName = PressController::kEndPressAnimationEvent;
  clip->events = {closed, ended};
  auto c = std::make_shared<engine::AnimatorController>();
  auto param = [](std::string name, engine::AnimatorParameterType type) {
    engine::AnimatorParameter p;
    p.name = std::move(name);
    p.type = type;
    return p;
  };
  c->parameters = {param("speed", engine::AnimatorParameterType::Float),
                   param("interactable", engine::AnimatorParameterType::Float),
                   param("pressing", engine::AnimatorParameterType::Bool)};
  c->states = {{"idle", nullptr, 1.0f, ""}, {"press", clip, 1.0f, "interactable"}};
  engine::AnimatorTransition start;
  start.from = "idle";
  start.to = "press";
  start.conditions = {{"pressing", engine::ConditionMode::If, 0.0f}};
  engine::AnimatorTransition back;
  back.from = "press";
  back.to = "idle";
  back.hasExitTime = true;
  c->transitions = {start, back};
  return c;
}

// The constructor builds the objects, and Init, called by the test, connects them, which leaves
// room to change fields in between. `trace` takes the published press and crush events, while
// `log` takes the yardstick's own callbacks.
class CrusherFixture : public CarTestBase {
 protected:
  // Both are measured from the crusher, which stands at x = 5 without rotation: the start point is
  // at (5, 0, 10) in the world and the press point at (5, 0, 20).
  static constexpr float kStartZ = 10.0f;
  static constexpr float kPressZ = 20.0f;

  CrusherFixture() {
    RegisterLevelsComponents(ctx);
    TarselGameSettings::Init(ctx);
    // A press is written as "press", car, price and cars left, such as "press car0 100 2"; a crush
    // as "crush", cars and money, such as "crush 3 300". Tests compare these strings whole, so the
    // format is part of their expectations.
    ctx.Get<RunEvents>().Subscribe([this](const RunEvent& e) {
      if (e.name == "press") {
        trace.push_back("press " + std::string(e.Text("car")) + " " +
                        std::to_string(e.Int("price")) + " " + std::to_string(e.Int("left")));
      }
      if (e.name == "crush") {
        trace.push_back("crush " + std::to_string(e.Int("cars")) + " " +
                        std::to_string(e.Int("money")));
      }
    });
    Built([&] { Build(); });
    AdController::s_OnStartInterstitial(ctx).Add([this] { ++interstitials; });
  }

  void Build() {
    ads = &Make("ads").AddComponent<AdController>();
    engine::GameObject& crusher = Make("crusher");
    crusher.transform().SetPosition({5.0f, 0.0f, 0.0f});
    yardstick = &crusher.AddComponent<Yardstick>();
    engine::GameObject& pressObject = Make("press", &crusher.transform());
    animator = &pressObject.AddComponent<engine::Animator>();
    animator->controller = PressAnimation();
    press = &pressObject.AddComponent<PressController>();
    press->_selfAnimator = animator;
    press->PressingSound.Frequency = 1.0f;
    // Success marks the pressing taps that PressingTaps counts. The end press sound is set to None
    // below so that it does not add to them.
    press->PressingSound.Taptic = TapticModule{TapticMode::Success};
    engine::GameObject& counterObject = Make("counter", &pressObject.transform());
    counter = &counterObject.AddComponent<PressCounter>();
    counter->_tmpMoneyCount = counterObject.AddComponent<engine::TextMesh>();
    press->_pressCounter = counter;

    engine::GameObject& start = Make("start", &crusher.transform());
    start.transform().SetLocalPosition({0.0f, 0.0f, kStartZ});
    engine::GameObject& stackPath = Make("stack path", &crusher.transform());
    auto& path = stackPath.AddComponent<engine::TweenPath>();
    // The waypoint is local to the path object, which sits at the crusher's origin, so it moves
    // along with the crusher.
    path.waypoints = {{0.0f, 0.0f, kPressZ}};
    yardstick->_stackPath = stackPath.AddComponent<LocalWaypointPath>();
    yardstick->_startStackPosition = start.transform();
    yardstick->_press = press;
    yardstick->_virtualCamera = Make("camera", &crusher.transform());
    // Starts switched off, while the road sign below starts active, so a change to either one can
    // be seen.
    yardstick->_virtualCamera->SetActive(false);
    hidden = &Make("road sign", &crusher.transform());
    yardstick->_deactivateObjects = {hidden};
    yardstick->_endPressSound.Taptic = TapticModule{TapticMode::None};
    yardstick->_moveFirstCarOnGroundDuratiuon = 0.1f;
    // High speeds over short distances keep a run to few frames. A test that lowers them or
    // lengthens the path has to run more frames as well.
    yardstick->_speedMoveStackToStart = 100.0f;
    yardstick->_startSpeedCar = 100.0f;
    yardstick->_maxSpeedCar = 200.0f;

    touch = &Make("surface").AddComponent<TouchController>();
    engine::GameObject& screenObject = Make("crusher screen");
    screen = &screenObject.AddComponent<YardstickScreen>();
    screen->_touch = touch;
    // No wait before the screen shows, so a test need not run extra frames before it can press.
    screen->_activateDelay = 0.0f;
    screenObject.SetActive(false);
    money = &Make("money counter").AddComponent<GameplayMoneyCounter>();
  }

  // Call once per test, after any field changes. The screen is initialised before the yardstick
  // that is handed it, and the log's subscribers are added last.
  void Init() {
    screen->Init();
    yardstick->Init(money, screen);
    yardstick->OnStart.Add([this] { log.push_back("start"); });
    yardstick->OnAddMoney.Add(
        [this](int price) { log.push_back("paid " + std::to_string(price)); });
    yardstick->OnComplete.Add([this](bool win) {
      // The counter is read inside the callback, so the entry holds its text at the moment of
      // completion, whatever it shows later.
      log.push_back(std::string(win ? "won" : "lost") + " at " + CounterText());
    });
  }

  // Parked cars at 2, 8, 14 m ... on the road, farthest from the truck first.
  Yardstick::CarList Cars(const std::vector<CarSetup>& setups) {
    Yardstick::CarList cars;
    Built([&] {
      // Three setups start at 2 + 6 * 2 = 14 and step down to 8 and 2, so index 0 is the farthest.
      // With no setups the loop does not run and the list comes back empty.
      float position = 2.0f + 6.0f * static_cast<float>(setups.size() - 1);
      for (std::size_t i = 0; i < setups.size(); ++i) {
        CarSetup setup = setups[i];
        // Replaces whatever position the caller gave; the other fields of the setup are kept.
        setup.position = position;
        position -= 6.0f;
        cars.push_back(AddCar(setup, "car" + std::to_string(i)));
      }
    });
    // Gives the new cars a frame before the test hands them on.
    Frames(1);
    return cars;
  }

  std::string CounterText() const { return counter->_tmpMoneyCount->text; }
  int PressingTaps() { return ctx.Get<engine::Haptics>().Count(engine::HapticType::Success); }
  // Looks for the text anywhere in a captured message, whatever its level, so a short part may
  // match more than the intended line.
  bool Logged(const std::string& part) {
    for (const auto& e : ctx.log().Captured()) {
      if (e.message.find(part) != std::string::npos) return true;
    }
    return false;
  }

  AdController* ads = nullptr;
  Yardstick* yardstick = nullptr;
  engine::Animator* animator = nullptr;
  PressController* press = nullptr;
  PressCounter* counter = nullptr;
  engine::GameObject* hidden = nullptr;
  TouchController* touch = nullptr;
  YardstickScreen* screen = nullptr;
  GameplayMoneyCounter* money = nullptr;
  std::vector<std::string> trace;
  // Counts interstitial starts from the end of the constructor on.
  int interstitials = 0;
};

}  // namespace towline::testing
