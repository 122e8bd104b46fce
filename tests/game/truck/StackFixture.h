// A towed stack on a truck object "S" of the test road, with a holder point,
// a counter for the core and tutorial modes and one for the bonus modes,
// side and front trigger volumes, the ads and analytics fronts, a level
// object as the cars' parent, and parked cars with contact triggers.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Localization.h"
#include "game/foundation/AdController.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/levels/BaseTrigger.h"
#include "game/truck/CarsStack.h"
#include "game/truck/TriggerModule.h"
#include "tests/game/truck/CarFixture.h"

namespace towline::testing {

// A "crash" analytics event reduced to the parts the tests compare.
struct Crash {
  std::string type;
  // Empty when the event carried the text "null" for its obstacle.
  std::optional<std::string> obstacle;
  int money = 0;
  bool operator==(const Crash&) const = default;
};

// Lets a failed comparison print readable crashes, such as side/gate/100.
inline std::ostream& operator<<(std::ostream& out, const Crash& c) {
  return out << c.type << "/" << c.obstacle.value_or("null") << "/" << c.money;
}

// Tests call MakeStack first, then Car to park a car and Hook to hand it over, and afterwards read
// what the stack did from events, relayed, added and Crashes.
class StackTestBase : public CarTestBase {
 protected:
  static constexpr const char* kFull = "FULL";
  static constexpr const char* kPulse = "Pulse";

  // The language text is loaded before any counter is made. The ads and analytics objects also
  // exist before the stack.
  StackTestBase() {
    std::string error;
    ctx.Get<engine::Localization>().LoadLanguage("en", R"({"Gameplay": {"Full": "FULL"}})", error);
    ads = &Make("ads").AddComponent<AdController>();
    analytics = &Make("analytics").AddComponent<AnalyticsEvents>();
    level = &Make("level");
  }

  // Call once per test, before Hook or Settings. The stack's parts are built first, then it is
  // configured, and the listeners come last.
  void MakeStack(bool carrier, int capacity = 10) {
    Built([&] {
      engine::GameObject& truck = Make("S");
      auto& follower = Follower(truck, 100.0f);
      stack = &truck.AddComponent<CarsStack>();
      stack->Controller = follower;
      stack->GenerateSkinOnStart = false;
      stack->_maxCount = capacity;
      holder = &Make("holder", &truck.transform()).transform();
      holder->SetLocalPosition({0.0f, 1.5f, -1.0f});
      coreCounter = &AddCounter("core counter", MechanicType::Core | MechanicType::Tutorial, truck);
      bonusCounter =
          &AddCounter("bonus counter", MechanicType::Bonus | MechanicType::MoneyShower, truck);
      stack->_counterGroup._counters = {*coreCounter, *bonusCounter};
      side = &Volume("side", truck);
      front = &Volume("front", truck);
    });
    stack->SetSettings(Settings(carrier));
    // Speed and level are passed as functions that read the fixture's fields, so a test can change
    // truckSpeed or levelNumber after the stack is made.
    stack->Init([this] { return truckSpeed; }, side, front, [this] { return levelNumber; }, false);
    stack->SetMechanicType(MechanicType::Core, false);
    stack->SetDefaultCarsParent(&level->transform());
    stack->DestroyCars(false);
    // Attached after DestroyCars, so nothing raised during setup ends up in events.
    stack->OnAddCar.Add([this](CollectableCar& car, int count) {
      events.push_back("add " + car.name() + ":" + std::to_string(count));
    });
    // Adds a mark if the car is still in the list when the event is raised. A plain "remove F:3"
    // therefore also shows that the car was taken out first.
    stack->OnRemoveCar.Add([this](CollectableCar& car, int count) {
      events.push_back("remove " + car.name() + ":" + std::to_string(count) +
                       (Listed(car) ? " (still listed)" : ""));
    });
    // Adds up the price changes the stack passes on; losses make it negative.
    stack->OnChangePrice.Add([this](int delta) { relayed += delta; });
    stack->OnGameOver.Add([this] { events.push_back("game over"); });
  }

  // Uses the holder, so it is valid only once MakeStack has created that.
  StackSettings Settings(bool carrier) {
    StackSettings settings;
    settings.canTakeOnCar = carrier;
    settings.holderPoint = holder;
    settings.length = 5.0f;
    return settings;
  }

  // Puts the text and its animation on a child object, which is also the counter's only text
  // object.
  StackCounter& AddCounter(const std::string& name, MechanicType type, engine::GameObject& truck) {
    engine::GameObject& object = Make(name, &truck.transform());
    auto& counter = object.AddComponent<StackCounter>();
    counter._type = type;
    engine::GameObject& text = Make("text", &object.transform());
    counter._tmpMoneyCount = text.AddComponent<engine::TextMesh>();
    auto& animation = text.AddComponent<engine::Animation>();
    // Nothing plays on its own, so a running clip was started by a call.
    animation.playAutomatically = false;
    animation.clip = Clip(kPulse);
    animation.AddClip(animation.clip, kPulse);
    animation.AddClip(Clip(StackCounter::kFullAnimation), StackCounter::kFullAnimation);
    counter._textAnimation = animation;
    counter.textObjects = {text};
    return counter;
  }

  // Makes a new clip on each call; the quarter-second length keeps waits short.
  static engine::ClipRef Clip(const std::string& name) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = 0.25f;
    return clip;
  }

  TriggerModule& Volume(const std::string& name, engine::GameObject& truck) {
    engine::GameObject& object = Make(name, &truck.transform());
    object.AddComponent<engine::BoxCollider>().isTrigger = true;
    return object.AddComponent<TriggerModule>();
  }

  // A parked car with a contact trigger; a name starting with "V" is a VIP.
  CollectableCar& Car(const std::string& name, int price, bool forbid = false) {
    // Filled inside the callback below, and needed afterwards for the map and the return value.
    CollectableCar* made = nullptr;
    Built([&] {
      CarSetup setup;
      setup.price = price;
      setup.forbid = forbid;
      setup.rv = name.starts_with("V");
      // Spaces the cars by how many exist already: the first is at 150, the second at 160, the
      // third at 170.
      setup.position = 150.0f + 10.0f * static_cast<float>(cars.size());
      made = &AddCar(setup, name);
      made->_length = 4.0f;
      made->OffsetFromConnectedCar = 0.5f;
      engine::GameObject& contact = Make("contact", &made->transform());
      contact.AddComponent<engine::BoxCollider>().isTrigger = true;
      made->Trigger = contact.AddComponent<BaseTrigger>();
    });
    // The map is keyed by name, so each car in a test needs its own; a repeated name would replace
    // the earlier entry.
    cars[name] = made;
    return *made;
  }

  // Hands the car to the stack; a VIP car's video plays out first.
  void Hook(const std::string& name) {
    CollectableCar& car = *cars.at(name);
    stack->AddCar(car, false, [this, name] { added.push_back(name); });
    // A VIP is listed only after its ad, so frames run until the car is in the list or the ad is
    // no longer in process. The limit of 20 keeps a car that is never taken from hanging the test.
    if (car.IsRv())
      host.RunUntil([&] { return Listed(car) || !ads->RewardInProcess(CarsStack::kVipAd); }, 20);
  }
  // Compares addresses, not names, so it answers for this very car.
  bool Listed(const CollectableCar& car) const {
    for (const auto& c : stack->CollectedList()) {
      if (c.Get() == &car) return true;
    }
    return false;
  }

  static std::vector<std::string> Names(const CarsStack::CarList& list) {
    std::vector<std::string> names;
    // A car destroyed while still listed shows as "(freed)" instead of being dereferenced.
    for (const auto& car : list) names.push_back(car ? car->name() : "(freed)");
    return names;
  }
  std::vector<int> Prices(const std::vector<std::string>& names) {
    std::vector<int> prices;
    for (const auto& name : names) prices.push_back(cars.at(name)->Price());
    return prices;
  }

  // Goes through all analytics sent so far, in order, and keeps the crashes, so earlier contacts
  // in the same test are included.
  std::vector<Crash> Crashes() {
    std::vector<Crash> out;
    for (const auto& sent : ctx.Get<engine::Analytics>().Sent()) {
      if (sent.event.name() != "crash") continue;
      const auto& s = sent.event.strings();
      Crash crash;
      crash.type = s.at(0).value_or("");
      if (s.at(1) != "null") crash.obstacle = s.at(1);
      // An event without an amount gives -1, which cannot be mistaken for a real loss of 0.
      crash.money = sent.event.ints().at(1).value_or(-1);
      out.push_back(crash);
    }
    return out;
  }
  engine::Ads& backend() { return ctx.Get<engine::Ads>(); }

  AdController* ads = nullptr;
  AnalyticsEvents* analytics = nullptr;
  engine::GameObject* level = nullptr;
  CarsStack* stack = nullptr;
  engine::Transform* holder = nullptr;
  StackCounter* coreCounter = nullptr;
  StackCounter* bonusCounter = nullptr;
  TriggerModule* side = nullptr;
  TriggerModule* front = nullptr;
  // Holds references rather than plain pointers, so a test can tell that a car has been destroyed.
  std::map<std::string, engine::Ref<CollectableCar>> cars;  // empty once freed
  std::vector<std::string> added;                           // onAdd runs
  std::vector<std::string> events;                          // OnAddCar, OnRemoveCar, OnGameOver
  int relayed = 0;                                          // the stack's OnChangePrice
  float truckSpeed = 3.0f;
  int levelNumber = 4;
};

}  // namespace towline::testing
