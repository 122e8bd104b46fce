/*
 * Checks how component fields travel between JSON and live objects: values written and read back,
 * the accepted spellings of a value, and the exact message for each kind of bad input. Build sends
 * a text either through a parsed document or straight through the streaming reader and turns a
 * DataError into a string; WriteScene goes the other way. Tests that compare errors also look at
 * SceneRoots and the journal, which must show that a failed load left no objects and ran no
 * creation calls. The last test covers the same conversions for plain values, without a world.
 */
#include <gtest/gtest.h>

#include "engine/data/JsonText.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneBuilder.h"
#include "tests/engine/data/TestComponents.h"

namespace engine::test {
namespace {

class ReflectionTest : public DataFixture {
 protected:
  // Builds `text` as a scene; returns the roots, or the error in `error`.
  // `streamed` builds from the text, as scene loads do.
  std::vector<GameObject*> Build(const std::string& text, std::string* error = nullptr,
                                 bool streamed = false) {
    // The batch outlives the try block, so a failed build is cleaned up while creation calls are
    // still held back.
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    try {
      if (streamed) return builder.BuildText(text, "test.json", nullptr, 1, false).roots;
      // A syntax error thrown by Json::parse isn't a DataError and would escape, so texts that
      // aren't valid JSON have to be built with `streamed` set.
      return builder.Build(Json::parse(text), "test.json", nullptr, 1, false).roots;
    } catch (const DataError& e) {
      // The string is written only on failure, so a caller starts with an empty one and compares
      // it to "".
      if (error != nullptr) *error = e.what();
      return {};
    }
  }
  // A load that fails can still have loaded prefabs, whose prototypes are roots in the same world;
  // they are left out here.
  std::vector<GameObject*> SceneRoots() const {
    std::vector<GameObject*> out;
    for (GameObject* r : ctx.RootObjects()) {
      if (r->scene() != kPrototypeScene) out.push_back(r);
    }
    return out;
  }
};

// Every field kind set to a non-default value survives writing and reading.
TEST_F(ReflectionTest, EveryFieldKindRoundTrips) {
  GameObject& a = Make("a");
  GameObject& b = Make("b", &a.transform());
  auto& e = a.AddComponent<Everything>();
  auto& peer = b.AddComponent<Everything>();
  auto& counter = b.AddComponent<Counter>();
  e.SetEnabled(false);
  e.flag = true;
  e.count = -123456;
  // Too big for a signed byte, but still in the field's range, which ends somewhere below the 300
  // refused in kErrors.
  e.small = 250;
  // This is 2^53 + 1, which a double can't hold; a detour through floating point would bring back
  // a number one smaller.
  e.big = 9007199254740993LL;
  // Neither this nor 1/3 below is exact in binary, so the text must carry enough digits to give
  // back the identical bits.
  e.speed = 0.1f;
  e.precise = 1.0 / 3.0;
  e.label = "héllo \"quoted\"";
  e.nickname = "nick";
  // An empty optional has to be written out as null, because a key left out keeps the default on
  // reading.
  e.rank.reset();
  e.mode = Mode::Fast;
  e.scene = 3;
  e.flags = static_cast<Flags>(5);
  e.v2 = {1.5f, -2.0f};
  e.v3 = {3.0f, 4.25f, -5.0f};
  e.v4 = {1, 2, 3, 4};
  e.rotation = math::Euler(10.0f, 20.0f, 30.0f);
  e.color = Color(0.25f, 0.5f, 0.75f, 0.125f);
  e.numbers = {3, 1, 2};
  e.switches = {true, false, true};
  e.names = {"x", "", "z"};
  e.sound = Sound{0.5f, "horn", Ref<Transform>(&b.transform())};
  e.sounds = {Sound{0.25f, "a", nullptr}, Sound{1.0f, "b", Ref<Transform>(&a.transform())}};
  e.object = &b;
  e.transformRef = &b.transform();
  e.peer = &peer;
  // The null in the middle must keep its place, or the later entry would move up.
  e.objects = {Ref<GameObject>(&a), nullptr, Ref<GameObject>(&b)};
  auto* product = ctx.Get<AssetRegistry>().Load<Product>("data/products/gold.json");
  ASSERT_NE(product, nullptr);
  e.product = AssetRef<Product>("data/products/gold.json", product);
  // A path without a loaded asset: what is written must come from the path, not from the pointer.
  e.clip = AssetRef<AudioClip>("audio/horn.wav", nullptr);
  e.prefab = AssetRef<Prefab>("prefabs/crate.json",
                              ctx.Get<AssetRegistry>().Load<Prefab>("prefabs/crate.json"));
  // The six calls cover each kind of argument: integer, bool, float, string, reference and none.
  e.onClick.calls.push_back({Ref<Object>(&counter), "Hit", Argument(7)});
  e.onClick.calls.push_back({Ref<Object>(&b), "SetActive", Argument(true)});
  e.onClick.calls.push_back({Ref<Object>(&counter), "Hit", Argument(2.0f)});
  e.onClick.calls.push_back({Ref<Object>(&counter), "Hit", Argument(std::string("s"))});
  e.onClick.calls.push_back({Ref<Object>(&counter), "Hit", Argument(Ref<Object>(&a))});
  e.onClick.calls.push_back({Ref<Object>(&counter), "Hit", Argument()});

  const Json written = WriteScene({&a});
  // The originals are gone from here on, so the pointers and references to them may no longer be
  // used, and the rebuilt scene can't lean on them. The loaded product survives and is compared by
  // address below.
  ctx.DestroyAllImmediate();
  std::string error;
  const auto roots = Build(written.dump(), &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(roots.size(), 1u);
  // Euler angles drift in the last digit through a quaternion; compare the rest.
  Json again = WriteScene(roots);
  Json expected = written;
  // Drops only the rotation that was set above; it is compared by angle further down. The child's
  // component keeps its rotation in the comparison.
  again["objects"][0]["components"][0].erase("rotation");
  expected["objects"][0]["components"][0].erase("rotation");
  EXPECT_EQ(again, expected);

  GameObject& a2 = *roots[0];
  GameObject& b2 = a2.ChildObject(0);
  auto& r = *a2.GetComponent<Everything>();
  EXPECT_FALSE(r.enabled());
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(r.count, -123456);
  EXPECT_EQ(r.small, 250);
  EXPECT_EQ(r.big, 9007199254740993LL);
  EXPECT_EQ(r.speed, 0.1f);
  EXPECT_EQ(r.precise, 1.0 / 3.0);
  EXPECT_EQ(r.label, "héllo \"quoted\"");
  EXPECT_EQ(r.nickname, "nick");
  EXPECT_EQ(r.rank, std::nullopt) << "none is written as null and read back as none";
  EXPECT_EQ(r.mode, Mode::Fast);
  EXPECT_EQ(static_cast<unsigned>(r.flags), 5u);
  EXPECT_EQ(r.v2, Vector2(1.5f, -2.0f));
  EXPECT_EQ(r.v3, Vector3(3.0f, 4.25f, -5.0f));
  EXPECT_EQ(r.v4, Vector4(1, 2, 3, 4));
  EXPECT_LT(math::Angle(r.rotation, math::Euler(10.0f, 20.0f, 30.0f)), 1e-3f);
  EXPECT_EQ(r.color, Color(0.25f, 0.5f, 0.75f, 0.125f));
  EXPECT_EQ(r.numbers, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(r.switches, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(r.names, (std::vector<std::string>{"x", "", "z"}));
  EXPECT_EQ(r.sound, (Sound{0.5f, "horn", Ref<Transform>(&b2.transform())}));
  ASSERT_EQ(r.sounds.size(), 2u);
  EXPECT_EQ(r.sounds[1].at, &a2.transform());
  EXPECT_EQ(r.object, &b2);
  EXPECT_EQ(r.transformRef, &b2.transform());
  EXPECT_EQ(r.peer, b2.GetComponent<Everything>());
  EXPECT_EQ(r.objects[0], &a2);
  EXPECT_EQ(r.objects[1], nullptr);
  // Reading the path again gives the asset already loaded, not a second one.
  EXPECT_EQ(r.product.Get(), product);
  EXPECT_EQ(r.product->_price, 99);
  EXPECT_EQ(r.clip.path(), "audio/horn.wav");
  EXPECT_TRUE(r.clip.IsSet());
  ASSERT_NE(r.prefab.Get(), nullptr);
  EXPECT_EQ(r.prefab->path(), "prefabs/crate.json");
  ASSERT_EQ(r.onClick.calls.size(), 6u);
  EXPECT_EQ(r.onClick.calls[0].target, b2.GetComponent<Counter>());
  EXPECT_EQ(std::get<int>(r.onClick.calls[0].argument), 7);
  EXPECT_EQ(r.onClick.calls[1].target, &b2);
  // A float of 2.0 must not come back as the integer 2; std::get throws if the variant holds
  // another type.
  EXPECT_EQ(std::get<float>(r.onClick.calls[2].argument), 2.0f);
  EXPECT_EQ(std::get<std::string>(r.onClick.calls[3].argument), "s");
  EXPECT_EQ(std::get<Ref<Object>>(r.onClick.calls[4].argument), &a2);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.onClick.calls[5].argument));
}

// Mode has registered names, so the number 1 is read as Slow and written back as "Slow". Flags has
// none, so a combination such as 6 stays a number both ways.
TEST_F(ReflectionTest, EnumsReadByNameOrNumberAndWriteNamesWhenKnown) {
  std::string error;
  const auto roots = Build(R"({"objects": [{"components": [
      {"$type": "Everything", "mode": 1, "flags": 6},
      {"$type": "Everything", "mode": "Fast"}]}]})",
                           &error);
  ASSERT_EQ(error, "");
  const auto all = roots[0]->GetComponents<Everything>();
  EXPECT_EQ(all[0]->mode, Mode::Slow);
  EXPECT_EQ(static_cast<unsigned>(all[0]->flags), 6u);
  EXPECT_EQ(all[1]->mode, Mode::Fast);
  const Json w = WriteScene(roots);
  EXPECT_EQ(w["objects"][0]["components"][0]["mode"], "Slow");
  EXPECT_EQ(w["objects"][0]["components"][0]["flags"], 6);
}

TEST_F(ReflectionTest, SceneIndicesReadByNameOrIndexAndWriteIndices) {
  std::string error;
  const auto roots = Build(R"({"objects": [{"components": [
      {"$type": "Everything", "scene": "second"},
      {"$type": "Everything", "scene": 3}]}]})",
                           &error);
  ASSERT_EQ(error, "");
  const auto all = roots[0]->GetComponents<Everything>();
  EXPECT_EQ(all[0]->scene.value, 1);  // its place in the build list
  EXPECT_EQ(all[1]->scene.value, 3);
  const Json w = WriteScene(roots);
  // The name "second" is resolved on reading and isn't kept, so the index 1 is what gets written.
  EXPECT_EQ(w["objects"][0]["components"][0]["scene"], 1);
}

// In these texts the first object is complete before the fault appears, so a streaming build may
// already have begun; the final check shows that nothing of it stays.
TEST_F(ReflectionTest, TextThatIsNotJsonFailsTheStreamedLoad) {
  std::string error;
  Build(R"({"objects": [{"name": "a"}, {"name": 1e999}]})", &error, true);
  EXPECT_EQ(error, "test.json: not valid JSON (a number out of range)");
  Build(R"({"objects": [{"name": "a"}, {"name": )", &error, true);
  // The text has 37 bytes, and the error points one past its end.
  EXPECT_EQ(error, "test.json: not valid JSON (byte 38)");
  Build(R"({"objects": [{"name": "a"}, {"name": )" + std::string(20000, '[') + "]}]}", &error,
        true);
  // Three levels are open before the brackets: the document, the list and the second object. The
  // limit of 256 leaves room for 253 more, so the 254th bracket fails, at byte 37 + 254 = 291.
  EXPECT_EQ(error, "test.json: nested deeper than 256 levels (byte 291)");
  // The length is given explicitly so that the string reaches past the NUL: 15 bytes, the NUL at
  // byte 16, then a second document of 17 bytes that must not be dropped silently.
  Build(std::string("{\"objects\": []}\0{\"objects\": [{}]}", 33), &error, true);
  EXPECT_EQ(error, "test.json: a NUL byte at byte 16");
  EXPECT_TRUE(SceneRoots().empty());
}

TEST_F(ReflectionTest, EventListsFromDataCallTheirOperationsInOrder) {
  const auto roots = Build(R"({"objects": [
      {"id": 1, "components": [{"$type": "Everything", "onClick": [
        {"target": 3, "operation": "Hit", "argument": 4},
        {"target": 2, "operation": "SetActive", "argument": false},
        {"target": 3, "operation": "Hit", "argument": 9}]}]},
      {"id": 2, "parent": 1, "components": [{"$type": "Counter", "$id": 3}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* list = &roots[0]->GetComponent<Everything>()->onClick;
  GameObject& child = roots[0]->ChildObject(0);
  auto* counter = child.GetComponent<Counter>();
  list->Invoke(ctx);
  // The third call still reaches the Counter although the second has switched off its object;
  // `last` being 9 shows the order.
  EXPECT_EQ(counter->hits, 2);
  EXPECT_EQ(counter->last, 9);
  EXPECT_FALSE(child.activeSelf());
  // Removes the calls that came from data as well, so the second Invoke changes nothing.
  list->RemoveAllListeners();
  list->Invoke(ctx);
  EXPECT_EQ(counter->hits, 2);
}

TEST_F(ReflectionTest, ColoursReadFromHex) {
  const auto roots = Build(R"({"objects": [{"components": [
      {"$type": "Everything", "color": "#FF000080"}, {"$type": "Everything", "color": [1, 0, 0]}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  const auto all = roots[0]->GetComponents<Everything>();
  // The last hex pair is alpha: 80 is 128 of 255. The list form below leaves alpha out and gets 1.
  EXPECT_EQ(all[0]->color, Color(1, 0, 0, 128.0f / 255.0f));
  EXPECT_EQ(all[1]->color, Color(1, 0, 0, 1));
}

// Reading changes only the fields that are named; the others keep what the component's constructor
// gave them.
TEST_F(ReflectionTest, MissingFieldsKeepTheirDefaults) {
  const auto roots =
      Build(R"({"objects": [{"components": [{"$type": "Everything", "count": 3}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  const auto* e = roots[0]->GetComponent<Everything>();
  EXPECT_EQ(e->count, 3);
  EXPECT_TRUE(e->enabled());
  EXPECT_EQ(e->color, Color());
  EXPECT_EQ(e->object, nullptr);
}

TEST_F(ReflectionTest, PrefabReferencesReachThePrototype) {
  // With "id" the reference leads to that part of the prefab, without it to the root. Both point
  // at the prototype itself, and no copy is made.
  const auto roots = Build(R"({"objects": [{"components": [{"$type": "Recorder", "other":
      {"prefab": "prefabs/crate.json", "id": 4}}, {"$type": "Everything", "object":
      {"prefab": "prefabs/crate.json"}}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  Prefab* crate = ctx.Get<AssetRegistry>().Load<Prefab>("prefabs/crate.json");
  EXPECT_EQ(roots[0]->GetComponent<Recorder>()->other->name(), "Lid");
  EXPECT_EQ(roots[0]->GetComponent<Everything>()->object, crate->Root());
  EXPECT_EQ(crate->Get<Recorder>()->value, 1);
}

// One faulty text with the exact message expected. `what` becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct ErrorCase {
  const char* what;
  std::string json;
  const char* message;
};

class LoadErrorTest : public ReflectionTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoadErrorTest, NamesTheFileAndFieldAndBuildsNothing) {
  // The two ways of building must agree on the message word for word, so each case runs through
  // both.
  for (const bool streamed : {false, true}) {
    std::string error;
    journal.clear();
    Build(GetParam().json, &error, streamed);
    EXPECT_EQ(error, GetParam().message) << (streamed ? "from text" : "from a document");
    EXPECT_TRUE(SceneRoots().empty());
    // Creation calls are held back until the build has succeeded, so even objects read before the
    // fault must not have woken.
    EXPECT_TRUE(journal.empty());  // no creation call ran
  }
}

// Object 1 has an Everything with `fields`, object 2 a Counter.
std::string Scene(std::string_view fields) {
  // The fields are pasted into an object that is already open, so they come as members without
  // braces, for example "count": 3. The closing part adds a child, giving references a valid
  // object 2 and a valid component 3 to hit or miss.
  return R"({"objects": [{"id": 1, "components": [{"$type": "Everything", )" + std::string(fields) +
         R"(}]}, {"id": 2, "parent": 1, "components": [{"$type": "Counter", "$id": 3}]}]})";
}

// A message gives the file, then the path to the faulty value with list positions from 0, then the
// reason. A fault inside a prefab keeps both places: the scene's field comes first, then the
// prefab's file and its own path. WrongType uses an id that exists, but object 2 holds a Counter
// and no Everything. A broken rule in an override is reported at the override's place in the
// scene, not in the prefab. The texts are all valid JSON, as the run through a parsed document
// requires.
const std::vector<ErrorCase> kErrors = {
    {"Number", Scene("\"speed\": \"fast\""),
     "test.json: objects[0].components[0].speed: expected a number"},
    {"Integer", Scene("\"count\": 1.5"),
     "test.json: objects[0].components[0].count: expected an integer"},
    {"Range", Scene("\"small\": 300"),
     "test.json: objects[0].components[0].small: integer out of range"},
    {"Negative", Scene("\"small\": -1"),
     "test.json: objects[0].components[0].small: integer out of range"},
    {"Bool", Scene("\"flag\": 1"),
     "test.json: objects[0].components[0].flag: expected true or false"},
    {"String", Scene("\"label\": 5"),
     "test.json: objects[0].components[0].label: expected a string"},
    {"EnumName", Scene("\"mode\": \"Medium\""),
     "test.json: objects[0].components[0].mode: unknown name 'Medium' (expected one of: Off, "
     "Slow, Fast)"},
    {"SceneName", Scene("\"scene\": \"third\""),
     "test.json: objects[0].components[0].scene: no scene named 'third' in the build list"},
    {"SceneValue", Scene("\"scene\": 1.5"),
     "test.json: objects[0].components[0].scene: expected a scene's name or a build-list index"},
    {"UnnamedEnum", Scene("\"flags\": \"A\""),
     "test.json: objects[0].components[0].flags: expected an integer"},
    {"Vector", Scene("\"v3\": [1, 2]"),
     "test.json: objects[0].components[0].v3: expected a list of 3 numbers"},
    {"Colour", Scene("\"color\": \"#12\""),
     "test.json: objects[0].components[0].color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
    {"ListItem", Scene("\"numbers\": [1, \"x\"]"),
     "test.json: objects[0].components[0].numbers[1]: expected an integer"},
    {"List", Scene("\"names\": \"x\""),
     "test.json: objects[0].components[0].names: expected a list"},
    {"RecordField", Scene("\"sounds\": [{\"volume\": 1}, {\"volum\": 1}]"),
     "test.json: objects[0].components[0].sounds[1].volum: unknown field"},
    {"UnknownField", Scene("\"_pirce\": 3"),
     "test.json: objects[0].components[0]._pirce: unknown field"},
    {"UnknownId", Scene("\"object\": 99"),
     "test.json: objects[0].components[0].object: unknown id 99"},
    {"WrongType", Scene("\"peer\": 2"),
     "test.json: objects[0].components[0].peer: id 2 is not Everything and holds none"},
    {"BadRef", Scene("\"object\": true"),
     "test.json: objects[0].components[0].object: expected a reference: an id or "
     "\"instance/id\""},
    {"NestedRef", Scene("\"sound\": {\"at\": 42}"),
     "test.json: objects[0].components[0].sound.at: unknown id 42"},
    {"DataAsset", Scene("\"product\": \"data/none.json\""),
     "test.json: objects[0].components[0].product: assets/data/none.json: cannot be read (No such "
     "file or directory)"},
    {"Media", Scene("\"clip\": \"audio/none.wav\""),
     "test.json: objects[0].components[0].clip: assets/audio/none.wav: asset not found"},
    {"OutsideRoot", Scene("\"clip\": \"../secret.wav\""),
     "test.json: objects[0].components[0].clip: asset path '../secret.wav' leaves the asset root"},
    {"Operation", Scene("\"onClick\": [{\"target\": 3, \"operation\": \"Nope\"}]"),
     "test.json: objects[0].components[0].onClick[0].target: the target of id 3 offers no "
     "operation 'Nope'"},
    {"CallField", Scene("\"onClick\": [{\"target\": 3, \"operation\": \"Hit\", \"arg\": 1}]"),
     "test.json: objects[0].components[0].onClick[0].arg: unknown field"},
    {"Argument", Scene("\"onClick\": [{\"target\": 3, \"operation\": \"Hit\", \"argument\": [1]}]"),
     "test.json: objects[0].components[0].onClick[0].argument: expected an argument: "
     "true/false, a number, a string or {\"ref\": id}"},
    {"NoTarget", Scene("\"onClick\": [{\"operation\": \"Hit\"}]"),
     "test.json: objects[0].components[0].onClick[0]: a call needs a target"},
    {"ComponentType", R"({"objects": [{"components": [{"$type": "Nothing"}]}]})",
     "test.json: objects[0].components[0].$type: unknown component type 'Nothing'"},
    {"NoType", R"({"objects": [{"components": [{"count": 1}]}]})",
     "test.json: objects[0].components[0].$type: missing"},
    {"Transform", R"({"objects": [{"components": [{"$type": "Transform"}]}]})",
     "test.json: objects[0].components[0].$type: the transform is set by the object's "
     "\"transform\""},
    {"ParentLater", R"({"objects": [{"id": 1, "parent": 2}, {"id": 2}]})",
     "test.json: objects[0].parent: no object with id 2 before this one"},
    {"DuplicateId", R"({"objects": [{"id": 1}, {"id": 1}]})",
     "test.json: objects[1].id: duplicate id 1"},
    {"ObjectKey", R"({"objects": [{"nmae": "x"}]})", "test.json: objects[0].nmae: unknown field"},
    {"DocumentKey", R"({"objcts": []})", "test.json: objcts: unknown field"},
    {"NoObjects", R"({})", "test.json: objects: missing"},
    {"NotObject", R"([1])", "test.json: expected an object with a list \"objects\""},
    {"ObjectsNotList", R"({"objects": {"a": {}}})", "test.json: objects: expected a list"},
    {"ItemNotObject", R"({"objects": [{}, 3]})", "test.json: objects[1]: expected an object"},
    {"Position", R"({"objects": [{"transform": {"position": [0, 0]}}]})",
     "test.json: objects[0].transform.position: expected a list of 3 numbers"},
    {"TransformKey", R"({"objects": [{"transform": {"pos": [0, 0, 0]}}]})",
     "test.json: objects[0].transform.pos: unknown field"},
    {"Layer", R"({"objects": [{"layer": "Nope"}]})",
     "test.json: objects[0].layer: unknown layer name 'Nope'"},
    {"LayerRange", R"({"objects": [{"layer": 32}]})",
     "test.json: objects[0].layer: integer out of range"},
    {"Cycle", R"({"objects": [{"prefab": "prefabs/loop.json"}]})",
     "test.json: objects[0].prefab: assets/prefabs/loop.json: objects[0].prefab: "
     "assets/prefabs/loop.json: the prefab contains itself"},
    {"PrefabFile", R"({"objects": [{"prefab": "prefabs/none.json"}]})",
     "test.json: objects[0].prefab: assets/prefabs/none.json: cannot be read (No such file or "
     "directory)"},
    {"InsidePrefab", R"({"objects": [{"prefab": "prefabs/bad.json"}]})",
     "test.json: objects[0].prefab: assets/prefabs/bad.json: objects[1].components[0].value: "
     "expected an integer"},
    {"OverrideTarget", R"({"objects": [{"prefab": "prefabs/crate.json", "overrides": [
       {"$target": 9, "value": 1}]}]})",
     "test.json: objects[0].overrides[0].$target: unknown id in the prefab instance"},
    {"ParentInInstance", R"({"objects": [{"id": 1, "prefab": "prefabs/crate.json"},
       {"parent": "1/4"}]})",
     "test.json: objects[1].parent: a parent must be an object"},
    {"OverrideField", R"({"objects": [{"prefab": "prefabs/crate.json", "overrides": [
       {"$target": 2, "value": "x"}]}]})",
     "test.json: objects[0].overrides[0].value: expected an integer"},
    {"OverrideObjectKey", R"({"objects": [{"prefab": "prefabs/crate.json", "overrides": [
       {"$target": 3, "value": 1}]}]})",
     "test.json: objects[0].overrides[0].value: unknown field"},
    {"OverridesWithoutPrefab", R"({"objects": [{"overrides": []}]})",
     "test.json: objects[0].overrides: unknown field"},
    {"InstancePath", R"({"objects": [{"id": 1, "prefab": "prefabs/crate.json"},
       {"components": [{"$type": "Recorder", "other": "1/9"}]}]})",
     "test.json: objects[1].components[0].other: unknown id 1/9"},
};

// The generator turns `what` into the test's suffix, so a failing case can be found and run by
// name.
INSTANTIATE_TEST_SUITE_P(Cases, LoadErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.what); });

// Uses TEST rather than the fixture, since these conversions need no world.
TEST(JsonTextTest, PlainValuesAndListsRoundTrip) {
  EXPECT_EQ(ToJsonText(std::vector<int>{1, 2, 30}), "[1,2,30]");
  EXPECT_EQ(ToJsonText(std::vector<int>{}), "[]");
  EXPECT_EQ(ToJsonText(std::string("a\"b")), "\"a\\\"b\"");
  // The shortest text that gives back the same float, instead of the longer digits 0.1f has as a
  // double.
  EXPECT_EQ(ToJsonText(0.1f), "0.1");
  // Starts with an element so that the read below proves it replaces the list rather than
  // appending to it.
  std::vector<int> ids{9};
  ASSERT_TRUE(FromJsonText("[4, 5, 6]", ids));
  EXPECT_EQ(ids, (std::vector<int>{4, 5, 6}));
  std::string error;
  // The first element is valid and the fault comes at index 1, so a list filled in place would
  // show a change. The check on ids below covers this failure and the cut-off text together.
  EXPECT_FALSE(FromJsonText("[4, \"x\"]", ids, &error));
  EXPECT_EQ(error, "JSON text: [1]: expected an integer");
  EXPECT_FALSE(FromJsonText("[4,", ids, &error));
  EXPECT_EQ(ids, (std::vector<int>{4, 5, 6}));  // untouched on failure
  // With a null reference the record needs no ids to resolve, so it can be converted on its own.
  Sound s{0.5f, "x", nullptr};
  Sound back;
  ASSERT_TRUE(FromJsonText(ToJsonText(s), back));
  EXPECT_EQ(back, s);
  float f = 0;
  ASSERT_TRUE(FromJsonText(ToJsonText(1.0f / 3.0f), f));
  // Exact equality is intended: the digits written for a float must lead back to the same value.
  EXPECT_EQ(f, 1.0f / 3.0f);
}

}  // namespace
}  // namespace engine::test
