/*
 * Stores component entries and finds them by name or by type. Both maps point into entries_, which
 * holds each Entry on the heap, so the pointers Find returns survive later additions.
 */
#include "engine/data/ComponentRegistry.h"

#include <algorithm>

namespace engine {

ComponentRegistry::ComponentRegistry(Context& /*context*/) {}

void ComponentRegistry::Add(Entry entry) {
  if (entry.name == "Transform") {
    return;
  }
  if (auto it = byName_.find(entry.name); it != byName_.end()) {
    // Must run before the move overwrites the old type, or that type would still lead to this
    // entry. The Entry is refilled in place, so byName_ needs no change.
    byType_.erase(it->second->type);
    *it->second = std::move(entry);
    byType_[it->second->type] = it->second;
    return;
  }
  entries_.push_back(std::make_unique<Entry>(std::move(entry)));
  Entry* e = entries_.back().get();
  byName_[e->name] = e;
  byType_[e->type] = e;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) const {
  const auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e->name);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine
