// Typed handlers bound to one key of the key-value store each: they cache
// the stored value and write it back when it changes (no flush). They work
// on the store of the running context (see Statics.h); with none running a
// read gives the default and a write is dropped, each after an error line.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/Context.h"
#include "engine/data/KeyValueStore.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/Statics.h"

namespace towline {

class IDataEditorCommand {
 public:
  virtual ~IDataEditorCommand() = default;
  virtual void Reload() = 0;
  virtual void Save() = 0;
};

class BaseDataHandler : public IDataEditorCommand {
 public:
  const std::string& KeyName() const { return keyName_; }
  // 0 int, 1 float, 2 string, -1 anything else.
  int TypeCode() const { return typeCode_; }

 protected:
  BaseDataHandler(std::string keyName, int typeCode)
      : keyName_(std::move(keyName)), typeCode_(typeCode) {}
  // The running context's store, or null after the error line.
  engine::KeyValueStore* Store() const {
    return OnRunning("preference handler \"" + keyName_ + "\"",
                     [](engine::Context& c) { return &c.Get<engine::KeyValueStore>(); });
  }

 private:
  std::string keyName_;
  int typeCode_;
};

template <class T>
constexpr int TypeCodeOf() {
  if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool>) {
    return 0;
  } else if constexpr (std::is_same_v<T, float>) {
    return 1;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return 2;
  } else {
    return -1;
  }
}

template <class T>
class DataHandler : public BaseDataHandler {
 public:
  bool IsFirstInit() const { return isFirstInit_; }
  const T& Value() const { return _lastValue; }
  // Nothing when equal to the cache; otherwise caches, writes at once and
  // logs "<key> save value <value>!" in yellow.
  void Value(const T& newValue) {
    if (newValue == _lastValue) {
      return;
    }
    _lastValue = newValue;
    SetValue(_lastValue);
    DebugX::ColorMessage(KeyName() + " save value " + Text(_lastValue) + "!",
                         engine::Color::Yellow());
  }

  void Reload() override { Value(GetValue()); }
  void Save() override { SetValue(_lastValue); }

  virtual T GetValue() = 0;
  virtual void SetValue(const T& newValue) = 0;

  // No operation uses it.
  std::function<T(T)> DrawFunc;

 protected:
  DataHandler(std::string keyName, T defaultValue)
      : BaseDataHandler(std::move(keyName), TypeCodeOf<T>()),
        _defaultValue(std::move(defaultValue)) {
    static_assert(TypeCodeOf<T>() != -1, "a preference handler stores int, float, string or bool");
  }
  // Called by the concrete handler's constructor, once GetValue works.
  void Load() {
    engine::KeyValueStore* store = Store();
    isFirstInit_ = store == nullptr || !store->HasKey(KeyName());
    _lastValue = GetValue();
  }

  T _defaultValue;
  T _lastValue{};

 private:
  static std::string Text(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
      return value;
    } else if constexpr (std::is_same_v<T, bool>) {
      return value ? "True" : "False";
    } else if constexpr (std::is_same_v<T, float>) {
      return Extansions::FloatText(value);
    } else {
      return std::to_string(value);
    }
  }

  bool isFirstInit_ = false;
};

class IntDataHandler final : public DataHandler<int> {
 public:
  IntDataHandler(std::string keyName, int defaultValue)
      : DataHandler(std::move(keyName), defaultValue) {
    Load();
  }
  int GetValue() override {
    engine::KeyValueStore* store = Store();
    return store != nullptr ? store->GetInt(KeyName(), _defaultValue) : _defaultValue;
  }
  void SetValue(const int& newValue) override {
    if (engine::KeyValueStore* store = Store()) store->SetInt(KeyName(), newValue);
  }
};

class FloatDataHandler final : public DataHandler<float> {
 public:
  FloatDataHandler(std::string keyName, float defaultValue)
      : DataHandler(std::move(keyName), defaultValue) {
    Load();
  }
  float GetValue() override {
    engine::KeyValueStore* store = Store();
    return store != nullptr ? store->GetFloat(KeyName(), _defaultValue) : _defaultValue;
  }
  void SetValue(const float& newValue) override {
    if (engine::KeyValueStore* store = Store()) store->SetFloat(KeyName(), newValue);
  }
};

class StringDataHandler final : public DataHandler<std::string> {
 public:
  StringDataHandler(std::string keyName, std::string defaultValue)
      : DataHandler(std::move(keyName), std::move(defaultValue)) {
    Load();
  }
  std::string GetValue() override {
    engine::KeyValueStore* store = Store();
    return store != nullptr ? store->GetString(KeyName(), _defaultValue) : _defaultValue;
  }
  void SetValue(const std::string& newValue) override {
    if (engine::KeyValueStore* store = Store()) store->SetString(KeyName(), newValue);
  }
};

class BoolDataHandler final : public DataHandler<bool> {
 public:
  BoolDataHandler(std::string keyName, bool defaultValue)
      : DataHandler(std::move(keyName), defaultValue) {
    Load();
  }
  bool GetValue() override {
    engine::KeyValueStore* store = Store();
    return store != nullptr ? store->GetInt(KeyName(), _defaultValue ? 1 : 0) == 1 : _defaultValue;
  }
  void SetValue(const bool& newValue) override {
    if (engine::KeyValueStore* store = Store()) store->SetInt(KeyName(), newValue ? 1 : 0);
  }
};

}  // namespace towline
