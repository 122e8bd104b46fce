// Mesh holders and renderers.
//
// A MeshFilter holds the mesh of its object; a MeshRenderer on the same
// object draws it with its material while the renderer is enabled and its
// object active in the hierarchy.
//
// Materials follow the shared / own split: `sharedMaterial` may be used by
// many renderers; the first call to `material()` (or `SetColor`) gives this
// renderer its own copy of it, and from then on only that copy is drawn and
// changed, so recolouring one renderer never recolours the others. Setting a
// new shared material drops the own copy. A renderer with no material at all
// draws in plain white.
//
// An enabled renderer on an active object is in the renderers' EnabledSet,
// which the RenderSystem reads each frame; a subclass that overrides
// OnEnable or OnDisable calls this class's.
#pragma once

#include <memory>

#include "engine/core/EnabledSet.h"
#include "engine/core/GameObject.h"
#include "engine/render/AssetHandle.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

struct RenderView;

class MeshFilter : public Component {
 public:
  using Component::Component;

  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_.shared(); }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // This object's own mesh: a copy of the shared one made on first use (an
  // empty mesh when there is none), safe to edit.
  Mesh& mesh();

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("sharedMesh", sharedMesh_);
  }

 private:
  AssetHandle<Mesh> sharedMesh_;
  bool own_ = false;
};

class Renderer : public Behaviour {
 public:
  using Behaviour::Behaviour;

  const std::shared_ptr<Material>& sharedMaterial() const { return shared_.shared(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // The renderer's own material (copied from the shared one on first use).
  Material& material();
  // The same, as a handle for code that keeps it (tweens keep a weak one).
  const std::shared_ptr<Material>& materialHandle();
  // Makes `material` this renderer's own material, without a copy.
  void SetMaterial(std::shared_ptr<Material> material);
  bool HasOwnMaterial() const { return own_ != nullptr; }
  // What is drawn: the own material, else the shared one; null for none.
  const Material* drawnMaterial() const { return own_ ? own_.get() : shared_.Get(); }

  // The per-renderer colour: reads the drawn material's colour (white for
  // none) and writes the own material's.
  Color color() const;
  void SetColor(const Color& color) { material().color = color; }

  // Draw order among transparent renderers at the same depth.
  int sortingOrder = 0;

  // The mesh to draw (null for none), where it is drawn (the object's
  // local-to-world matrix unless the mesh is built in world space) and its
  // world bounds.
  virtual const Mesh* drawnMesh() const = 0;
  // Called before each view gathers this renderer (billboards turn here).
  virtual void OnWillRenderView(const RenderView& view) { (void)view; }
  virtual Matrix4 drawMatrix() const;
  Bounds bounds() const;

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("sharedMaterial", shared_);
    v.Field("sortingOrder", sortingOrder);
  }

 private:
  AssetHandle<Material> shared_;
  std::shared_ptr<Material> own_;
  EnabledEntry<Renderer> entry_;
};

class MeshRenderer : public Renderer {
 public:
  using Renderer::Renderer;
  const Mesh* drawnMesh() const override;

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
  }

 private:
  // The object's first live mesh filter, found once: filters are only added
  // after it, so it stays the first until it is destroyed.
  mutable Ref<MeshFilter> filter_;
};

// World-space bounds of `local` moved by `localToWorld` (the box around the
// eight moved corners).
Bounds TransformBounds(const Bounds& local, const Matrix4& localToWorld);

}  // namespace engine
