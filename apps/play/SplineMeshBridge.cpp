/*
 * Copies the mesh a spline generator builds into the MeshFilter of the same game object, and again
 * whenever the generator reports a refresh. Start subscribes before it asks for a first refresh,
 * so that this refresh already reaches CopyMesh.
 */
#include "apps/play/SplineMeshBridge.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplineMeshGenerator.h"

namespace towline::app {

void SplineMeshBridge::Start() {
  auto* generator = gameObject().GetComponent<engine::SplineMeshGenerator>();
  if (generator == nullptr) return;
  if (!subscribed_) {
    generator->OnRefresh.Add(*this, [this] { CopyMesh(); });
    subscribed_ = true;
  }
  // Zero means nothing has been built yet. The copy then comes through the subscription, so
  // returning here avoids a second one.
  if (generator->RefreshCount() == 0) {
    generator->Refresh();
    return;
  }
  CopyMesh();
}

void SplineMeshBridge::CopyMesh() {
  const auto* generator = gameObject().GetComponent<engine::SplineMeshGenerator>();
  auto* filter = gameObject().GetComponent<engine::MeshFilter>();
  if (generator == nullptr || filter == nullptr) return;
  const engine::SplineMeshData& data = generator->mesh();
  filter->mesh().SetArrays(data.vertices, data.normals, data.uvs, {}, data.indices);
  ++copies_;
}

void RegisterSplineMeshBridge(engine::ComponentRegistry& registry) {
  if (registry.Find("SplineMeshBridge") != nullptr) return;
  registry.Register<SplineMeshBridge>("SplineMeshBridge");
}

}  // namespace towline::app
