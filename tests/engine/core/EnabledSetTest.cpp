/*
 * Checks a set that behaviours join in OnEnable and leave in OnDisable, and the rule that orders
 * objects by their place in the hierarchy. Most tests change members and then compare a walk of
 * the set, which gives names in joining order. Members may leave, join or be freed during a walk,
 * so the set has to keep both its order and each member's own entry right.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EnabledSet.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

using Names = std::vector<std::string>;

class Member : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // Run from inside a walk, so a test can change the set while it is being visited.
  std::function<void()> onVisit;
  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

 private:
  EnabledEntry<Member> entry_;
};

class EnabledSetTest : public testing::EngineFixture {
 protected:
  Member& Add(const std::string& name, Transform* parent = nullptr) {
    return Make(name, parent).AddComponent<Member>();
  }
  // A walk of the set: every member's name, "~" before those not alive.
  Names Walk() {
    Names out;
    ctx.Get<EnabledSet<Member>>().ForEach([&](Member& m) {
      out.push_back((m.IsAlive() ? "" : "~") + m.name());
      // The name is taken before the callback runs, and m is left alone afterwards, as the
      // callback may change or destroy members.
      if (m.onVisit) m.onVisit();
    });
    return out;
  }
};

TEST_F(EnabledSetTest, HoldsTheEnabledOnActiveObjectsInJoiningOrder) {
  Add("a");
  Member& disabled = Add("disabled");
  Member& inactive = Add("inactive");
  auto& parent = Make("parent");
  Member& child = Add("child", &parent.transform());
  Member& moved = Add("moved");
  auto& closed = Make("closed");
  closed.SetActive(false);
  Member& destroyed = Add("destroyed");
  Member& gone = Add("gone");
  disabled.SetEnabled(false);
  inactive.gameObject().SetActive(false);
  parent.SetActive(false);
  moved.transform().SetParent(&closed.transform());
  // Destroy only marks the object, so it is still in the set and walks as not alive.
  // DestroyImmediate takes its object out at once.
  ctx.Destroy(destroyed.gameObject());
  ctx.DestroyImmediate(gone.gameObject());
  EXPECT_EQ(Walk(), (Names{"a", "~destroyed"})) << "a destroyed one stays until the frame's end";
  Frames(1);
  EXPECT_EQ(Walk(), (Names{"a"}));

  // They come back in the order they are enabled here, child, disabled, moved, and not in the
  // order they were made.
  parent.SetActive(true);
  disabled.SetEnabled(true);
  moved.transform().SetParent(nullptr);
  EXPECT_EQ(Walk(), (Names{"a", "child", "disabled", "moved"})) << "rejoining goes last";
  EXPECT_EQ(ctx.Get<EnabledSet<Member>>().size(), 4u);
  (void)child;
}

TEST_F(EnabledSetTest, AWalkSkipsWhatLeavesOrIsFreedAndLeavesJoinersToTheNext) {
  Member& first = Add("first");
  Member& second = Add("second");
  Member& third = Add("third");
  Add("fourth");
  Member& late = Add("late");
  late.SetEnabled(false);
  bool once = true;
  first.onVisit = [&] {
    // Acts on the first walk only. A second run would use third after it has been freed.
    if (!std::exchange(once, false)) return;
    second.SetEnabled(false);
    ctx.DestroyImmediate(third.gameObject());
    late.SetEnabled(true);
  };
  // second and third leave before the walk reaches them and are skipped; late joins during it and
  // has to wait for the next.
  EXPECT_EQ(Walk(), (Names{"first", "fourth"}));
  EXPECT_EQ(Walk(), (Names{"first", "fourth", "late"}));
}

TEST_F(EnabledSetTest, ClosingHolesKeepsEveryMembersPlace) {
  std::vector<Member*> members;
  for (int i = 0; i < 20; ++i) members.push_back(&Add(std::to_string(i)));
  // Enough leave for the holes to be closed, moving the rest down.
  for (int i = 0; i < 15; ++i) members[static_cast<std::size_t>(i)]->SetEnabled(false);
  EXPECT_EQ(Walk(), (Names{"15", "16", "17", "18", "19"}));
  // Members that moved leave from their new places, not someone else's.
  members[17]->SetEnabled(false);
  ctx.DestroyImmediate(members[19]->gameObject());
  // 3 left earlier and joins again, so it now stands behind 18 and not at its old place.
  members[3]->SetEnabled(true);
  EXPECT_EQ(Walk(), (Names{"15", "16", "18", "3"}));
  for (Member* m : {members[15], members[16], members[18], members[3]}) m->SetEnabled(false);
  EXPECT_TRUE(Walk().empty());
  EXPECT_EQ(ctx.Get<EnabledSet<Member>>().size(), 0u);
}

TEST_F(EnabledSetTest, HierarchyOrderIsRootsInOrderEachFollowedByItsChildren) {
  auto& first = Make("first");
  auto& second = Make("second");
  auto& a = Make("a", &first.transform());
  auto& b = Make("b", &first.transform());
  auto& deep = Make("deep", &a.transform());
  auto& other = Make("other", &second.transform());
  struct Case {
    const GameObject* x;
    const GameObject* y;
    bool before;
  };
  // A whole subtree comes before the next sibling, so deep, under a, precedes b. An object does
  // not precede itself, which makes this a strict order fit for sorting.
  const Case cases[] = {
      {&first, &second, true}, {&second, &first, false}, {&first, &a, true}, {&a, &first, false},
      {&a, &b, true},          {&deep, &b, true},        {&b, &deep, false}, {&deep, &other, true},
      {&other, &deep, false},  {&a, &a, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HierarchyPrecedes(*c.x, *c.y), c.before) << c.x->name() << " before " << c.y->name();
  }
  // b now stands before a, and so before everything under a.
  b.transform().SetAsFirstSibling();
  EXPECT_TRUE(HierarchyPrecedes(b, deep));
  first.transform().SetParent(&other.transform());
  EXPECT_TRUE(HierarchyPrecedes(second, first)) << "now under the second root";
}

}  // namespace
}  // namespace engine
