// The chain's shape in both modes: the list tail first, the front group, the
// car on the carrier, the leader of every car and the slides each step
// starts; hooking, knocking off and re-seating on a change of mode.
#include <algorithm>
#include <set>

#include "game/foundation/RunEvents.h"
#include "tests/game/truck/StackFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

// Plays rows of hooks, knock-offs and settings changes against a stack and compares the resulting
// chain with the row's expectations. Run carries out one step, Scan records the slides it started,
// and frames then pass so that the next step begins from a settled chain; a kill is the exception.
// The test body also matches the removal callbacks against the traced car_lost events and walks
// the leader links. A separate fixture checks that re-seating repeats no event, video or price
// relay.
struct ChainRow {
  const char* name;
  bool carrier;
  Strings from;   // hooked first, in order, then settled
  Strings steps;  // "+c" hook, "-c" knock off, "after c", "kill c", "tow", "carrier"
  Strings chain;  // the list, tail first ("S" the stack object)
  Strings front;  // the front group
  std::string onCarrier;
  Strings slides;   // "car>leader", in the order they start
  Strings removed;  // OnRemoveCar "car:count"
  int lost = 0;     // money returned by the knock-offs
};

class StackChainTest : public testing::StackTestBase,
                       public ::testing::WithParamInterface<ChainRow> {
 protected:
  // Slides under way that were not seen yet in this step.
  void Scan() {
    for (const auto& [name, car] : cars) {
      // A handle stays in the map after its car is destroyed by a kill step, so it is tested
      // before use.
      CollectableCar* leader = car ? car->ConnectedCar() : nullptr;
      if (leader == nullptr || car->AbleToMove()) continue;
      const std::string slide = name + ">" + leader->name();
      // One step can be scanned several times, from the removal callback and again at its end; the
      // set keeps a slide that is still under way from being listed twice.
      if (seen.insert(slide).second) slides.push_back(slide);
    }
  }
  void Run(const std::string& step) {
    seen.clear();
    // Takes what follows the first space, plus or minus: "+o1" gives o1 and "after o3" gives o3.
    // For "tow" nothing is found, npos + 1 wraps to 0 and the whole word is returned, which that
    // branch does not use.
    const std::string name = step.substr(step.find_first_of(" +-") + 1);
    if (step == "tow" || step == "carrier") {
      stack->SetSettings(Settings(step == "carrier"));
    } else if (step[0] == '+') {
      Hook(name);
    } else if (step[0] == '-') {
      lost += stack->RemoveCar(*cars.at(name), engine::Vector3(0.0f));
    } else if (step.starts_with("after ")) {
      lost += stack->RemoveAllCarsAfterCar(*cars.at(name), engine::Vector3(0.0f),
                                           engine::Vector3(0.0f));
    } else if (step.starts_with("kill ")) {
      ctx.Destroy(cars.at(name)->gameObject());
      return;  // the next step runs in the same frame
    }
    // Has to come before the frames below, since a slide that has landed can no longer be seen.
    Scan();
    Frames(40);  // every slide lands
  }
  // Names are joined with commas, so two cars parented to the holder at once would show up as a
  // mismatch with the row's single name.
  std::string OnCarrier() const {
    std::string found;
    for (const auto& [name, car] : cars) {
      if (car.IsAlive() && car->transform().parent() == holder)
        found += found.empty() ? name : "," + name;
    }
    return found;
  }

  std::set<std::string> seen;
  Strings slides;
  int lost = 0;
};

TEST_P(StackChainTest, ListFrontGroupCarrierLeadersAndSlides) {
  const ChainRow& row = GetParam();
  MakeStack(row.carrier);
  // Prices follow the order of the names: o1 is 100, o2 200, up to o5 at 500, then V 600, V1 700
  // and V2 800. The lost sums in the rows depend on this, so reordering the names or inserting one
  // changes them.
  int price = 100;
  for (const std::string name : {"o1", "o2", "o3", "o4", "o5", "V", "V1", "V2"}) {
    Car(name, price);
    price += 100;
  }
  for (const auto& name : row.from) Run("+" + name);
  // The from cars went through Run as well, so what they recorded is discarded here; the event log
  // and the removal listener are set up after them for the same reason.
  slides.clear();
  events.clear();
  RunEventLog log(ctx);
  // One call can remove several cars and relink the rest after each. For "after o3" the chain
  // passes through o2>o4 and then o1>o4, although both followers are gone when the call returns,
  // so a scan at the end of the step would miss these links.
  stack->OnRemoveCar.Add([this](CollectableCar&, int) { Scan(); });
  for (const auto& step : row.steps) Run(step);

  EXPECT_EQ(Names(stack->CollectedList()), row.chain);
  EXPECT_EQ(Names(stack->CarsRV()), row.front);
  EXPECT_EQ(OnCarrier(), row.onCarrier);
  EXPECT_EQ(slides, row.slides);
  Strings removed;
  for (const auto& e : events) {
    if (e.starts_with("remove ")) removed.push_back(e.substr(7));
  }
  EXPECT_EQ(removed, row.removed);
  // Each loss is traced as it is raised; a car gone at a change of settings
  // is lost with its skin.
  const bool reseat = std::any_of(row.steps.begin(), row.steps.end(), [](const std::string& s) {
    return s == "tow" || s == "carrier";
  });
  Strings traced;
  for (const auto& e : log.Named("car_lost")) {
    // One reason is expected for the whole row, so a row cannot mix knock-offs with a change of
    // settings.
    EXPECT_EQ(e.Text("reason"), reseat ? "skin" : "side") << e.Text("car");
    traced.push_back(e.Text("car") + ":" + std::to_string(e.Int("count")));
  }
  // The traced losses must match the removal callbacks in order and in the count of cars left, not
  // just in number.
  EXPECT_EQ(traced, row.removed);
  // Only the knock-off calls return money, so a car destroyed by a kill step is reported as
  // removed while adding nothing here.
  EXPECT_EQ(lost, row.lost);
  const auto& list = stack->CollectedList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CollectableCar* leader = list[i]->ConnectedCar();
    if (list[i].Get() == stack) {
      EXPECT_EQ(leader, nullptr);
      continue;
    }
    // The list runs tail first, so a car's leader is the next entry. In tow mode the stack is
    // itself the last entry and has no leader; in carrier mode it is not listed, and the last car
    // must still lead to it. For o1, V on a carrier that means o1 to V and V to the stack.
    const CollectableCar* expected = i + 1 < list.size() ? list[i + 1].Get() : stack;
    EXPECT_EQ(leader, expected) << list[i]->name() << " leads to "
                                << (leader ? leader->name() : "nothing");
  }
}

// A VIP car joins at the end of the front group and an ordinary car directly behind that group.
// With o1, V, o2 hooked on a carrier, V takes the carrier and o1 slides to it, then o2 goes
// between them and o1 slides again, giving o1, o2, V. A second VIP leaves the first on the
// carrier. "after" removes the named car too if it is ordinary, but a named VIP stays: "after V"
// loses 200 + 100 = 300 and keeps V.
INSTANTIATE_TEST_SUITE_P(
    Rows, StackChainTest,
    ::testing::Values(
        ChainRow{"CarrierThreeOrdinary",
                 true,
                 {},
                 {"+o1", "+o2", "+o3"},
                 {"o1", "o2", "o3"},
                 {},
                 "o3",
                 {"o1>o2", "o2>o3"}},
        ChainRow{"CarrierVipAfterOne",
                 true,
                 {},
                 {"+o1", "+V", "+o2"},
                 {"o1", "o2", "V"},
                 {"V"},
                 "V",
                 {"o1>V", "o1>o2"}},
        ChainRow{"CarrierVipFirst", true, {}, {"+V", "+o1"}, {"o1", "V"}, {"V"}, "V", {"o1>V"}},
        ChainRow{"CarrierTwoVips",
                 true,
                 {},
                 {"+o1", "+V1", "+V2"},
                 {"o1", "V2", "V1"},
                 {"V1", "V2"},
                 "V1",
                 {"o1>V1", "o1>V2"}},
        ChainRow{"TowTwoThenVip",
                 false,
                 {},
                 {"+o1", "+o2", "+V"},
                 {"o1", "o2", "V", "S"},
                 {"S", "V"},
                 "",
                 {"o1>o2", "o2>V"}},
        ChainRow{"TowVipFirst", false, {}, {"+V", "+o1"}, {"o1", "V", "S"}, {"S", "V"}, "", {}},
        ChainRow{"CarrierKnockOffTheCarrierCar",
                 true,
                 {"o1", "o2", "o3"},
                 {"-o3"},
                 {"o1", "o2"},
                 {},
                 "o2",
                 {},
                 {"o3:2"},
                 300},
        ChainRow{"TowKnockOffTheMiddle",
                 false,
                 {"o1", "o2", "o3"},
                 {"-o2"},
                 {"o1", "o3", "S"},
                 {"S"},
                 "",
                 {"o1>o3"},
                 {"o2:2"},
                 200},
        ChainRow{"TowAllAfterTheThird",
                 false,
                 {"o1", "o2", "o3", "o4", "o5"},
                 {"after o3"},
                 {"o4", "o5", "S"},
                 {"S"},
                 "",
                 {"o2>o4", "o1>o4"},
                 {"o3:4", "o2:3", "o1:2"},
                 600},
        ChainRow{"TowAllAfterTheVip",
                 false,
                 {"o1", "o2", "V"},
                 {"after V"},
                 {"V", "S"},
                 {"S", "V"},
                 "",
                 {"o1>V"},
                 {"o2:2", "o1:1"},
                 300},
        ChainRow{"ReseatTowToCarrier",
                 false,
                 {"o1", "o2", "V"},
                 {"carrier"},
                 {"o1", "o2", "V"},
                 {"V"},
                 "V",
                 {"o1>o2", "o2>V"}},
        ChainRow{"ReseatCarrierToTowWithTheCarrierCarGone",
                 true,
                 {"o1", "o2", "o3"},
                 {"kill o3", "tow"},
                 {"o1", "o2", "S"},
                 {"S"},
                 "",
                 {"o1>o2"},
                 {"o3:2"}}),
    [](const ::testing::TestParamInfo<ChainRow>& info) { return std::string(info.param.name); });

class StackReseatTest : public testing::StackTestBase {};

TEST_F(StackReseatTest, HooksNothingAnewAndKeepsOneRelayPerCar) {
  MakeStack(false);
  Car("o1", 100);
  Car("V", 50);
  Hook("o1");
  Hook("V");
  events.clear();
  added.clear();
  // Hooking V has already used the ad backend, so the later check compares with this number
  // instead of zero.
  const std::size_t requests = backend().History().size();
  stack->SetSettings(Settings(true));
  // Going to the carrier and back moves both cars twice and ends in the starting mode, which would
  // expose anything that a re-seat subscribes or announces again.
  stack->SetSettings(Settings(false));
  // The streamed events[0] is evaluated only when the expectation fails, that is, when the list
  // has an entry.
  EXPECT_TRUE(events.empty()) << events[0];
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(backend().History().size(), requests) << "no second video";
  relayed = 0;
  cars["o1"]->AddPrice(7);
  // If a re-seat added a subscription without dropping the old one, the same 7 would arrive more
  // than once and the sum would be 14 or 21.
  EXPECT_EQ(relayed, 7) << "one relay, not one per re-seat";
  // Both cars are still counted after the round trip, and the stack's own list entry is not.
  EXPECT_EQ(coreCounter->_tmpMoneyCount->text, "2/10");
}

}  // namespace
}  // namespace towline
