// Car looks: the group chosen by price, equal starts, prices below every
// group, empty groups, placed looks, VIP looks, heights, the forbidden
// flag's objects, wheels and the tow bow's pose.
#include "game/truck/CarSkin.h"
#include "tests/game/truck/CarFixture.h"

namespace towline {
namespace {

// Checks which look a car ends up with and what it takes from that look. Cars come from the base
// fixture's helpers, fed with a CarSetup, and LookName turns the car's current look into a word
// that can be compared with a table. Tests that need a hand-made CarSkin create it inside the
// Built callback, store it in skin and use it after Built has returned, so skin is null until
// then.
class LooksTest : public testing::CarTestBase {
 protected:
  // Cuts the object's name at the first bracket, so "B(Clone)" gives "B". Without a bracket find
  // returns npos and substr keeps the whole name. A car with no look gives "none", the word the
  // tables use for that case.
  std::string LookName(const CollectableCar& car) const {
    CarSkin* skin = car._visualModule->CurrentSkin();
    if (skin == nullptr) return "none";
    std::string name = skin->gameObject().name();
    return name.substr(0, name.find('('));
  }

  CarSkin* skin = nullptr;
};

// One row: the price groups in the order they are handed to the car, the price, and the look and
// warning count expected from them.
struct PriceCase {
  std::vector<std::pair<int, std::string>> groups;  // start, look ("" for an empty group)
  int price;
  std::string look;
  int warnings;
};

class LookByPriceTest : public LooksTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(LookByPriceTest, TheCarTakesTheLookOfTheLastGroupItsPriceReaches) {
  testing::CarSetup setup;
  setup.price = GetParam().price;
  float length = 2.0f;
  for (const auto& [start, name] : GetParam().groups) {
    std::vector<engine::AssetRef<engine::Prefab>> looks;
    // The running length gives the looks different lengths, so taking the wrong look's length
    // would show. With kThree, C gets 3, A gets 4 and B gets 5; an empty group uses up no step.
    if (!name.empty()) looks.push_back(Look(name, length += 1.0f));
    setup.groups.push_back(Group(start, looks));
  }
  CollectableCar& car = MakeCar(setup);
  EXPECT_EQ(LookName(car), GetParam().look);
  EXPECT_EQ(Warnings(), GetParam().warnings);
  // With a look, the car's length, offset, height and take point come from it. Without one the car
  // falls back to its own values, and its take point is the transform that looks are parented to.
  if (CarSkin* skin = car._visualModule->CurrentSkin()) {
    EXPECT_EQ(car.Length(), skin->Length());
    EXPECT_EQ(car.OffsetFromConnectedCar, 0.5f);
    EXPECT_EQ(car.Height(), 0.5f);
    EXPECT_EQ(car.GetTakePoint(), &skin->transform());
    EXPECT_EQ(skin->transform().parent(), car.visualTransform.Get());
  } else {
    EXPECT_EQ(car.Length(), 0.01f);  // its own
    EXPECT_EQ(car.OffsetFromConnectedCar, 0.0f);
    EXPECT_EQ(car.Height(), 0.0f);
    EXPECT_EQ(car.GetTakePoint(), car.visualTransform.Get());
  }
}

// Out of order on purpose: the choice must go by the start price and not by the place in the list.
const std::vector<std::pair<int, std::string>> kThree = {{500, "C"}, {0, "A"}, {100, "B"}};

// A start is inclusive: 99 still gives A and 100 gives B. Of two groups starting at 100 the later
// one wins, B2. Price 50 lies below both 100 and 500, so the car takes B and warns once. At 150
// the empty group is chosen, with a warning and no retreat to A, while a car without groups stays
// bare silently.
INSTANTIATE_TEST_SUITE_P(
    Groups, LookByPriceTest,
    ::testing::Values(PriceCase{kThree, 0, "A", 0}, PriceCase{kThree, 99, "A", 0},
                      PriceCase{kThree, 100, "B", 0}, PriceCase{kThree, 499, "B", 0},
                      PriceCase{kThree, 500, "C", 0}, PriceCase{kThree, 100000, "C", 0},
                      PriceCase{{{0, "A"}, {100, "B1"}, {100, "B2"}}, 150, "B2", 0},
                      PriceCase{{{100, "B"}, {500, "C"}}, 50, "B", 1},
                      PriceCase{{{0, "A"}, {100, ""}}, 150, "none", 1},
                      PriceCase{{}, 150, "none", 0}));

TEST_F(LooksTest, APlacedLookStaysOnlyWhileTheModuleKeepsItsDefault) {
  for (const bool useDefault : {true, false}) {
    testing::CarSetup setup;
    setup.price = 10;
    setup.groups = {Group(0, {Look("A")})};
    CollectableCar* made = nullptr;
    CarSkin* placed = nullptr;
    // The look has to be placed within the callback, because the module has already decided
    // whether to keep it by the time Built returns.
    Built([&] {
      made = &AddCar(setup, "car");
      engine::GameObject& look = Make("placed", made->visualTransform.Get());
      placed = &look.AddComponent<CarSkin>();
      placed->_length = 7.0f;
      made->_visualModule->_currentSkin = placed;
      made->_visualModule->_useDefaultSkin = useDefault;
    });
    EXPECT_EQ(LookName(*made), useDefault ? "placed" : "A") << useDefault;
    // A look that is not kept is destroyed, not merely dropped as the current one.
    EXPECT_EQ(placed->IsAlive(), useDefault);
    // 7 is the placed look's own length, 4 that of the group's look A.
    EXPECT_EQ(made->Length(), useDefault ? 7.0f : 4.0f);
    // Both rounds name their car "car", so the first is removed before the second is made.
    ctx.DestroyImmediate(made->gameObject());
  }
}

TEST_F(LooksTest, AVipCarTakesAVipLookAndAnEmptyVipGroupKeepsTheLookInPlace) {
  testing::CarSetup setup;
  setup.rv = true;
  setup.price = 600;
  // The price of 600 reaches this ordinary group too, so finding V shows that the VIP group takes
  // precedence.
  setup.groups = {Group(0, {Look("A")})};
  setup.rvGroup = Group(0, {Look("V")});
  EXPECT_EQ(LookName(MakeCar(setup, "vip")), "V");
  EXPECT_TRUE(ctx.FindObject("vip")->transform().Find("redLight")->gameObject().activeSelf());
  // The ordinary group A stays in the setup. A VIP car with an empty VIP group still gets no look
  // from it when it is built.
  setup.rvGroup = Group(0, {});
  CollectableCar& plain = MakeCar(setup, "vip2");
  EXPECT_EQ(LookName(plain), "none");
  // Puts the ordinary look on by hand, so that SetRvSkin has something it could wrongly remove
  // when it finds no VIP look.
  plain._visualModule->CreateSkin(0);
  plain._visualModule->SetRvSkin();
  EXPECT_EQ(LookName(plain), "A");
}

TEST_F(LooksTest, HeightCountsTheTallestActiveExtraAndTheForbiddenFlagHidesItsObjects) {
  Built([&] {
    engine::GameObject& model = Make("model");
    skin = &model.AddComponent<CarSkin>();
    skin->height = 0.5f;
    // The order matters below: index 0 is the 0.3 extra and index 1 the 0.8 one, which is switched
    // off first.
    for (float h : {0.3f, 0.8f}) {
      auto& extra = Make("extra", &model.transform()).AddComponent<AdditionalHeightObject>();
      extra.height = h;
      skin->additionalHeightObjects.push_back(extra);
    }
    skin->notForbidObjects.push_back(Make("plate", &model.transform()));
    skin->_carVisualsOutline = model.AddComponent<engine::Outline>();
  });
  // The tallest active extra is added to the look's own height: 0.5 + 0.8 = 1.3. Summing both
  // extras would give 1.6. With the tall one off it is 0.5 + 0.3 = 0.8, and with none left 0.5.
  EXPECT_FLOAT_EQ(skin->GetHeight(), 1.3f);
  skin->additionalHeightObjects[1]->gameObject().SetActive(false);
  EXPECT_FLOAT_EQ(skin->GetHeight(), 0.8f);
  skin->additionalHeightObjects[0]->gameObject().SetActive(false);
  EXPECT_FLOAT_EQ(skin->GetHeight(), 0.5f);
  // The first colour is the highlighted outline, the second the plain one, and the flag marks the
  // car as forbidden. The second call must bring the plate back, so the flag works in both
  // directions.
  skin->InitSkin({1, 1, 0, 1}, {0, 0, 0, 1}, true);
  EXPECT_FALSE(skin->notForbidObjects[0]->activeSelf());
  skin->InitSkin({1, 1, 0, 1}, {0, 0, 0, 1}, false);
  EXPECT_TRUE(skin->notForbidObjects[0]->activeSelf());
  skin->EnableHighlight(true);
  EXPECT_EQ(skin->OutlineColor(), engine::Color(1, 1, 0, 1));
  EXPECT_EQ(skin->_carVisualsOutline->color, engine::Color(1, 1, 0, 1));
  skin->EnableHighlight(false);
  EXPECT_EQ(skin->OutlineColor(), engine::Color(0, 0, 0, 1));
  EXPECT_EQ(skin->_carVisualsOutline->color, engine::Color(0, 0, 0, 1));
}

TEST_F(LooksTest, WheelsStandUntilGivenASpeedAndStopAtZero) {
  engine::Transform* rim = nullptr;
  Built([&] {
    engine::GameObject& model = Make("model");
    skin = &model.AddComponent<CarSkin>();
    engine::GameObject& wheel = Make("wheel", &model.transform());
    rim = &Make("rim", &wheel.transform()).transform();
    auto& w = wheel.AddComponent<BaseWheel>();
    w._visual = *rim;
    // At speed 1 this is 90 degrees a second, hence 45 degrees after the half second below.
    w._rotateSpeedCoef = 90.0f;
    w.axis = {1, 0, 0};
    skin->_wheels.push_back(w);
  });
  skin->InitSkin({}, {}, false);
  skin->InitSkin({}, {}, false);  // replaces the spin
  host.RunSeconds(0.5);
  EXPECT_NEAR(engine::math::Angle(rim->localRotation(), engine::math::Identity()), 0.0f, 1e-3f);
  skin->WheelsRotateAnimation(1.0f);
  host.RunSeconds(0.5);
  const float turned = engine::math::Angle(rim->localRotation(), engine::math::Identity());
  // Two spins running at once would reach about 90 degrees. The tolerance of 2 degrees equals some
  // 0.02 seconds of turning, which leaves room for frame steps.
  EXPECT_NEAR(turned, 45.0f, 2.0f);  // one spin, not two
  skin->WheelsRotateAnimation(0.0f);
  // Taken right after the stop, so any later turning shows as an angle from this pose.
  const engine::Quaternion held = rim->localRotation();
  host.RunSeconds(0.5);
  EXPECT_NEAR(engine::math::Angle(rim->localRotation(), held), 0.0f, 1e-3f);
}

TEST_F(LooksTest, TheBowStaysAtTheParkingPlaceWhenTheCarIsHooked) {
  testing::CarSetup setup;
  setup.position = 40.0f;
  CollectableCar* car = nullptr;
  engine::Transform* bow = nullptr;
  Built([&] {
    car = &AddCar(setup, "car");
    engine::GameObject& look = Make("look", car->visualTransform.Get());
    skin = &look.AddComponent<CarSkin>();
    engine::GameObject& bowObject = Make("bow", &look.transform());
    bowObject.transform().SetLocalPosition({0, 0.2f, -2});
    bowObject.transform().SetLocalEulerAngles({0, 30, 0});
    // Starts hidden, so that being active after the hook proves the hook showed it.
    bowObject.SetActive(false);
    bow = &bowObject.transform();
    skin->emptyBow = *bow;
    skin->notTakeStateVisuals.push_back(Make("sign", &look.transform()));
    car->_visualModule->_currentSkin = skin;
    car->_visualModule->_useDefaultSkin = true;
  });
  // World pose, read while the car still stands where it was built; the local pose would say
  // nothing once the bow changes its parent.
  const engine::Vector3 parked = bow->position();
  const float parkedYaw = bow->eulerAngles().y;
  // The pose is the one at the look's creation, not at the hook.
  host.RunFrames(1);
  // Moves and turns the car before hooking it. A bow that followed the car, or was posed at the
  // hook, would miss the parked position and yaw.
  car->transform().SetPosition({5, 0, 80});
  car->transform().SetEulerAngles({0, 90, 0});
  engine::GameObject& level = Make("level");
  car->AddCarAnimation(&level.transform());
  EXPECT_EQ(bow->parent(), &level.transform());
  EXPECT_TRUE(bow->gameObject().activeSelf());
  EXPECT_FALSE(skin->notTakeStateVisuals[0]->activeSelf());
  EXPECT_NEAR(engine::math::Distance(bow->position(), parked), 0.0f, 1e-4f);
  EXPECT_NEAR(bow->eulerAngles().y, parkedYaw, 1e-3f);
}

}  // namespace
}  // namespace towline
