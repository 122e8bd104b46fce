// Bitmaps (pixels in memory: RGBA, 8 bits a channel, top row first), PNG
// files in and out through stb_image, and textures made from bitmaps. (The
// interface's Image is a component; pixel data is a Bitmap.)
//
// A texture samples with (0, 0) at the bottom left of its image, as mesh uvs
// expect. Like meshes, textures are shared assets whose `version()` tells the
// drawing side when to upload them again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Asset.h"

namespace engine {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, top row first

  Bitmap() = default;
  Bitmap(int w, int h, const Color& fill = Color::Clear());

  bool empty() const { return width <= 0 || height <= 0; }
  // Pixels outside the image read as clear and ignore writes.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  // Bytes of one pixel, r g b a.
  const std::uint8_t* At(int x, int y) const { return &pixels[Offset(x, y)]; }
  void FlipVertically();

  // Any format stb_image reads (PNG among them), converted to RGBA.
  static bool Load(const std::string& path, Bitmap& out, std::string& error);
  static bool LoadFromMemory(const std::uint8_t* data, std::size_t size, Bitmap& out,
                             std::string& error);
  // Written whole or not at all: an existing file at `path` stays until the
  // new one is complete; a path that is not a regular file is refused.
  bool SavePng(const std::string& path, std::string& error) const;

 private:
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           4;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
 public:
  explicit Texture(Bitmap image, std::string name = "Texture");

  // A texture from an image file; null with the reason in `error`.
  static std::shared_ptr<Texture> Load(const std::string& path, std::string& error);

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Bitmap& image() const { return image_; }
  void SetImage(Bitmap image);
  std::uint64_t version() const { return version_; }
  const AssetIdentity& identity() const { return identity_; }

 private:
  Bitmap image_;
  std::uint64_t version_ = 0;
  AssetIdentity identity_;
};

}  // namespace engine
