/*
 * Feeds a spline generator's mesh to the MeshFilter beside it, once at Start and again on each
 * refresh.
 */
#include "engine/render/SplineMeshBridge.h"

#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplineMeshGenerator.h"

namespace engine {

void SplineMeshBridge::Start() {
  auto* generator = gameObject().GetComponent<SplineMeshGenerator>();
  if (generator == nullptr) return;
  // Keeps a second Start from adding a second handler, which would copy twice per refresh.
  if (!subscribed_) {
    generator->OnRefresh.Add(*this, [this] { CopyMesh(); });
    subscribed_ = true;
  }
  // Refresh reaches CopyMesh through the handler added above, so subscribing has to come first.
  if (generator->RefreshCount() == 0) {
    generator->Refresh();
    return;
  }
  CopyMesh();
}

void SplineMeshBridge::CopyMesh() {
  const auto* generator = gameObject().GetComponent<SplineMeshGenerator>();
  auto* filter = gameObject().GetComponent<MeshFilter>();
  if (generator == nullptr || filter == nullptr) return;
  const SplineMeshData& data = generator->mesh();
  filter->mesh().SetArrays(data.vertices, data.normals, data.uvs, {}, data.indices);
  ++copies_;
}

}  // namespace engine
