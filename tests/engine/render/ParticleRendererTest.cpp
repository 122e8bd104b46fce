/*
 * Checks the mesh a particle renderer builds for a given camera. The fixture sets up a non-looping
 * burst of six particles without gravity or spread; tests start it, step frames, then ask for the
 * mesh through Seen. The mesh depends on both the view and the elapsed time, so Seen has to be
 * called again after either changes.
 */
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class ParticleRendererTest : public testing::EngineFixture {
 protected:
  ParticleRendererTest() {
    auto& go = Make("sparks");
    system = &go.AddComponent<ParticleSystem>();
    system->playOnAwake = false;
    system->looping = false;
    system->duration = 1.0f;
    system->burstCount = 6;
    system->Stop();  // it started on being added, before these settings
    particles = &go.AddComponent<ParticleRenderer>();
    particles->gravity = 0.0f;
    particles->spreadAngle = 0.0f;  // straight up
  }
  // The mesh is built for a view, so OnWillRenderView must run before drawnMesh is read.
  const Mesh& Seen(const RenderView& view) {
    particles->OnWillRenderView(view);
    return *particles->drawnMesh();
  }
  RenderView front = RenderView::FromPose({0, 0, -10}, math::Identity(), 60, 1);
  ParticleSystem* system = nullptr;
  ParticleRenderer* particles = nullptr;
};

TEST_F(ParticleRendererTest, NothingBeforePlayOrAfterStop) {
  Frames(1);
  EXPECT_EQ(Seen(front).triangleCount(), 0);
  system->Play();
  Frames(2);
  // Six particles, each a quad of two triangles.
  EXPECT_EQ(Seen(front).triangleCount(), 12);
  system->Stop();
  EXPECT_EQ(Seen(front).triangleCount(), 0);
}

TEST_F(ParticleRendererTest, QuadsFaceTheCameraAndRiseWithTime) {
  system->Play();
  Frames(6);
  const Mesh& early = Seen(front);
  ASSERT_EQ(early.vertexCount(), 24);
  const auto& vs = early.vertices();
  const auto& ts = early.triangles();
  for (std::size_t t = 0; t < ts.size(); t += 3) {
    const Vector3 face = math::Cross(vs[ts[t + 1]].position - vs[ts[t]].position,
                                     vs[ts[t + 2]].position - vs[ts[t]].position);
    ASSERT_LT(face.z, 0.0f) << "faces the camera behind it, at -Z";
  }
  // Kept as a plain number, so it still holds the early height if the next call to Seen rebuilds
  // the mesh behind the reference.
  const float low = early.bounds().center.y;
  Frames(20);
  const Mesh& later = Seen(front);
  EXPECT_GT(later.bounds().center.y, low);
  // Seen from the side, the quads turn to that camera.
  const RenderView side = RenderView::FromPose({-10, 0, 0}, math::Euler(0, 90, 0), 60, 1);
  // This camera sits at x = -10 and looks along +X, so a quad turned towards it has its normal
  // along -X.
  EXPECT_NEAR(Seen(side).vertices()[0].normal.x, -1.0f, 1e-5f);
}

TEST_F(ParticleRendererTest, AStartLooksTheSameEveryTimeItIsDrawn) {
  // With spread the directions differ, so this would catch directions being drawn afresh on each
  // build.
  particles->spreadAngle = 45.0f;
  system->Play();
  Frames(10);
  const auto first = Seen(front).vertices();
  const auto again = Seen(front).vertices();
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].position, again[i].position);
  }
}

TEST_F(ParticleRendererTest, GoneAfterTheirLifetime) {
  // Looping keeps the system from ending, so the empty mesh must come from the particles' own
  // lifetime.
  system->looping = true;
  particles->lifetime = 0.2f;
  system->Play();
  Frames(6);
  EXPECT_GT(Seen(front).triangleCount(), 0);
  Frames(12);
  EXPECT_EQ(Seen(front).triangleCount(), 0);
}

}  // namespace
}  // namespace engine
