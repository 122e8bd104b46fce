// How renderers hold their shared assets (meshes, materials): a handle that
// is either set in code, sharing ownership of the asset, or named in data,
// by a path under the asset root (the asset registry owns those for the
// context's life). The data visitors read and write a handle as an asset
// reference (its path, or null); copies, as instantiation makes them, share
// the asset.
#pragma once

#include <memory>
#include <string>

#include "engine/data/Reflection.h"

namespace engine {

template <class T>
class AssetHandle {
 public:
  AssetHandle() = default;
  AssetHandle(std::shared_ptr<T> asset)  // NOLINT(google-explicit-constructor)
      : asset_(std::move(asset)) {}
  // As the data reader makes it: the registry keeps `asset` alive.
  AssetHandle(std::string path, T* asset)
      : path_(std::move(path)), asset_(asset != nullptr ? Unowned(asset) : nullptr) {}

  T* Get() const { return asset_.get(); }
  // A handle for code that keeps the asset (a weak one stays good while any
  // holder of this handle does).
  const std::shared_ptr<T>& shared() const { return asset_; }
  // The data path; empty for assets set in code.
  const std::string& path() const { return path_; }
  bool IsSet() const { return !path_.empty(); }
  explicit operator bool() const { return asset_ != nullptr; }
  void Reset() {
    path_.clear();
    asset_.reset();
  }

 private:
  static std::shared_ptr<T> Unowned(T* asset) {
    return std::shared_ptr<T>(asset, [](T*) {});
  }

  std::string path_;
  std::shared_ptr<T> asset_;
};

namespace detail {
template <class T>
struct IsAssetRefT<AssetHandle<T>> : std::true_type {
  using Asset = T;
};
}  // namespace detail

}  // namespace engine
