// Field kinds the data visitors understand, beyond what engine/core/Reflect.h
// lists: enum names, data assets and references to assets.
//
// Enums are written by name when `EnumNames<E>` is specialised, else as
// numbers; a number is always accepted on reading (flag combinations):
//
//   template <>
//   struct engine::EnumNames<Mode> {
//     static constexpr EnumName<Mode> values[] = {{Mode::A, "A"}, {Mode::B, "B"}};
//   };
//
// `AssetRef<T>` names an asset by its path under the asset root
// ("audio/horn.wav"). T is a data asset type (derived from DataAsset), a
// Prefab, or a media kind (AudioClip, Mesh, Material, Sprite, Font, or any
// type for which `IsMediaAsset<T>` is true). A reference must resolve when it
// is read, or the load fails. Media kinds resolve through the loader
// registered for the kind; without one, by the file existing (then `Get()`
// reads null but `path()` is kept). Assets are owned by the AssetRegistry and
// live as long as the context, so the handle holds a plain pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {

class Prefab;
// Media kinds; their types and loaders come from the modules that use them.
class AudioClip;
class Mesh;
class Material;
class Sprite;
class Font;

template <class T>
inline constexpr bool IsMediaAsset = false;
template <>
inline constexpr bool IsMediaAsset<AudioClip> = true;
template <>
inline constexpr bool IsMediaAsset<Mesh> = true;
template <>
inline constexpr bool IsMediaAsset<Material> = true;
template <>
inline constexpr bool IsMediaAsset<Sprite> = true;
template <>
inline constexpr bool IsMediaAsset<Font> = true;

namespace detail {
template <class T>
inline constexpr char kMediaTag = 0;
}  // namespace detail

// A key for a media kind that works with the kind's type still incomplete.
template <class T>
const void* MediaKind() {
  return &detail::kMediaTag<T>;
}

// A typed record read from a JSON file under the asset root. Its fields are
// listed by Visit like a component's; `name()` is the file name without its
// extension and `path()` the path under the root.
class DataAsset : public Object {
 public:
  explicit DataAsset(Context& context) : Object(context) {}

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

  template <class V>
  void Visit(V&) {}

 private:
  friend class AssetRegistry;
  std::string name_;
  std::string path_;
};

template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::string path, T* asset) : path_(std::move(path)), asset_(asset) {}

  const std::string& path() const { return path_; }
  T* Get() const { return asset_; }
  T* operator->() const { return asset_; }
  T& operator*() const { return *asset_; }
  // Set in data (a media reference may be set while its kind has no loader).
  bool IsSet() const { return !path_.empty(); }
  explicit operator bool() const { return asset_ != nullptr; }
  void Reset() {
    path_.clear();
    asset_ = nullptr;
  }
  bool operator==(const AssetRef& other) const { return path_ == other.path_; }

 private:
  std::string path_;
  T* asset_ = nullptr;
};

// A load error; the message names the file and the field path.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

template <class T>
struct IsVectorT : std::false_type {};
template <class T, class A>
struct IsVectorT<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
inline constexpr bool kIsVector = IsVectorT<T>::value;

template <class T>
struct IsRefT : std::false_type {};
template <class T>
struct IsRefT<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
inline constexpr bool kIsRef = IsRefT<T>::value;

template <class T>
struct IsOptionalT : std::false_type {};
template <class T>
struct IsOptionalT<std::optional<T>> : std::true_type {};
template <class T>
inline constexpr bool kIsOptional = IsOptionalT<T>::value;

template <class T>
struct IsAssetRefT : std::false_type {};
template <class T>
struct IsAssetRefT<AssetRef<T>> : std::true_type {
  using Asset = T;
};
template <class T>
inline constexpr bool kIsAssetRef = IsAssetRefT<T>::value;

// A visitor that accepts any field, to detect records.
struct AnyVisitor {
  template <class T>
  void Field(std::string_view, T&) {}
};

template <class T>
concept Record = std::is_class_v<T> && requires(T& t, AnyVisitor& v) {
  t.Visit(v);
};

}  // namespace detail

}  // namespace engine
