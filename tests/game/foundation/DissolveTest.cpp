#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/testing/EngineFixture.h"
#include "game/foundation/Extansions.h"

namespace towline {
namespace {

class DissolveTest : public engine::testing::EngineFixture {};

TEST_F(DissolveTest, TweensToTheEndAndReplacesARunningOne) {
  auto material = std::make_shared<engine::Material>(ctx);
  material->SetFloat(engine::Material::kDissolve, 0.0f);
  Extansions::SetDissolve(material, false, 1.0f);
  host.RunSeconds(0.5);
  EXPECT_NEAR(material->GetFloat(engine::Material::kDissolve), 0.5f, 0.05f);  // linear
  Extansions::SetDissolve(material, true, 0.5f);  // the first stops writing
  host.RunSeconds(1.0);
  EXPECT_EQ(material->GetFloat(engine::Material::kDissolve), 0.0f);
  Extansions::SetDissolve(nullptr, true, 1.0f);
}

TEST_F(DissolveTest, FreedMaterialIsNotTouched) {
  auto material = std::make_shared<engine::Material>(ctx);
  Extansions::SetDissolve(material, false, 1.0f);
  material.reset();
  host.RunSeconds(1.5);  // no use of the freed material (checked under ASan)
  SUCCEED();
}

TEST(MeshVolumeTest, BoxVolume) {
  EXPECT_NEAR(Extansions::Volume(*engine::Mesh::Box(engine::Vector3(2, 3, 4))), 24.0f, 1e-3f);
  EXPECT_EQ(Extansions::Volume(engine::Mesh()), 0.0f);
}

}  // namespace
}  // namespace towline
