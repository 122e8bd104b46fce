// The run-event sink: reports reach readers in order with their fields as
// given; nothing is made or kept when no one reads; readers go with their
// owners or when removed.
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/RunEvents.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using RunEventsTest = engine::testing::EngineFixture;

TEST_F(RunEventsTest, WithNoReaderAReportMakesAndKeepsNothing) {
  RunEvents::Report(ctx, "ring", {{"car", "Car A"}, {"fill", 0.5f}});
  // Find looks the sink up without making one, so null shows that the report created nothing.
  EXPECT_EQ(ctx.Find<RunEvents>(), nullptr);
  EXPECT_FALSE(RunEvents::Listening(ctx));
  {
    // The log reads for as long as it exists: its constructor subscribes, and leaving this scope
    // ends the subscription.
    RunEventLog log(ctx);
    EXPECT_TRUE(RunEvents::Listening(ctx));
  }
  EXPECT_FALSE(RunEvents::Listening(ctx));
  RunEventLog later(ctx);
  EXPECT_TRUE(later.events().empty()) << "an event reported before the reader came was kept";
}

TEST_F(RunEventsTest, ReadersGetEveryEventInOrderWithItsFieldsAsGiven) {
  RunEventLog log(ctx);
  // Lets frames and time pass first, so an event stamped with zeros would be noticed.
  Frames(2);
  const double at = ctx.time().time();
  const std::string car = "Car " + std::to_string(7);
  RunEvents::Report(ctx, "car_hooked",
                    {{"car", car}, {"price", 120}, {"count", std::int64_t{3}}, {"vip", true}});
  RunEvents::Report(ctx, "ring", {{"fill", 0.25f}, {"rate", 1.5}, {"car", std::string_view("B")}});
  Frames(1);
  // This overload reaches the context through the reporting object's transform, and the fields may
  // be left out.
  RunEvents::Report(Make("reporter").transform(), "quit");

  // The indexing below relies on this count, hence ASSERT.
  ASSERT_EQ(log.events().size(), 3u);
  const auto& hooked = log.events()[0];
  EXPECT_EQ(hooked.name, "car_hooked");
  EXPECT_EQ(hooked.frame, 2);
  EXPECT_DOUBLE_EQ(hooked.t, at);
  ASSERT_EQ(hooked.fields.size(), 4u);
  // Fields are kept as a list in the order reported, not sorted by name.
  const char* order[] = {"car", "price", "count", "vip"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hooked.fields[i].first, order[i]);
  EXPECT_EQ(hooked.Text("car"), "Car 7");
  EXPECT_EQ(hooked.Int("price"), 120);
  EXPECT_EQ(hooked.Int("count"), 3);
  EXPECT_TRUE(hooked.Bool("vip"));

  const auto& ring = log.events()[1];
  // 0.25 and 1.5 are exact in binary, so widening a float to double loses nothing and exact
  // comparison works.
  EXPECT_DOUBLE_EQ(ring.Number("fill"), 0.25);
  EXPECT_DOUBLE_EQ(ring.Number("rate"), 1.5);
  EXPECT_EQ(ring.Text("car"), "B");
  // Missing fields and other kinds read as nothing; an integer reads as a number.
  EXPECT_EQ(ring.Int("fill"), 0);
  EXPECT_EQ(ring.Text("none"), "");
  EXPECT_FALSE(ring.Has("none"));
  EXPECT_DOUBLE_EQ(hooked.Number("price"), 120.0);

  EXPECT_EQ(log.events()[2].frame, 3);
  EXPECT_EQ(log.Count("ring"), 1u);
  EXPECT_EQ(log.Named("quit").size(), 1u);
}

TEST_F(RunEventsTest, AReaderGoesWhenRemovedOrWhenItsOwnerIsDestroyed) {
  auto& events = ctx.Get<RunEvents>();
  int plain = 0, owned = 0;
  const RunEvents::Id id = events.Subscribe([&](const RunEvent&) { ++plain; });
  engine::GameObject& owner = Make("owner");
  // A reader subscribed with an owner needs no id to be removed; it goes with the object.
  events.Subscribe(owner, [&](const RunEvent& e) {
    ++owned;
    EXPECT_EQ(e.Text("what"), "x");
  });
  RunEvents::Report(ctx, "a", {{"what", "x"}});
  events.Unsubscribe(id);
  // No frame runs between Destroy and the next report, so the owned reader has to drop out as soon
  // as Destroy is called.
  ctx.Destroy(owner);
  RunEvents::Report(ctx, "b", {{"what", "x"}});
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(owned, 1);
  // The sink itself still exists here; Listening depends on there being readers.
  EXPECT_FALSE(RunEvents::Listening(ctx));
}

}  // namespace
}  // namespace towline
