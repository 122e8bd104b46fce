/*
 * Drives the material dissolve tween and checks mesh volumes. The dissolve tests start a tween
 * through Extansions, advance the host, then read the material's float or the tween counts. The
 * volume test needs no engine context.
 */
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/foundation/Extansions.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class DissolveTest : public engine::testing::EngineFixture {
 protected:
  std::size_t TweensOn(const engine::Object& target) {
    return engine::TweenManager::Of(ctx).TweensOf(target).size();
  }
};

TEST_F(DissolveTest, TweensToTheEndAndReplacesARunningOne) {
  auto material = std::make_shared<engine::Material>(ctx);
  material->SetFloat(engine::Material::kDissolve, 0.0f);
  Extansions::SetDissolve(material, false, 1.0f);
  host.RunSeconds(0.5);
  EXPECT_NEAR(material->GetFloat(engine::Material::kDissolve), 0.5f, 0.05f);  // linear
  // The second ends first: a first one left running would write after it.
  Extansions::SetDissolve(material, true, 0.25f);
  // The first tween still has half a second to run here, so a count of one shows that the second
  // call replaced it.
  EXPECT_EQ(TweensOn(*material), 1u);
  host.RunSeconds(0.3);
  EXPECT_EQ(material->GetFloat(engine::Material::kDissolve), 0.0f);
  // Passes 1.0 s, where the first tween would have ended at 1.
  host.RunSeconds(0.5);
  EXPECT_EQ(material->GetFloat(engine::Material::kDissolve), 0.0f);
  EXPECT_EQ(TweensOn(*material), 0u);
  Extansions::SetDissolve(nullptr, true, 1.0f);
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, ""));
}

TEST_F(DissolveTest, FreedMaterialIsNotTouched) {
  auto material = std::make_shared<engine::Material>(ctx);
  Extansions::SetDissolve(material, false, 1.0f);
  auto& tweens = engine::TweenManager::Of(ctx);
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  // Drops the test's only reference; a tween that owned its material would keep both alive and the
  // count at 1.
  material.reset();
  host.RunSeconds(0.5);                 // no use of the freed material (checked under ASan)
  EXPECT_EQ(tweens.ActiveCount(), 0u);  // gone with its target, well before its end
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, ""));
}

TEST(MeshVolumeTest, BoxVolume) {
  EXPECT_NEAR(Extansions::Volume(*engine::Mesh::Box(engine::Vector3(2, 3, 4))), 24.0f, 1e-3f);
  EXPECT_EQ(Extansions::Volume(engine::Mesh()), 0.0f);
}

}  // namespace
}  // namespace towline
