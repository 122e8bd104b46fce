/*
 * Checks how Instantiate copies object trees, both from prefabs and from live objects. Load
 * fetches a prefab through the asset registry and Build turns scene JSON into live roots; the
 * tests then copy them and compare pointers, since a reference must lead to the copy's own part
 * when its target was copied and to the old target otherwise. The shared journal records creation
 * calls as "name:Call(value->other)", so its order shows when objects wake and which fields were
 * already set. It keeps growing within a test, so tests clear it before the step they judge.
 */
#include <gtest/gtest.h>

#include "engine/data/Prefab.h"
#include "engine/data/SceneBuilder.h"
#include "tests/engine/data/TestComponents.h"

namespace engine::test {
namespace {

class InstantiateTest : public DataFixture {
 protected:
  // A failed load shows the last captured log message, which holds the reason the registry doesn't
  // return.
  Prefab& Load(const std::string& path) {
    Prefab* p = ctx.Get<AssetRegistry>().Load<Prefab>(path);
    EXPECT_NE(p, nullptr) << path << ": "
                          << (ctx.log().Captured().empty() ? ""
                                                           : ctx.log().Captured().back().message);
    return *p;
  }
  // The builder is destroyed before the batch, since locals go in reverse order, and both are gone
  // when the caller gets the roots. A DataError isn't caught here, so bad text fails the test.
  std::vector<GameObject*> Build(const std::string& text) {
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    return builder.Build(Json::parse(text), "test.json", nullptr, 1, false).roots;
  }
};

TEST_F(InstantiateTest, PrefabCopyRemapsInternalReferencesAndCreatesParentFirst) {
  Prefab& crate = Load("prefabs/crate.json");
  EXPECT_TRUE(journal.empty());  // the prototype gets no creation calls
  GameObject* copy = Instantiate(crate);
  ASSERT_NE(copy, nullptr);
  // The root gets both its calls before the lid gets any, yet "1->Lid" shows that its reference
  // was already in place during Awake.
  EXPECT_EQ(journal, (Journal{"Crate(Clone):Awake(1->Lid)", "Crate(Clone):OnEnable(1->Lid)",
                              "Lid:Awake(2)", "Lid:OnEnable(2)"}));
  auto* root = copy->GetComponent<Recorder>();
  GameObject& lid = copy->ChildObject(0);
  EXPECT_EQ(root->other, lid.GetComponent<Recorder>());
  // Leading to some lid isn't enough: a plain copy of the pointer would still lead into the
  // prototype.
  EXPECT_NE(root->other, crate.Root()->ChildObject(0).GetComponent<Recorder>());
  EXPECT_TRUE(copy->activeSelf());
  // The prototype's root is kept inactive and unawoken, although its copies come out active.
  EXPECT_FALSE(crate.Root()->activeSelf());
  EXPECT_FALSE(crate.Get<Recorder>()->IsAwoken());

  GameObject* second = Instantiate(crate);
  ASSERT_NE(second, nullptr);
  // Changing one copy must reach neither the other copy nor the prototype.
  second->GetComponent<Recorder>()->value = 50;
  EXPECT_EQ(root->value, 1);
  EXPECT_EQ(crate.Get<Recorder>()->value, 1);
}

// The copied tree is a with its child b. References to either must move into the copy, those to
// `outside` must stay, and this holds for plain fields, records, lists of records, and the targets
// and arguments of calls.
TEST_F(InstantiateTest, LiveCopyKeepsOutsideReferencesAndSetsFieldsBeforeCreation) {
  GameObject& outside = Make("outside");
  auto& target = outside.AddComponent<Recorder>();
  GameObject& a = Make("a");
  GameObject& b = Make("b", &a.transform());
  b.SetActive(false);
  auto& ra = a.AddComponent<Recorder>();
  auto& rb = b.AddComponent<Recorder>();
  auto& counter = b.AddComponent<Counter>();
  auto& e = a.AddComponent<Everything>();
  ra.value = 3;
  ra.other = &rb;
  rb.value = 4;
  rb.other = &target;
  e.object = &outside;
  e.peer = &e;
  e.sound.at = &b.transform();
  e.sounds = {Sound{1.0f, "x", Ref<Transform>(&outside.transform())}};
  e.onClick.calls.push_back({Ref<Object>(&counter), "Hit", Argument(Ref<Object>(&b))});
  // Drops what building the originals recorded, leaving only the copy's calls.
  journal.clear();

  // The new parent is also a target of references; being the parent doesn't make it part of the
  // copy.
  GameObject* copy = Instantiate(a, &outside.transform());
  ASSERT_NE(copy, nullptr);
  // The inactive child is not created yet; the root saw its fields set.
  EXPECT_EQ(journal, (Journal{"a(Clone):Awake(3->b)", "a(Clone):OnEnable(3->b)"}));
  GameObject& b2 = copy->ChildObject(0);
  EXPECT_EQ(copy->transform().parent(), &outside.transform());
  EXPECT_FALSE(b2.activeSelf());
  EXPECT_EQ(copy->GetComponent<Recorder>()->other, b2.GetComponent<Recorder>());
  EXPECT_EQ(b2.GetComponent<Recorder>()->other, &target);
  auto* e2 = copy->GetComponent<Everything>();
  EXPECT_EQ(e2->object, &outside);
  EXPECT_EQ(e2->peer, e2);
  EXPECT_EQ(e2->sound.at, &b2.transform());
  EXPECT_EQ(e2->sounds[0].at, &outside.transform());
  EXPECT_EQ(e2->onClick.calls[0].target, b2.GetComponent<Counter>());
  EXPECT_EQ(std::get<Ref<Object>>(e2->onClick.calls[0].argument), &b2);
  journal.clear();
  b2.SetActive(true);
  // Only the root of a copy gets the "(Clone)" suffix, so the child is still "b". Its postponed
  // calls see the value and the outside reference copied earlier.
  EXPECT_EQ(journal, (Journal{"b:Awake(4->outside)", "b:OnEnable(4->outside)"}));
}

// A reference inside an optional record points at its target once read,
// and into the copy once copied.
TEST_F(InstantiateTest, ReferencesInsideAnOptionalRecordResolveAndRemap) {
  // "at" names id 2 before that object appears, so references are resolved after the objects are
  // read. The id belongs to an object while the field wants a Transform, so the object's own
  // transform is taken.
  const auto roots = Build(R"({"objects": [
    {"id": 1, "name": "a", "components": [{"$type": "MaybeSound", "sound": {"clip": "x", "at": 2}}]},
    {"id": 2, "parent": 1, "name": "spot"}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* original = roots[0]->GetComponent<MaybeSound>();
  ASSERT_TRUE(original->sound.has_value());
  EXPECT_EQ(original->sound->at.Get(), &roots[0]->ChildObject(0).transform());
  EXPECT_EQ(original->sound->clip, "x");

  GameObject* copy = Instantiate(*roots[0]);
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<MaybeSound>();
  ASSERT_TRUE(copied->sound.has_value());
  EXPECT_EQ(copied->sound->at.Get(), &copy->ChildObject(0).transform());
}

TEST_F(InstantiateTest, ComponentOverloadReturnsTheCopysCounterpart) {
  GameObject& a = Make("a");
  GameObject& b = Make("b", &a.transform());
  auto& counter = b.AddComponent<Counter>();
  counter.hits = 5;
  // Copies the object that holds the component, here b without its parent a, and returns the
  // component in the copy that matches the argument.
  Counter* copy = Instantiate(counter);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &counter);
  EXPECT_EQ(copy->hits, 5);
  EXPECT_EQ(copy->name(), "b(Clone)");
  EXPECT_EQ(copy->transform().parent(), nullptr);
}

TEST_F(InstantiateTest, PositionAndRotationAreWorldPose) {
  GameObject& parent = Make("p");
  parent.transform().SetPosition({10, 0, 0});
  GameObject* copy = Instantiate(Load("prefabs/crate.json"), Vector3(1, 2, 3),
                                 math::Euler(0, 90, 0), &parent.transform());
  ASSERT_NE(copy, nullptr);
  // Were the position taken as local, the parent at x = 10 would put the copy at (11, 2, 3).
  EXPECT_LT(math::Distance(copy->transform().position(), Vector3(1, 2, 3)), 1e-5f);
  EXPECT_LT(math::Angle(copy->transform().rotation(), math::Euler(0, 90, 0)), 1e-3f);
}

TEST_F(InstantiateTest, InactivePrefabRootIsCreatedOnActivation) {
  Prefab& hidden = Load("prefabs/hidden.json");
  EXPECT_FALSE(hidden.rootActive());
  GameObject* copy = Instantiate(hidden);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->activeSelf());
  // An inactive copy gets no creation calls until it is activated.
  EXPECT_TRUE(journal.empty());
  copy->SetActive(true);
  EXPECT_EQ(journal, (Journal{"Hidden(Clone):Awake(3)", "Hidden(Clone):OnEnable(3)"}));
}

TEST_F(InstantiateTest, CopyOfAPrototypeRootTakesThePrefabsActiveFlag) {
  Prefab& crate = Load("prefabs/crate.json");
  // The prototype's root is itself inactive, so copying its flag as it stands would give an
  // inactive object; the prefab's own flag decides instead.
  GameObject* copy = Instantiate(*crate.Root());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeInHierarchy());
  // Awake and OnEnable for the root and for the lid.
  EXPECT_EQ(journal.size(), 4u);
}

TEST_F(InstantiateTest, NestedPrefabsReachInsideAndApplyOverrides) {
  GameObject* stack = Instantiate(Load("prefabs/stack.json"));
  ASSERT_NE(stack, nullptr);
  GameObject& inner = stack->ChildObject(0);
  EXPECT_EQ(inner.name(), "Inner");
  GameObject& top = inner.ChildObject(0);
  EXPECT_EQ(top.name(), "Top");
  // The outer object's reference reaches into the nested instance, where the inner root's own
  // reference leads to the same child.
  EXPECT_EQ(stack->GetComponent<Recorder>()->other, top.GetComponent<Recorder>());
  EXPECT_EQ(top.GetComponent<Recorder>()->value, 20);
  EXPECT_EQ(inner.GetComponent<Recorder>()->other, top.GetComponent<Recorder>());
  EXPECT_EQ(journal, (Journal{"Stack(Clone):Awake(7->Top)", "Stack(Clone):OnEnable(7->Top)",
                              "Inner:Awake(1->Top)", "Inner:OnEnable(1->Top)", "Top:Awake(20)",
                              "Top:OnEnable(20)"}));
}

TEST_F(InstantiateTest, SceneInstanceOverridesReplaceOrClearPrefabValues) {
  // Two sets of ids meet here. "$target" uses the prefab's ids, so 3 is the lid, while the scene's
  // own 3 is the Counter added to the instance. Values use the scene's ids, with "2/4" meaning id
  // 4 inside instance 2.
  const auto roots = Build(R"({"objects": [
      {"id": 1, "name": "Here", "components": [{"$type": "Recorder", "value": 9}]},
      {"id": 2, "prefab": "prefabs/crate.json", "active": false,
       "transform": {"position": [0, 5, 0]},
       "components": [{"$type": "Counter", "$id": 3, "hits": 2}],
       "overrides": [{"$target": 2, "other": null, "value": 8},
                     {"$target": 4, "other": 1},
                     {"$target": 3, "layer": 5, "tag": "Lid"}]},
      {"id": 6, "parent": "2/3", "name": "OnTheLid"},
      {"id": 5, "components": [{"$type": "Recorder", "other": "2/4"},
                               {"$type": "Everything", "peer": null, "object": "2/3"}]}]})");
  // "OnTheLid" hangs below the lid through "2/3", so it isn't a root.
  ASSERT_EQ(roots.size(), 3u);
  GameObject& crate = *roots[1];
  EXPECT_EQ(crate.name(), "Crate");
  EXPECT_FALSE(crate.activeSelf());
  EXPECT_EQ(crate.transform().localPosition(), Vector3(0, 5, 0));
  EXPECT_EQ(crate.GetComponent<Counter>()->hits, 2);
  auto* root = crate.GetComponent<Recorder>();
  // An explicit null clears the prefab's reference; leaving the key out would have kept it.
  EXPECT_EQ(root->other, nullptr);
  EXPECT_EQ(root->value, 8);
  GameObject& lid = crate.ChildObject(0);
  EXPECT_EQ(lid.layer(), 5);
  EXPECT_EQ(lid.tag(), "Lid");
  EXPECT_EQ(lid.ChildObject(0).name(), "OnTheLid");
  // References in overrides use the scene file's ids.
  EXPECT_EQ(lid.GetComponent<Recorder>()->other, roots[0]->GetComponent<Recorder>());
  EXPECT_EQ(roots[2]->GetComponent<Recorder>()->other, lid.GetComponent<Recorder>());
  EXPECT_EQ(roots[2]->GetComponent<Everything>()->object, &lid);
}

TEST_F(InstantiateTest, PrototypeIsRebuiltAfterTheWorldIsCleared) {
  Prefab& crate = Load("prefabs/crate.json");
  // Takes the prototype along with the live objects, while the Prefab itself stays usable and
  // builds a new one on demand.
  ctx.DestroyAllImmediate();
  GameObject* copy = Instantiate(crate);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<Recorder>()->other->name(), "Lid");
}

TEST_F(InstantiateTest, UnregisteredComponentsStopTheCopy) {
  struct Unlisted : Component {
    using Component::Component;
  };
  GameObject& a = Make("a");
  // The unregistered type sits on the child, so the whole tree has to be checked or undone; the
  // unchanged object count shows that no partial copy remains.
  Make("b", &a.transform()).AddComponent<Unlisted>();
  const std::size_t before = ctx.ObjectCount();
  EXPECT_EQ(Instantiate(a), nullptr);
  EXPECT_EQ(ctx.ObjectCount(), before);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "is not registered"));
}

}  // namespace
}  // namespace engine::test
