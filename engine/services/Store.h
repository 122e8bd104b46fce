// The persistent values the services keep (player id, play counter, current
// level), behind a small interface. Until `UseEngineStore` puts the engine's
// key-value store behind it (as a game binary does), values live in memory
// for the run, which keeps tests off the disk.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace engine {

class PersistentStore {
 public:
  virtual ~PersistentStore() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual int GetInt(std::string_view key, int fallback) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
};

class MemoryStore : public PersistentStore {
 public:
  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int fallback) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view fallback) const override;
  void SetString(std::string_view key, std::string_view value) override;

 private:
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, std::string, std::less<>> strings_;
};

// The store the services use.
class ServicesStore : public Service {
 public:
  explicit ServicesStore(Context&) : store_(std::make_unique<MemoryStore>()) {}
  PersistentStore& store() { return *store_; }
  void Use(std::unique_ptr<PersistentStore> store) {
    if (store) store_ = std::move(store);
  }

 private:
  std::unique_ptr<PersistentStore> store_;
};

// The engine's key-value store as the services' store: values are set there
// at once and become durable with its next flush.
class KeyValuePersistentStore : public PersistentStore {
 public:
  explicit KeyValuePersistentStore(Context& context) : context_(context) {}
  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int fallback) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view fallback) const override;
  void SetString(std::string_view key, std::string_view value) override;

 private:
  Context& context_;
};

// Puts the engine's key-value store behind the services and writes the
// analytics file into its data directory (as a game binary does, after the
// store's data directory is set).
void UseEngineStore(Context& context);

}  // namespace engine
