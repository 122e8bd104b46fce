/*
 * Resolves sprite names to textures through the asset registry and remembers each answer until the
 * asset root changes.
 */
#include "engine/render/SpriteCache.h"

#include <system_error>

#include "engine/data/AssetRegistry.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Texture.h"

namespace engine {

const Texture* SpriteCache::Find(Context& context, const std::string& name) {
  auto* assets = context.Find<AssetRegistry>();
  if (assets == nullptr) return nullptr;
  // A new root has other files: look again.
  if (assets->root() != root_) {
    sprites_.clear();
    root_ = assets->root();
  }
  if (const auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  const Texture* found = nullptr;
  std::string error;
  const std::filesystem::path file = assets->FullPath(name, error);
  std::error_code ec;
  if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
    found = assets->Load<Texture>(name);
  }
  // Null is remembered too, so a file added later under the same root stays unseen. Without a
  // registry nothing is stored, and the next call tries again.
  sprites_[name] = found;
  return found;
}

}  // namespace engine
