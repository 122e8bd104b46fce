// The remote game-settings document.
//
// Typed objects are read from JSON through key mappings: every class derives
// from `ServerObject` and declares its keys in `AddMappings`, calling its
// base's first. The document itself derives from `SettingsDocument`, whose own
// keys ("version") the service maps. Types are registered by name with the
// factory, usually from a `ServerInterface` component.
//
// Reading rules (a document is all or nothing):
//  - a missing plain key (bool, number, text) reads 0, false or empty, over
//    any initialiser the field has; a missing nested object or array rejects
//    the document;
//  - a value of the wrong type (text for a number, 3.5 for an int, a number
//    for a bool, null anywhere) rejects the document; a float with a whole
//    value (3.0) reads into an int;
//  - a number too large for its float field (it would read as infinity)
//    rejects the document;
//  - unknown keys are ignored.
// A rejected document writes one error line naming the source, the key path
// and the reason, and the current document stays as it was.
//
// The default document comes from the game's `GameSettingsInterface` (built
// from a data asset); a remote document (a file) replaces the current one
// whole, at the first frame after its delay has passed (real time from the
// moment it was scheduled; never inside the call that schedules it). A remote
// document that arrives before any default waits for it and then replaces it.
// Once a remote document is in, a default handed over later (an interface
// created again by a scene load) is ignored: the newer document stays.
// Before any document exists `GetSettings` returns null.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace engine {

class ServerObject;

// The key-to-field mapping pass: reads a JSON object into fields, or writes
// fields out as JSON.
class ServerObjectMappings {
 public:
  enum class Mode { Read, Write };

  // Reads `source` (an object) into the fields mapped next.
  ServerObjectMappings(const nlohmann::json& source, std::string path);
  // Writes the fields mapped next into `target`.
  explicit ServerObjectMappings(nlohmann::json& target);

  template <class T>
  void Map(std::string_view key, T& field);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  template <class T>
  bool ReadValue(const nlohmann::json& in, const std::string& path, T& out);
  template <class T>
  static nlohmann::json WriteValue(const T& value);
  bool Fail(const std::string& path, std::string_view reason);
  static std::string Describe(const nlohmann::json& value);
  std::string PathOf(std::string_view key) const;

  Mode mode_;
  const nlohmann::json* source_ = nullptr;
  nlohmann::json* target_ = nullptr;
  std::string path_;
  std::string error_;
};

class ServerObject {
 public:
  virtual ~ServerObject() = default;
  // Declares one mapping per field: `m.Map("key", field)`.
  virtual void AddMappings(ServerObjectMappings& m) { (void)m; }

  // Reads `json` into this object; false (and the reason in `error`) when it
  // breaks a reading rule. On failure the object may be half-filled.
  bool ReadJson(const nlohmann::json& json, std::string& error, std::string path = "");
  nlohmann::json ToJson();
};

// The base of the settings document.
class SettingsDocument : public ServerObject {
 public:
  void AddMappings(ServerObjectMappings& m) override { m.Map("version", version); }

  int version = 0;
};

// Makes server objects by registered type name.
class ServerObjectFactory {
 public:
  template <class T>
  void Register(const std::string& typeName) {
    static_assert(std::is_base_of_v<ServerObject, T>);
    entries_.push_back({typeName, std::type_index(typeid(T)),
                        [] { return std::unique_ptr<ServerObject>(std::make_unique<T>()); }});
  }
  bool Has(std::string_view typeName) const;
  // A fresh object of that type, or null for an unregistered name.
  std::unique_ptr<ServerObject> Create(std::string_view typeName) const;
  // The name a type was registered under; empty when it was not.
  std::string NameOf(std::type_index type) const;

 private:
  struct Entry {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<ServerObject>()> make;
  };
  const Entry* Find(std::string_view typeName) const;
  std::vector<Entry> entries_;
};

// Data assets that carry a settings document as JSON.
class SettingsAsset {
 public:
  virtual ~SettingsAsset() = default;
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadText(std::string_view text, std::string& error);
  const nlohmann::json& json() const { return json_; }

  // A document of type T read from the asset's JSON; null (reason in
  // `error`) when the JSON breaks a reading rule.
  template <class T>
  std::unique_ptr<T> Build(std::string& error) const {
    auto doc = std::make_unique<T>();
    if (!doc->ReadJson(json_, error)) {
      return nullptr;
    }
    return doc;
  }

 private:
  nlohmann::json json_ = nlohmann::json::object();
};

// The component the game derives to register its server object types.
class ServerInterface : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // Called once, when the component is created.
  virtual void RegisterServerObjects(ServerObjectFactory& factory) { (void)factory; }
  void Awake() override;
};

// The component the game derives to hand over its default document.
class GameSettingsInterface : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // The default document; null when there is none.
  virtual std::unique_ptr<SettingsDocument> GetGameSettings() { return nullptr; }
  // Hands the default document to the settings service when created.
  void Awake() override;
};

class RemoteSettings : public Service {
 public:
  explicit RemoteSettings(Context& context);
  ~RemoteSettings() override;

  ServerObjectFactory& factory() { return factory_; }

  // The current document, null before any.
  SettingsDocument* GetSettings() const { return current_.get(); }
  template <class T>
  T* GetSettings() const {
    return dynamic_cast<T*>(current_.get());
  }

  // Sets the document the game ships with (replacing the current one).
  void SetDefaultDocument(std::unique_ptr<SettingsDocument> document);
  // Asks `source` for its default document now.
  void UseInterface(GameSettingsInterface& source);

  // Reads a remote document and, when it follows every rule, makes it the
  // current one. `source` names it in the log line of a rejection.
  bool ApplyRemote(std::string_view jsonText, std::string_view source = "remote settings");
  // Reads `path` once `delaySeconds` of real time have passed.
  void ScheduleRemoteFile(std::string path, double delaySeconds = 0.0);
  // Reads the scheduled file now when it is due (the frame loop does so at
  // each frame); a host calls it before its first scene so a document due at
  // start is in place before any scene object is made.
  void ApplyDue();
  bool RemotePending() const { return scheduled_ || !waitingText_.empty(); }

  // Raised after every replacement of the document.
  Event<> OnSettingsChanged;
  // Called with each document as it becomes current and where it came from
  // ("default document" or the remote source), before OnSettingsChanged;
  // one slot, so a check installed twice reports once.
  Callback<const SettingsDocument&, std::string_view> CheckDocument;
  int replacements() const { return replacements_; }
  int rejections() const { return rejections_; }

 private:
  void Step();
  bool Reject(std::string_view source, std::string_view reason);

  Context& context_;
  ServerObjectFactory factory_;
  std::unique_ptr<SettingsDocument> current_;
  int hook_ = 0;
  bool scheduled_ = false;
  std::string scheduledPath_;
  double dueTime_ = 0.0;
  std::string waitingText_;
  std::string waitingSource_;
  bool fromRemote_ = false;
  int replacements_ = 0;
  int rejections_ = 0;
};

// ---- mapping templates ------------------------------------------------------

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// A JSON number holding a whole value that T can represent.
template <class T>
bool WholeInRange(const nlohmann::json& in) {
  if (in.is_number_unsigned()) {
    return in.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  }
  if (in.is_number_integer()) {
    const std::int64_t v = in.get<std::int64_t>();
    return v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           (v < 0 || static_cast<std::uint64_t>(v) <=
                         static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
  }
  // T's maximum rounds up to 2^digits as a double for 64-bit types; that
  // bound itself is out of range.
  const double d = in.get<double>();
  return std::floor(d) == d && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
         d < std::ldexp(1.0, std::numeric_limits<T>::digits);
}

// A JSON number that reads into T without becoming infinite.
template <class T>
bool FiniteInRange(const nlohmann::json& in) {
  const double d = in.get<double>();
  return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
}

template <class T>
constexpr bool kIsNested = std::is_base_of_v<ServerObject, T> || IsVector<T>::value;
}  // namespace detail

template <class T>
void ServerObjectMappings::Map(std::string_view key, T& field) {
  if (!ok()) {
    return;
  }
  const std::string k(key);
  if (mode_ == Mode::Write) {
    (*target_)[k] = WriteValue(field);
    return;
  }
  const auto it = source_->find(k);
  if (it == source_->end()) {
    if constexpr (detail::kIsNested<T>) {
      Fail(PathOf(key),
           std::is_base_of_v<ServerObject, T> ? "missing nested object" : "missing array");
    } else {
      field = T{};
    }
    return;
  }
  ReadValue(*it, PathOf(key), field);
}

template <class T>
bool ServerObjectMappings::ReadValue(const nlohmann::json& in, const std::string& path, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return Fail(path, "expected a bool, got " + Describe(in));
    out = in.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!in.is_number() || !detail::WholeInRange<T>(in)) {
      return Fail(path, "expected an int, got " + Describe(in));
    }
    out = in.is_number_integer() ? in.get<T>() : static_cast<T>(in.get<double>());
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!in.is_number()) return Fail(path, "expected a number, got " + Describe(in));
    if (!detail::FiniteInRange<T>(in)) {
      return Fail(path, "expected a number in range, got " + Describe(in));
    }
    out = in.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return Fail(path, "expected a text, got " + Describe(in));
    out = in.get<std::string>();
  } else if constexpr (detail::IsVector<T>::value) {
    if (!in.is_array()) return Fail(path, "expected an array, got " + Describe(in));
    T items;
    items.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      typename T::value_type item{};
      if (!ReadValue(in[i], path + "[" + std::to_string(i) + "]", item)) return false;
      items.push_back(std::move(item));
    }
    out = std::move(items);
  } else {
    static_assert(std::is_base_of_v<ServerObject, T>, "unsupported settings field type");
    if (!in.is_object()) return Fail(path, "expected an object, got " + Describe(in));
    std::string error;
    if (!out.ReadJson(in, error, path)) {
      error_ = error;
      return false;
    }
  }
  return true;
}

template <class T>
nlohmann::json ServerObjectMappings::WriteValue(const T& value) {
  if constexpr (detail::IsVector<T>::value) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& item : value) array.push_back(WriteValue(item));
    return array;
  } else if constexpr (std::is_base_of_v<ServerObject, T>) {
    return const_cast<T&>(value).ToJson();
  } else {
    return nlohmann::json(value);
  }
}

}  // namespace engine
