/*
 * Builds a mesh of camera-facing quads for the particle system on the same object, anew for each
 * view. Nothing is simulated from frame to frame: a particle's place follows from the system's
 * time, its index and the play count, which seed a hash. The render system calls OnWillRenderView
 * before it reads the mesh, and the vertices are already in world space, which fits the identity
 * draw matrix.
 */
#include "engine/render/ParticleRenderer.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

// A number in [0, 1) fixed by its inputs (an integer hash), so a start's
// particles take the same paths every time it is drawn.
float Unit(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // Unsigned products wrap modulo 2^32, so the result does not depend on overflow behaviour.
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and never
  // rounds up to 1.
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

ParticleRenderer::ParticleRenderer(GameObject& owner) : Renderer(owner) {
  auto m = std::make_shared<Material>(owner.Ctx(), "Particles");
  m->lit = false;
  m->renderMode = RenderMode::Transparent;
  SetSharedMaterial(std::move(m));
}

void ParticleRenderer::OnWillRenderView(const RenderView& view) {
  const auto* system = GetComponent<ParticleSystem>();
  const int count = system != nullptr ? system->particleCount() : 0;
  const float life = lifetime > 0.0f ? lifetime : (system != nullptr ? system->duration : 0.0f);
  const float t = system != nullptr ? system->time() : 0.0f;
  // The negated test also catches a lifetime that is not a number. An emptied mesh has no
  // triangles, so the render system skips it.
  if (count <= 0 || !(life > 0.0f) || t >= life) {
    if (mesh_->vertexCount() > 0) mesh_->Clear();
    return;
  }
  // The camera's axes in world space: the rows of the view's rotation.
  const Vector3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  const Vector3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  const Vector3 toCamera = -Vector3(view.view[0][2], view.view[1][2], view.view[2][2]);
  const Transform& tr = transform();
  const Vector3 origin = tr.position();
  const Quaternion turn = tr.rotation();
  const float k = t / life;
  // Half the edge length: sizes 0.3 to 0.1 at k = 0.5 give a size of 0.2 and a half of 0.1.
  const float half = 0.5f * (startSize + (endSize - startSize) * k);
  const Color colour = Color::LerpUnclamped(startColor, endColor, k);
  const auto start = static_cast<std::uint32_t>(system->playCount());

  std::vector<Vertex> vs;
  std::vector<std::uint32_t> ts;
  vs.reserve(static_cast<std::size_t>(count) * 4);
  ts.reserve(static_cast<std::size_t>(count) * 6);
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::uint32_t>(i);
    // A direction inside the cone about the object's up axis.
    const float tilt = spreadAngle * math::kDeg2Rad * std::sqrt(Unit(start, n, 1));
    const float around = 2.0f * math::kPi * Unit(start, n, 2);
    const Vector3 local(std::sin(tilt) * std::cos(around), std::cos(tilt),
                        std::sin(tilt) * std::sin(around));
    // The factor runs from 0.75 to just under 1.25, so a start speed of 3 gives 2.25 to 3.75.
    const float speed = startSpeed * (0.75f + 0.5f * Unit(start, n, 3));
    const Vector3 p = origin + math::Rotate(turn, local) * (speed * t) +
                      Vector3(0.0f, -0.5f * gravity * t * t, 0.0f);
    const Vector3 r = right * half, u = up * half;
    const auto base = static_cast<std::uint32_t>(vs.size());
    const Vector3 corners[4] = {p - r - u, p - r + u, p + r + u, p + r - u};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int c = 0; c < 4; ++c) {
      vs.push_back({corners[c], toCamera, uvs[c], colour});
    }
    ts.insert(ts.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh_->SetData(std::move(vs), std::move(ts));
}

}  // namespace engine
