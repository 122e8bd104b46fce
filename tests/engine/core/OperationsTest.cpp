/*
 * Checks event lists that combine calls given as data, a target with an operation name and an
 * argument, with listeners given as code. Operations are registered by type and name, and the list
 * looks them up when it is invoked.
 */
#include <string>
#include <vector>

#include "engine/core/Operations.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class Door : public Behaviour {
 public:
  using Behaviour::Behaviour;
  std::vector<std::string> log;
};

class EventListTest : public testing::EngineFixture {
 protected:
  EventListTest() {
    ctx.Get<Operations>().Register<Door>("Open", [](Door& d, const Argument& a) {
      // The argument must hold an int here; std::get throws for another type.
      d.log.push_back("open " + std::to_string(std::get<int>(a)));
    });
  }
};

TEST_F(EventListTest, DataCallsRunFirstThenCodeListeners) {
  GameObject& go = Make("door");
  auto& door = go.AddComponent<Door>();
  EventList list;
  list.calls.push_back({Ref<Object>(&door), "Open", Argument(3)});
  list.calls.push_back({Ref<Object>(&go), "SetActive", Argument(false)});
  list.AddListener([&] { door.log.push_back("code"); });
  list.Invoke(ctx);
  // The second data call deactivates the door's object, and the code listener still runs after it.
  EXPECT_EQ(door.log, (std::vector<std::string>{"open 3", "code"}));
  EXPECT_FALSE(go.activeSelf());
}

TEST_F(EventListTest, RemoveAllListenersDropsDataCallsToo) {
  auto& door = Make().AddComponent<Door>();
  EventList list;
  list.calls.push_back({Ref<Object>(&door), "Open", Argument(1)});
  list.AddListener([&] { door.log.push_back("code"); });
  list.RemoveAllListeners();
  list.Invoke(ctx);
  EXPECT_TRUE(door.log.empty());
  EXPECT_EQ(list.ListenerCount(), 0u);
}

TEST_F(EventListTest, UnknownOperationWarnsAndDeadTargetIsSkipped) {
  auto& door = Make().AddComponent<Door>();
  EventList list;
  list.calls.push_back({Ref<Object>(&door), "Slam", Argument()});
  list.Invoke(ctx);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "Slam"));
  // Cleared so that the first warning is not found again below.
  ctx.log().ClearCaptured();
  ctx.Destroy(door);
  list.Invoke(ctx);
  // A dead target is passed over before its unknown name can raise a warning.
  EXPECT_FALSE(ctx.log().Contains("Slam"));
}

TEST_F(EventListTest, SendMessageReachesEveryComponentOffering) {
  GameObject& go = Make();
  auto& a = go.AddComponent<Door>();
  auto& b = go.AddComponent<Door>();
  // Returns how many components took the message, here both doors.
  EXPECT_EQ(ctx.Get<Operations>().SendMessage(go, "Open", Argument(2)), 2);
  EXPECT_EQ(a.log.size(), 1u);
  EXPECT_EQ(b.log.size(), 1u);
}

}  // namespace
}  // namespace engine
