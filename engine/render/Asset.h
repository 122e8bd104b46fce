// The identity of one asset instance (a mesh, a texture), for caches that
// keep a drawn copy of it: a cache entry watches the identity and knows the
// asset is gone (or is another one at the same address) once the watch
// expires. Copying or assigning an asset gives it a new identity.
#pragma once

#include <memory>

namespace engine {

class AssetIdentity {
 public:
  AssetIdentity() : token_(std::make_shared<char>()) {}
  AssetIdentity(const AssetIdentity&) : AssetIdentity() {}
  AssetIdentity& operator=(const AssetIdentity&) {
    token_ = std::make_shared<char>();
    return *this;
  }

  std::weak_ptr<const void> Watch() const { return token_; }
  bool Is(const std::weak_ptr<const void>& watch) const {
    return !watch.owner_before(token_) && !token_.owner_before(watch) && !watch.expired();
  }

 private:
  std::shared_ptr<char> token_;
};

}  // namespace engine
