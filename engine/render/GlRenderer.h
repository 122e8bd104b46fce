// The OpenGL 3.3 core back end of the renderer. It lives with the window's
// GL context (made, used and destroyed while that context is current) and
// keeps an uploaded copy of each mesh and texture it draws, refreshed when
// the asset's version changes and freed once the asset is gone.
//
// Lighting: lit colour = albedo * (ambient + light colour * intensity *
// max(0, n . -direction)); unlit materials show their colour as it is.
// Colours are written as they are given (no gamma conversion), so a pure
// red unlit surface reads back as (255, 0, 0).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/GlFunctions.h"
#include "engine/render/RenderSystem.h"

namespace engine {

class GlRenderer final : public RenderBackend {
 public:
  // Null with the reason in `error` when a function or the shader fails.
  static std::unique_ptr<GlRenderer> Create(GlLoader loader, std::string& error);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void SetDrawableSize(int width, int height);
  int width() const override { return width_; }
  int height() const override { return height_; }

  // Clears the whole drawable, before a frame's views draw.
  void BeginFrame(const Color& clear = Color::Black());
  void DrawView(const RenderView& view, std::span<const DrawItem> opaque,
                std::span<const DrawItem> transparent, const Lighting& lighting) override;
  bool ReadPixels(Bitmap& out) override;
  // Frees the copies of meshes and textures that no longer exist.
  void CollectGarbage();

  // The GL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", ...).
  const std::string& description() const { return description_; }
  std::size_t cachedMeshCount() const { return meshes_.size(); }

 private:
  struct MeshCopy {
    std::weak_ptr<const void> watch;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct TextureCopy {
    std::weak_ptr<const void> watch;
    std::uint64_t version = 0;
    GLuint id = 0;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Repeat;
  };
  struct Uniforms {
    GLint model, viewProj, normal, color, texture, useTexture, lit, lightDir, lightColor, ambient,
        dissolve;
  };

  GlRenderer() = default;
  bool Init(GlLoader loader, std::string& error);
  const MeshCopy& Upload(const Mesh& mesh);
  GLuint Upload(const Texture& texture);
  void Draw(const DrawItem& item);
  void Free(MeshCopy& copy);

  GlFunctions gl_;
  GLuint program_ = 0;
  Uniforms u_{};
  int width_ = 1;
  int height_ = 1;
  std::string description_;
  std::unordered_map<const Mesh*, MeshCopy> meshes_;
  std::unordered_map<const Texture*, TextureCopy> textures_;
};

}  // namespace engine
