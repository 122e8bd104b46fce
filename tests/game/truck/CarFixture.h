// Parked cars on the test road, built in code with every part the car reads,
// and look templates made from JSON prefabs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/TextMesh.h"
#include "game/truck/CollectableCar.h"
#include "tests/game/truck/RoadTest.h"

namespace towline::testing {

// Builds complete parked cars in code, so tests can set price, kind, place and looks without a
// scene asset. A CarSetup describes the car, Look and Group make the look templates it can choose
// from, and AddCar turns the setup into objects and wires their parts together. MakeCar does this
// in a creation batch of its own; a test that needs the car created along with other objects opens
// the batch itself and calls AddCar inside it.
struct CarSetup {
  int price = 0;
  bool forbid = false;
  bool rv = false;
  float position = 0.0f;
  std::vector<SkinGroup> groups;
  SkinGroup rvGroup;
};

class CarTestBase : public RoadTestBase {
 protected:
  // A look template named `name` with chain length `length`, gap `offset`.
  engine::AssetRef<engine::Prefab> Look(const std::string& name, float length = 4.0f,
                                        float offset = 0.5f, float height = 0.5f) {
    // One object with a single CarSkin component. Its name is the look's name, which a test can
    // read back from the car's current skin: Look("C") shows up as "C(Clone)".
    engine::Json doc = {{"objects",
                         {{{"id", 1},
                           {"name", name},
                           {"components",
                            {{{"$type", "CarSkin"},
                              {"_length", length},
                              {"_offset", offset},
                              {"height", height}}}}}}}};
    const std::string path = "test/" + name + ".json";
    prefabs.push_back(
        std::make_unique<engine::Prefab>(ctx.Get<engine::AssetRegistry>(), path, doc));
    // The reference takes a plain pointer; the fixture's prefabs list keeps the ownership.
    return engine::AssetRef<engine::Prefab>(path, prefabs.back().get());
  }
  // The start price is the lowest price that takes this group: with groups at 0 and 500, a car
  // priced 600 gets a look from the second.
  SkinGroup Group(int start, std::vector<engine::AssetRef<engine::Prefab>> looks) {
    SkinGroup g;
    g._startPrice = start;
    g._carSkins = std::move(looks);
    return g;
  }

  // The pointer carries the car out of the lambda, since AddCar has to run inside the batch that
  // Built holds.
  CollectableCar& MakeCar(const CarSetup& setup, const std::string& name = "car") {
    CollectableCar* made = nullptr;
    Built([&] { made = &AddCar(setup, name); });
    return *made;
  }

  // The car's objects; the caller holds a creation batch.
  CollectableCar& AddCar(const CarSetup& setup, const std::string& name,
                         engine::Transform* parent = nullptr) {
    engine::GameObject& object = Make(name, parent);
    auto& follower = Follower(object, setup.position);
    auto& body = object.AddComponent<engine::RigidBody>();
    // The follower places a parked car, so physics must neither move it nor let it fall. Push
    // reverses both settings.
    body.isKinematic = true;
    body.useGravity = false;
    auto& trigger = object.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    auto& module = object.AddComponent<CarVisualModule>();
    auto& car = object.AddComponent<CollectableCar>();
    engine::GameObject& visual = Make("visual", &object.transform());
    engine::GameObject& pivot = Make("pivot", &visual.transform());
    engine::GameObject& icon = Make("icon", &object.transform());
    engine::GameObject& price = Make("price", &icon.transform());
    engine::GameObject& rvPrice = Make("rvPrice", &icon.transform());
    auto& carIcon = icon.AddComponent<CarIcon>();
    carIcon._tmpPrice = price.AddComponent<engine::TextMesh>();
    carIcon._rvPrice = rvPrice.AddComponent<engine::TextMesh>();
    carIcon._rvIcon = Make("rvIcon", &icon.transform());
    carIcon._forbidIcon = Make("forbidIcon", &icon.transform());
    carIcon._rvUnlitmitedButton = Make("unlimited", &icon.transform());
    engine::GameObject& contact = Make("contact", &object.transform());
    // A second trigger on its own child, apart from the car's own box: this one reports obstacles
    // and bumps, while the car's own is switched off once the car is hooked.
    contact.AddComponent<engine::BoxCollider>().isTrigger = true;
    car.Trigger = contact.AddComponent<BaseTrigger>();
    car.carButton = Make("button", &object.transform()).AddComponent<CarButton>();
    engine::GameObject& damage = Make("damage", &object.transform());
    auto& coast = damage.AddComponent<DamageCoast>();
    coast._tmpMoneyCount = damage.AddComponent<engine::TextMesh>();
    module._skinGroups = setup.groups;
    module._rvSkinGroup = setup.rvGroup;
    module._skinParent = visual.transform();
    // Price and kind go straight into the fields, not through SetPrice, so they are starting
    // values and not changes.
    car._price = setup.price;
    car._isForbid = setup.forbid;
    car._isRv = setup.rv;
    car.Controller = follower;
    car._visualModule = module;
    car.CarBase = visual.transform();
    car.SelfRigidbody = body;
    car._selfTrigger = trigger;
    car._carIcon = carIcon;
    car.CarPivot = pivot.transform();
    car._damageCoast = coast;
    car.visualTransform = visual.transform();
    car.redLight = Make("redLight", &object.transform());
    engine::GameObject& pressObject = Make("press", &object.transform());
    engine::GameObject& centre = Make("centre", &pressObject.transform());
    centre.transform().SetLocalPosition({0, 0, 1});
    auto& press = pressObject.AddComponent<LocalPress>();
    press._center = centre.transform();
    // One part is enough: tests read _parts[0] to see whether a dent is running.
    press._parts.push_back(Make("bonnet", &pressObject.transform()).AddComponent<LocalPressPart>());
    car._localPress = press;
    return car;
  }

  // Held by unique_ptr so that growth of the vector leaves the prefabs where they are, and
  // references given out earlier stay valid.
  std::vector<std::unique_ptr<engine::Prefab>> prefabs;
};

}  // namespace towline::testing
