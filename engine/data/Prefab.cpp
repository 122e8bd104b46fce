/*
 * Builds a prototype tree from a prefab's JSON when it is first needed, and makes new objects by
 * copying a prototype or a live object. Instantiation goes through InstantiateWith, which opens a
 * CreationBatch and calls CopyTree. Copying takes two passes joined by the RemapTable: objects and
 * components are made first, then fields are assigned with references looked up in the table.
 * MapScope uses such a table to carry a scope's ids over to a copy.
 */
#include "engine/data/Prefab.h"

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneBuilder.h"

namespace engine {

Prefab::Prefab(AssetRegistry& assets, std::string path, Json document)
    : assets_(assets), path_(std::move(path)), document_(std::move(document)) {}

Prefab::~Prefab() {
  if (GameObject* root = root_.Get()) {
    root->Ctx().DestroyImmediate(*root);
  }
}

// Returns at once while a live prototype exists, so it can be called before each use. A build that
// throws leaves root_ as it was, and the next call tries again.
void Prefab::Build() {
  if (root_.Get() != nullptr && root_->IsAlive()) {
    return;
  }
  // With A holding B and B holding A, the inner Build of A finds the flag still set and throws
  // instead of recursing without end.
  if (building_) {
    throw DataError(assets_.DisplayName(path_) + ": the prefab contains itself");
  }
  building_ = true;
  Context& ctx = assets_.context();
  try {
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    BuildResult r =
        builder.Build(document_, assets_.DisplayName(path_), nullptr, kPrototypeScene, true);
    root_ = r.roots.front();
    scope_ = std::move(r.scope);
    rootActive_ = r.rootActive;
  } catch (...) {
    // Without this reset, the next call after any failed build would report a prefab that contains
    // itself.
    building_ = false;
    throw;
  }
  building_ = false;
}

GameObject* Prefab::Root() {
  try {
    Build();
  } catch (const DataError& e) {
    assets_.context().log().Error(e.what());
    return nullptr;
  }
  return root_.Get();
}

const Scope* Prefab::scope() { return Root() != nullptr ? scope_.get() : nullptr; }

// Calls Build directly to hand the failure text to the caller; scope() alone goes through Root,
// which logs the text and returns null.
const Scope* detail::PrefabScope(Prefab& prefab, std::string& error) {
  try {
    prefab.Build();
  } catch (const DataError& e) {
    error = e.what();
    return nullptr;
  }
  return prefab.scope();
}

// ------------------------------------------------------------------ copying

namespace {

struct Pair {
  Component* original;
  Component* copy;
  const ComponentRegistry::Entry* entry;
};

// First pass: makes objects and components, parent before children, and records them in map.
// Component fields wait, because a reference may point further down the tree to an object that has
// no copy yet.
GameObject& CopyObject(Context& ctx, const ComponentRegistry& registry, GameObject& original,
                       Transform* parent, RemapTable& map, std::vector<Pair>& pairs) {
  GameObject& copy = ctx.CreateObject(original.name(), parent);
  copy.SetTag(original.tag());
  copy.SetLayer(original.layer());
  if (!original.activeSelf()) copy.SetActive(false);
  Transform& from = original.transform();
  Transform& to = copy.transform();
  to.SetLocalPosition(from.localPosition());
  to.SetLocalRotation(from.localRotation());
  to.SetLocalScale(from.localScale());
  map[&original] = &copy;
  map[&from] = &to;
  for (Component* c : original.Components()) {
    // The transform came with CreateObject and had its pose copied above, so it is mapped but kept
    // out of pairs.
    if (c == &from) continue;
    const ComponentRegistry::Entry* entry = registry.Find(*c);
    // The entry is not null here, since CopyTree has already looked up the tree's component types.
    Component& made = entry->create(copy);
    map[c] = &made;
    pairs.push_back(Pair{c, &made, entry});
  }
  const std::vector<Transform*> children = from.Children();
  for (Transform* child : children) {
    if (child->IsAlive()) {
      CopyObject(ctx, registry, child->gameObject(), &to, map, pairs);
    }
  }
  return copy;
}

}  // namespace

GameObject* CopyTree(GameObject& original, Transform* parent, RemapTable& map, std::string& error) {
  Context& ctx = original.Ctx();
  const ComponentRegistry& registry = ctx.Get<ComponentRegistry>();
  if (original.IsDestroyed()) {
    error = "cannot copy '" + original.name() + "': it is destroyed";
    return nullptr;
  }
  original.VisitTree(true, [&](const GameObject& o) {
    for (Component* c : o.Components()) {
      if (c != &o.transform() && registry.Find(*c) == nullptr) {
        error = "cannot copy '" + o.name() + "': a component of type " + typeid(*c).name() +
                " is not registered";
        return false;
      }
    }
    return true;
  });
  // The error text doubles as the result of the visit, so it must be empty on entry. Checking
  // before creating anything means an unregistered type leaves no partial copy behind.
  if (!error.empty()) return nullptr;
  std::vector<Pair> pairs;
  GameObject& copy = CopyObject(ctx, registry, original, parent, map, pairs);
  FieldCollector collector;
  // Second pass, with map complete: a root component's reference to a child now finds the child's
  // copy. The collector is cleared for each pair so one component's fields do not reach the next.
  for (const Pair& p : pairs) {
    collector.Clear();
    p.entry->collect(*p.original, collector);
    FieldAssigner assigner(collector.fields(), map);
    p.entry->assign(*p.copy, assigner);
  }
  return &copy;
}

// An id whose target has no copy keeps its entry, with null in it. Nested instance scopes are
// mapped recursively through the same table.
std::unique_ptr<Scope> MapScope(const Scope& scope, const RemapTable& map) {
  auto out = std::make_unique<Scope>();
  const auto find = [&map](Object* o) -> Object* {
    if (o == nullptr) return nullptr;
    const auto it = map.find(o);
    return it == map.end() ? nullptr : it->second;
  };
  out->ids.reserve(scope.ids.size());
  for (const auto& [id, e] : scope.ids) {
    Entity m;
    m.object = static_cast<GameObject*>(find(e.object.Get()));
    m.component = static_cast<Component*>(find(e.component.Get()));
    out->ids.emplace(id, std::move(m));
  }
  for (const auto& [id, inner] : scope.instances) {
    out->instances.emplace(id, MapScope(*inner, map));
  }
  return out;
}

// ------------------------------------------------------------ instantiation

namespace {

GameObject* InstantiateWith(GameObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation, RemapTable& map) {
  Context& ctx = original.Ctx();
  const Prefab* prefab = nullptr;
  if (auto* assets = ctx.Find<AssetRegistry>()) {
    prefab = assets->PrefabOf(original);
  }
  // Lives until the function returns, so the name, active flag and pose set below are in place
  // before the copy's creation calls run.
  CreationBatch batch(ctx);
  std::string error;
  GameObject* copy = CopyTree(original, parent, map, error);
  if (copy == nullptr) {
    ctx.log().Error("Instantiate: " + error);
    return nullptr;
  }
  copy->SetName(original.name() + "(Clone)");
  // The copy took over the prototype's inactive state; the flag from the file replaces it.
  if (prefab != nullptr) {
    copy->SetActive(prefab->rootActive());
  }
  // The two pointers come as a pair: rotation is dereferenced whenever position is given.
  if (position != nullptr) {
    copy->transform().SetPositionAndRotation(*position, *rotation);
  }
  return copy;
}

}  // namespace

GameObject* Instantiate(Prefab& prefab, Transform* parent) {
  GameObject* root = prefab.Root();
  if (root == nullptr) return nullptr;
  RemapTable map;
  return InstantiateWith(*root, parent, nullptr, nullptr, map);
}

GameObject* Instantiate(Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  GameObject* root = prefab.Root();
  if (root == nullptr) return nullptr;
  RemapTable map;
  return InstantiateWith(*root, parent, &position, &rotation, map);
}

GameObject* Instantiate(GameObject& original, Transform* parent) {
  RemapTable map;
  return InstantiateWith(original, parent, nullptr, nullptr, map);
}

GameObject* Instantiate(GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  RemapTable map;
  return InstantiateWith(original, parent, &position, &rotation, map);
}

Component* InstantiateComponent(Component& original, Transform* parent) {
  RemapTable map;
  if (InstantiateWith(original.gameObject(), parent, nullptr, nullptr, map) == nullptr) {
    return nullptr;
  }
  const auto it = map.find(&original);
  return it == map.end() ? nullptr : static_cast<Component*>(it->second);
}

}  // namespace engine
