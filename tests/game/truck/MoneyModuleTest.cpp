// The wallet and the level money: the stored wallet, saturation, the floor
// of the level money, the counter over the truck and the trace events.
#include <limits>

#include "engine/data/KeyValueStore.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/PlayerMoneyModule.h"
#include "tests/game/truck/RoadTest.h"

namespace towline {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Drives one PlayerMoneyModule bound to a bare truck object. The wallet is read from the key-value
// store in Init, so a test writes the store first, and counters are likewise registered before
// Init. StartSetup then opens a level before AddCount is used. The event log belongs to the
// fixture and so records from before Init on.
class MoneyModuleTest : public testing::RoadTestBase {
 protected:
  MoneyModuleTest() { truck = &Make("truck").AddComponent<engine::Behaviour>(); }

  // Hangs the counter under the truck and registers it in the module's group. The type is a set of
  // flags, so one counter can serve several modes, such as Core and Tutorial together.
  PlayerMoneyCounter& AddCounter(MechanicType type) {
    engine::GameObject& object = Make("counter", &truck->transform());
    auto& counter = object.AddComponent<PlayerMoneyCounter>();
    counter._type = type;
    counter._tmpMoneyCount = object.AddComponent<engine::TextMesh>();
    module._counterGroup._counters.emplace_back(counter);
    return counter;
  }
  engine::KeyValueStore& store() { return ctx.Get<engine::KeyValueStore>(); }

  engine::Behaviour* truck = nullptr;
  PlayerMoneyModule module;
  RunEventLog events{ctx};
};

TEST_F(MoneyModuleTest, AFirstRunHasAnEmptyWalletAndEveryChangeIsStoredUnflushed) {
  module.Init(*truck);
  EXPECT_EQ(module.GlobalCount(), 0);
  // Init only reads: a wallet that is missing counts as 0 and is not written back.
  EXPECT_FALSE(store().HasKey(PlayerMoneyModule::kMoneyKey));
  const std::size_t pending = store().PendingChanges();
  EXPECT_EQ(module.AddGlobalCount(250), 250);
  // The literal key pins the name under which players' money is stored; a renamed constant would
  // otherwise pass and lose the old wallets.
  EXPECT_EQ(store().GetInt("money", -1), 250);
  EXPECT_EQ(store().PendingChanges(), pending + 1);  // written, not flushed

  // A second module on the same store sees the 250 although nothing was flushed.
  PlayerMoneyModule next;
  next.Init(*truck);
  EXPECT_EQ(next.GlobalCount(), 250);
}

struct WalletCase {
  int stored;
  int count;
  int total;
  int delta;  // applied and reported; 0 reports nothing
};

class WalletTest : public MoneyModuleTest, public ::testing::WithParamInterface<WalletCase> {};

TEST_P(WalletTest, SumsSaturateAtTheIntRangeAndTheAppliedChangeIsReported) {
  const WalletCase& c = GetParam();
  store().SetInt("money", c.stored);
  module.Init(*truck);
  // The return value is what was really applied, which differs from the amount asked for once the
  // sum hits the end of the int range.
  EXPECT_EQ(module.AddGlobalCount(c.count, "crusher"), c.delta);
  EXPECT_EQ(module.GlobalCount(), c.total);
  EXPECT_EQ(store().GetInt("money"), c.total);
  const auto reported = events.Named("money");
  // An applied change of 0 reports no event, whether 0 was asked for or the wallet was already
  // full.
  ASSERT_EQ(reported.size(), c.delta != 0 ? 1u : 0u);
  if (c.delta == 0) return;
  EXPECT_EQ(reported[0].Int("delta"), c.delta);
  EXPECT_EQ(reported[0].Int("total"), c.total);
  EXPECT_EQ(reported[0].Text("reason"), "crusher");
}

// From kMax - 10, adding 100 stops at kMax, so 10 is applied. From kMin + 5, taking 100 stops at
// kMin, so -5 is applied. kMax plus kMin is -1 and fits, so the whole kMin goes through.
INSTANTIATE_TEST_SUITE_P(
    Sums, WalletTest,
    ::testing::Values(WalletCase{100, 50, 150, 50},
                      WalletCase{20, -50, -30, -50},  // may go negative
                      WalletCase{kMax - 10, 100, kMax, 10}, WalletCase{kMax, kMax, kMax, 0},
                      WalletCase{kMin + 5, -100, kMin, -5}, WalletCase{kMin, kMin, kMin, 0},
                      WalletCase{kMax, kMin, -1, kMin}, WalletCase{7, 0, 7, 0}));

TEST_F(MoneyModuleTest, AWalletChangeWithoutAReasonIsOther) {
  module.Init(*truck);
  module.AddGlobalCount(-40);
  ASSERT_EQ(events.Count("money"), 1u);
  EXPECT_EQ(events.Named("money")[0].Text("reason"), "other");
}

struct LevelCase {
  int start;
  int count;
  int total;
};

class LevelMoneyTest : public MoneyModuleTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelMoneyTest, ALossNeverTakesTheLevelMoneyBelowZeroAndTheCounterShowsTheResult) {
  const LevelCase& c = GetParam();
  PlayerMoneyCounter& counter = AddCounter(MechanicType::Core | MechanicType::Tutorial);
  module.Init(*truck);
  module.StartSetup(MechanicType::Core);
  // A start of 0 is what StartSetup leaves, so no change is needed to reach it.
  if (c.start != 0) module.AddCount(c.start, 0.0f);
  Frames(2);
  // Drops the event of the starting amount, so that exactly one level_money event is left for the
  // change under test.
  events.Clear();
  const int applied = module.AddCount(c.count, 0.0f);
  Frames(2);
  EXPECT_EQ(module.MoneyCount(), c.total);
  // The applied change is cut like the total: 50 with a loss of 80 ends at 0 and returns -50.
  EXPECT_EQ(applied, c.total - c.start);
  EXPECT_EQ(counter._tmpMoneyCount->text, std::to_string(c.total));
  const auto reported = events.Named("level_money");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].Int("delta"), c.total - c.start);
  EXPECT_EQ(reported[0].Int("total"), c.total);
}

// Both ends are covered: the loss of 80 stops at 0, and kMax - 1 plus 5 stops at kMax with 1
// applied.
INSTANTIATE_TEST_SUITE_P(Changes, LevelMoneyTest,
                         ::testing::Values(LevelCase{50, -80, 0}, LevelCase{50, -30, 20},
                                           LevelCase{0, 10, 10}, LevelCase{kMax - 1, 5, kMax}));

TEST_F(MoneyModuleTest, EachLevelStartsFromZeroOnItsModesCounter) {
  PlayerMoneyCounter& core = AddCounter(MechanicType::Core | MechanicType::Tutorial);
  PlayerMoneyCounter& bonus = AddCounter(MechanicType::Bonus);
  module.Init(*truck);
  module.StartSetup(MechanicType::Core);
  module.AddCount(120, 0.0f);
  Frames(2);
  EXPECT_EQ(core._tmpMoneyCount->text, "120");

  // Switching modes resets the level money, makes the bonus counter current and hides the core
  // one.
  module.StartSetup(MechanicType::Bonus);
  Frames(2);
  EXPECT_EQ(module.MoneyCount(), 0);
  EXPECT_EQ(module.CurrentCounter(), &bonus);
  EXPECT_EQ(bonus._tmpMoneyCount->text, "0");
  EXPECT_FALSE(core.gameObject().activeSelf());
  EXPECT_EQ(events.Count("level_money"), 1u);  // the reset is no change of the level's money
}

TEST_F(MoneyModuleTest, WithoutACounterTheLevelMoneyStillCounts) {
  module.Init(*truck);
  module.StartSetup(MechanicType::Core);
  module.AddCount(30, 0.5f);
  Frames(2);
  // The full 30 counts after two frames, although 0.5 was passed and no counter exists to show it.
  EXPECT_EQ(module.MoneyCount(), 30);
  EXPECT_EQ(module.CurrentCounter(), nullptr);
}

}  // namespace
}  // namespace towline
