#include "engine/render/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <vector>

namespace engine {
namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormal * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uDissolve;
out vec4 oColor;
float Noise(vec3 p) {
  p = fract(p * 0.3183099 + 0.1) * 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
  if (uDissolve > 0.0 && Noise(floor(vWorld * 20.0)) < uDissolve) discard;
  vec4 c = uColor * vColor;
  if (uUseTexture != 0) c *= texture(uTexture, vUv);
  if (uLit != 0) {
    float d = max(dot(normalize(vNormal), uLightDir), 0.0);
    c.rgb *= uAmbient + uLightColor * d;
  }
  oColor = c;
}
)";

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(GlLoader loader, std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->Init(loader, error)) {
    return nullptr;
  }
  return r;
}

bool GlRenderer::Init(GlLoader loader, std::string& error) {
  if (!gl_.Load(loader, error)) {
    return false;
  }
  if (const auto* name = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER))) {
    description_ = name;
  }
  program_ = gl_.BuildProgram(kVertexShader, kFragmentShader, error);
  if (program_ == 0) {
    return false;
  }
  const auto at = [&](const char* name) { return gl_.GetUniformLocation(program_, name); };
  u_ = {at("uModel"),      at("uViewProj"),   at("uNormal"),  at("uColor"),
        at("uTexture"),    at("uUseTexture"), at("uLit"),     at("uLightDir"),
        at("uLightColor"), at("uAmbient"),    at("uDissolve")};
  return true;
}

GlRenderer::~GlRenderer() {
  for (auto& [mesh, copy] : meshes_) {
    Free(copy);
  }
  for (auto& [texture, copy] : textures_) {
    gl_.DeleteTextures(1, &copy.id);
  }
  if (program_ != 0) {
    gl_.DeleteProgram(program_);
  }
}

void GlRenderer::SetDrawableSize(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void GlRenderer::BeginFrame(const Color& clear) {
  gl_.Viewport(0, 0, width_, height_);
  gl_.DepthMask(GL_TRUE);
  gl_.ClearColor(clear.r, clear.g, clear.b, 1.0f);
  gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Free(MeshCopy& copy) {
  gl_.DeleteBuffers(1, &copy.vbo);
  gl_.DeleteBuffers(1, &copy.ibo);
  gl_.DeleteVertexArrays(1, &copy.vao);
  copy = MeshCopy{};
}

const GlRenderer::MeshCopy& GlRenderer::Upload(const Mesh& mesh) {
  MeshCopy& copy = meshes_[&mesh];
  const bool same = mesh.identity().Is(copy.watch);
  if (same && copy.version == mesh.version()) {
    return copy;
  }
  if (copy.vao == 0) {
    gl_.GenVertexArrays(1, &copy.vao);
    gl_.GenBuffers(1, &copy.vbo);
    gl_.GenBuffers(1, &copy.ibo);
  }
  copy.watch = mesh.identity().Watch();
  copy.version = mesh.version();
  copy.indexCount = static_cast<GLsizei>(mesh.triangles().size());
  gl_.BindVertexArray(copy.vao);
  gl_.BindBuffer(GL_ARRAY_BUFFER, copy.vbo);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)),
                 mesh.vertices().data(), GL_STATIC_DRAW);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, copy.ibo);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(std::uint32_t)),
                 mesh.triangles().data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  const auto attribute = [&](GLuint index, GLint size, std::size_t offset) {
    gl_.EnableVertexAttribArray(index);
    gl_.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset));
  };
  attribute(0, 3, offsetof(Vertex, position));
  attribute(1, 3, offsetof(Vertex, normal));
  attribute(2, 2, offsetof(Vertex, uv));
  attribute(3, 4, offsetof(Vertex, color));
  return copy;
}

GLuint GlRenderer::Upload(const Texture& texture) {
  TextureCopy& copy = textures_[&texture];
  const bool fresh = !texture.identity().Is(copy.watch) || copy.version != texture.version();
  if (copy.id == 0) {
    gl_.GenTextures(1, &copy.id);
  }
  gl_.BindTexture(GL_TEXTURE_2D, copy.id);
  if (fresh) {
    copy.watch = texture.identity().Watch();
    copy.version = texture.version();
    gl_.UploadBitmap(texture.image());
  }
  if (fresh || copy.filter != texture.filterMode || copy.wrap != texture.wrapMode) {
    copy.filter = texture.filterMode;
    copy.wrap = texture.wrapMode;
    const GLint filter = copy.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = copy.wrap == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  return copy.id;
}

void GlRenderer::Draw(const DrawItem& item) {
  const MeshCopy& mesh = Upload(*item.mesh);
  const Material& m = *item.material;
  const glm::mat3 linear(item.model);
  const glm::mat3 normal = glm::transpose(glm::inverse(linear));
  // A mirroring scale turns the winding over.
  gl_.FrontFace(glm::determinant(linear) < 0.0f ? GL_CCW : GL_CW);
  gl_.UniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
  gl_.UniformMatrix3fv(u_.normal, 1, GL_FALSE, glm::value_ptr(normal));
  const float color[4] = {m.color.r, m.color.g, m.color.b, m.IsTransparent() ? m.color.a : 1.0f};
  gl_.Uniform4fv(u_.color, 1, color);
  gl_.Uniform1i(u_.lit, m.lit ? 1 : 0);
  if (m.decal) {
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(-1.0f, -4.0f);
  }
  gl_.Uniform1f(u_.dissolve, m.GetFloat(Material::kDissolve));
  const Texture* texture = item.texture != nullptr ? item.texture : m.mainTexture.get();
  const bool textured = texture != nullptr && !texture->image().empty();
  gl_.Uniform1i(u_.useTexture, textured ? 1 : 0);
  if (textured) {
    Upload(*texture);
  }
  gl_.CullFace(item.cullFront ? GL_FRONT : GL_BACK);
  gl_.BindVertexArray(mesh.vao);
  gl_.DrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
  if (m.decal) gl_.Disable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::DrawView(const RenderView& view, std::span<const DrawItem> opaque,
                          std::span<const DrawItem> transparent, const Lighting& lighting) {
  const auto px = [](float fraction, int size) {
    return static_cast<GLint>(fraction * static_cast<float>(size) + 0.5f);
  };
  const GLint x = px(view.viewport.x, width_), y = px(view.viewport.y, height_);
  const GLsizei w = px(view.viewport.z, width_), h = px(view.viewport.w, height_);
  gl_.Viewport(x, y, w, h);
  if (view.clear || view.clearDepth) {
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(x, y, w, h);
    gl_.DepthMask(GL_TRUE);
    gl_.ClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1.0f);
    gl_.Clear((view.clear ? GL_COLOR_BUFFER_BIT : 0u) |
              (view.clearDepth ? GL_DEPTH_BUFFER_BIT : 0u));
    gl_.Disable(GL_SCISSOR_TEST);
  }
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.Enable(GL_CULL_FACE);
  gl_.CullFace(GL_BACK);
  gl_.UseProgram(program_);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.Uniform1i(u_.texture, 0);
  const Matrix4 viewProj = view.projection * view.view;
  gl_.UniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  const Vector3 toLight = lighting.hasLight ? -math::Normalize(lighting.direction) : Vector3(0.0f);
  const float k = lighting.hasLight ? lighting.intensity : 0.0f;
  const float lightColor[3] = {lighting.color.r * k, lighting.color.g * k, lighting.color.b * k};
  const float ambient[3] = {lighting.ambient.r, lighting.ambient.g, lighting.ambient.b};
  gl_.Uniform3fv(u_.lightDir, 1, glm::value_ptr(toLight));
  gl_.Uniform3fv(u_.lightColor, 1, lightColor);
  gl_.Uniform3fv(u_.ambient, 1, ambient);

  gl_.Disable(GL_BLEND);
  gl_.DepthMask(GL_TRUE);
  for (const DrawItem& item : opaque) {
    Draw(item);
  }
  if (!transparent.empty()) {
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
    for (const DrawItem& item : transparent) {
      Draw(item);
    }
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
  }
  gl_.BindVertexArray(0);
  gl_.FrontFace(GL_CW);
}

bool GlRenderer::ReadPixels(Bitmap& out) {
  out = Bitmap(width_, height_);
  while (gl_.GetError() != GL_NO_ERROR) {
  }
  gl_.ReadBuffer(GL_BACK);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  if (gl_.GetError() != GL_NO_ERROR) {
    return false;
  }
  out.FlipVertically();
  // A screen has no see-through pixels.
  for (std::size_t i = 3; i < out.pixels.size(); i += 4) {
    out.pixels[i] = 255;
  }
  return true;
}

void GlRenderer::CollectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.watch.expired()) {
      Free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.watch.expired()) {
      gl_.DeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
