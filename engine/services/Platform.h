// Engine odds and ends the game asks for: internet reachability, opening a
// URL, escaping text for URLs, setting the layer of a whole subtree and a
// settable sprite size.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Math.h"

namespace engine {

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

class Platform : public Service {
 public:
  explicit Platform(Context& context);

  // Reachable through the local network unless the run is offline.
  NetworkReachability internetReachability() const;
  bool IsInternetReachable() const { return !offline_; }
  void SetOffline(bool offline) { offline_ = offline; }
  bool offline() const { return offline_; }

  // Records the URL and hands it to the opener a window installs (none
  // headless). An empty URL is ignored with a warning.
  void OpenURL(const std::string& url);
  const std::vector<std::string>& OpenedUrls() const { return opened_; }
  void SetUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

 private:
  Context& context_;
  bool offline_ = false;
  std::vector<std::string> opened_;
  std::function<void(const std::string&)> opener_;
};

// Form encoding of UTF-8 text: letters, digits and "-_.*" stay, a blank
// becomes "+", every other byte "%XX" (upper-case hex).
std::string EscapeURL(std::string_view text);

// Sets the layer of `object` and every descendant (inactive ones included).
void SetLayerRecursively(GameObject& object, int layer);
// By layer name; false (and nothing changed, an error logged) for an unknown
// name.
bool SetLayerRecursively(GameObject& object, std::string_view layerName);

// The drawn size of a sprite in world units, for a sprite renderer to hold.
// Negative sizes are kept as their magnitude.
class SpriteSize {
 public:
  template <class V>
  void Visit(V& v) {
    v.Field("size", size_);
  }

  const Vector2& size() const { return size_; }
  void SetSize(const Vector2& size);

 private:
  Vector2 size_{1.0f, 1.0f};
};

}  // namespace engine
