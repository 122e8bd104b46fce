// A whole truck built in code on the test road: the drive on a follower, the
// towed stack on the truck object with its counters and holder point, the
// side and front volumes, the left and right collect volumes, the tow ring,
// the level-money counter and a touch surface; wired as the game wires it
// (`SetTouch`, then `Init` on the road). Each of the truck's sounds taps its
// own haptic kind, so the taps tell which sound played and when.
#pragma once

#include <string>
#include <vector>

#include "engine/haptics/Haptics.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Sound.h"
#include "game/foundation/TarselGameSettings.h"
#include "game/interface/TouchController.h"
#include "game/truck/PlayerController.h"
#include "tests/game/truck/StackFixture.h"

namespace towline::testing {

class TruckTestBase : public StackTestBase {
 protected:
  static constexpr float kMaxSpeed = 10.0f;

  TruckTestBase() {
    TarselGameSettings::SetEnableTaptic(ctx, true, false);
    ctx.Get<engine::Haptics>().SetHapticsActive(true);
  }

  void MakeTruck(bool carrier = false, int capacity = 10) {
    Built([&] {
      engine::GameObject& object = Make("T");
      auto& follower = Follower(object, 0.0f);
      auto& jointComponent = object.AddComponent<engine::ConfigurableJoint>();
      truck = &object.AddComponent<PlayerController>();
      stack = &object.AddComponent<CarsStack>();
      stack->Controller = follower;
      stack->GenerateSkinOnStart = false;
      stack->_maxCount = capacity;
      holder = &Make("holder", &object.transform()).transform();
      coreCounter =
          &AddCounter("core counter", MechanicType::Core | MechanicType::Tutorial, object);
      bonusCounter =
          &AddCounter("bonus counter", MechanicType::Bonus | MechanicType::MoneyShower, object);
      stack->_counterGroup._counters = {*coreCounter, *bonusCounter};
      side = &Volume("side", object);
      front = &Volume("front", object);
      left = &Collect("left", object);
      right = &Collect("right", object);
      ring = &Ring(object);
      touch = &Make("touch").AddComponent<TouchController>();
      engine::GameObject& visual = Make("visual", &object.transform());
      truck->_moveModule._splineController = follower;
      truck->_moveModule._flyAwayLength = 20.0f;
      truck->_moveModule._flyAwayDuration = 0.5f;
      truck->_sideTriggerModule = side;
      truck->_frontTriggerModule = front;
      truck->_leftCollectTrigger = left;
      truck->_rightCollectTrigger = right;
      truck->_carsStack = stack;
      truck->_playerProgress = ring;
      truck->_visual = visual.transform();
      truck->_pivot = Make("pivot", &object.transform()).transform();
      truck->_basePlayer = object.transform();
      truck->joint = jointComponent;
      truck->jointCollider = object.AddComponent<engine::BoxCollider>();
      truck->backTrigger = Make("back", &object.transform()).transform();
      truck->soundTargetTrigger = Make("sound target", &object.transform()).transform();
      truck->popups = Make("popups", &object.transform()).transform();
      truck->allowAutoMove = allowAutoMove;
      truck->_visualModule._carsStack = stack;
      MoneyCounter(object);
      Sounds();
      OwnPlacement();
    });
    stack->SetSettings(Settings(carrier));
    truck->SetMaxSpeed(kMaxSpeed);
    truck->SetMaxCapacity(capacity, false);
    truck->SetTowSpeed(1.0f);
    if (skins != nullptr) {
      truck->_visualModule.PlayerSkins = engine::AssetRef<PlayerSkinsSO>("test/skins", skins);
      truck->LoadSkin();
      truck->UpdateSkin(0, 0, 0);
    }
    if (withPassengers) truck->interactionWithNpsModule.emplace();
    truck->SetTouch(touch);
    truck->Init(road, MechanicType::Core, &level->transform(), levelNumber, true);
    truck->OnLoadLevel(true);
    truck->OnRemoveCar.Add([this](int count) { Note("remove:" + std::to_string(count)); });
    truck->OnStopMove.Add([this] { Note("stop"); });
    truck->OnTruckBump.Add([this] { Note("bump"); });
    truck->OnTakeCar.Add([this] { Note("take"); });
  }

  // The truck's own placement of its parts, which a skin without flags keeps.
  void OwnPlacement() {
    left->transform().SetLocalPosition({-3.0f, 0.0f, 0.0f});
    right->transform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    right->transform().SetLocalScale(engine::Vector3(1.5f));
    front->transform().SetLocalPosition({0.0f, 0.0f, 2.9f});
    side->transform().SetLocalScale({5.0f, 2.0f, 4.0f});
    truck->backTrigger->SetLocalPosition({0.0f, 0.0f, -3.0f});
    truck->popups->SetLocalPosition({0.0f, 4.0f, 0.0f});
    truck->joint->anchor = engine::Vector3(0.0f, 1.0f, 0.0f);
    truck->jointCollider->center = engine::Vector3(0.0f, 0.2f, 0.0f);
    truck->moveSoundModule.moveSound =
        engine::AssetRef<engine::AudioClip>("truck/engine.wav", nullptr);
  }

  CarCollectTriggerModule& Collect(const std::string& name, engine::GameObject& object) {
    engine::GameObject& volume = Make(name, &object.transform());
    volume.AddComponent<engine::BoxCollider>().isTrigger = true;
    return volume.AddComponent<CarCollectTriggerModule>();
  }

  PlayerProgress& Ring(engine::GameObject& object) {
    engine::GameObject& ringObject = Make("ring", &object.transform());
    engine::GameObject& visual = Make("ring visual", &ringObject.transform());
    auto& progress = ringObject.AddComponent<PlayerProgress>();
    progress.progressbarModule.image = visual.AddComponent<engine::Image>();
    progress.visual = visual;
    return progress;
  }

  void MoneyCounter(engine::GameObject& object) {
    engine::GameObject& counterObject = Make("money counter", &object.transform());
    auto& counter = counterObject.AddComponent<PlayerMoneyCounter>();
    counter._type = MechanicType::Core | MechanicType::Tutorial;
    counter._tmpMoneyCount = counterObject.AddComponent<engine::TextMesh>();
    truck->_moneyModule._counterGroup._counters = {counter};
  }

  // Each sound taps a kind of its own.
  void Sounds() {
    for (SoundModule* quiet : {&truck->PickingCarSound, &truck->PassPaySound,
                               &truck->PassEndPaySound, &truck->PickingGiftSound}) {
      quiet->Taptic.tapticMode = TapticMode::None;
      quiet->Frequency = 0.25f;
    }
    truck->_crashSound.Taptic.tapticMode = TapticMode::Heavy;
    truck->PickupTrueCarSound.Taptic.tapticMode = TapticMode::Success;
    truck->PickupFalseCarSound.Taptic.tapticMode = TapticMode::Failure;
    truck->StartPickingCarSound.Taptic.tapticMode = TapticMode::Selection;
    truck->enterHummockSound.Taptic.tapticMode = TapticMode::Warning;
  }

  // The sounds played so far, by the taps they gave.
  std::vector<std::string> Sounded() {
    std::vector<std::string> out;
    for (const auto& tap : ctx.Get<engine::Haptics>().Taps()) out.push_back(SoundName(tap.type));
    return out;
  }
  static std::string SoundName(engine::HapticType type) {
    switch (type) {
      case engine::HapticType::HeavyImpact:
        return "crash";
      case engine::HapticType::Success:
        return "hooked";
      case engine::HapticType::Failure:
        return "forbidden hooked";
      case engine::HapticType::Selection:
        return "hooking";
      case engine::HapticType::Warning:
        return "bump";
      default:
        return "other";
    }
  }
  // An event, with the sounds played before it.
  void Note(const std::string& what) {
    const auto sounded = Sounded();
    truckLog.push_back(what + (sounded.empty() ? "" : " after " + sounded.back()));
  }

  // The car's own trigger, which the collect volumes know by its tag; a
  // towed car's goes off.
  engine::Collider& StaticCollider(CollectableCar& car) {
    car.gameObject().SetTag("StaticCar");
    return *car._selfTrigger;
  }
  void Meet(CollectableCar& car, CarCollectTriggerModule* volume = nullptr) {
    (volume != nullptr ? volume : left)->OnTriggerEnter(StaticCollider(car));
  }
  void Leave(CollectableCar& car, CarCollectTriggerModule* volume = nullptr) {
    (volume != nullptr ? volume : left)->OnTriggerExit(StaticCollider(car));
  }

  // The drive runs to a standstill: a stop's 0.1 s slow-down and a frame.
  void Settle() { Frames(12); }

  PlayerController* truck = nullptr;
  CarCollectTriggerModule* left = nullptr;
  CarCollectTriggerModule* right = nullptr;
  PlayerProgress* ring = nullptr;
  TouchController* touch = nullptr;
  bool allowAutoMove = true;
  bool withPassengers = false;     // the truck carries a passenger module
  PlayerSkinsSO* skins = nullptr;  // a catalogue: the skin is loaded at start-up
  std::vector<std::string> truckLog;
};

}  // namespace towline::testing
