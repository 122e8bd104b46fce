// The contact rules of the stack: which cars each contact knocks off or
// devalues, the "crash" event, game over on an empty stack and the
// obstacle's crash before its hit; pushes, one crash for two volumes in one
// step, bumps under the chain, the price figures and tolls.
#include "game/foundation/RunEvents.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/Obstacle.h"
#include "game/truck/PriceLoss.h"
#include "tests/game/truck/StackFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;
using engine::Vector3;
using testing::Crash;

// Names the route by which a contact arrives: the truck's side volume, its front volume, or the
// contact trigger of the front towed car. The route picks the rule set and also what the
// obstacle's push is measured from.
enum class Contact { Side, Front, Towed };
// None means an empty stack, so no car exists to read a price or position from.
enum class FrontCar { Ordinary, Vip, None };

// Builds an obstacle and a chain of known prices, then raises a contact by hand through a volume
// or a car's trigger. Its listeners and those of the base write to one event list, so a test can
// check the order of knock-offs, game over, crash and hit across all of them.
class StackContactTest : public testing::StackTestBase {
 protected:
  static constexpr float kPush = 50.0f;      // the obstacle's push of knocked-off cars
  static constexpr float kCrashPush = 7.0f;  // each rule set's push of the obstacle
  static constexpr float kObstacleMass = 2.0f;

  // The returned obstacle has a kinematic trigger body without gravity, so it does not fall or
  // drift before the contact.
  Obstacle& MakeObstacle(const std::string& name, const Vector3& at, LoseCarCount count) {
    engine::GameObject& object = Make(name);
    object.SetTag("Obstacle");
    object.transform().SetPosition(at);
    object.AddComponent<engine::BoxCollider>().isTrigger = true;
    auto& body = object.AddComponent<engine::RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    body.mass = kObstacleMass;
    auto& obstacle = object.AddComponent<Obstacle>();
    obstacle._selfRigidbody = body;
    obstacle._analyticsId = name;
    obstacle._pushForce = kPush;
    // All three rule sets get the same count and push. A test can then change the route alone and
    // see what the route itself does.
    for (CollisionSettings* rules : std::initializer_list<CollisionSettings*>{
             &obstacle._playerSideCollisionSettings, &obstacle._playerFrontCollisionSettings,
             &obstacle._collectableCarCollisionSettings}) {
      rules->_loseCarCount = count;
      rules->_crashObstacle = true;
      rules->_pushForce = kCrashPush;
    }
    // Only the side and front rules can end the game here. A towed contact needs a towed car, so
    // it cannot start from an empty stack.
    obstacle._playerSideCollisionSettings._gameOverOnEmptyStack = true;
    obstacle._playerFrontCollisionSettings._gameOverOnEmptyStack = true;
    // Both listeners append to the base's list, which places "crash" and "hit" among the removals
    // and "game over" in the order they were raised.
    obstacle._onCrashEvent.AddListener([this] { events.push_back("crash"); });
    obstacle.OnHit.Add([this] { events.push_back("hit"); });
    return obstacle;
  }

  // x (forbidden), a 100, b 15 and a front car F 100 or V 100 (VIP), tow mode.
  void Chain(FrontCar kind) {
    MakeStack(false);
    // An empty stack returns early. Nothing needs clearing, since MakeStack attaches its listeners
    // only after its own setup calls.
    if (kind == FrontCar::None) return;
    Car("x", 50, true);
    Car("a", 100);
    Car("b", 15);
    Car(kind == FrontCar::Vip ? "V" : "F", 100);
    // Hooking order is list order, tail first: x ends up at the tail and F or V at the front, next
    // to the truck.
    for (const char* name : {"x", "a", "b", kind == FrontCar::Vip ? "V" : "F"}) Hook(name);
    Frames(40);
    // Drops the "add" entries, so that the log compared later holds the contact's events alone.
    events.clear();
  }
  // Goes by which car was made, so it is meaningful only after Chain has built a chain; for an
  // empty stack it still answers "F".
  std::string FrontName() const { return cars.count("V") ? "V" : "F"; }
  // Reads the position of the car's CarBase rather than of its root object, because the expected
  // push directions are measured from there.
  Vector3 BodyOf(const std::string& name) { return cars.at(name)->CarBase->position(); }
};

// One row of the table: the first fields set up the contact, the rest are what must be seen after
// it.
struct ContactCase {
  const char* name;
  Contact contact;
  LoseCarCount count;
  FrontCar front;
  // The forbidden car x reads 0 in each row that has cars, although it is made with 50, so a full
  // chain is worth 0 + 100 + 15 + 100 = 215.
  std::vector<int> prices;  // x a b front, after
  Strings left;             // still listed, tail first
  // The number after a removed car is how many cars remain. With F in front the first removal
  // leaves 3; with a VIP in front b goes first and also leaves 3, because V stays.
  Strings log;              // knock-offs, game over, crash, hit
  // The money here can differ from the value in the trace for the same contact, so the two are
  // listed apart.
  std::vector<Crash> crashes;
  Strings trace;  // "lost car reason count", then "kind effect value contact"
};

class StackContactTableTest : public StackContactTest,
                              public ::testing::WithParamInterface<ContactCase> {};

// Raises one contact and compares everything it leaves behind: prices, the list, event order, the
// crash analytics, the run events, the obstacle's motion and each car's state. No frame runs after
// the contact, so all of it must already be in place when the call returns.
TEST_P(StackContactTableTest, KnockOffsLossesEventAndTheObstacle) {
  const ContactCase& c = GetParam();
  Chain(c.front);
  RunEventLog log(ctx);
  Obstacle& obstacle = MakeObstacle("gate", Vector3(3.0f, 0.0f, 96.0f), c.count);
  const engine::RigidBody& body = *obstacle._selfRigidbody.Get();
  // Worked out before the contact is raised, while the cars and the obstacle still stand where the
  // contact will find them.
  Vector3 expected;
  switch (c.contact) {
    case Contact::Side:
      expected =
          engine::math::Normalize(stack->transform().position() - obstacle.transform().position());
      side->OnEnterObstacle.Invoke(obstacle);
      break;
    case Contact::Front:
      expected =
          engine::math::Normalize(stack->transform().position() - obstacle.transform().position());
      front->OnEnterObstacle.Invoke(obstacle);
      break;
    case Contact::Towed: {
      // A towed contact is measured from the hit car's body, not from the stack's position as in
      // the other two cases.
      CollectableCar& hit = *cars.at(FrontName());
      expected = engine::math::Normalize(BodyOf(FrontName()) - obstacle.transform().position());
      hit.Trigger->OnEnter.Invoke(*obstacle.GetComponent<engine::BoxCollider>());
      break;
    }
  }
  // Without a chain the names are not in the map, and looking up a price would throw.
  if (c.front != FrontCar::None) {
    EXPECT_EQ(Prices({"x", "a", "b", FrontName()}), c.prices);
  }
  EXPECT_EQ(Names(stack->CollectedCars()), c.left);
  EXPECT_EQ(events, c.log);
  EXPECT_EQ(Crashes(), c.crashes);
  Strings trace;
  // Keeps only the two kinds of run event the table describes and turns each into one line of
  // text, in the order they were logged.
  for (const auto& e : log.events()) {
    if (e.name == "car_lost") {
      trace.push_back("lost " + e.Text("car") + " " + e.Text("reason") + " " +
                      std::to_string(e.Int("count")));
    } else if (e.name == "obstacle") {
      // Holds for every row because MakeObstacle turns the obstacle's crash on in all three rule
      // sets.
      EXPECT_TRUE(e.Bool("crashed"));
      trace.push_back(e.Text("kind") + " " + e.Text("effect") + " " +
                      std::to_string(e.Int("value")) + " " + e.Text("contact"));
    }
  }
  EXPECT_EQ(trace, c.trace);
  // The push acts as an impulse, so speed is push over mass: 7 / 2 = 3.5. With a stack at (0, 0,
  // 100) and the obstacle at (3, 0, 96) the direction is (-0.6, 0, 0.8) and the velocity (-2.1, 0,
  // 2.8).
  const Vector3 v = expected * (kCrashPush / kObstacleMass);
  EXPECT_NEAR(body.velocity.x, v.x, 1e-4f);
  EXPECT_NEAR(body.velocity.z, v.z, 1e-4f);
  // A crashed obstacle gives up its "Obstacle" tag, so code that looks for that tag no longer
  // finds it.
  EXPECT_EQ(obstacle.gameObject().tag(), "Untagged");
  // Being listed, being taken and being kinematic must agree for each car: a towed car is moved by
  // the stack, a knocked-off one is left to physics.
  for (const auto& [name, car] : cars) {
    const bool listed = Listed(*car);
    EXPECT_EQ(car->Taken(), listed) << name;
    EXPECT_EQ(car->SelfRigidbody->isKinematic, listed) << name;
  }
}

constexpr auto One = LoseCarCount::One;
constexpr auto All = LoseCarCount::All;
// The full lists, tail first, for rows in which no car is knocked off.
const Strings kAll = {"x", "a", "b", "F"};
const Strings kAllV = {"x", "a", "b", "V"};
// The log of a contact that neither removes a car nor ends the game.
const Strings kCrashHit = {"crash", "hit"};

// Side and towed contacts knock cars off and leave prices alone; front contacts take a tenth,
// rounded up, and keep the cars. FrontAll loses 10 + 2 + 10 = 22. A VIP is neither knocked off nor
// devalued, yet the crash event still counts its share: FrontAllVip reports 22 there but 12 in the
// run event. For a towed contact the crash event carries the hit car's price alone, so TowedAll
// gives 100 against 215. An empty stack ends the game and sends no crash event.
INSTANTIATE_TEST_SUITE_P(
    Contacts, StackContactTableTest,
    ::testing::Values(
        ContactCase{"SideOne",
                    Contact::Side,
                    One,
                    FrontCar::Ordinary,
                    {0, 100, 15, 100},
                    {"x", "a", "b"},
                    {"remove F:3", "crash", "hit"},
                    {{"side", "gate", 100}},
                    {"lost F side 3", "gate knock_off 100 side"}},
        ContactCase{"SideAll",
                    Contact::Side,
                    All,
                    FrontCar::Ordinary,
                    {0, 100, 15, 100},
                    {},
                    {"remove F:3", "remove b:2", "remove a:1", "remove x:0", "crash", "hit"},
                    {{"side", "gate", 215}},
                    {"lost F side 3", "lost b side 2", "lost a side 1", "lost x side 0",
                     "gate knock_off 215 side"}},
        ContactCase{"SideOneVip",
                    Contact::Side,
                    One,
                    FrontCar::Vip,
                    {0, 100, 15, 100},
                    kAllV,
                    kCrashHit,
                    {{"side", "gate", 0}},
                    {"gate none 0 side"}},
        ContactCase{"SideAllVip",
                    Contact::Side,
                    All,
                    FrontCar::Vip,
                    {0, 100, 15, 100},
                    {"V"},
                    {"remove b:3", "remove a:2", "remove x:1", "crash", "hit"},
                    {{"side", "gate", 115}},
                    {"lost b side 3", "lost a side 2", "lost x side 1", "gate knock_off 115 side"}},
        ContactCase{"SideOneEmpty",
                    Contact::Side,
                    One,
                    FrontCar::None,
                    {},
                    {},
                    {"game over", "crash", "hit"},
                    {},
                    {"gate game_over 0 side"}},
        ContactCase{"SideAllEmpty",
                    Contact::Side,
                    All,
                    FrontCar::None,
                    {},
                    {},
                    {"game over", "crash", "hit"},
                    {},
                    {"gate game_over 0 side"}},
        ContactCase{"FrontOne",
                    Contact::Front,
                    One,
                    FrontCar::Ordinary,
                    {0, 100, 15, 90},
                    kAll,
                    kCrashHit,
                    {{"front", "gate", 10}},
                    {"gate price 10 front"}},
        ContactCase{"FrontAll",
                    Contact::Front,
                    All,
                    FrontCar::Ordinary,
                    {0, 90, 13, 90},
                    kAll,
                    kCrashHit,
                    {{"front", "gate", 22}},
                    {"gate price 22 front"}},
        ContactCase{"FrontOneVip",
                    Contact::Front,
                    One,
                    FrontCar::Vip,
                    {0, 100, 15, 100},
                    kAllV,
                    kCrashHit,
                    {{"front", "gate", 10}},
                    {"gate price 0 front"}},
        ContactCase{"FrontAllVip",
                    Contact::Front,
                    All,
                    FrontCar::Vip,
                    {0, 90, 13, 100},
                    kAllV,
                    kCrashHit,
                    {{"front", "gate", 22}},
                    {"gate price 12 front"}},
        ContactCase{"FrontOneEmpty",
                    Contact::Front,
                    One,
                    FrontCar::None,
                    {},
                    {},
                    {"game over", "crash", "hit"},
                    {},
                    {"gate game_over 0 front"}},
        ContactCase{"FrontAllEmpty",
                    Contact::Front,
                    All,
                    FrontCar::None,
                    {},
                    {},
                    {"game over", "crash", "hit"},
                    {},
                    {"gate game_over 0 front"}},
        ContactCase{"TowedOne",
                    Contact::Towed,
                    One,
                    FrontCar::Ordinary,
                    {0, 100, 15, 100},
                    {"x", "a", "b"},
                    {"remove F:3", "crash", "hit"},
                    {{"stack", "gate", 100}},
                    {"lost F stack 3", "gate knock_off 100 stack"}},
        ContactCase{"TowedAll",
                    Contact::Towed,
                    All,
                    FrontCar::Ordinary,
                    {0, 100, 15, 100},
                    {},
                    {"remove F:3", "remove b:2", "remove a:1", "remove x:0", "crash", "hit"},
                    {{"stack", "gate", 100}},
                    {"lost F stack 3", "lost b stack 2", "lost a stack 1", "lost x stack 0",
                     "gate knock_off 215 stack"}},
        ContactCase{"TowedOneVip",
                    Contact::Towed,
                    One,
                    FrontCar::Vip,
                    {0, 100, 15, 100},
                    kAllV,
                    kCrashHit,
                    {{"stack", "gate", 100}},
                    {"gate none 0 stack"}},
        ContactCase{
            "TowedAllVip",
            Contact::Towed,
            All,
            FrontCar::Vip,
            {0, 100, 15, 100},
            {"V"},
            {"remove b:3", "remove a:2", "remove x:1", "crash", "hit"},
            {{"stack", "gate", 100}},
            {"lost b stack 3", "lost a stack 2", "lost x stack 1", "gate knock_off 115 stack"}}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

// With a direction point set, the front car is pushed away from that point, while b behind it is
// pushed away from the obstacle.
TEST_F(StackContactTest, KnockedOffCarsArePushedFromTheObstacleAndItsDirectionPoint) {
  Chain(FrontCar::Ordinary);
  Obstacle& obstacle = MakeObstacle("cone", Vector3(4.0f, 0.0f, 90.0f), All);
  engine::GameObject& point = Make("point");
  point.transform().SetPosition(Vector3(-4.0f, 0.0f, 100.0f));
  obstacle._directionPoint = point.transform();
  // Read before the contact, while F is still towed. Both expected directions start from F's body,
  // so b is pushed along the line from the obstacle to F, not to b itself.
  const Vector3 f = BodyOf("F");
  const Vector3 fromObstacle = engine::math::Normalize(f - obstacle.transform().position()) * kPush;
  const Vector3 fromPoint = engine::math::Normalize(f - point.transform().position()) * kPush;
  side->OnEnterObstacle.Invoke(obstacle);
  Frames(1);  // the impulses land at the frame's end
  for (const auto& [name, push] :
       std::vector<std::pair<std::string, Vector3>>{{"F", fromPoint}, {"b", fromObstacle}}) {
    const engine::RigidBody& body = *cars.at(name)->SelfRigidbody.Get();
    EXPECT_NEAR(body.velocity.x, push.x, 1e-3f) << name;
    EXPECT_NEAR(body.velocity.z, push.z, 1e-3f) << name;
  }
  // A knocked-off car goes to the parent given to SetDefaultCarsParent, so it no longer moves with
  // the truck.
  EXPECT_EQ(cars.at("F")->transform().parent(), &level->transform());
  EXPECT_FALSE(cars.at("F")->Trigger->gameObject().activeSelf()) << "its contact is off";
}

// In carrier mode each car is set at the holder point before it is let go, even when several leave
// in one contact.
TEST_F(StackContactTest, CarsKnockedOffTheCarrierTogetherEachLeaveFromTheHolderPoint) {
  MakeStack(true);
  for (const char* name : {"o1", "o2", "o3"}) {
    Car(name, 100);
    Hook(name);
  }
  Frames(40);
  // Makes the later check meaningful: o1 rides more than 4 units from the holder, so finding it
  // within 1e-4 of that point shows that it was moved.
  EXPECT_GT(engine::math::Distance(cars.at("o1")->transform().position(), holder->position()),
            4.0f);
  Obstacle& obstacle = MakeObstacle("wall", Vector3(3.0f, 0.0f, 100.0f), All);
  side->OnEnterObstacle.Invoke(obstacle);
  EXPECT_TRUE(stack->CollectedCars().empty());
  // No frame has run since the contact, so the move to the holder point and the change of parent
  // must happen inside the call itself.
  for (const char* name : {"o1", "o2", "o3"}) {
    EXPECT_LT(engine::math::Distance(cars.at(name)->transform().position(), holder->position()),
              1e-4f)
        << name << " took the carrier before it was knocked off";
    EXPECT_EQ(cars.at(name)->transform().parent(), &level->transform());
  }
}

// Uses real physics steps instead of raising the volumes by hand, so the side and front volumes
// both meet the obstacle in the same step.
TEST_F(StackContactTest, AnObstacleMetByBothVolumesInOneStepCrashesOnce) {
  MakeStack(false);
  Obstacle& obstacle = MakeObstacle("barrier", Vector3(50.0f, 0.0f, 0.0f), One);
  // These steps pass with the obstacle 50 units to the side, so that moving it onto the stack is a
  // fresh entry for both volumes.
  RunSteps(2);
  obstacle.transform().SetPosition(stack->transform().position());
  RunSteps(1);
  // The stack is empty, so a contact counted twice would show up as a second "game over", "crash"
  // or "hit".
  EXPECT_EQ(events, (Strings{"game over", "crash", "hit"}));
}

TEST_F(StackContactTest, AVipCarFreezesTheTrafficItTouchesTowedOrNot) {
  // Freezing needs both a VIP car and a traffic car set to stop for one; the last row has the VIP
  // but not the setting.
  struct Row {
    const char* car;
    bool stopOnVip;  // the traffic car's setting
    bool frozen;
  };
  // V: the towed VIP car; a: an ordinary towed car; P: a parked VIP car.
  const Row rows[] = {
      {"V", true, true}, {"a", true, false}, {"V2", true, true}, {"V", false, false}};
  Chain(FrontCar::Vip);
  Car("V2", 100);
  Frames(1);  // its contact handler comes with its start
  // Each row makes its own traffic car, so a freeze from one row cannot carry into the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.car) + (row.stopOnVip ? "" : " on a car that does not freeze"));
    engine::GameObject& object = Make("traffic");
    object.SetTag("Obstacle");
    auto& collider = object.AddComponent<engine::BoxCollider>();
    collider.isTrigger = true;
    auto& traffic = object.AddComponent<DynamicObstacle>();
    traffic.isStopOnCarRV = row.stopOnVip;
    cars.at(row.car)->Trigger->OnEnter.Invoke(collider);
    EXPECT_EQ(traffic.IsFrozen(), row.frozen);
  }
}

// Each car's contact must charge that car only. If each of the three contacts charged the whole
// chain, every car would go 100, 90, 81, 72 instead of stopping at 90.
TEST_F(StackContactTest, ABumpUnderTheChainCostsEachCarItsOwnShareOnce) {
  MakeStack(false);
  for (const char* name : {"a", "b", "c"}) {
    Car(name, 100);
    Hook(name);
  }
  Frames(1);  // the cars start watching their contacts
  engine::GameObject& bump = Make("bump");
  bump.SetTag("Hummock");
  auto& collider = bump.AddComponent<engine::BoxCollider>();
  collider.isTrigger = true;
  auto& hummock = bump.AddComponent<Hummock>();
  hummock._analyticsId = "speedBump";
  // Front car first, the order in which a chain moving forward would cross the bump.
  for (const char* name : {"c", "b", "a"}) cars.at(name)->Trigger->OnEnter.Invoke(collider);
  EXPECT_EQ(Prices({"a", "b", "c"}), (std::vector<int>{90, 90, 90}));
  // Three separate events of 10 each. Their type is "front" although the cars' own triggers raised
  // them.
  EXPECT_EQ(Crashes(), (std::vector<Crash>(3, Crash{"front", "speedBump", 10})));
  EXPECT_EQ(relayed, -30);
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_TRUE(cars.at(name)->_localPress->_parts[0]->IsMove()) << name << " is dented";
  }
}

// A loss is the price times the fraction, rounded up, so 15 at 0.1 costs 2 and 5 at 0.1 costs 1.
// The product has to be rounded to single precision first: 0.1f is slightly more than 0.1, and in
// double precision 100 times it would round up to 11 instead of 10.
TEST_F(StackContactTest, TheFractionRuleInSinglePrecision) {
  struct Figure {
    int price;
    float percent;
    int loss;
  };
  for (const Figure& f : std::vector<Figure>{{100, 0.1f, 10},
                                             {10, 0.1f, 1},
                                             {15, 0.1f, 2},
                                             {5, 0.1f, 1},
                                             {5, 0.2f, 1},
                                             {10, 0.3f, 3},
                                             {0, 0.1f, 0},
                                             {100, 0.0f, 0}}) {
    EXPECT_EQ(PriceLoss(f.price, f.percent), f.loss) << f.price << " at " << f.percent;
  }
  MakeStack(false);
  Car("car", 100);
  Hook("car");
  std::vector<int> prices;
  // Each loss is taken from the price already reduced, so rounding adds up: 72 loses 8 (7.2
  // rounded up) and becomes 64. After ten rounds the price is 32, and the 68 lost is what the
  // stack has relayed.
  for (int i = 0; i < 10; ++i) {
    stack->LosePercentFirstCarPrice(0.1f);
    prices.push_back(cars.at("car")->Price());
  }
  EXPECT_EQ(prices, (std::vector<int>{90, 81, 72, 64, 57, 51, 45, 40, 36, 32}));
  EXPECT_EQ(relayed, -68);
}

// The returned loss includes a VIP's share, while the prices and the relayed sum do not.
TEST_F(StackContactTest, LossesOfTheWholeChainAndTheFrontCar) {
  MakeStack(false);
  EXPECT_EQ(stack->LosePercentFirstCarPrice(0.1f), 0) << "empty";
  EXPECT_EQ(stack->LosePercentAllCarsPrice(0.1f, true), 0);
  Car("x", 50, true);
  Car("a", 100);
  Car("V", 100);
  for (const char* name : {"x", "a", "V"}) Hook(name);
  EXPECT_EQ(stack->LosePercentFirstCarPrice(0.1f), 10) << "a VIP keeps its price";
  // Returns 0 for x, 10 for a and 10 for V, which makes 20, though only a gets cheaper and only
  // its 10 is relayed. The false argument leaves the cars undented.
  EXPECT_EQ(stack->LosePercentAllCarsPrice(0.1f, false), 20);
  EXPECT_EQ(Prices({"x", "a", "V"}), (std::vector<int>{0, 90, 100}));
  EXPECT_FALSE(cars.at("a")->_localPress->_parts[0]->IsMove()) << "not dented";
  EXPECT_EQ(relayed, -10);
}

// One toll and the prices and relayed sum it must leave behind.
struct TollCase {
  const char* name;
  std::vector<std::pair<std::string, int>> cars;  // tail first
  int toll;
  std::vector<int> prices;
  // Not always the toll with its sign turned; it can be smaller when the chain cannot cover the
  // toll or a VIP counts toward it.
  int relayed;
};

class StackTollTest : public StackContactTest, public ::testing::WithParamInterface<TollCase> {};

// Pays the toll car by car from the tail, each giving what it has until the toll is met.
TEST_P(StackTollTest, TheTollIsTakenFromTheTailForward) {
  const TollCase& c = GetParam();
  MakeStack(false);
  Strings names;
  for (const auto& [name, price] : c.cars) {
    Car(name, price);
    Hook(name);
    names.push_back(name);
  }
  // Clears whatever hooking may have relayed, so the sum covers the toll alone.
  relayed = 0;
  stack->LostFisrtCarPrice(c.toll, false);
  EXPECT_EQ(Prices(names), c.prices);
  EXPECT_EQ(relayed, c.relayed);
  // Without the animation the cars' loss texts must stay empty.
  for (const auto& name : names) EXPECT_EQ(cars.at(name)->_damageCoast->_tmpMoneyCount->text, "");
}

// TwoCars takes all 100 from a and the other 50 from b, leaving 30. VipCounts takes 80 from a, and
// V covers the remaining 70 without getting cheaper, so only -80 is relayed. NotCovered stops at
// the 180 the chain has, but an empty stack relays the full -150. Zero and negative tolls change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Tolls, StackTollTest,
    ::testing::Values(TollCase{"TwoCars", {{"a", 100}, {"b", 80}}, 150, {0, 30}, -150},
                      TollCase{"Empty", {}, 150, {}, -150},
                      TollCase{"NotCovered", {{"a", 100}, {"b", 80}}, 300, {0, 0}, -180},
                      TollCase{"VipCounts", {{"a", 80}, {"V", 100}}, 150, {0, 100}, -80},
                      TollCase{"Zero", {{"a", 100}}, 0, {100}, 0},
                      TollCase{"Negative", {{"a", 100}}, -5, {100}, 0}),
    [](const ::testing::TestParamInfo<TollCase>& info) { return std::string(info.param.name); });

// Each text shows the part its own car paid, 100 and then 50, not the toll of 150.
TEST_F(StackContactTest, ATollWithItsAnimationShowsEachCarsShare) {
  MakeStack(false);
  Car("a", 100);
  Car("b", 80);
  Hook("a");
  Hook("b");
  stack->LostFisrtCarPrice(150, true);
  EXPECT_EQ(cars.at("a")->_damageCoast->_tmpMoneyCount->text, "-100");
  EXPECT_EQ(cars.at("b")->_damageCoast->_tmpMoneyCount->text, "-50");
}

// Removal must also end the stack's link to the car's price; otherwise a change to a car left on
// the road would still be counted as the stack's.
TEST_F(StackContactTest, AKnockedOffCarNoLongerRelaysItsPrice) {
  MakeStack(false);
  Car("a", 100);
  Hook("a");
  stack->RemoveCar(*cars.at("a"), Vector3(0.0f));
  relayed = 0;
  cars.at("a")->AddPrice(5);
  EXPECT_EQ(relayed, 0);
  // Removing a car that is not in the list is allowed and returns 0.
  EXPECT_EQ(stack->RemoveCar(*cars.at("a"), Vector3(0.0f)), 0) << "no longer listed";
  EXPECT_EQ(events.back(), "remove a:0") << "raised once, for the listed car";
}

}  // namespace
}  // namespace towline
