// Component types by name, so data files can name any registered component:
//
//   ctx.Get<ComponentRegistry>().Register<Door>("Door");
//
// Each entry makes the component on an object and walks its Visit with the
// JSON reader, the JSON writer and the copier. The type's Visit lists its
// base's fields first, so a base is described once, by its own Visit.
// "Transform" is reserved: every object has one, set by the object's
// "transform" entry in data. Registering a name twice replaces the entry.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Context.h"
#include "engine/data/Copier.h"
#include "engine/data/JsonVisitors.h"

namespace engine {

class ComponentRegistry : public Service {
 public:
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    Component& (*create)(GameObject&) = nullptr;
    // `override` reads an override entry ("$target" and fields).
    void (*read)(ReadState&, const Json&, Component&, bool override) = nullptr;
    Json (*write)(const WriteState*, Component&) = nullptr;
    void (*collect)(Component&, FieldCollector&) = nullptr;
    void (*assign)(Component&, FieldAssigner&) = nullptr;
  };

  explicit ComponentRegistry(Context& context);

  template <class T>
  void Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
    Entry e;
    e.name = std::move(name);
    e.type = typeid(T);
    e.create = [](GameObject& go) -> Component& { return go.AddComponent<T>(); };
    e.read = [](ReadState& s, const Json& j, Component& c, bool override) {
      if (override) {
        ReadRecord(s, j, static_cast<T&>(c), {"$target"});
      } else {
        ReadRecord(s, j, static_cast<T&>(c), {"$type", "$id"});
      }
    };
    e.write = [](const WriteState* s, Component& c) { return WriteRecord(s, static_cast<T&>(c)); };
    e.collect = [](Component& c, FieldCollector& v) { static_cast<T&>(c).Visit(v); };
    e.assign = [](Component& c, FieldAssigner& v) { static_cast<T&>(c).Visit(v); };
    Add(std::move(e));
  }

  const Entry* Find(std::string_view name) const;
  const Entry* Find(std::type_index type) const;
  const Entry* Find(const Component& component) const { return Find(typeid(component)); }
  std::vector<std::string> Names() const;

 private:
  void Add(Entry entry);

  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<std::string, Entry*> byName_;
  std::unordered_map<std::type_index, Entry*> byType_;
};

}  // namespace engine
