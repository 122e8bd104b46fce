// The OpenGL 3.3 core back end of the renderer. It lives with the window's
// GL context (made, used and destroyed while that context is current) and
// keeps an uploaded copy of each mesh and texture it draws, refreshed when
// the asset's version changes and freed once the asset is gone.
//
// Lighting: lit colour = albedo * (ambient + light colour * intensity *
// max(0, n . -direction)); unlit materials show their colour as it is.
// Colours are written as they are given (no gamma conversion), so a pure
// red unlit surface reads back as (255, 0, 0).
//
// Batching: the opaque items of a view that share a mesh, a texture and the
// drawn state of their materials (colour, lighting, dissolve, decal) and
// face the same way are drawn in one instanced call, nearest first among
// themselves, at the place of the nearest of them; transparent items keep
// their order, only neighbours that match share a call. What shows is what
// drawing them one by one shows (depth decides between opaque surfaces),
// short of coplanar surfaces of different colours, which fight either way.
// The program is chosen per call: one without the dissolve's discard for
// the usual case, so the depth test can run before the fragment shader.
// Uniform locations are looked up once, when the programs are built.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
  // Draw calls since the frame began.
  int drawCalls() const { return drawCalls_; }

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
  struct Program {
    GLuint id = 0;
    GLint viewProj, color, texture, useTexture, lit, lightDir, lightColor, ambient, dissolve;
    // The view whose uniforms it holds.
    std::uint64_t view = 0;
  };
  // What one draw call sets: items that agree on all of it share the call.
  struct CallState {
    const Mesh* mesh;
    const Texture* texture;  // null when drawn untextured
    std::array<float, 4> color;
    float dissolve;
    bool lit, decal, cullFront, mirrored;
  };
  struct Call {
    CallState state;
    std::uint32_t first;  // its first instance
    std::uint32_t count;
    std::uint32_t place;  // where its first item stood in the view's order
  };
  // Per item: its model matrix and the matrix that turns its normals.
  struct Instance {
    float model[16];
    float normal[9];
  };

  GlRenderer() = default;
  bool Init(GlLoader loader, std::string& error);
  bool Build(Program& program, bool dissolving, std::string& error);
  const MeshCopy& Upload(const Mesh& mesh);
  GLuint Upload(const Texture& texture);
  void Free(MeshCopy& copy);
  CallState StateOf(const DrawItem& item) const;
  void Gather(std::span<const DrawItem> items, bool grouped);
  void Use(Program& program);
  void Issue(const Call& call);

  GlFunctions gl_;
  Program plain_;
  Program dissolving_;
  const Program* current_ = nullptr;
  GLuint instanceBuffer_ = 0;
  int width_ = 1;
  int height_ = 1;
  int drawCalls_ = 0;
  std::string description_;
  std::unordered_map<const Mesh*, MeshCopy> meshes_;
  std::unordered_map<const Texture*, TextureCopy> textures_;
  // The view being drawn, and its uniforms.
  std::uint64_t viewSerial_ = 0;
  Matrix4 viewProj_{1.0f};
  Lighting lighting_;
  // Scratch of a view, kept between views.
  std::vector<Call> calls_;
  std::vector<Instance> instances_;
  std::vector<std::uint32_t> order_;
  std::vector<CallState> states_;
};

}  // namespace engine
