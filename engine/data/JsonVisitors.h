// The JSON visitors over the Visit convention: a reader and a writer.
//
// Reading is strict: a value of the wrong type and a field the record does
// not list are errors, thrown as DataError with the file and the field path
// ("scenes/a.json: objects[3].components[1]._price: expected a number").
// Fields missing from the JSON keep the value they had, so the same reader
// applies prefab overrides.
//
// Values in JSON:
//  - bool: true/false; integers: JSON integers in the type's range; float and
//    double: any number;
//  - enums: a name from EnumNames<E> or an integer;
//  - SceneIndex: a build-list index, or a scene's name looked up in the
//    build list (an unknown name is an error);
//  - Vector2/3/4: [x, y(, z(, w))]; Quaternion: [x, y, z] Euler degrees;
//    Color: [r, g, b(, a)] or "#RRGGBB(AA)";
//  - std::vector: a list; records: an object of their fields;
//  - std::optional of a plain value or record: null for none, else the value
//    (a record read over one already there, as a nested record is);
//  - Ref<T>: null, a local id (int), or "a/b/c" for id c inside the prefab
//    instance b inside the prefab instance a, or {"prefab": "path"(, "id": n)}
//    for a prefab's prototype (its root, or id n in the prefab file). An object id read into a
//    component reference takes that object's first component of the type; a
//    component id read into a GameObject reference takes the component's
//    object. References resolve after the whole file is built (forward ids
//    are fine), through the RefTable (RefTable.h);
//  - AssetRef<T>: null or a path under the asset root, resolved at once;
//  - EventList: [{"target": ref, "operation": "Name", "argument": value}],
//    the argument optional: true/false, an integer, a number with a fraction
//    or exponent (float), a string, or {"ref": ref}. The operation must be
//    one the target offers (see Operations.h) when the file loads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include "engine/data/RefTable.h"
#include "engine/data/Reflection.h"
#include "engine/data/SceneIndex.h"

namespace engine {

class AssetRegistry;
class ComponentRegistry;
using Json = nlohmann::json;

// What the reader needs beyond the JSON: where it is (for errors), how to
// resolve assets and where references go.
struct ReadState {
  std::string file;
  std::string path;
  AssetRegistry* assets = nullptr;
  RefTable* refs = nullptr;  // null: references are not allowed here
  const Scope* scope = nullptr;

  [[noreturn]] void Fail(std::string_view message) const;
  [[noreturn]] void FailAt(std::string_view key, std::string_view message) const;
  std::string Where() const;
};

// Appends ".name" or "[i]" to the path for the life of the value.
class PathPart {
 public:
  PathPart(ReadState& state, std::string_view name);
  PathPart(ReadState& state, std::size_t index);
  ~PathPart() { state_.path.resize(size_); }
  PathPart(const PathPart&) = delete;
  PathPart& operator=(const PathPart&) = delete;

 private:
  ReadState& state_;
  std::size_t size_;
};

namespace detail {
DataAsset* ResolveDataAsset(AssetRegistry& assets, const std::string& path, std::string& error);
Prefab* ResolvePrefab(AssetRegistry& assets, const std::string& path, std::string& error);
// The prototype's ids (0 is its root), building it when needed.
const Scope* PrefabScope(Prefab& prefab, std::string& error);
// Null with an empty error: the file exists but the kind has no loader.
void* ResolveMedia(AssetRegistry& assets, const void* kind, const std::string& path,
                   std::string& error);

std::int64_t ReadInteger(const ReadState& s, const Json& j, std::int64_t lo, std::int64_t hi);
std::uint64_t ReadUnsigned(const ReadState& s, const Json& j, std::uint64_t hi);
double ReadNumber(const ReadState& s, const Json& j);
float ReadFloat(const ReadState& s, const Json& j);
bool ReadBool(const ReadState& s, const Json& j);
const std::string& ReadString(const ReadState& s, const Json& j);
void ReadFloats(const ReadState& s, const Json& j, float* out, std::size_t min, std::size_t max);
int ReadSceneIndex(const ReadState& s, const Json& j);
Color ReadColor(const ReadState& s, const Json& j);
Quaternion ReadEuler(const ReadState& s, const Json& j);
// A reference: null clears it, anything else queues a fixup.
void ReadRef(ReadState& s, const Json& j, void* slot, RefTable::Assign assign, std::type_index type,
             const std::string* operation = nullptr);
void ReadEventList(ReadState& s, const Json& j, EventList& list);
[[noreturn]] void FailEnum(const ReadState& s, std::string_view text,
                           std::span<const std::string_view> names);

Json WriteFloat(float v);

template <class E>
void ReadEnum(const ReadState& s, const Json& j, E& out) {
  using U = std::underlying_type_t<E>;
  if constexpr (NamedEnum<E>) {
    if (j.is_string()) {
      const std::string& text = j.get_ref<const std::string&>();
      for (const auto& n : NamesOf<E>()) {
        if (n.name == text) {
          out = n.value;
          return;
        }
      }
      std::vector<std::string_view> names;
      for (const auto& n : NamesOf<E>()) names.push_back(n.name);
      FailEnum(s, text, names);
    }
  }
  if (!j.is_number_integer()) {
    s.Fail(NamedEnum<E> ? "expected a name or an integer" : "expected an integer");
  }
  if constexpr (std::is_signed_v<U>) {
    out = static_cast<E>(
        ReadInteger(s, j, std::numeric_limits<U>::min(), std::numeric_limits<U>::max()));
  } else {
    out = static_cast<E>(ReadUnsigned(s, j, std::numeric_limits<U>::max()));
  }
}

template <class T>
void ReadValue(ReadState& s, const Json& j, T& out);

}  // namespace detail

class JsonReader {
 public:
  // `reserved` keys belong to the caller (such as "$type") and are not fields.
  JsonReader(ReadState& state, const Json& object,
             std::initializer_list<std::string_view> reserved = {});

  template <class T>
  void Field(std::string_view name, T& value) {
    const auto it = object_.find(name);
    if (it == object_.end()) {
      return;
    }
    ++matched_;
    PathPart part(state_, name);
    detail::ReadValue(state_, *it, value);
  }

  // Fails on a key no Field named.
  void Finish(const std::vector<std::string_view>& fieldNames) const;
  bool AllMatched() const { return matched_ == expected_; }
  ReadState& state() { return state_; }
  const Json& object() const { return object_; }

 private:
  ReadState& state_;
  const Json& object_;
  std::initializer_list<std::string_view> reserved_;
  std::size_t matched_ = 0;
  std::size_t expected_ = 0;
};

// Collects the field names a Visit lists (for the unknown-field message).
struct FieldNames {
  std::vector<std::string_view> names;
  template <class T>
  void Field(std::string_view name, T&) {
    names.push_back(name);
  }
};

// Reads `value`'s fields from `object`, failing on unknown keys.
template <class T>
void ReadRecord(ReadState& state, const Json& object, T& value,
                std::initializer_list<std::string_view> reserved = {}) {
  if (!object.is_object()) {
    state.Fail("expected an object");
  }
  JsonReader reader(state, object, reserved);
  value.Visit(reader);
  if (!reader.AllMatched()) {
    FieldNames names;
    value.Visit(names);
    reader.Finish(names.names);
  }
}

template <class T>
void detail::ReadValue(ReadState& s, const Json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out = ReadBool(s, j);
  } else if constexpr (std::is_enum_v<T>) {
    ReadEnum(s, j, out);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    out = static_cast<T>(
        ReadInteger(s, j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_integral_v<T>) {
    out = static_cast<T>(ReadUnsigned(s, j, std::numeric_limits<T>::max()));
  } else if constexpr (std::is_same_v<T, float>) {
    out = ReadFloat(s, j);
  } else if constexpr (std::is_same_v<T, double>) {
    out = ReadNumber(s, j);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = ReadString(s, j);
  } else if constexpr (std::is_same_v<T, Vector2>) {
    ReadFloats(s, j, &out.x, 2, 2);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    ReadFloats(s, j, &out.x, 3, 3);
  } else if constexpr (std::is_same_v<T, Vector4>) {
    ReadFloats(s, j, &out.x, 4, 4);
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    out = ReadEuler(s, j);
  } else if constexpr (std::is_same_v<T, Color>) {
    out = ReadColor(s, j);
  } else if constexpr (std::is_same_v<T, SceneIndex>) {
    out.value = ReadSceneIndex(s, j);
  } else if constexpr (std::is_same_v<T, EventList>) {
    ReadEventList(s, j, out);
  } else if constexpr (kIsRef<T>) {
    ReadRef(s, j, &out, &AssignRef<typename IsRefT<T>::Target>,
            std::type_index(typeid(typename IsRefT<T>::Target)));
  } else if constexpr (kIsAssetRef<T>) {
    using A = typename IsAssetRefT<T>::Asset;
    if (j.is_null()) {
      out.Reset();
      return;
    }
    const std::string& path = ReadString(s, j);
    if (s.assets == nullptr) {
      s.Fail("asset references need an asset registry");
    }
    std::string error;
    A* asset = nullptr;
    if constexpr (std::is_same_v<A, Prefab>) {
      asset = ResolvePrefab(*s.assets, path, error);
    } else if constexpr (IsMediaAsset<A>) {
      asset = static_cast<A*>(ResolveMedia(*s.assets, MediaKind<A>(), path, error));
    } else {
      static_assert(std::is_base_of_v<DataAsset, A>, "AssetRef of an unknown asset kind");
      DataAsset* data = ResolveDataAsset(*s.assets, path, error);
      asset = dynamic_cast<A*>(data);
      if (data != nullptr && asset == nullptr) {
        error = "asset '" + path + "' is of another type";
      }
    }
    if (!error.empty()) {
      s.Fail(error);
    }
    out = T(path, asset);
  } else if constexpr (kIsOptional<T>) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    // Read in place: references inside a record are resolved into the
    // slots they are read into, so those must be the field's own.
    if (!out.has_value()) out.emplace();
    ReadValue(s, j, *out);
  } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
    if (!j.is_array()) s.Fail("expected a list");
    out.assign(j.size(), false);
    for (std::size_t i = 0; i < j.size(); ++i) {
      PathPart part(s, i);
      out[i] = ReadBool(s, j[i]);
    }
  } else if constexpr (kIsVector<T>) {
    if (!j.is_array()) s.Fail("expected a list");
    if (s.refs != nullptr && !out.empty()) {
      s.refs->CancelRange(out.data(), out.size() * sizeof(out[0]));
    }
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      PathPart part(s, i);
      ReadValue(s, j[i], out[i]);
    }
  } else {
    static_assert(Record<T>, "a field type the data visitors do not know");
    ReadRecord(s, j, out);
  }
}

// Maps objects to the ids written for them; references to objects outside
// the map are written as null.
struct WriteState {
  std::unordered_map<const Object*, std::int64_t> ids;
};

namespace detail {
Json WriteRef(const WriteState* s, const Object* target);
Json WriteEventList(const WriteState* s, const EventList& list);
Json WriteColor(const Color& c);
Json WriteEuler(const Quaternion& q);

template <class T>
Json WriteValue(const WriteState* s, T& v);
}  // namespace detail

class JsonWriter {
 public:
  JsonWriter(const WriteState* state, Json& out) : state_(state), out_(out) {
    if (!out_.is_object()) out_ = Json::object();
  }
  template <class T>
  void Field(std::string_view name, T& value) {
    out_[std::string(name)] = detail::WriteValue(state_, value);
  }

 private:
  const WriteState* state_;
  Json& out_;
};

template <class T>
Json WriteRecord(const WriteState* state, T& value) {
  Json out = Json::object();
  JsonWriter writer(state, out);
  value.Visit(writer);
  return out;
}

template <class T>
Json detail::WriteValue(const WriteState* s, T& v) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, double> || (std::is_integral_v<T> && !std::is_enum_v<T>)) {
    return Json(v);
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (NamedEnum<T>) {
      for (const auto& n : NamesOf<T>()) {
        if (n.value == v) return Json(std::string(n.name));
      }
    }
    return Json(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_same_v<T, float>) {
    return WriteFloat(v);
  } else if constexpr (std::is_same_v<T, Vector2>) {
    return Json::array({WriteFloat(v.x), WriteFloat(v.y)});
  } else if constexpr (std::is_same_v<T, Vector3>) {
    return Json::array({WriteFloat(v.x), WriteFloat(v.y), WriteFloat(v.z)});
  } else if constexpr (std::is_same_v<T, Vector4>) {
    return Json::array({WriteFloat(v.x), WriteFloat(v.y), WriteFloat(v.z), WriteFloat(v.w)});
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    return WriteEuler(v);
  } else if constexpr (std::is_same_v<T, Color>) {
    return WriteColor(v);
  } else if constexpr (std::is_same_v<T, SceneIndex>) {
    return Json(v.value);
  } else if constexpr (std::is_same_v<T, EventList>) {
    return WriteEventList(s, v);
  } else if constexpr (kIsRef<T>) {
    return WriteRef(s, v.Get());
  } else if constexpr (kIsAssetRef<T>) {
    return v.IsSet() ? Json(v.path()) : Json(nullptr);
  } else if constexpr (kIsOptional<T>) {
    return v.has_value() ? WriteValue(s, *v) : Json(nullptr);
  } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
    Json out = Json::array();
    for (bool b : v) out.push_back(b);
    return out;
  } else if constexpr (kIsVector<T>) {
    Json out = Json::array();
    for (auto& e : v) out.push_back(WriteValue(s, e));
    return out;
  } else {
    static_assert(Record<T>, "a field type the data visitors do not know");
    return WriteRecord(s, v);
  }
}

}  // namespace engine
