#include "engine/services/Store.h"

namespace engine {

bool MemoryStore::HasKey(std::string_view key) const {
  return ints_.find(key) != ints_.end() || strings_.find(key) != strings_.end();
}

int MemoryStore::GetInt(std::string_view key, int fallback) const {
  const auto it = ints_.find(key);
  return it == ints_.end() ? fallback : it->second;
}

void MemoryStore::SetInt(std::string_view key, int value) {
  strings_.erase(std::string(key));
  ints_.insert_or_assign(std::string(key), value);
}

std::string MemoryStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = strings_.find(key);
  return it == strings_.end() ? std::string(fallback) : it->second;
}

void MemoryStore::SetString(std::string_view key, std::string_view value) {
  ints_.erase(std::string(key));
  strings_.insert_or_assign(std::string(key), std::string(value));
}

}  // namespace engine
