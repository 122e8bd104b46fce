// A player that plays by itself: it looks at what a player sees (the truck
// and its stack counter, the rings, the screens and their buttons, the road
// ahead: parked cars, toll barriers, gift boxes, passenger stops, crossing
// lights and traffic) and acts only as one finger would, through the input's
// pointer (holding to drive, lifting to brake, tapping buttons where they
// are drawn). It never calls into the game.
//
// - Driving: it holds, lifts when a car it wants stands beside the truck and
//   holds again once that car's ring has filled (or never started). Careful
//   stops for every car it can hook; greedy only for cars worth the stop
//   (at least the mean price of the cars the level shows). Both pass
//   forbidden cars and, when videos do not pay, VIP cars; a full stack
//   stops for nothing. It stands at toll barriers, gift boxes and passenger
//   stops until their ring has filled, brakes before a red crossing light,
//   waits short of a crossing (a place it has seen traffic cross) while a
//   traffic car closes on it and short of any traffic car on the road just
//   ahead, follows the tutorial's lift-and-press, presses again at the
//   crusher, and lifts and presses again when a held finger has not moved
//   the truck for half a second.
// - Buttons: on any screen or panel it taps the one its policy picks among
//   the buttons a finger can reach (drawn on top at their centre and
//   interactable): a video offer when videos pay, else a free reward, else
//   the way out (pay, no thanks, decline, confirm). A button that left its
//   screen open is passed over on that screen from then on. Before a level
//   it buys the upgrades it can afford, each one once per start screen.
// - Videos pay when the ads front's outcome is "finished" (`videosPay`).
//
// One `Step` before each frame: it reads the state left by the last frame and
// queues at most one pointer action. The same state gives the same action,
// so a run stays deterministic.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Spline;
}  // namespace engine

namespace towline {

class DynamicObstacle;
class PlayerController;
struct RunEvent;

enum class AutoplayStyle { Careful, Greedy };

struct AutoplayPolicy {
  AutoplayStyle style = AutoplayStyle::Careful;
  // Rewarded videos finish (the ads' outcome is "finished").
  bool videosPay = true;
};

// "careful" or "greedy"; false for any other name.
bool ParseAutoplayStyle(std::string_view name, AutoplayStyle& style);

class AutoPlayer {
 public:
  AutoPlayer(engine::Context& context, AutoplayPolicy policy);
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  // Looks at the game and queues at most one pointer action.
  void Step();

  bool FingerDown() const { return down_; }

 private:
  enum class Kind { Car, Stand };
  enum class Tutorial { None, Lift, Wait, Press };
  struct Target {
    engine::Ref<engine::GameObject> object;
    Kind kind = Kind::Car;
    float distance = 0.0f;
  };

  void Read(const RunEvent& e);
  void OnLevelStart();
  PlayerController* Truck();
  // Buttons: true when one was tapped (or the finger lifted for it).
  bool TapChoice();
  bool TapUpgrade();
  void ForgetClosedScreens();
  engine::Button* PickButton() const;
  bool Reachable(const engine::Button& button, engine::Vector2& at) const;
  // Driving.
  void Drive(PlayerController& truck);
  bool WantsHold(PlayerController& truck);
  void ScanRoad(PlayerController& truck);
  bool WantsCar(PlayerController& truck, const engine::GameObject& object) const;
  bool LightRedAhead(PlayerController& truck, float pos);
  bool TrafficAhead(PlayerController& truck, float pos);
  void LearnCrossing(float along);
  float RoadDistance(engine::Spline& spline, const engine::Vector3& world) const;
  bool AnyScreen(std::string_view suffix) const;
  bool PanelOpen() const;

  void Down(engine::Vector2 at);
  void Up();
  void Tap(engine::Vector2 at);
  double Now() const;

  engine::Context& context_;
  AutoplayPolicy policy_;
  std::uint64_t readerId_ = 0;
  std::set<std::string, std::less<>> shown_;
  bool down_ = false;
  engine::Vector2 fingerAt_{0.0f};
  bool playing_ = false;
  bool surfaceHidden_ = false;
  // The last look at the screens found a button to tap.
  bool choiceOpen_ = false;
  Tutorial tutorial_ = Tutorial::None;
  bool ringFilling_ = false;
  double ringEnded_ = -1.0;
  double lastAction_ = -1.0;
  double lastScan_ = -1.0;
  double crusherShown_ = -1.0;
  double stillSince_ = -1.0;
  bool crusherPressed_ = false;
  engine::Ref<PlayerController> truck_;
  // Road objects of this level in road order, with the truck's spline they
  // were measured on.
  std::vector<Target> targets_;
  std::vector<Target> lights_;
  std::vector<engine::Ref<DynamicObstacle>> traffic_;
  // Each moving traffic car's distance from the road at the last look.
  std::map<std::uint64_t, float> trafficSide_;
  // Road distances where traffic has been seen crossing this level.
  std::vector<float> crossings_;
  double lastRoadScan_ = -1.0;
  engine::Ref<engine::Spline> measuredOn_;
  std::uint64_t measuredVersion_ = 0;
  std::set<std::uint64_t> done_;
  // The target the truck stands at, and since when it stands there.
  std::uint64_t standingAt_ = 0;
  double standSince_ = -1.0;
  int meanPrice_ = 0;
  // Button objects whose tap left their screen open.
  std::set<std::uint64_t> refused_;
  std::uint64_t lastTapped_ = 0;
  double lastTapAt_ = -1.0;
  // Upgrade buttons tapped on this start screen.
  std::set<std::uint64_t> upgraded_;
};

}  // namespace towline
