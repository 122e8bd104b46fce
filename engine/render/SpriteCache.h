// Sprites by name: textures under the asset root, for the interface's
// images on a canvas and in the world. A name with no file behind it gives
// null without an error (the image then shows its colour alone); whether a
// file exists is looked up once per name and asset root. The asset registry
// keeps what it loaded alive for the context's life.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace engine {

class Context;
class Texture;

class SpriteCache {
 public:
  const Texture* Find(Context& context, const std::string& name);

 private:
  std::map<std::string, const Texture*, std::less<>> sprites_;
  std::filesystem::path root_;
};

}  // namespace engine
