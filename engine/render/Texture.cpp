/*
 * Keeps RGBA pixels in memory and moves them between image files, bitmaps and textures. Loading
 * reads the whole file, lets stb_image decode it and has Adopt copy the result into the bitmap;
 * saving encodes the PNG in memory before touching the disk. Failures return false or null with
 * the reason in the error string, to which the file functions add the path.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

#include "engine/data/Files.h"

namespace engine {

// Negative sizes become 0, so Bitmap(-1, 5) has no pixels. The byte count is multiplied as size_t
// because a large image would overflow int.
Bitmap::Bitmap(int w, int h, const Color& fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const std::uint8_t px[4] = {fill.R8(), fill.G8(), fill.B8(), fill.A8()};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    std::memcpy(&pixels[i], px, 4);
  }
}

Color Bitmap::GetPixel(int x, int y) const {
  if (!Inside(x, y)) {
    return Color::Clear();
  }
  const std::uint8_t* p = At(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Bitmap::SetPixel(int x, int y, const Color& c) {
  if (!Inside(x, y)) {
    return;
  }
  std::uint8_t* p = &pixels[Offset(x, y)];
  p[0] = c.R8();
  p[1] = c.G8();
  p[2] = c.B8();
  p[3] = c.A8();
}

void Bitmap::FlipVertically() {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Stops at half the height, as going further would swap the rows back. With 5 rows, 0 trades
  // with 4 and 1 with 3, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(Offset(0, y)),
                     pixels.begin() + static_cast<std::ptrdiff_t>(Offset(0, y) + row),
                     pixels.begin() + static_cast<std::ptrdiff_t>(Offset(0, height - 1 - y)));
  }
}

namespace {

// Takes over the decoder's buffer: it is copied and then freed here, so the caller must not use it
// again. On a null buffer the bitmap is left as it was.
bool Adopt(stbi_uc* data, int w, int h, Bitmap& out, std::string& error) {
  if (data == nullptr) {
    const char* reason = stbi_failure_reason();
    error = reason != nullptr ? reason : "unreadable image";
    return false;
  }
  out.width = w;
  out.height = h;
  out.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace

bool Bitmap::Load(const std::string& path, Bitmap& out, std::string& error) {
  std::string bytes;
  if (!ReadFileText(path, kAssetSizeLimit, bytes, error) ||
      !LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out,
                      error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool Bitmap::LoadFromMemory(const std::uint8_t* data, std::size_t size, Bitmap& out,
                            std::string& error) {
  // The decoder takes its length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error = "image too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, which Adopt relies on when
  // it copies w * h * 4 bytes. `channels` receives the file's own count and must not be used to
  // size anything.
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  return Adopt(pixels, w, h, out, error);
}

bool Bitmap::SavePng(const std::string& path, std::string& error) const {
  if (empty()) {
    error = path + ": empty image";
    return false;
  }
  std::string png;
  // Captures nothing, so that it converts to the plain function pointer stb expects; the string
  // travels through the context argument instead.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  if (stbi_write_png_to_func(append, &png, width, height, 4, pixels.data(), width * 4) == 0) {
    error = path + ": the image could not be encoded";
    return false;
  }
  if (std::string why; !WriteFileReplacing(path, png, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

Texture::Texture(Bitmap image, std::string name)
    : name(std::move(name)), image_(std::move(image)) {}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string& error) {
  Bitmap image;
  if (!Bitmap::Load(path, image, error)) {
    return nullptr;
  }
  // The texture is named after the file without folder or extension: "art/road.png" gives "road".
  return std::make_shared<Texture>(std::move(image), std::filesystem::path(path).stem().string());
}

// Images are not compared, so setting an equal one raises the version too.
void Texture::SetImage(Bitmap image) {
  image_ = std::move(image);
  ++version_;
}

}  // namespace engine
