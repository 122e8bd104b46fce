// Scene and prefab files, and the builder that makes their objects.
//
//   {"objects": [
//     {"id": 1, "name": "Root", "tag": "Untagged", "layer": 0, "active": true,
//      "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//      "components": [{"$type": "Door", "$id": 2, "_openTime": 0.5, "hinge": 3}]},
//     {"id": 3, "parent": 1, "name": "Hinge"},
//     {"id": 4, "parent": 1, "prefab": "prefabs/car.json", "name": "Car",
//      "transform": {"position": [2, 0, 0]},
//      "components": [{"$type": "Extra", "$id": 5}],
//      "overrides": [{"$target": 2, "_price": 10}, {"$target": "7/1", "active": false}]}
//   ]}
//
// - Objects come parent first: "parent" names an object listed earlier; the
//   file order is the sibling order. Every key but "objects" (and, in an
//   object, the keys shown) is an error. All keys of an object are optional;
//   "layer" is a number or a layer name; "rotation" is Euler degrees.
// - Ids are positive, unique in the file, shared by objects ("id") and
//   components ("$id"); only ids that are referenced need to be given.
// - A prefab file has exactly one root object.
// - A prefab instance ("prefab") copies the prefab's prototype; its "name",
//   "tag", "layer", "active" and "transform" keys replace the root's (a
//   transform only in the keys given), "components" are added to the root,
//   and each override targets an object or component of the instance by its
//   id in the prefab file ("a/b" reaches into nested instances): an object
//   target takes the object keys, a component target its fields. The instance
//   id refers to the instance's root, and "4/2" to id 2 inside instance 4.
//   An object's "parent" may be "4/3", an object inside an instance listed
//   earlier. References in overrides and added components use this file's ids. A
//   list in an override replaces the whole list.
// - Fields missing from the data keep the component's own defaults.
// - A failed build removes every object it made, before any creation call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/data/JsonVisitors.h"

namespace engine {

class AssetRegistry;
class ComponentRegistry;

struct BuildResult {
  std::vector<GameObject*> roots;
  std::unique_ptr<Scope> scope;
  bool rootActive = true;  // the single root's flag, for prototypes
};

class SceneBuilder {
 public:
  explicit SceneBuilder(Context& context);

  // Builds the objects of `document` (read from `file`, a display name) under
  // `parent`, their roots in scene `scene`. A prototype build keeps its one
  // root inactive. Throws DataError after removing what it made. The caller
  // holds a CreationBatch.
  BuildResult Build(const Json& document, const std::string& file, Transform* parent, int scene,
                    bool prefab);
  // The same from JSON text: each object is built as soon as it is parsed
  // and its JSON dropped, so a large scene never stands whole in memory.
  BuildResult BuildText(std::string_view text, const std::string& file, Transform* parent,
                        int scene, bool prefab);

 private:
  struct Document;
  BuildResult Run(Document& doc, const std::string& file, Transform* parent, int scene,
                  bool prefab);
  void BuildObjects(Document& doc);
  void StreamObjects(Document& doc);
  void BuildObject(Document& doc, const Json& node);
  void BuildInstance(Document& doc, const Json& node, Transform* parent);
  void ReadObjectKeys(Document& doc, const Json& node, GameObject& go, bool prototypeRoot);
  void ReadTransform(ReadState& s, const Json& j, Transform& t);
  void AddComponents(Document& doc, const Json& list, GameObject& go);
  void ApplyOverrides(Document& doc, const Json& list, Scope& instance);
  void DefineId(Document& doc, const Json* idNode, Entity entity,
                std::unique_ptr<Scope> instance = nullptr);
  void Cleanup();

  Context& context_;
  ComponentRegistry& components_;
  AssetRegistry& assets_;
  RefTable refs_;
  std::vector<Ref<GameObject>> made_;  // objects whose parent lies outside the build
};

// Writes the trees under `roots` as a scene document (ids numbered from 1;
// references leaving the trees are written as null).
Json WriteScene(const std::vector<GameObject*>& roots);

}  // namespace engine
