// Collectable cars: price changes by kind, the chain's instant and sliding
// gaps, following through a disabled follower, the knock-off impulse, the
// money body, creation order with a level writing prices, the destroy after
// pressing, the contact trigger and taps at a fork.
#include "engine/core/Operations.h"
#include "engine/services/Ads.h"
#include "game/foundation/AdController.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/truck/CollectebleTruck.h"
#include "tests/game/truck/CarFixture.h"

namespace towline {
namespace {

// Checks collectable cars and the truck's money body on a test road, mostly by calling a method
// and then letting frames or physics steps run before reading the result. Cars come from the
// fixture with their parts wired. The chain tests rely on the difference between the two clocks:
// slides and delayed effects need frames, while keeping the gap to a leader needs physics steps.
// The later tests cover creation order, triggers and forks, and finally how money poured into the
// body turns into a price and a pile height.
class CarTest : public testing::CarTestBase {
 protected:
  void Record(CollectableCar& car) {
    // Every reported change is kept in order, so a test also sees that an ignored change raised
    // nothing.
    car.OnChangePrice.Add([this](int delta) { deltas.push_back(delta); });
  }
  std::vector<int> deltas;
};

enum class Kind { Ordinary, Forbidden, Vip };

struct PriceCase {
  Kind kind;
  int price;                // after RemovePrice(30), RemovePrice(0), AddPrice(20), AddPrice(-5)
  std::vector<int> deltas;  // OnChangePrice
  std::string popup;        // the damage pop-up's text
  bool dents;               // DeformCar moves the press
};

class CarPriceTest : public CarTest, public ::testing::WithParamInterface<PriceCase> {};

// An ordinary car goes 100 - 30 = 70, then 70 + 20 = 90; the removal of 0 and the addition of -5
// change nothing and raise no event. A forbidden car is worth 0 throughout, yet it still dents. A
// VIP car loses nothing, gains the 20 to reach 120, and neither dents nor shows a pop-up.
TEST_P(CarPriceTest, PriceChangesByKind) {
  const PriceCase& c = GetParam();
  testing::CarSetup setup;
  setup.price = 100;
  setup.forbid = c.kind == Kind::Forbidden;
  setup.rv = c.kind == Kind::Vip;
  CollectableCar& car = MakeCar(setup);
  Record(car);
  car.RemovePrice(30, true);
  car.RemovePrice(0, true);
  car.AddPrice(20);
  car.AddPrice(-5);
  EXPECT_EQ(car.Price(), c.price);
  EXPECT_EQ(deltas, c.deltas);
  EXPECT_EQ(car._damageCoast->_tmpMoneyCount->text, c.popup);
  car.DeformCar(0.5f);
  EXPECT_EQ(car._localPress->_parts[0]->IsMove(), c.dents);
  // Long enough for a dent to finish, so the part must be at rest for all three kinds.
  host.RunSeconds(2.1);
  EXPECT_FALSE(car._localPress->_parts[0]->IsMove());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarPriceTest,
                         ::testing::Values(PriceCase{Kind::Ordinary, 90, {-30, 20}, "-30", true},
                                           PriceCase{Kind::Forbidden, 0, {}, "", true},
                                           PriceCase{Kind::Vip, 120, {20}, "", false}));

TEST_F(CarTest, ANegativePriceIsStoredAsZeroWithAWarning) {
  CollectableCar& car = MakeCar({});
  car.SetPrice(-5);
  EXPECT_EQ(car.Price(), 0);
  // One warning from the -5; the valid price that follows must still be accepted.
  EXPECT_EQ(Warnings(), 1);
  car.SetPrice(40);
  EXPECT_EQ(car.Price(), 40);
}

struct IconCase {
  bool forbid, rv;
  std::string price;
  bool priceShown, rvIcon, forbidIcon;
};

class CarIconTest : public CarTest, public ::testing::WithParamInterface<IconCase> {};

// For a car that is both forbidden and VIP, the VIP mark wins over the forbidden one, but the
// price is still wiped: the plain text is empty and the VIP text reads 0.
TEST_P(CarIconTest, TheIconShowsThePriceOrTheMarkOfItsKind) {
  const IconCase& c = GetParam();
  testing::CarSetup setup;
  setup.price = 150;
  setup.forbid = c.forbid;
  setup.rv = c.rv;
  CollectableCar& car = MakeCar(setup);
  CarIcon& icon = *car._carIcon;
  EXPECT_EQ(icon._tmpPrice->text, c.price);
  EXPECT_EQ(icon._tmpPrice->gameObject().activeSelf(), c.priceShown);
  EXPECT_EQ(icon._rvPrice->text, c.forbid ? "0" : "150");
  EXPECT_EQ(icon._rvIcon->activeSelf(), c.rvIcon);
  EXPECT_EQ(icon._forbidIcon->activeSelf(), c.forbidIcon);
  // The red light follows the VIP flag alone, whether or not the car is also forbidden.
  EXPECT_EQ(car.redLight->activeSelf(), c.rv);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarIconTest,
                         ::testing::Values(IconCase{false, false, "150", true, false, false},
                                           IconCase{true, false, "", false, false, true},
                                           IconCase{false, true, "150", false, true, false},
                                           IconCase{true, true, "", false, true, false}));

// The leader stands at 100 with length 4 and the car asks for a gap of 1, so the hooked place is
// 100 - 4 - 1 = 95. The lengths are set by hand because these cars have no looks to take them
// from.
class ChainTest : public CarTest {
 protected:
  ChainTest() {
    leader = &MakeCar({.position = 100.0f}, "leader");
    leader->_length = 4.0f;
    car = &MakeCar({.position = 50.0f}, "car");
    car->OffsetFromConnectedCar = 1.0f;
  }
  CollectableCar* leader = nullptr;
  CollectableCar* car = nullptr;
};

TEST_F(ChainTest, AnInstantConnectionKeepsTheGapEveryPhysicsStep) {
  car->ConnectTo(leader, true);
  EXPECT_TRUE(car->Taken());
  EXPECT_EQ(car->ConnectedCar(), leader);
  EXPECT_TRUE(car->SelfRigidbody->isKinematic);
  EXPECT_FALSE(car->_selfTrigger->enabled());
  EXPECT_FALSE(car->_carIcon->gameObject().activeSelf());
  // An instant connection places the car at once, before any physics step has run.
  EXPECT_FLOAT_EQ(car->CurrentPos(), 95.0f);
  leader->Controller->SetAbsolutePosition(120.0f);
  // The gap is renewed in the physics step, so the leader's move to 120 reaches the car only now:
  // 120 - 4 - 1 = 115.
  RunSteps(1);
  EXPECT_FLOAT_EQ(car->CurrentPos(), 115.0f);
  // A leader riding with its follower off still carries the value.
  leader->SetActiveSpline(false);
  leader->Controller->SetAbsolutePosition(130.0f);
  RunSteps(1);
  EXPECT_FLOAT_EQ(car->CurrentPos(), 125.0f);
  car->ConnectTo(nullptr, true);
  EXPECT_FALSE(car->Taken());
  leader->Controller->SetAbsolutePosition(200.0f);
  // After unhooking, the leader's jump to 200 must leave the car where it last stood.
  RunSteps(2);
  EXPECT_FLOAT_EQ(car->CurrentPos(), 125.0f);
}

TEST_F(ChainTest, ASlideEndsAtTheTargetFixedAtItsStartThenFollows) {
  car->ConnectTo(leader, false);
  // AbleToMove stays false while the car slides, which is how the wait below knows that it has
  // landed.
  EXPECT_FALSE(car->AbleToMove());
  host.RunSeconds(0.25);
  const float midway = car->CurrentPos();
  EXPECT_GT(midway, 50.0f);
  EXPECT_LT(midway, 95.0f);
  // Moves the leader in mid-slide. The slide still lands at 95, the target taken when it began;
  // the next physics step then brings the car to 110 - 4 - 1 = 105.
  leader->Controller->SetAbsolutePosition(110.0f);
  host.RunUntil([&] { return car->AbleToMove(); }, 60);
  EXPECT_NEAR(car->CurrentPos(), 95.0f, 1e-4f);
  RunSteps(1);
  EXPECT_FLOAT_EQ(car->CurrentPos(), 105.0f);
}

// Three ways to cut a slide short: another leader, unhooking, and a push. After each one the test
// waits 0.6 s and expects the car's place on the road to be unchanged, since a slide left running
// would carry on towards 95.
TEST_F(ChainTest, ANewConnectionOrAPushEndsARunningSlide) {
  CollectableCar& other = MakeCar({.position = 20.0f}, "other");
  other._length = 2.0f;
  car->ConnectTo(leader, false);
  host.RunSeconds(0.2);
  car->ConnectTo(&other, true);
  // Behind the new leader: 20 - 2 - 1 = 17.
  EXPECT_FLOAT_EQ(car->CurrentPos(), 17.0f);
  host.RunSeconds(0.6);
  EXPECT_FLOAT_EQ(car->CurrentPos(), 17.0f);  // the old slide never lands
  car->ConnectTo(leader, false);
  host.RunSeconds(0.2);
  car->ConnectTo(nullptr, false);
  const float unhooked = car->CurrentPos();
  host.RunSeconds(0.6);
  EXPECT_FLOAT_EQ(car->CurrentPos(), unhooked);
  car->ConnectTo(leader, false);
  host.RunSeconds(0.2);
  car->Push({0, 5, 0}, 1.0f);
  const float pushed = car->CurrentPos();
  host.RunSeconds(0.6);
  EXPECT_FLOAT_EQ(car->CurrentPos(), pushed);
}

TEST_F(ChainTest, APushThrowsTheCarAtTheEndOfTheFrame) {
  car->ConnectTo(leader, true);
  car->Push({0, 5, 2}, 1.0f);
  EXPECT_FALSE(car->Controller->enabled());
  EXPECT_FALSE(car->SelfRigidbody->isKinematic);
  EXPECT_TRUE(car->SelfRigidbody->useGravity);
  // The push frees the body at once but holds the velocity back until the frame ends; code that
  // reads it in the same frame still sees zero.
  EXPECT_EQ(car->SelfRigidbody->velocity, engine::Vector3(0.0f));  // not yet
  host.RunFrames(1);
  EXPECT_EQ(car->SelfRigidbody->velocity, engine::Vector3(0, 5, 2));
  // The same vector is used for the spin as for the throw.
  EXPECT_EQ(car->SelfRigidbody->angularVelocity, engine::Vector3(0, 5, 2));
}

TEST_F(CarTest, TfIsTheShareOfTheRoadAndZeroWithoutARoad) {
  CollectableCar& car = MakeCar({.position = 150.0f});
  host.RunFrames(1);
  EXPECT_FLOAT_EQ(car.TF(), 0.0f);
  car.SetSplineForTFCalcelation(road);
  // Position 150 gives a share of one half, so the test road is 300 long.
  EXPECT_NEAR(car.TF(), 0.5f, 1e-4f);
}

// Calls the car's methods with none of its parts wired, so each one has to check for its part
// first. ThrowOut comes last because it leads to the car's destruction.
TEST_F(CarTest, ACarWithNothingSetSkipsEveryMissingPart) {
  engine::GameObject& object = Make("bare");
  auto& car = object.AddComponent<CollectableCar>();
  auto& other = Make("other").AddComponent<CollectableCar>();
  host.RunFrames(2);
  car.Init(road, [] { return 1.0f; });
  car.ConnectTo(&other, false);
  car.SetRotation(true);
  car.AddCarAnimation(nullptr);
  car.DeformCar(0.5f);
  car.RemovePrice(5, true);
  car.Push({0, 1, 0}, 2.0f);
  car.EnableHighlight(true);
  car.SetUnlimitedCapacityRvAvaible(true);
  car.ShowRvForUnlimitedCapacity();
  car.GenerateCarSkin();
  EXPECT_EQ(car.GetTakePoint(), nullptr);
  EXPECT_EQ(car.Height(), 0.0f);
  car.StopMove();
  car.ThrowOut();
  // Outlasts the default delay after ThrowOut, so the car must be gone even though it had no
  // parts.
  host.RunSeconds(2.5);
  EXPECT_EQ(ctx.FindObject("bare"), nullptr);
}

// A level that writes its cars' prices in its own creation call.
class PriceWriter : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void Awake() override {
    for (CollectableCar* car : gameObject().GetComponentsInChildren<CollectableCar>()) {
      car->SetPrice(600);
    }
  }
};

// The car is set up with 50, which would take look A, but the level writes 600 while the batch is
// being created. Look C and the text 600 show that the car's look and icon are chosen after that
// write, or brought up to date by it.
TEST_F(CarTest, ALevelWritingPricesAtItsCreationIsSeenByItsCarsLooksAndIcons) {
  testing::CarSetup setup;
  setup.price = 50;
  setup.groups = {Group(0, {Look("A")}), Group(500, {Look("C")})};
  CollectableCar* car = nullptr;
  Built([&] {
    engine::GameObject& level = Make("level");
    level.AddComponent<PriceWriter>();
    car = &AddCar(setup, "car", &level.transform());
  });
  EXPECT_EQ(car->_visualModule->CurrentSkin()->gameObject().name(), "C(Clone)");
  EXPECT_EQ(car->_carIcon->_tmpPrice->text, "600");
}

TEST_F(CarTest, AThrownOutCarIsDestroyedAfterItsDelayAndTheDestroyDiesWithIt) {
  CollectableCar& car = MakeCar({}, "pressed");
  car.destroyAfterPressingDelay = 1.0f;
  car.ThrowOut();
  // The two waits straddle the delay of 1.0 s: still there at 0.9, gone by 1.1.
  host.RunSeconds(0.9);
  EXPECT_NE(ctx.FindObject("pressed"), nullptr);
  host.RunSeconds(0.2);
  EXPECT_EQ(ctx.FindObject("pressed"), nullptr);
  CollectableCar& early = MakeCar({}, "early");
  early.ThrowOut();
  // Destroyed by other means while its own delayed destroy is pending. The run of 3.0 s goes past
  // that delay, so a destroy that outlived the car would act on an object already gone.
  ctx.Destroy(early.gameObject());
  host.RunSeconds(3.0);
  EXPECT_EQ(ctx.FindObject("early"), nullptr);
}

TEST_F(CarTest, TheIconsUnlimitedButtonShowsTheVideoThatRaisesTheWatchedEvent) {
  Make("ads").AddComponent<AdController>();
  CollectableCar& car = MakeCar({});
  int watched = 0;
  car.OnWatchUnlimitedCapacityRV.Add([&] { ++watched; });
  car.SetUnlimitedCapacityRvAvaible(true);
  EXPECT_TRUE(car._carIcon->_rvUnlitmitedButton->activeSelf());
  // The button's click list names the car's operation.
  EXPECT_TRUE(ctx.Get<engine::Operations>().Invoke(car, "ShowRvForUnlimitedCapacity", {}));
  // The video's result does not have to come in the same frame; the watched event is expected once
  // within these ten.
  host.RunFrames(10);
  EXPECT_EQ(watched, 1);
  // Watching uses up the offer, so the button hides itself again.
  EXPECT_FALSE(car._carIcon->_rvUnlitmitedButton->activeSelf());
}

// What the car's contact trigger meets: obstacles by their component, bumps
// by tag and component; a pushed car or a switched-off trigger meets nothing.
TEST_F(CarTest, TheContactTriggerReportsObstaclesAndTaggedBumps) {
  enum class Before { Nothing, Push, TriggerOff };
  struct Row {
    const char* tag;
    bool obstacle;
    bool hummock;
    Before before;
    int collides;
    int bumps;
  };
  // The first two rows differ only in tag and both collide, so an obstacle's tag does not matter.
  // The next three show that a bump needs tag and component together. The sixth has everything and
  // raises both events. The last two repeat valid meetings with the car pushed or its trigger off.
  const Row rows[] = {
      {"Obstacle", true, false, Before::Nothing, 1, 0},
      {"Untagged", true, false, Before::Nothing, 1, 0},
      {"Hummock", false, true, Before::Nothing, 0, 1},
      {"Hummock", false, false, Before::Nothing, 0, 0},
      {"Untagged", false, true, Before::Nothing, 0, 0},
      {"Hummock", true, true, Before::Nothing, 1, 1},
      {"Obstacle", true, false, Before::Push, 0, 0},
      {"Hummock", false, true, Before::TriggerOff, 0, 0},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(index);
    // The cars of earlier rows stay on the road, so each row moves 20 further along, to 20, 40, 60
    // and so on, away from them. The index grows here, before the name is made: the first car
    // stands at 20 and is called "car1".
    const float at = 20.0f + 20.0f * static_cast<float>(index++);
    CollectableCar& car = MakeCar({.position = at}, "car" + std::to_string(index));
    int collides = 0;
    int bumps = 0;
    car.OnCollide.Add([&](Obstacle&) { ++collides; });
    car.OnEnterHummock.Add([&](Hummock&) { ++bumps; });
    // One step puts the car at its place on the road before its position is copied to the thing
    // below.
    RunSteps(1);
    // A push of no strength, so that it is the pushed state and not a flight out of reach that
    // stops the contact.
    if (row.before == Before::Push) car.Push({0, 0, 0}, 0.0f);
    if (row.before == Before::TriggerOff) car.SetActiveTrigger(false);
    engine::GameObject& thing = Make("thing");
    thing.SetTag(row.tag);
    thing.transform().SetPosition(car.transform().position());
    thing.AddComponent<engine::BoxCollider>().isTrigger = true;
    if (row.obstacle) thing.AddComponent<Obstacle>();
    if (row.hummock) thing.AddComponent<Hummock>();
    RunSteps(2);
    EXPECT_EQ(collides, row.collides);
    EXPECT_EQ(bumps, row.bumps);
    // A push turns the whole trigger object off, whereas SetActiveTrigger(false) leaves the object
    // active and stops the contacts another way.
    EXPECT_EQ(car.Trigger->gameObject().activeSelf(), row.before != Before::Push);
    ctx.DestroyImmediate(thing);
  }
}

// A tap on a car at a fork: ignored once the stop point was activated while
// the truck is off the true way; otherwise the pause point is set up (its
// collider off at once) and the tap is raised.
TEST_F(CarTest, ATapAtAForkFollowsItsStopPoint) {
  struct Row {
    bool stop;
    bool activated;
    bool onTrueWay;
    bool raised;
    bool pauseSetUp;
  };
  // Only the fourth row, activated and off the true way, drops the tap and leaves the pause point
  // alone. The last row differs from it in the way alone and gets through. Without a stop point
  // the tap is raised, but there is no pause to set up.
  const Row rows[] = {
      {false, false, false, true, false}, {true, false, false, true, true},
      {true, false, true, true, true},    {true, true, false, false, false},
      {true, true, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.stop << row.activated << row.onTrueWay);
    engine::GameObject& fork = Make("fork");
    auto& path = fork.AddComponent<SwitchPathTrigger>();
    path.isTruePath = true;
    engine::GameObject& pausePoint = Make("pause");
    auto& pauseCollider = pausePoint.AddComponent<engine::BoxCollider>();
    pauseCollider.isTrigger = true;
    auto& pause = pausePoint.AddComponent<PauseAutoMoveTrigger>();
    pause.selfTrigger = pauseCollider;
    CollectableCar* car = nullptr;
    // One batch for both objects, so the car has its stop point before its creation calls run.
    Built([&] {
      auto& stop = Make("stop").AddComponent<StopBeforeSwitch>();
      stop.switchPathTrigger = path;
      stop.pauseAutoMoveTrigger = pause;
      car = &AddCar({}, "car");
      if (row.stop) car->stopBeforeSwitch = stop;
    });
    host.RunFrames(1);
    if (row.activated) car->stopBeforeSwitch->Activate();
    // Called for its effect, not its result: on a path marked true it puts the truck on the true
    // way.
    if (row.onTrueWay) path.GetPath();
    int clicks = 0;
    car->OnClick.Add([&] { ++clicks; });
    // Raises the button's event directly in place of a real tap on the screen.
    car->carButton->OnCarClick.Invoke();
    EXPECT_EQ(clicks, row.raised ? 1 : 0);
    EXPECT_EQ(!pauseCollider.enabled(), row.pauseSetUp);
    ctx.DestroyImmediate(car->gameObject());
  }
}

// The money body.
class BodyTest : public CarTest {
 protected:
  // The pile moves between an empty point at height 0 and a full point at height 2, so its local
  // height is twice the filled share. All references are set inside the batch, before the
  // components' creation calls.
  BodyTest() {
    Built([&] {
      engine::GameObject& object = Make("body car");
      truck = &object.AddComponent<PlayerBody>();
      body = &object.AddComponent<TruckBody>();
      pile = &object.AddComponent<MoneyInBody>();
      pile->visual = Make("pile", &object.transform()).transform();
      pile->startPoint = Make("empty", &object.transform()).transform();
      engine::GameObject& full = Make("full", &object.transform());
      full.transform().SetLocalPosition({0, 2, 0});
      pile->endPoint = full.transform();
      pile->maxMoneyObject = Make("max", &object.transform());
      body->moneyInBody = *pile;
      truck->body = *body;
    });
  }
  PlayerBody* truck = nullptr;
  TruckBody* body = nullptr;
  MoneyInBody* pile = nullptr;
};

// The clamp limits a change, not the total. With 700 of 750 held, at most 50 more fits and at most
// 700 can be taken out, so the answer may be negative.
TEST_F(BodyTest, CapacityClampsBothWays) {
  EXPECT_EQ(body->ClampByCapacity(1000), 750);
  EXPECT_EQ(body->ClampByCapacity(-10), 0);
  body->AddMoney(700);
  EXPECT_EQ(body->ClampByCapacity(1000), 50);
  EXPECT_EQ(body->ClampByCapacity(-1000), -700);
  EXPECT_FALSE(body->IsFull());
  body->maxMoneyCount = -5;  // bounds the wrong way round
  // The lower bound is now -700 and the upper -5 - 700 = -705. The 10 is above the upper bound,
  // which decides the result.
  EXPECT_EQ(body->ClampByCapacity(10), -705);
}

struct HeightCase {
  float height;
  float y;  // the pile's height once moved
  bool pileShown, maxShown;
};

class PileHeightTest : public BodyTest, public ::testing::WithParamInterface<HeightCase> {};

// The pile's height is the share times 2 and stops at the full point, so 1.5 also gives 2. The
// full object shows at exactly 1, not above it, and an empty pile is hidden.
TEST_P(PileHeightTest, SetHeightMovesThePileAndShowsTheFullObjectOnlyAtOne) {
  pile->SetHeight(GetParam().height);
  // The pile travels to its new height over several frames; reading it at once would be too early.
  host.RunSeconds(0.2);
  EXPECT_NEAR(pile->visual->localPosition().y, GetParam().y, 1e-4f);
  EXPECT_EQ(pile->visual->gameObject().activeSelf(), GetParam().pileShown);
  EXPECT_EQ(pile->maxMoneyObject->activeSelf(), GetParam().maxShown);
}

INSTANTIATE_TEST_SUITE_P(Heights, PileHeightTest,
                         ::testing::Values(HeightCase{0.0f, 0.0f, false, false},
                                           HeightCase{0.5f, 1.0f, true, false},
                                           HeightCase{1.0f, 2.0f, true, true},
                                           HeightCase{1.5f, 2.0f, true, false}));

TEST_F(BodyTest, MoneyPouredInRaisesTheBodyCarsPriceOnceHoweverOftenItIsInitialised) {
  Record(*truck);
  // Two calls on purpose: if each one subscribed to the body's money again, the 300 below would be
  // counted twice, in the price and in the deltas.
  truck->Init(road, {});
  truck->Init(road, {});
  body->AddMoney(300);
  EXPECT_EQ(truck->Price(), 300);
  EXPECT_EQ(deltas, (std::vector<int>{300}));
  host.RunSeconds(0.2);
  // 300 of 750 is 0.4 of the way to the full point at 2, which gives 0.8.
  EXPECT_NEAR(pile->visual->localPosition().y, 0.8f, 1e-4f);
  // With no capacity there is no share to work out, as it would mean dividing by zero.
  body->maxMoneyCount = 0;
  body->AddMoney(1);
  EXPECT_TRUE(pile->maxMoneyObject->activeSelf());  // no capacity reads as full
}

}  // namespace
}  // namespace towline
