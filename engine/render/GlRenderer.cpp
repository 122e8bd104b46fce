/*
 * Draws the opaque and transparent items of a view with OpenGL, folding items of equal drawn state
 * into instanced calls. DrawView sets the viewport, Gather turns each list into instances and
 * calls, one buffer upload carries the instances of both, and Issue draws call by call. Issue gets
 * GL copies from Upload, which resends an asset when its identity or version has changed, and Use
 * sets the uniforms that hold for a whole view. Calls, instances and view values are members that
 * DrawView refills, so Gather, Use and Issue belong inside it.
 */
#include "engine/render/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <vector>

namespace engine {
namespace {

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// The dissolve works on world cells 0.05 units wide: x = 1.23 gives 24.6, so cell 24, and a cell
// vanishes as a whole. Noise lies from 0 up to but not including 1, so an amount of 0 discards
// nothing and 1 discards everything. Interpolation shortens normals, hence the second normalize.
constexpr const char* kFragmentShader = R"(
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
#ifdef DISSOLVE
  if (Noise(floor(vWorld * 20.0)) < uDissolve) discard;
#endif
  vec4 c = uColor * vColor;
  if (uUseTexture != 0) c *= texture(uTexture, vUv);
  if (uLit != 0) {
    float d = max(dot(normalize(vNormal), uLightDir), 0.0);
    c.rgb *= uAmbient + uLightColor * d;
  }
  oColor = c;
}
)";

// Attribute locations of the per-instance matrices (a mat4 takes four, a
// mat3 three).
constexpr GLuint kModelAttribute = 4;
constexpr GLuint kNormalAttribute = 8;

// Bits of a float, so states compare (and order) even holding NaN.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The key that decides which items may share a call, so a new CallState field that affects drawing
// belongs here too. Its order means nothing on screen; it only brings equal states side by side
// for Gather.
auto Tie(const auto& s) {
  return std::make_tuple(reinterpret_cast<std::uintptr_t>(s.mesh),
                         reinterpret_cast<std::uintptr_t>(s.texture), Bits(s.color[0]),
                         Bits(s.color[1]), Bits(s.color[2]), Bits(s.color[3]), Bits(s.dissolve),
                         s.lit, s.decal, s.cullFront, s.mirrored);
}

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
  if (!Build(plain_, false, error) || !Build(dissolving_, true, error)) {
    return false;
  }
  gl_.GenBuffers(1, &instanceBuffer_);
  return true;
}

// Compiles one variant of the shared source, putting #version first as GLSL demands. A uniform the
// linked program does not use gets location -1, which GL ignores when set, so Issue can set the
// dissolve amount on either program.
bool GlRenderer::Build(Program& program, bool dissolving, std::string& error) {
  const std::string head =
      dissolving ? "#version 330 core\n#define DISSOLVE 1\n" : "#version 330 core\n";
  program.id =
      gl_.BuildProgram((head + kVertexShader).c_str(), (head + kFragmentShader).c_str(), error);
  if (program.id == 0) {
    return false;
  }
  const auto at = [&](const char* name) { return gl_.GetUniformLocation(program.id, name); };
  program.viewProj = at("uViewProj");
  program.color = at("uColor");
  program.texture = at("uTexture");
  program.useTexture = at("uUseTexture");
  program.lit = at("uLit");
  program.lightDir = at("uLightDir");
  program.lightColor = at("uLightColor");
  program.ambient = at("uAmbient");
  program.dissolve = at("uDissolve");
  return true;
}

// Also runs after a failed Init. If loading the functions failed, the maps are empty and the ids
// are still 0, so nothing is called through a pointer that was not loaded.
GlRenderer::~GlRenderer() {
  for (auto& [mesh, copy] : meshes_) {
    Free(copy);
  }
  for (auto& [texture, copy] : textures_) {
    gl_.DeleteTextures(1, &copy.id);
  }
  for (const Program* p : {&plain_, &dissolving_}) {
    if (p->id != 0) gl_.DeleteProgram(p->id);
  }
  if (instanceBuffer_ != 0) {
    gl_.DeleteBuffers(1, &instanceBuffer_);
  }
}

void GlRenderer::SetDrawableSize(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void GlRenderer::BeginFrame(const Color& clear) {
  drawCalls_ = 0;
  gl_.Viewport(0, 0, width_, height_);
  // A clear obeys the depth mask; with writes off, the old depths would survive and hide the new
  // frame.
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

// Returns the GL copy of a mesh, sending data only when the copy is out of date. The map is keyed
// by address, and a new mesh can be allocated where a dead one stood, so the identity must match
// as well as the version.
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
    gl_.BindVertexArray(copy.vao);
    // The instance matrices advance once per instance; where they are read
    // from is set per call (Issue).
    for (GLuint i = kModelAttribute; i < kNormalAttribute + 3; ++i) {
      gl_.EnableVertexAttribArray(i);
      gl_.VertexAttribDivisor(i, 1);
    }
  }
  copy.watch = mesh.identity().Watch();
  copy.version = mesh.version();
  copy.indexCount = static_cast<GLsizei>(mesh.triangles().size());
  gl_.BindVertexArray(copy.vao);
  gl_.BindBuffer(GL_ARRAY_BUFFER, copy.vbo);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)),
                 mesh.vertices().data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound first; otherwise the indices would
  // attach to another mesh's array.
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

// Leaves the texture bound whether or not anything was sent. Issue relies on that and ignores the
// returned id.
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
  // Filter and wrap are tracked apart from the version, so changing them does not resend pixels. A
  // fresh copy sets them even when they equal TextureCopy's defaults, because GL's own default
  // minifying filter expects mipmaps.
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

GlRenderer::CallState GlRenderer::StateOf(const DrawItem& item) const {
  const Material& m = *item.material;
  const Texture* texture = item.texture != nullptr ? item.texture : m.mainTexture.get();
  CallState s{};
  s.mesh = item.mesh;
  s.texture = texture != nullptr && !texture->image().empty() ? texture : nullptr;
  // Alpha is fixed at 1 for a material that is not transparent, so items differing only in unused
  // alpha still share a call.
  s.color = {m.color.r, m.color.g, m.color.b, m.IsTransparent() ? m.color.a : 1.0f};
  s.dissolve = m.GetFloat(Material::kDissolve);
  s.lit = m.lit;
  s.decal = m.decal;
  s.cullFront = item.cullFront;
  // A mirroring scale turns the winding over.
  s.mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
  return s;
}

// Appends the instances and calls of one list to those already gathered. Take items A, B, A with
// B's key sorting first: the order becomes 1, 0, 2, so B gets one instance at 0 and A two from 1.
// Sorting by place then puts A (place 0) ahead of B (place 1). Ungrouped, the same list makes
// three calls.
void GlRenderer::Gather(std::span<const DrawItem> items, bool grouped) {
  const auto base = static_cast<std::uint32_t>(instances_.size());
  states_.clear();
  order_.clear();
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    states_.push_back(StateOf(items[i]));
    order_.push_back(i);
  }
  // Grouped: items of one state together, each group nearest first;
  // otherwise the given order, neighbours of one state sharing a call.
  if (grouped) {
    // Equal keys fall back to the index, so a group keeps the given order and its first item has
    // the lowest place.
    std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
      const auto ka = Tie(states_[a]), kb = Tie(states_[b]);
      return ka != kb ? ka < kb : a < b;
    });
  }
  const std::size_t firstCall = calls_.size();
  for (const std::uint32_t i : order_) {
    const DrawItem& item = items[i];
    Instance instance;
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
    std::memcpy(instance.model, glm::value_ptr(item.model), sizeof instance.model);
    std::memcpy(instance.normal, glm::value_ptr(normal), sizeof instance.normal);
    const auto at = static_cast<std::uint32_t>(instances_.size());
    instances_.push_back(instance);
    // The size test stops a transparent item from joining the last opaque call, which is drawn
    // with blending off.
    if (calls_.size() > firstCall && Tie(calls_.back().state) == Tie(states_[i])) {
      ++calls_.back().count;
      continue;
    }
    calls_.push_back(Call{states_[i], at, 1, base + i});
  }
  // Each group draws where its nearest item stood (places are distinct).
  std::sort(calls_.begin() + static_cast<std::ptrdiff_t>(firstCall), calls_.end(),
            [](const Call& a, const Call& b) { return a.place < b.place; });
}

// Binds the program and, on its first use in a view, sets the uniforms its calls share. Uniforms
// belong to a program, so each one remembers its view. Serials start at 1, so a new program's 0
// does not match.
void GlRenderer::Use(Program& program) {
  if (current_ != &program) {
    gl_.UseProgram(program.id);
    current_ = &program;
  }
  if (program.view == viewSerial_) {
    return;
  }
  program.view = viewSerial_;
  gl_.Uniform1i(program.texture, 0);
  gl_.UniformMatrix4fv(program.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
  const Lighting& l = lighting_;
  // Points from the surface to the light, as the shader's dot product expects. Without a light it
  // is zero and ambient alone remains.
  const Vector3 toLight = l.hasLight ? -math::Normalize(l.direction) : Vector3(0.0f);
  const float k = l.hasLight ? l.intensity : 0.0f;
  const float lightColor[3] = {l.color.r * k, l.color.g * k, l.color.b * k};
  const float ambient[3] = {l.ambient.r, l.ambient.g, l.ambient.b};
  gl_.Uniform3fv(program.lightDir, 1, glm::value_ptr(toLight));
  gl_.Uniform3fv(program.lightColor, 1, lightColor);
  gl_.Uniform3fv(program.ambient, 1, ambient);
}

void GlRenderer::Issue(const Call& call) {
  const CallState& s = call.state;
  // Comes first because it may bind another vertex array and array buffer; the bindings the draw
  // needs are made after it.
  const MeshCopy& mesh = Upload(*s.mesh);
  Program& program = s.dissolve > 0.0f ? dissolving_ : plain_;
  Use(program);
  // Clockwise is the usual front. A scale of (-1, 1, 1) has determinant -1 and reverses the
  // triangles, so counter-clockwise becomes the front.
  gl_.FrontFace(s.mirrored ? GL_CCW : GL_CW);
  gl_.Uniform4fv(program.color, 1, s.color.data());
  gl_.Uniform1i(program.lit, s.lit ? 1 : 0);
  gl_.Uniform1f(program.dissolve, s.dissolve);
  gl_.Uniform1i(program.useTexture, s.texture != nullptr ? 1 : 0);
  if (s.texture != nullptr) {
    Upload(*s.texture);
  }
  if (s.decal) {
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(-1.0f, -4.0f);
  }
  gl_.CullFace(s.cullFront ? GL_FRONT : GL_BACK);
  gl_.BindVertexArray(mesh.vao);
  gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  // GL 3.3 draws take no base instance, so the attribute pointers move to the call's first
  // instance instead. An instance is 25 floats, 100 bytes: with first = 2, the model columns start
  // at bytes 200, 216, 232 and 248, the normal columns at 264, 276 and 288.
  const std::size_t at = call.first * sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c) {
    gl_.VertexAttribPointer(
        kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(at + offsetof(Instance, model) + c * 4 * sizeof(float)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    gl_.VertexAttribPointer(
        kNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(at + offsetof(Instance, normal) + c * 3 * sizeof(float)));
  }
  gl_.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(call.count));
  ++drawCalls_;
  if (s.decal) gl_.Disable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::DrawView(const RenderView& view, std::span<const DrawItem> opaque,
                          std::span<const DrawItem> transparent, const Lighting& lighting) {
  // Rounds to the nearest pixel: 0.333 of 1280 is 426.24, plus 0.5 is 426.74, cut to 426.
  const auto px = [](float fraction, int size) {
    return static_cast<GLint>(fraction * static_cast<float>(size) + 0.5f);
  };
  const GLint x = px(view.viewport.x, width_), y = px(view.viewport.y, height_);
  const GLsizei w = px(view.viewport.z, width_), h = px(view.viewport.w, height_);
  gl_.Viewport(x, y, w, h);
  if (view.clear || view.clearDepth) {
    // A clear of the whole drawable needs no scissor, and without one the
    // driver clears fast instead of drawing a quad over the screen.
    const bool whole = x == 0 && y == 0 && w == width_ && h == height_;
    if (!whole) {
      // The viewport does not limit a clear, so the scissor has to keep it inside this view's
      // area.
      gl_.Enable(GL_SCISSOR_TEST);
      gl_.Scissor(x, y, w, h);
    }
    gl_.DepthMask(GL_TRUE);
    gl_.ClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1.0f);
    gl_.Clear((view.clear ? GL_COLOR_BUFFER_BIT : 0u) |
              (view.clearDepth ? GL_DEPTH_BUFFER_BIT : 0u));
    if (!whole) gl_.Disable(GL_SCISSOR_TEST);
  }
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.Enable(GL_CULL_FACE);
  gl_.CullFace(GL_BACK);
  gl_.ActiveTexture(GL_TEXTURE0);
  ++viewSerial_;
  viewProj_ = view.projection * view.view;
  lighting_ = lighting;
  // Other code may have bound its own program since the last view, so the first call must bind
  // again.
  current_ = nullptr;

  calls_.clear();
  instances_.clear();
  Gather(opaque, true);
  const std::size_t opaqueCalls = calls_.size();
  Gather(transparent, false);
  gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // One upload serves both lists, so it has to follow the second Gather and precede the first
  // Issue.
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);

  gl_.Disable(GL_BLEND);
  gl_.DepthMask(GL_TRUE);
  for (std::size_t i = 0; i < opaqueCalls; ++i) {
    Issue(calls_[i]);
  }
  if (opaqueCalls < calls_.size()) {
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are tested against depth but do not write it, so one does not block
    // another drawn after it.
    gl_.DepthMask(GL_FALSE);
    for (std::size_t i = opaqueCalls; i < calls_.size(); ++i) {
      Issue(calls_[i]);
    }
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
  }
  gl_.BindVertexArray(0);
  gl_.FrontFace(GL_CW);
}

bool GlRenderer::ReadPixels(Bitmap& out) {
  out = Bitmap(width_, height_);
  // Empties GL's record of earlier errors, so the check after the read speaks for this read alone.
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

// The maps hold weak references, so a dead asset's copy stays in GL until this runs. It needs the
// GL context current.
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
