/*
 * Checks world poses, change notices and sibling order of Transform against results worked out
 * separately. The Fresh functions recurse to the root on each call, and ExpectFresh compares them
 * with what the transform reports after each step of a long series of changes. Other tests move,
 * reparent and destroy objects, then read the child and root lists both before and after a frame,
 * because a destroyed object leaves its list at once but can still be read until it is freed.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// World poses worked out from the local poses up the chain, with no cache.
Matrix4 FreshMatrix(const Transform& t) {
  const Matrix4 local = math::TRS(t.localPosition(), t.localRotation(), t.localScale());
  // The parent goes on the left, so a point passes through the local matrix first. With no
  // rotation or scale, a parent at x = 1 and a child at local x = 2 put the child's origin at 3.
  return t.parent() != nullptr ? FreshMatrix(*t.parent()) * local : local;
}
// Multiplies the quaternions themselves instead of extracting a rotation from the matrix, which
// can hold shear once a parent is scaled unevenly.
Quaternion FreshRotation(const Transform& t) {
  return t.parent() != nullptr ? FreshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
// Multiplies component by component and ignores rotation: (2, 1, 0.5) over (3, 3, 3) gives (6, 3,
// 1.5).
Vector3 FreshScale(const Transform& t) {
  return t.parent() != nullptr ? FreshScale(*t.parent()) * t.localScale() : t.localScale();
}
// Uses the parent's matrix alone, as a transform's own rotation and scale do not move its origin.
Vector3 FreshPosition(const Transform& t) {
  return t.parent() != nullptr ? math::MultiplyPoint(FreshMatrix(*t.parent()), t.localPosition())
                               : t.localPosition();
}

// Compares floats exactly, so Transform has to reach each value by operations that round the same
// way as the ones above. A scale of zero would have no usable inverse, and no step sets one.
void ExpectFresh(const Transform& t, const std::string& step) {
  SCOPED_TRACE(step + ": " + t.name());
  EXPECT_EQ(t.localToWorldMatrix(), FreshMatrix(t));
  // Inverts the whole world matrix; a product of local inverses could differ in the last bits.
  EXPECT_EQ(t.worldToLocalMatrix(), glm::inverse(FreshMatrix(t)));
  EXPECT_EQ(t.position(), FreshPosition(t));
  EXPECT_EQ(t.rotation(), FreshRotation(t));
  EXPECT_EQ(t.lossyScale(), FreshScale(t));
}

std::vector<std::string> Names(const Transform& parent) {
  std::vector<std::string> out;
  for (const Transform* c : parent.Children()) out.push_back(c->name());
  return out;
}

class TransformTest : public testing::EngineFixture {};

// Every read is taken between changes, so each change must invalidate what
// the reads before it cached, on the changed transform and all below it.
TEST_F(TransformTest, WorldReadsFollowEveryChangeUpTheChain) {
  Transform& root = Make("root").transform();
  Transform& mid = Make("mid", &root).transform();
  Transform& leaf = Make("leaf", &mid).transform();
  Transform& other = Make("other").transform();
  // Off the origin and turned, so that hanging mid below it really changes frames. The leaf's
  // offset likewise makes a turn of mid move the leaf's position.
  other.SetLocalPosition(Vector3(-4.0f, 1.0f, 2.0f));
  other.SetLocalEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
  leaf.SetLocalPosition(Vector3(0.0f, 0.0f, 1.0f));

  // The steps build on each other, so their order matters: mid goes from root to other, back to
  // root and then to the top level. The old parent is moved after mid has left it, to show that
  // mid no longer follows, and the new parent is moved after that, to show that it does.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"root moves", [&] { root.SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f)); }},
      {"root turns", [&] { root.SetLocalRotation(math::Euler(Vector3(0.0f, 30.0f, 0.0f))); }},
      {"root scales", [&] { root.SetLocalScale(Vector3(2.0f, 1.0f, 0.5f)); }},
      {"mid euler", [&] { mid.SetLocalEulerAngles(Vector3(10.0f, 0.0f, 20.0f)); }},
      {"mid world position", [&] { mid.SetPosition(Vector3(5.0f, 0.0f, -1.0f)); }},
      {"mid world rotation", [&] { mid.SetRotation(math::Euler(Vector3(0.0f, 45.0f, 0.0f))); }},
      {"mid world euler", [&] { mid.SetEulerAngles(Vector3(0.0f, 0.0f, 15.0f)); }},
      {"leaf rotates itself", [&] { leaf.Rotate(Vector3(0.0f, 25.0f, 0.0f)); }},
      {"leaf rotates in the world", [&] { leaf.Rotate(Vector3(5.0f, 0.0f, 0.0f), Space::World); }},
      {"mid turns about an axis", [&] { mid.Rotate(math::Up(), 12.0f); }},
      {"leaf translates", [&] { leaf.Translate(Vector3(0.0f, 1.0f, 0.0f)); }},
      {"mid looks at a point", [&] { mid.LookAt(Vector3(3.0f, 3.0f, 3.0f)); }},
      {"leaf faces a way", [&] { leaf.SetForward(Vector3(1.0f, 0.0f, 1.0f)); }},
      {"mid moves under other", [&] { mid.SetParent(&other); }},
      {"old parent moves", [&] { root.SetLocalPosition(Vector3(9.0f, 9.0f, 9.0f)); }},
      {"new parent moves", [&] { other.SetLocalPosition(Vector3(0.0f, -2.0f, 0.0f)); }},
      {"new parent scales", [&] { other.SetLocalScale(Vector3(3.0f)); }},
      {"mid back, keeping local", [&] { mid.SetParent(&root, false); }},
      {"mid to the root", [&] { mid.SetParent(nullptr); }},
      {"leaf under the root", [&] { leaf.SetParent(&root); }},
      {"root moves again", [&] { root.SetLocalPosition(Vector3(-1.0f, 0.0f, 0.0f)); }},
  };
  for (const auto& [name, change] : steps) {
    change();
    // Reading all four also fills their caches again, which is what gives the next change
    // something to invalidate.
    for (const Transform* t : {&root, &mid, &leaf, &other}) ExpectFresh(*t, name);
  }
}

class CountingWatcher : public TransformWatcher {
 public:
  void OnTransformMoved(std::uint32_t key) override { keys.push_back(key); }
  std::vector<std::uint32_t> keys;
};

// A watcher that reads the pose after each call must hear of every change
// that alters it, its own or one up the chain, and only once until read.
TEST_F(TransformTest, WatcherHearsEachChangeAfterARead) {
  Transform& root = Make("root").transform();
  Transform& mid = Make("mid", &root).transform();
  Transform& leaf = Make("leaf", &mid).transform();
  Transform& other = Make("other").transform();
  CountingWatcher watcher;
  // The 7 comes back as the key of each call.
  leaf.SetWatcher(&watcher, 7);
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"itself", [&] { leaf.SetLocalPosition(Vector3(1.0f, 0.0f, 0.0f)); }},
      {"its parent", [&] { mid.SetLocalRotation(math::Euler(Vector3(0.0f, 30.0f, 0.0f))); }},
      {"the root", [&] { root.SetLocalScale(Vector3(2.0f)); }},
      {"a new parent", [&] { mid.SetParent(&other); }},
      {"the new parent", [&] { other.SetPosition(Vector3(0.0f, 3.0f, 0.0f)); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // This read arms the watcher again; without it the change below would count as unread and make
    // no call.
    leaf.position();
    watcher.keys.clear();
    change();
    // In the first three rows root is still above leaf, so this is a second change up the chain
    // with no read between.
    root.SetLocalPosition(root.localPosition());  // unread since: no second call
    EXPECT_EQ(watcher.keys, (std::vector<std::uint32_t>{7}));
  }
  leaf.SetWatcher(nullptr, 0);
  // Read once more, so that only the removed watcher can explain the silence after the next
  // change.
  leaf.position();
  watcher.keys.clear();
  leaf.SetLocalPosition(Vector3(0.0f));
  EXPECT_TRUE(watcher.keys.empty());
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseAndThenFollowsTheNewParent) {
  Transform& a = Make("a").transform();
  Transform& b = Make("b").transform();
  Transform& child = Make("child", &a).transform();
  a.SetLocalPosition(Vector3(1.0f, 0.0f, 0.0f));
  b.SetLocalPosition(Vector3(0.0f, 0.0f, 10.0f));
  b.SetLocalEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
  // Also caches the pose under a, which the move to b must not leave stale.
  EXPECT_EQ(child.position(), Vector3(1.0f, 0.0f, 0.0f));
  child.SetParent(&b);
  // The new local position goes through the inverse of b's pose and back, so rounding calls for a
  // tolerance here.
  EXPECT_NEAR(glm::distance(child.position(), Vector3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
  // A child still tied to a would jump to about x = 50.
  a.SetLocalPosition(Vector3(50.0f, 0.0f, 0.0f));
  EXPECT_NEAR(glm::distance(child.position(), Vector3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
  // Raises b by 5 and leaves its rotation alone, so the child goes from (1, 0, 0) to (1, 5, 0).
  b.SetLocalPosition(Vector3(0.0f, 5.0f, 10.0f));
  EXPECT_NEAR(glm::distance(child.position(), Vector3(1.0f, 5.0f, 0.0f)), 0.0f, 1e-5f);
}

TEST_F(TransformTest, DestroyedChildStillReadsItsPoseThroughItsParentUntilFreed) {
  Transform& parent = Make("parent").transform();
  Transform& child = Make("child", &parent).transform();
  Transform& grandchild = Make("grandchild", &child).transform();
  child.SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(grandchild.position(), Vector3(0.0f, 1.0f, 0.0f));
  // No frame runs in this test, so the object is destroyed but not yet freed.
  ctx.Destroy(child.gameObject());
  parent.SetLocalPosition(Vector3(2.0f, 0.0f, 0.0f));
  // The parent's new x of 2 plus the local (0, 1, 0). The change has to reach child and grandchild
  // although the parent no longer lists child, as the count of 0 below shows.
  EXPECT_EQ(child.position(), Vector3(2.0f, 1.0f, 0.0f));
  EXPECT_EQ(grandchild.position(), Vector3(2.0f, 1.0f, 0.0f));
  EXPECT_EQ(parent.childCount(), 0);
}

TEST_F(TransformTest, ChildListKeepsOrderThroughDestroysAndMoves) {
  Transform& a = Make("a").transform();
  Transform& b = Make("b").transform();
  std::vector<Transform*> kids;
  for (const char* n : {"c0", "c1", "c2", "c3", "c4"}) kids.push_back(&Make(n, &a).transform());
  ctx.Destroy(kids[1]->gameObject());
  // With c1 destroyed and c3 moved away, the rest close up: c4 drops from index 4 to 2.
  kids[3]->SetParent(&b);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"c0", "c2", "c4"}));
  EXPECT_EQ(kids[4]->GetSiblingIndex(), 2);
  EXPECT_EQ(a.GetChild(1), kids[2]);
  // Coming back appends, so c3 lands behind c4 and not in its old place.
  kids[3]->SetParent(&a);
  Make("c5", &a);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"c0", "c2", "c4", "c3", "c5"}));
  kids[3]->SetAsFirstSibling();
  EXPECT_EQ(Names(a), (std::vector<std::string>{"c3", "c0", "c2", "c4", "c5"}));
  EXPECT_EQ(kids[4]->GetSiblingIndex(), 3);
  // The index counts after c0 is taken out: c3, c2, c4, c5 remain, and c0 goes in at 3, before c5.
  kids[0]->SetSiblingIndex(3);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"c3", "c2", "c4", "c0", "c5"}));
  for (int i = 0; i < a.childCount(); ++i) EXPECT_EQ(a.GetChild(i)->GetSiblingIndex(), i);
  // Lets the destroyed c1 be freed, which must not disturb the list a second time.
  Frames(1);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"c3", "c2", "c4", "c0", "c5"}));
  EXPECT_EQ(Names(b), std::vector<std::string>{});
}

// A destroyed child has left the list; moving it among its siblings must
// not bring it back, or the list would keep it past its free.
TEST_F(TransformTest, DestroyedChildCannotReturnToTheListBySiblingIndex) {
  Transform& parent = Make("parent").transform();
  Transform& gone = Make("gone", &parent).transform();
  Make("kept", &parent);
  ctx.Destroy(gone.gameObject());
  // Were it let in, Names would give "gone" before "kept".
  gone.SetAsFirstSibling();
  EXPECT_EQ(Names(parent), std::vector<std::string>{"kept"});
  Frames(1);
  EXPECT_EQ(Names(parent), std::vector<std::string>{"kept"});
}

TEST_F(TransformTest, RootsKeepOrderThroughDestroysAndReparenting) {
  std::vector<GameObject*> roots;
  for (int i = 0; i < 6; ++i) roots.push_back(&Make("r" + std::to_string(i)));
  ctx.Destroy(*roots[0]);
  ctx.Destroy(*roots[2]);
  roots[3]->transform().SetParent(&roots[5]->transform());
  ctx.Destroy(*roots[4]);
  // After the destroys and the move, r1 and r5 are the roots left. r3 comes back at the end, so
  // its index is 2.
  roots[3]->transform().SetParent(nullptr);
  std::vector<std::string> names;
  for (GameObject* r : ctx.RootObjects()) names.push_back(r->name());
  EXPECT_EQ(names, (std::vector<std::string>{"r1", "r5", "r3"}));
  EXPECT_EQ(roots[3]->transform().GetSiblingIndex(), 2);
  Frames(1);
  EXPECT_EQ(ctx.RootObjects().size(), 3u);
}

}  // namespace
}  // namespace engine
