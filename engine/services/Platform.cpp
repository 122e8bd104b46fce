/*
 * Keeps the simulated network state and a record of opened URLs, next to independent helpers for
 * URL escaping, layers and sprite sizes. OpenURL records and logs first and then calls the opener,
 * if one is set.
 */
#include "engine/services/Platform.h"

#include <cmath>

namespace engine {

Platform::Platform(Context& context) : context_(context) {}

NetworkReachability Platform::internetReachability() const {
  return offline_ ? NetworkReachability::NotReachable
                  : NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Platform::OpenURL(const std::string& url) {
  if (url.empty()) {
    context_.log().Warning("open URL: empty URL ignored");
    return;
  }
  opened_.push_back(url);
  context_.log().Info("open URL: " + url);
  if (opener_) {
    opener_(url);
  }
}

std::string EscapeURL(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: every byte turns into three characters.
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Unsigned, so bytes above 0x7F give valid indices into kHex: 0xC3 splits into 12 and 3 and
    // becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '*';
    if (plain) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

void SetLayerRecursively(GameObject& object, int layer) {
  object.VisitTree(true, [layer](const GameObject& o) {
    // The cast is sound because the caller passed the root as a mutable object.
    const_cast<GameObject&>(o).SetLayer(layer);
    return true;
  });
}

bool SetLayerRecursively(GameObject& object, std::string_view layerName) {
  // Resolved before the walk, so an unknown name leaves the whole tree untouched.
  const int layer = object.Ctx().layers().NameToLayer(layerName);
  if (layer < 0) {
    object.Ctx().log().Error("set layer: no layer named '" + std::string(layerName) + "'");
    return false;
  }
  SetLayerRecursively(object, layer);
  return true;
}

void SpriteSize::SetSize(const Vector2& size) { size_ = {std::fabs(size.x), std::fabs(size.y)}; }

}  // namespace engine
