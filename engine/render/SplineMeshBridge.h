// Shows a spline mesh generator's ribbon: after each build of the generator
// on the same object, its vertices and triangles replace the own mesh of
// that object's MeshFilter, so a MeshRenderer there draws the road.
//
// The generator builds one frame after it is made; the bridge asks it for a
// build at its own Start when none has happened yet, so the road is there
// on the first drawn frame. Without a generator or a mesh filter on its
// object it does nothing.
#pragma once

#include "engine/core/GameObject.h"

namespace engine {

class SplineMeshBridge : public Behaviour {
 public:
  using Behaviour::Behaviour;

  void Start() override;
  // Copies the generator's last build into the mesh filter now.
  void CopyMesh();
  int copyCount() const { return copies_; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  bool subscribed_ = false;
  int copies_ = 0;
};

}  // namespace engine
