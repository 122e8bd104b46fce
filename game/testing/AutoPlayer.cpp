#include "game/testing/AutoPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/Upgradable.h"
#include "game/interface/UpgradeButton.h"
#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/GameController.h"
#include "game/levels/GiftBox.h"
#include "game/levels/RedLight.h"
#include "game/truck/CarsStack.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/PlayerController.h"

namespace towline {
namespace {

constexpr int kFinger = 0;
// A finger needs a frame between two actions for the input to apply them.
constexpr double kActionGap = 1.0 / 30.0;
// How often the level's road objects are looked for again (besides each
// level start and each change of road): they are placed when the level
// spawns, so this only catches late ones, and a look walks every object.
constexpr double kRoadScanPeriod = 3.0;
// Braking takes a tenth of a second: the truck lifts this far ahead of where
// it should stand, plus what it covers while braking.
constexpr float kStandLead = 0.4f;
constexpr float kBrakeSeconds = 0.06f;
// A target this far behind the truck has been passed.
constexpr float kPassedBehind = 2.0f;
// A stop whose ring has not started after this long standing is given up.
constexpr double kRingWait = 0.8;
// A tapped button still there after this long did not take.
constexpr double kTapTakes = 1.0;
// A held finger that has not moved the truck for this long is lifted.
constexpr double kStillPress = 0.5;
// Red light and traffic: the stretch of road ahead that is watched.
constexpr float kLightStopGap = 6.0f;
constexpr float kLightWatch = 12.0f;
constexpr float kTrafficWatch = 14.0f;
constexpr float kTrafficLane = 4.5f;
// A traffic car this far off the road and closing on it is waited for.
constexpr float kTrafficReach = 24.0f;
// A crossing this close ahead is one the truck is already on.
constexpr float kTrafficOnCrossing = 2.5f;
// A traffic car this close to the road's line is on it: it crosses there.
constexpr float kOnRoad = 1.5f;
// Crossings learnt this close together are one.
constexpr float kCrossingMerge = 6.0f;
// The truck stops this far short of a crossing, outside the traffic lane.
constexpr float kCrossingStop = 9.0f;
constexpr float kCrossingWatchAhead = 4.0f;

enum class Role { None, Video, Free, Exit };

struct NamedRole {
  std::string_view name;
  Role role;
};

// What each button offers, as its label tells a player.
constexpr std::array<NamedRole, 11> kRoles = {{
    {"Select", Role::Video},
    {"Video Claim", Role::Video},
    {"Accept With Video", Role::Video},
    {"Free", Role::Video},
    {"Take", Role::Video},
    {"Accept", Role::Free},
    {"Claim", Role::Free},
    {"Pay", Role::Exit},
    {"No Thanks", Role::Exit},
    {"Decline", Role::Exit},
    {"Confirm", Role::Exit},
}};

Role RoleOf(std::string_view name) {
  for (const NamedRole& r : kRoles) {
    if (r.name == name) return r.role;
  }
  return Role::None;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Screens that belong to driving: none of them asks for a choice.
bool InPlayScreen(std::string_view name) {
  return name == "Gameplay Screen" || name == "Touch Surface" || name == "Tap Tutorial" ||
         name == "Crusher Screen" || EndsWith(name, "Timer");
}

engine::Vector2 ScreenCentre(engine::Context& context) {
  const auto& screen = context.Get<engine::Screen>();
  return {static_cast<float>(screen.width()) * 0.5f, static_cast<float>(screen.height()) * 0.5f};
}

}  // namespace

bool ParseAutoplayStyle(std::string_view name, AutoplayStyle& style) {
  if (name == "careful") {
    style = AutoplayStyle::Careful;
    return true;
  }
  if (name == "greedy") {
    style = AutoplayStyle::Greedy;
    return true;
  }
  return false;
}

AutoPlayer::AutoPlayer(engine::Context& context, AutoplayPolicy policy)
    : context_(context), policy_(policy) {
  readerId_ = context.Get<RunEvents>().Subscribe([this](const RunEvent& e) { Read(e); });
}

AutoPlayer::~AutoPlayer() {
  if (auto* events = context_.Find<RunEvents>()) events->Unsubscribe(readerId_);
}

double AutoPlayer::Now() const { return context_.time().unscaledTime(); }

void AutoPlayer::Read(const RunEvent& e) {
  if (e.name == "screen") {
    const std::string_view name = e.Text("name");
    // A screen that changed answered the last tap.
    lastTapped_ = 0;
    if (e.Bool("shown")) {
      shown_.emplace(name);
    } else if (auto it = shown_.find(name); it != shown_.end()) {
      shown_.erase(it);
    }
    if (name == "Crusher Screen" && e.Bool("shown")) {
      crusherShown_ = Now();
      crusherPressed_ = false;
    }
    if (name == "Touch Surface") surfaceHidden_ = !e.Bool("shown");
    if (name == "Tap Tutorial") tutorial_ = e.Bool("shown") ? Tutorial::Lift : Tutorial::None;
    if (name == "Touch Surface" && !e.Bool("shown") && tutorial_ == Tutorial::Lift)
      tutorial_ = Tutorial::Wait;
    if (name == "Touch Surface" && e.Bool("shown") && tutorial_ == Tutorial::Wait)
      tutorial_ = Tutorial::Press;
  } else if (e.name == "ring") {
    const double fill = e.Number("fill");
    ringFilling_ = fill <= 0.0;
    if (fill > 0.0) ringEnded_ = Now();
  } else if (e.name == "level_load") {
    upgraded_.clear();
  } else if (e.name == "level_start") {
    OnLevelStart();
  } else if (e.name == "level_end") {
    playing_ = false;
  }
}

void AutoPlayer::OnLevelStart() {
  playing_ = true;
  targets_.clear();
  trafficSide_.clear();
  crossings_.clear();
  meanPrice_ = 0;
  done_.clear();
  refused_.clear();
  measuredOn_ = {};
  standingAt_ = 0;
  standSince_ = -1.0;
  ringFilling_ = false;
  lastScan_ = -1.0;
  crusherShown_ = -1.0;
}

PlayerController* AutoPlayer::Truck() {
  if (PlayerController* truck = truck_.Get(); truck != nullptr && truck->IsAlive()) return truck;
  if (GameController* game = GameController::s_Instance(context_)) {
    truck_ = game->playerController;
  } else {
    truck_ = context_.FindObjectOfType<PlayerController>();
  }
  return truck_.Get();
}

void AutoPlayer::Step() {
  if (context_.Get<engine::Input>().pendingCount() > 0) return;
  if (lastAction_ >= 0.0 && Now() - lastAction_ < kActionGap) return;
  if (TapChoice()) return;
  if (TapUpgrade()) return;
  PlayerController* truck = Truck();
  if (truck == nullptr) return;
  Drive(*truck);
}

// ---- buttons ----

bool AutoPlayer::AnyScreen(std::string_view suffix) const {
  return std::any_of(shown_.begin(), shown_.end(),
                     [suffix](const std::string& name) { return EndsWith(name, suffix); });
}

bool AutoPlayer::PanelOpen() const {
  return std::any_of(shown_.begin(), shown_.end(),
                     [](const std::string& name) { return !InPlayScreen(name); });
}

bool AutoPlayer::Reachable(const engine::Button& button, engine::Vector2& at) const {
  if (!button.IsInteractable()) return false;
  const auto* rect = button.GetComponent<engine::RectTransform>();
  if (rect == nullptr || rect->rootCanvas() == nullptr) return false;
  at = rect->ScreenRect().center();
  const auto& screen = context_.Get<engine::Screen>();
  if (at.x < 0.0f || at.y < 0.0f || at.x > static_cast<float>(screen.width()) ||
      at.y > static_cast<float>(screen.height())) {
    return false;
  }
  engine::GameObject* top = context_.Get<engine::EventSystem>().TopmostAt(at);
  return engine::EventSystem::HandlerOf<engine::IPointerClickHandler>(top) == &button.gameObject();
}

engine::Button* AutoPlayer::PickButton() const {
  engine::Button* best = nullptr;
  int bestRank = 0;
  for (engine::Button* button : context_.FindObjectsOfType<engine::Button>()) {
    const Role role = RoleOf(button->gameObject().name());
    if (role == Role::None || refused_.count(button->GetInstanceID()) > 0) continue;
    if (role == Role::Video && !policy_.videosPay) continue;
    engine::Vector2 at;
    if (!Reachable(*button, at)) continue;
    const int rank = role == Role::Video ? 3 : role == Role::Free ? 2 : 1;
    if (rank > bestRank) {
      best = button;
      bestRank = rank;
    }
  }
  return best;
}

bool AutoPlayer::TapChoice() {
  if (!PanelOpen()) {
    choiceOpen_ = false;
    return false;
  }
  if (lastScan_ >= 0.0 && Now() - lastScan_ < kActionGap * 3.0) return false;
  lastScan_ = Now();
  engine::Button* button = PickButton();
  choiceOpen_ = button != nullptr;
  if (button == nullptr) {
    ForgetClosedScreens();
    return false;
  }
  const std::uint64_t id = button->GetInstanceID();
  if (id == lastTapped_ && Now() - lastTapAt_ > kTapTakes) {
    refused_.insert(id);
    return false;
  }
  if (id == lastTapped_ && Now() - lastTapAt_ <= kTapTakes) return false;
  if (down_) {
    // Lift now, tap at the next step.
    Up();
    lastScan_ = -1.0;
    return true;
  }
  engine::Vector2 at;
  Reachable(*button, at);
  lastTapped_ = id;
  lastTapAt_ = Now();
  Tap(at);
  return true;
}

// A screen hidden with its parent reports nothing: one no longer found
// active is closed.
void AutoPlayer::ForgetClosedScreens() {
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (!InPlayScreen(*it) && context_.FindObject(*it) == nullptr) {
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
}

bool AutoPlayer::TapUpgrade() {
  if (playing_ || !AnyScreen("Start Screen")) return false;
  PlayerController* truck = Truck();
  const int wallet = truck != nullptr ? truck->GlobalMoneyCount() : 0;
  for (UpgradeButton* upgrade : context_.FindObjectsOfType<UpgradeButton>()) {
    engine::Button* button = upgrade->SelfButton.Get();
    const Upgradable* target = upgrade->TargetUpgrade.Get();
    if (button == nullptr || target == nullptr || target->CurrentPrice() > wallet) continue;
    if (upgraded_.count(button->GetInstanceID()) > 0) continue;
    engine::Vector2 at;
    if (!Reachable(*button, at)) continue;
    upgraded_.insert(button->GetInstanceID());
    Tap(at);
    return true;
  }
  return false;
}

// ---- driving ----

float AutoPlayer::RoadDistance(engine::Spline& spline, const engine::Vector3& world) const {
  return spline.PercentToDistance(spline.GetNearestPercent(world));
}

bool AutoPlayer::WantsCar(PlayerController& truck, const engine::GameObject& object) const {
  const auto* car = object.GetComponent<CollectableCar>();
  if (car == nullptr || car->Taken() || car->IsForbid()) return false;
  if (car->IsRv() && !policy_.videosPay) return false;
  if (const CarsStack* stack = truck._carsStack.Get(); stack != nullptr && stack->IsFull())
    return false;
  return policy_.style == AutoplayStyle::Careful || car->Price() >= meanPrice_;
}

void AutoPlayer::ScanRoad(PlayerController& truck) {
  engine::SplineFollower* follower = truck.Drive()._splineController.Get();
  engine::Spline* spline = follower != nullptr ? follower->spline.Get() : nullptr;
  if (spline == nullptr) return;
  targets_.clear();
  const engine::Transform& own = truck.transform();
  auto add = [&](engine::Component& c, Kind kind) {
    if (done_.count(c.gameObject().GetInstanceID()) > 0) return;
    // The truck's own parts (a carrier's car, the towed stack) are no stops.
    if (c.transform().IsChildOf(own) || &c.transform() == &own) return;
    targets_.push_back({engine::Ref<engine::GameObject>(c.gameObject()), kind,
                        RoadDistance(*spline, c.transform().position())});
  };
  int sum = 0;
  int count = 0;
  for (CollectableCar* car : context_.FindObjectsOfType<CollectableCar>()) {
    if (car->Taken()) continue;
    if (!car->IsForbid()) {
      sum += car->Price();
      ++count;
    }
    add(*car, Kind::Car);
  }
  if (count > 0 && meanPrice_ == 0) meanPrice_ = sum / count;
  for (auto* t : context_.FindObjectsOfType<BarrierPassTrigger>()) add(*t, Kind::Stand);
  for (auto* t : context_.FindObjectsOfType<GiftBox>()) add(*t, Kind::Stand);
  for (auto* t : context_.FindObjectsOfType<NPCPickupTrigger>()) add(*t, Kind::Stand);
  for (auto* t : context_.FindObjectsOfType<NPCDropTrigger>()) add(*t, Kind::Stand);
  std::stable_sort(targets_.begin(), targets_.end(),
                   [](const Target& a, const Target& b) { return a.distance < b.distance; });
  lights_.clear();
  for (Semafor* light : context_.FindObjectsOfType<Semafor>())
    lights_.push_back({engine::Ref<engine::GameObject>(light->gameObject()), Kind::Stand,
                       RoadDistance(*spline, light->transform().position())});
  traffic_.clear();
  for (DynamicObstacle* car : context_.FindObjectsOfType<DynamicObstacle>())
    traffic_.emplace_back(car);
  measuredOn_ = engine::Ref<engine::Spline>(spline);
  measuredVersion_ = spline->Version();
}

bool AutoPlayer::LightRedAhead(PlayerController& truck, float pos) {
  const float gapWanted = kLightStopGap + truck.Speed() * kBrakeSeconds;
  for (const Target& light : lights_) {
    engine::GameObject* object = light.object.Get();
    if (object == nullptr) continue;
    const float gap = light.distance - pos;
    if (gap < kLightStopGap * 0.5f || gap > kLightWatch) continue;
    const Semafor* semafor = object->GetComponent<Semafor>();
    engine::Animator* animator = semafor != nullptr ? semafor->semaforAnimator.Get() : nullptr;
    if (animator == nullptr || !animator->HasParameter("isGreen")) continue;
    if (!animator->GetBool("isGreen") && gap <= gapWanted + 1.0f) return true;
  }
  return false;
}

// Traffic, as a player learns it: where cars have crossed the road is a
// crossing; the truck waits short of a crossing ahead while a moving car
// near it closes on the road or is on it, and short of any car on the road
// just ahead. Once on a crossing it drives on.
bool AutoPlayer::TrafficAhead(PlayerController& truck, float pos) {
  engine::Spline* spline = measuredOn_.Get();
  if (spline == nullptr) return false;
  const engine::Vector3 at = truck.transform().position();
  const float lead = truck.Speed() * kBrakeSeconds;
  bool danger = false;
  for (const engine::Ref<DynamicObstacle>& ref : traffic_) {
    const DynamicObstacle* car = ref.Get();
    if (car == nullptr) continue;
    const std::uint64_t id = car->GetInstanceID();
    if (!car->gameObject().activeInHierarchy() || !car->IsMove()) {
      trafficSide_.erase(id);
      continue;
    }
    const engine::Vector3 p = car->transform().position();
    if (engine::math::Distance(p, at) > kTrafficWatch + kTrafficReach) continue;
    engine::Vector3 nearest;
    const float percent = spline->GetNearestPercent(p, &nearest);
    const float along = spline->PercentToDistance(percent);
    const float side = engine::math::Distance(p, nearest);
    const auto last = trafficSide_.find(id);
    const bool closing = last != trafficSide_.end() && side < last->second - 1e-3f;
    trafficSide_[id] = side;
    if (side < kOnRoad) LearnCrossing(along);
    // A car on the road ahead, wherever it crosses.
    const float gap = along - pos;
    if (side < kTrafficLane && gap > kCrossingStop && gap < kTrafficWatch) danger = true;
    for (const float crossing : crossings_) {
      const float before = crossing - pos;
      if (before <= kTrafficOnCrossing || before > kCrossingStop + lead + kCrossingWatchAhead)
        continue;
      const engine::Vector3 point = spline->EvaluatePosition(spline->DistanceToPercent(crossing));
      const float toCrossing = engine::math::Distance(p, point);
      if (toCrossing < kTrafficLane || (closing && toCrossing < kTrafficReach)) {
        // Braking is near enough instant: wait until the stop line is reached.
        if (before <= kCrossingStop + lead + kStandLead) danger = true;
      }
    }
  }
  return danger;
}

void AutoPlayer::LearnCrossing(float along) {
  for (const float known : crossings_) {
    if (std::abs(known - along) < kCrossingMerge) return;
  }
  crossings_.push_back(along);
}

bool AutoPlayer::WantsHold(PlayerController& truck) {
  // The first press on a start screen starts the level and drives.
  if (!playing_ && !choiceOpen_ && AnyScreen("Start Screen")) return true;
  // A finger busy with a screen's buttons does not drive.
  if (choiceOpen_) return false;
  if (!playing_ || surfaceHidden_ || AnyScreen("Finish Screen")) return false;
  // The tutorial asks for a lift, hides the surface while its car is
  // hooked, and asks for a press again when the surface is back.
  if (tutorial_ == Tutorial::Lift) {
    if (!down_) tutorial_ = Tutorial::Wait;
    return false;
  }
  if (tutorial_ == Tutorial::Wait) return false;
  if (AnyScreen("Crusher Screen")) return crusherPressed_ || Now() - crusherShown_ > 0.2;
  engine::SplineFollower* follower = truck.Drive()._splineController.Get();
  if (follower == nullptr) return true;
  engine::Spline* measured = measuredOn_.Get();
  if (measured != follower->spline.Get() || lastRoadScan_ < 0.0 ||
      Now() - lastRoadScan_ > kRoadScanPeriod ||
      (measured != nullptr && measured->Version() != measuredVersion_)) {
    lastRoadScan_ = Now();
    ScanRoad(truck);
  }
  const float pos = follower->AbsolutePosition();
  if (standingAt_ != 0) {
    if (truck.IsMove() || standSince_ < 0.0) standSince_ = Now();
    const bool ringDone = ringEnded_ > standSince_ && !ringFilling_;
    const bool gaveUp =
        !ringFilling_ && ringEnded_ <= standSince_ && Now() - standSince_ > kRingWait;
    if (ringFilling_ || PanelOpen() || (!ringDone && !gaveUp)) return false;
    done_.insert(standingAt_);
    standingAt_ = 0;
  }
  for (const Target& target : targets_) {
    engine::GameObject* object = target.object.Get();
    if (object == nullptr) continue;
    const std::uint64_t id = object->GetInstanceID();
    if (done_.count(id) > 0) continue;
    const float gap = target.distance - pos;
    if (gap < -kPassedBehind) {
      done_.insert(id);
      continue;
    }
    if (target.kind == Kind::Car && !WantsCar(truck, *object)) continue;
    if (gap > kStandLead + truck.Speed() * kBrakeSeconds) break;
    standingAt_ = id;
    standSince_ = Now();
    return false;
  }
  return !LightRedAhead(truck, pos) && !TrafficAhead(truck, pos);
}

void AutoPlayer::Drive(PlayerController& truck) {
  if (AnyScreen("Crusher Screen") && !crusherPressed_ && down_) {
    // The press answers a finger put down on its screen.
    Up();
    return;
  }
  bool hold = WantsHold(truck);
  // A press the truck did not answer (it came while driving was not
  // allowed) is lifted and made again, as a player taps a stuck screen.
  if (hold && down_ && playing_ && !truck.IsMove() && !AnyScreen("Crusher Screen")) {
    if (stillSince_ < 0.0) stillSince_ = Now();
    if (Now() - stillSince_ > kStillPress) hold = false;
  } else {
    stillSince_ = -1.0;
  }
  if (hold && !down_) {
    if (AnyScreen("Crusher Screen")) crusherPressed_ = true;
    Down(ScreenCentre(context_));
  } else if (!hold && down_) {
    Up();
  }
}

// ---- the finger ----

void AutoPlayer::Down(engine::Vector2 at) {
  context_.Get<engine::Input>().PointerDown(kFinger, at);
  fingerAt_ = at;
  down_ = true;
  lastAction_ = Now();
}

void AutoPlayer::Up() {
  context_.Get<engine::Input>().PointerUp(kFinger, fingerAt_);
  down_ = false;
  lastAction_ = Now();
}

void AutoPlayer::Tap(engine::Vector2 at) {
  auto& input = context_.Get<engine::Input>();
  input.PointerDown(kFinger, at);
  input.PointerUp(kFinger, at);
  down_ = false;
  lastAction_ = Now();
}

}  // namespace towline
