/*
 * Keeps the services' values behind PersistentStore, either in two in-memory maps or by passing
 * each call on to the engine's KeyValueStore. UseEngineStore switches the services to the second
 * form and points analytics at the same data directory.
 */
#include "engine/services/Store.h"

#include "engine/data/KeyValueStore.h"
#include "engine/services/Analytics.h"

namespace engine {

bool MemoryStore::HasKey(std::string_view key) const {
  return ints_.find(key) != ints_.end() || strings_.find(key) != strings_.end();
}

// A key that holds text also gives the fallback, as nothing is converted between the two types.
int MemoryStore::GetInt(std::string_view key, int fallback) const {
  const auto it = ints_.find(key);
  return it == ints_.end() ? fallback : it->second;
}

void MemoryStore::SetInt(std::string_view key, int value) {
  // A key has one type at a time: setting a number on a key that held text drops the text, so
  // GetString then gives its fallback.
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

bool KeyValuePersistentStore::HasKey(std::string_view key) const {
  return context_.Get<KeyValueStore>().HasKey(key);
}

int KeyValuePersistentStore::GetInt(std::string_view key, int fallback) const {
  return context_.Get<KeyValueStore>().GetInt(key, fallback);
}

void KeyValuePersistentStore::SetInt(std::string_view key, int value) {
  context_.Get<KeyValueStore>().SetInt(key, value);
}

std::string KeyValuePersistentStore::GetString(std::string_view key,
                                               std::string_view fallback) const {
  return context_.Get<KeyValueStore>().GetString(key, fallback);
}

void KeyValuePersistentStore::SetString(std::string_view key, std::string_view value) {
  context_.Get<KeyValueStore>().SetString(key, value);
}

void UseEngineStore(Context& context) {
  // Values set in the replaced store are not carried over, and references from an earlier store()
  // call dangle afterwards.
  context.Get<ServicesStore>().Use(std::make_unique<KeyValuePersistentStore>(context));
  context.Get<Analytics>().SetDirectory(context.Get<KeyValueStore>().DataDirectory().string());
}

}  // namespace engine
