/*
 * Turns scene and prefab JSON into live objects, and writes object trees back as the same JSON.
 * Reading meets in one run, whether it starts from a parsed tree or from text: objects are made in
 * file order, their ids go into the run's scope, and references wait in a table until the last
 * object exists. A prefab instance is copied from its prototype, then changed by its own keys and
 * overrides. An error throws, and the run destroys the top objects it recorded. Writing numbers
 * the trees first and emits them in a second pass.
 */
#include "engine/data/SceneBuilder.h"

#include <functional>

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Files.h"
#include "engine/data/Prefab.h"

namespace engine {

// The state of one run. Either `json` or `text` is set; a null `json` selects streaming. `parent`
// lies outside the build, so comparing with it tells a top object from a nested one.
struct SceneBuilder::Document {
  const Json* json = nullptr;
  std::string_view text;
  ReadState state;
  Scope* scope = nullptr;
  Transform* parent = nullptr;
  int scene = 0;
  bool prefab = false;
  BuildResult* result = nullptr;
};

namespace {

bool OneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys) {
    if (k == key) return true;
  }
  return false;
}

// Fails on a key outside the list, so a misspelt key stops the load instead of being ignored.
void CheckKeys(ReadState& s, const Json& node, std::initializer_list<std::string_view> keys) {
  for (const auto& [key, value] : node.items()) {
    if (!OneOf(key, keys)) s.FailAt(key, "unknown field");
  }
}

// Null means the key is absent; a key written as null still gives a pointer, so callers that allow
// null test for it. The pointer aims into `node` and lasts no longer than it.
const Json* Member(const Json& node, std::string_view key) {
  const auto it = node.find(key);
  return it == node.end() ? nullptr : &*it;
}

// Resolves "3" or "4/2" to an entity of `scope`, at once.
const Entity* ResolveTarget(ReadState& s, const Json& j, const Scope& scope) {
  std::vector<std::int64_t> ids;
  if (j.is_number_integer()) {
    ids.push_back(detail::ReadInteger(s, j, 1, std::numeric_limits<std::int64_t>::max()));
  } else if (j.is_string()) {
    const std::string& t = j.get_ref<const std::string&>();
    std::size_t at = 0;
    // For "4/2" the parts are "4" (at 0, slash 1) and "2" (at 2, slash 3), and at = 4 ends the
    // loop. The `<=` lets the empty part after a trailing slash, as in "4/", reach stoll and fail.
    while (at <= t.size()) {
      const std::size_t slash = std::min(t.find('/', at), t.size());
      try {
        std::size_t used = 0;
        const std::string part = t.substr(at, slash - at);
        const long long id = std::stoll(part, &used);
        // stoll stops at the first character it can't use, so "4x" gives 4 with used = 1 and is
        // refused here. Its own exceptions, for no digits or overflow, are logic errors too and
        // end in the same message.
        if (used != part.size() || id <= 0) throw std::invalid_argument("id");
        ids.push_back(id);
      } catch (const std::logic_error&) {
        s.Fail("expected a target: an id or \"instance/id\"");
      }
      at = slash + 1;
    }
  } else {
    s.Fail("expected a target: an id or \"instance/id\"");
  }
  const Scope* sc = &scope;
  // Every id but the last steps into a nested instance. An unknown one leaves `sc` null, which
  // ends the walk and falls through to the error below.
  for (std::size_t i = 0; i + 1 < ids.size() && sc != nullptr; ++i) {
    const auto it = sc->instances.find(ids[i]);
    sc = it == sc->instances.end() ? nullptr : it->second.get();
  }
  const Entity* e = nullptr;
  if (sc != nullptr) {
    const auto it = sc->ids.find(ids.back());
    if (it != sc->ids.end()) e = &it->second;
  }
  if (e == nullptr || e->object.Get() == nullptr) s.Fail("unknown id in the prefab instance");
  return e;
}

}  // namespace

SceneBuilder::SceneBuilder(Context& context)
    : context_(context),
      components_(context.Get<ComponentRegistry>()),
      assets_(context.Get<AssetRegistry>()) {}

BuildResult SceneBuilder::Build(const Json& document, const std::string& file, Transform* parent,
                                int scene, bool prefab) {
  Document doc;
  doc.json = &document;
  return Run(doc, file, parent, scene, prefab);
}

BuildResult SceneBuilder::BuildText(std::string_view text, const std::string& file,
                                    Transform* parent, int scene, bool prefab) {
  Document doc;
  doc.text = text;
  return Run(doc, file, parent, scene, prefab);
}

// The common path of both entry points. `doc` points into the local `result`, so it must not be
// used after the return.
BuildResult SceneBuilder::Run(Document& doc, const std::string& file, Transform* parent, int scene,
                              bool prefab) {
  BuildResult result;
  result.scope = std::make_unique<Scope>();
  doc.state.file = file;
  doc.state.assets = &assets_;
  doc.state.refs = &refs_;
  doc.state.scope = result.scope.get();
  doc.scope = result.scope.get();
  doc.parent = parent;
  doc.scene = scene;
  doc.prefab = prefab;
  doc.result = &result;
  try {
    if (doc.json != nullptr) {
      BuildObjects(doc);
    } else {
      StreamObjects(doc);
    }
    // Roots are known only once all objects are read, so the count is checked after building; a
    // wrong count is cleaned up like any other failure.
    if (prefab && result.roots.size() != 1) {
      doc.state.Fail("a prefab has exactly one root object, not " +
                     std::to_string(result.roots.size()));
    }
    if (prefab) {
      // Ids read from a file start at 1, so 0 can name the prefab's root without clashing with one
      // of them.
      result.scope->ids[0] = Entity{Ref<GameObject>(result.roots[0]), {}};
    }
    // Runs after the last object, so a reference may point forward in the file. It stays inside
    // the try because an unresolved reference must undo the build as well.
    refs_.Resolve(&components_, &context_.Get<Operations>());
  } catch (...) {
    Cleanup();
    throw;
  }
  // On success the list is emptied without destroying anything; otherwise a later failure of this
  // builder would remove these objects too.
  made_.clear();
  return result;
}

// Goes from the newest top object to the oldest. A Ref that reads null belongs to an object
// already gone and is skipped.
void SceneBuilder::Cleanup() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    if (GameObject* go = it->Get()) context_.DestroyImmediate(*go);
  }
  made_.clear();
  // Pending fixups hold raw slots inside the objects just destroyed, so the table is replaced
  // before the builder can be used again.
  refs_ = RefTable();
}

void SceneBuilder::BuildObjects(Document& doc) {
  ReadState& s = doc.state;
  const Json& root = *doc.json;
  if (!root.is_object()) s.Fail("expected an object with a list \"objects\"");
  CheckKeys(s, root, {"objects"});
  const Json* objects = Member(root, "objects");
  if (objects == nullptr) s.FailAt("objects", "missing");
  PathPart part(s, "objects");
  if (!objects->is_array()) s.Fail("expected a list");
  for (std::size_t i = 0; i < objects->size(); ++i) {
    PathPart item(s, i);
    BuildObject(doc, (*objects)[i]);
  }
}

// Builds each item of the list when its closing brace is parsed, inside the parser's callback. The
// checks on the root come after the parse, so an unknown root key fails when objects already
// exist, and the run removes them.
void SceneBuilder::StreamObjects(Document& doc) {
  ReadState& s = doc.state;
  using Event = Json::parse_event_t;
  bool keyIsObjects = false;
  bool inObjects = false;
  std::size_t index = 0;
  // Depths as the parser counts them: the root's keys and the "objects"
  // list at 1, the list's items at 2.
  const auto onEvent = [&](int depth, Event event, Json& value) -> bool {
    if (depth == 1) {
      // Remembers which root key the next value belongs to, so only a list under "objects" is
      // built from.
      if (event == Event::key) keyIsObjects = value == "objects";
      if (event == Event::array_start) inObjects = keyIsObjects;
      if (event == Event::array_end) inObjects = false;
      return true;
    }
    // Deeper values are kept, so an item is complete when its object_end arrives. object_start is
    // passed over because the item is still empty then.
    if (!inObjects || depth != 2 || event == Event::object_start) {
      return true;
    }
    PathPart list(s, "objects");
    // The index moves on once per finished item, as the start event returned above.
    PathPart item(s, index++);
    if (event != Event::object_end) s.Fail("expected an object");
    BuildObject(doc, value);
    // False tells the parser to discard the item, which is what keeps the built objects' JSON from
    // piling up in `root`.
    return false;
  };
  // Checked ahead of the parse, so text refused here fails before any object is made.
  if (std::string why; !CheckJsonText(doc.text, why)) s.Fail(why);
  Json root;
  try {
    root = Json::parse(doc.text.begin(), doc.text.end(), onEvent);
  } catch (const Json::parse_error& e) {
    // parse_error derives from Json::exception, so it has to be caught first. A DataError thrown
    // by the callback is neither and passes through.
    s.Fail("not valid JSON (byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception&) {
    s.Fail("not valid JSON (a number out of range)");
  }
  if (!root.is_object()) s.Fail("expected an object with a list \"objects\"");
  CheckKeys(s, root, {"objects"});
  // The items were dropped while parsing; what is left to check is that the list was there and was
  // a list.
  const Json* objects = Member(root, "objects");
  if (objects == nullptr) s.FailAt("objects", "missing");
  if (!objects->is_array()) s.FailAt("objects", "expected a list");
}

// Makes one object, or hands over to BuildInstance when the node names a prefab. The parent is
// settled before anything is created, so a bad parent leaves nothing of this node behind.
void SceneBuilder::BuildObject(Document& doc, const Json& node) {
  ReadState& s = doc.state;
  if (!node.is_object()) s.Fail("expected an object");
  const bool instance = node.contains("prefab");
  if (instance) {
    CheckKeys(s, node,
              {"id", "name", "parent", "tag", "layer", "active", "transform", "components",
               "prefab", "overrides"});
  } else {
    CheckKeys(s, node,
              {"id", "name", "parent", "tag", "layer", "active", "transform", "components"});
  }
  Transform* parent = doc.parent;
  // A null parent counts as a missing one: the object goes under the build's outer parent.
  if (const Json* p = Member(node, "parent"); p != nullptr && !p->is_null()) {
    PathPart part(s, "parent");
    if (p->is_string()) {
      // An object inside a prefab instance listed earlier.
      const Entity* e = ResolveTarget(s, *p, *doc.scope);
      if (e->component.Get() != nullptr) s.Fail("a parent must be an object");
      parent = &e->object->transform();
    } else {
      const std::int64_t id =
          detail::ReadInteger(s, *p, 1, std::numeric_limits<std::int64_t>::max());
      // Ids are defined as objects are built, so a parent listed later is not found; this is what
      // enforces parent-first order. The id of a prefab instance works too, as it maps to the
      // copy's root.
      const auto it = doc.scope->ids.find(id);
      if (it == doc.scope->ids.end() || it->second.component.Get() != nullptr) {
        s.Fail("no object with id " + std::to_string(id) + " before this one");
      }
      parent = &it->second.object->transform();
    }
  }
  if (instance) {
    BuildInstance(doc, node, parent);
    return;
  }
  std::string name = "GameObject";
  if (const Json* n = Member(node, "name")) {
    PathPart part(s, "name");
    name = detail::ReadString(s, *n);
  }
  GameObject& go = context_.CreateObject(std::move(name), parent);
  const bool top = parent == doc.parent;
  if (top) {
    // Recorded straight after creation, so a failure in the keys or components below still removes
    // the object.
    made_.emplace_back(&go);
    doc.result->roots.push_back(&go);
    if (parent == nullptr) go.SetScene(doc.scene);
  }
  const bool prototypeRoot = doc.prefab && top;
  if (prototypeRoot) {
    // A prototype's root stays inactive; the "active" value in the file is kept in the result's
    // `rootActive` instead.
    go.SetActive(false);
  }
  DefineId(doc, Member(node, "id"), Entity{Ref<GameObject>(&go), {}});
  ReadObjectKeys(doc, node, go, prototypeRoot);
  if (const Json* list = Member(node, "components")) {
    AddComponents(doc, *list, go);
  }
}

// Copies the prefab's prototype and applies this node to the copy. Later steps win: first the
// prefab's values, then the node's keys, then the overrides.
void SceneBuilder::BuildInstance(Document& doc, const Json& node, Transform* parent) {
  ReadState& s = doc.state;
  Prefab* prefab = nullptr;
  const Scope* protoScope = nullptr;
  GameObject* proto = nullptr;
  {
    PathPart part(s, "prefab");
    std::string error;
    prefab = assets_.LoadPrefab(detail::ReadString(s, node["prefab"]), error);
    if (prefab != nullptr) protoScope = detail::PrefabScope(*prefab, error);
    // Covers both a prefab that did not load and one without a scope, since either leaves
    // `protoScope` null.
    if (protoScope == nullptr) s.Fail(error);
    proto = prefab->Root();
    if (proto == nullptr) s.Fail("the prefab could not be built");
  }
  RemapTable map;
  std::string error;
  GameObject* copy = CopyTree(*proto, parent, map, error);
  if (copy == nullptr) s.Fail(error);
  const bool top = parent == doc.parent;
  if (top) {
    made_.emplace_back(copy);
    doc.result->roots.push_back(copy);
    if (parent == nullptr) copy->SetScene(doc.scene);
  }
  const bool prototypeRoot = doc.prefab && top;
  if (!prototypeRoot) {
    // The prefab's own flag is the default, which an "active" key read below can replace. When the
    // instance is itself a prototype's root, the flag is passed on and the copy is not activated.
    copy->SetActive(prefab->rootActive());
  } else {
    doc.result->rootActive = prefab->rootActive();
  }
  // Translates the prefab's ids to the copied objects through the map filled by CopyTree, so
  // override targets hit this copy and not the prototype.
  std::unique_ptr<Scope> scope = MapScope(*protoScope, map);
  if (const Json* n = Member(node, "name")) {
    PathPart part(s, "name");
    copy->SetName(detail::ReadString(s, *n));
  }
  ReadObjectKeys(doc, node, *copy, prototypeRoot);
  if (const Json* list = Member(node, "components")) {
    AddComponents(doc, *list, *copy);
  }
  if (const Json* list = Member(node, "overrides")) {
    ApplyOverrides(doc, *list, *scope);
  }
  // The scope moves into the document's scope under the instance's id, which makes paths such as
  // "4/2" work for later objects. Without an id it is released here, and nothing in the file can
  // name the instance's inner objects.
  DefineId(doc, Member(node, "id"), Entity{Ref<GameObject>(copy), {}}, std::move(scope));
}

// Touches only the keys present, so the same code serves new objects, instances and overrides.
// "name" is left to the callers.
void SceneBuilder::ReadObjectKeys(Document& doc, const Json& node, GameObject& go,
                                  bool prototypeRoot) {
  ReadState& s = doc.state;
  if (const Json* j = Member(node, "tag")) {
    PathPart part(s, "tag");
    go.SetTag(detail::ReadString(s, *j));
  }
  if (const Json* j = Member(node, "layer")) {
    PathPart part(s, "layer");
    int layer = 0;
    if (j->is_string()) {
      layer = context_.layers().NameToLayer(j->get_ref<const std::string&>());
      if (layer < 0) s.Fail("unknown layer name '" + j->get<std::string>() + "'");
    } else {
      layer = static_cast<int>(detail::ReadInteger(s, *j, 0, Layers::kCount - 1));
    }
    go.SetLayer(layer);
  }
  if (const Json* j = Member(node, "active")) {
    PathPart part(s, "active");
    const bool active = detail::ReadBool(s, *j);
    if (prototypeRoot) {
      doc.result->rootActive = active;
    } else {
      go.SetActive(active);
    }
  }
  if (const Json* j = Member(node, "transform")) {
    PathPart part(s, "transform");
    ReadTransform(s, *j, go.transform());
  }
}

// A key that is missing leaves that part of the transform as it was, which lets an override move
// an object without resetting its rotation or scale.
void SceneBuilder::ReadTransform(ReadState& s, const Json& j, Transform& t) {
  if (!j.is_object()) s.Fail("expected an object");
  CheckKeys(s, j, {"position", "rotation", "scale"});
  if (const Json* p = Member(j, "position")) {
    PathPart part(s, "position");
    Vector3 v(0.0f);
    // Fills the vector through the address of x, so x, y and z must lie next to each other.
    detail::ReadFloats(s, *p, &v.x, 3, 3);
    t.SetLocalPosition(v);
  }
  if (const Json* r = Member(j, "rotation")) {
    PathPart part(s, "rotation");
    t.SetLocalRotation(detail::ReadEuler(s, *r));
  }
  if (const Json* sc = Member(j, "scale")) {
    PathPart part(s, "scale");
    Vector3 v(1.0f);
    detail::ReadFloats(s, *sc, &v.x, 3, 3);
    t.SetLocalScale(v);
  }
}

void SceneBuilder::AddComponents(Document& doc, const Json& list, GameObject& go) {
  ReadState& s = doc.state;
  PathPart part(s, "components");
  if (!list.is_array()) s.Fail("expected a list");
  for (std::size_t i = 0; i < list.size(); ++i) {
    PathPart item(s, i);
    const Json& node = list[i];
    if (!node.is_object()) s.Fail("expected an object");
    const Json* type = Member(node, "$type");
    if (type == nullptr) s.FailAt("$type", "missing");
    std::string typeName;
    {
      PathPart t(s, "$type");
      typeName = detail::ReadString(s, *type);
      if (typeName == "Transform") s.Fail("the transform is set by the object's \"transform\"");
    }
    // The type is looked up before anything is created, so an unknown name adds no component.
    const ComponentRegistry::Entry* entry = components_.Find(typeName);
    if (entry == nullptr) {
      PathPart t(s, "$type");
      s.Fail("unknown component type '" + typeName + "'");
    }
    Component& c = entry->create(go);
    // The entity carries the component along with its object. That lets an object reference use a
    // component's id, and it is how BuildObject tells that the id can't be a parent.
    DefineId(doc, Member(node, "$id"), Entity{Ref<GameObject>(&go), Ref<Component>(&c)});
    entry->read(s, node, c, false);
  }
}

// Overrides run in list order, so when two set the same plain value the later one stays.
void SceneBuilder::ApplyOverrides(Document& doc, const Json& list, Scope& instance) {
  ReadState& s = doc.state;
  PathPart part(s, "overrides");
  if (!list.is_array()) s.Fail("expected a list");
  for (std::size_t i = 0; i < list.size(); ++i) {
    PathPart item(s, i);
    const Json& node = list[i];
    if (!node.is_object()) s.Fail("expected an object");
    const Json* target = Member(node, "$target");
    if (target == nullptr) s.FailAt("$target", "missing");
    const Entity* e = nullptr;
    {
      PathPart t(s, "$target");
      // Only the target is looked up in the instance. `s.scope` remains the document's, so
      // references among the override's fields use this file's ids.
      e = ResolveTarget(s, *target, instance);
    }
    if (Component* c = e->component.Get()) {
      // An override has no "$type"; the entry is found from the live component instead.
      const ComponentRegistry::Entry* entry = components_.Find(*c);
      if (entry == nullptr) s.Fail("the target's type is not registered");
      entry->read(s, node, *c, true);
      continue;
    }
    CheckKeys(s, node, {"$target", "name", "tag", "layer", "active", "transform"});
    GameObject& go = *e->object;
    if (const Json* n = Member(node, "name")) {
      PathPart p(s, "name");
      go.SetName(detail::ReadString(s, *n));
    }
    ReadObjectKeys(doc, node, go, false);
  }
}

// Objects and components share one map, so an "id" of 2 and a "$id" of 2 in the same file clash. A
// missing or null id is allowed and leaves the entity unnamed.
void SceneBuilder::DefineId(Document& doc, const Json* idNode, Entity entity,
                            std::unique_ptr<Scope> instance) {
  if (idNode == nullptr || idNode->is_null()) {
    return;
  }
  ReadState& s = doc.state;
  PathPart part(s, entity.component.Get() != nullptr ? "$id" : "id");
  const std::int64_t id =
      detail::ReadInteger(s, *idNode, 1, std::numeric_limits<std::int64_t>::max());
  if (!doc.scope->ids.emplace(id, std::move(entity)).second) {
    s.Fail("duplicate id " + std::to_string(id));
  }
  if (instance != nullptr) {
    doc.scope->instances.emplace(id, std::move(instance));
  }
}

// ------------------------------------------------------------------ writing

namespace {

// Numbers an object, then its other components, then its children. A root with a Transform and a
// Door and one child gets root 1, Transform 1, Door 2, child 3.
void NumberTree(GameObject& go, WriteState& ids, std::int64_t& next) {
  ids.ids[&go] = next;
  ids.ids[&go.transform()] = next++;  // a transform reference names its object
  for (Component* c : go.Components()) {
    if (c != &go.transform()) ids.ids[c] = next++;
  }
  for (std::size_t i = 0; i < go.ChildObjectCount(); ++i) {
    NumberTree(go.ChildObject(i), ids, next);
  }
}

void WriteTree(GameObject& go, const WriteState& ids, const ComponentRegistry& registry,
               Json& out) {
  Json node = Json::object();
  node["id"] = ids.ids.at(&go);
  // A parent outside the written trees has no number and is left out, so the object reads back as
  // a root.
  if (GameObject* p = go.ParentObject(); p != nullptr && ids.ids.count(p) != 0) {
    node["parent"] = ids.ids.at(p);
  }
  node["name"] = go.name();
  node["tag"] = go.tag();
  node["layer"] = go.layer();
  node["active"] = go.activeSelf();
  Transform& t = go.transform();
  Vector3 pos = t.localPosition();
  Vector3 scale = t.localScale();
  Quaternion rot = t.localRotation();
  node["transform"] = Json{{"position", detail::WriteValue(&ids, pos)},
                           {"rotation", detail::WriteValue(&ids, rot)},
                           {"scale", detail::WriteValue(&ids, scale)}};
  Json list = Json::array();
  for (Component* c : go.Components()) {
    const ComponentRegistry::Entry* entry = registry.Find(*c);
    // The transform has its own key above. A component without a registry entry is not written,
    // though its number stays used, which leaves a gap in the ids.
    if (c == &t || entry == nullptr) continue;
    Json comp = entry->write(&ids, *c);
    comp["$type"] = entry->name;
    comp["$id"] = ids.ids.at(c);
    list.push_back(std::move(comp));
  }
  if (!list.empty()) node["components"] = std::move(list);
  // The object is pushed before its children, giving the parent-first order that reading demands.
  out.push_back(std::move(node));
  for (std::size_t i = 0; i < go.ChildObjectCount(); ++i) {
    WriteTree(go.ChildObject(i), ids, registry, out);
  }
}

}  // namespace

Json WriteScene(const std::vector<GameObject*>& roots) {
  Json objects = Json::array();
  // Returns early because the registry is reached through the first root.
  if (roots.empty()) return Json{{"objects", objects}};
  const ComponentRegistry& registry = roots.front()->Ctx().Get<ComponentRegistry>();
  WriteState ids;
  std::int64_t next = 1;
  // All trees are numbered before the first is written, so references forward or to another root
  // find their id.
  for (GameObject* r : roots) NumberTree(*r, ids, next);
  for (GameObject* r : roots) WriteTree(*r, ids, registry, objects);
  return Json{{"objects", objects}};
}

}  // namespace engine
