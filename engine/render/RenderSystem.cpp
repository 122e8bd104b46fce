/*
 * Gathers what each view shows, orders it and hands it to the backend, once per frame from a draw
 * hook. Collect fills an opaque and a transparent list from renderers, world texts, world images,
 * sprites and outlines, with a sort key beside each item, and Order then sorts both lists. Items
 * hold plain pointers to meshes and materials, some owned by the scene and some by caches here
 * keyed by instance ID, so the lists are used and emptied within one Draw. Screenshots are queued
 * and written from a second hook at the end of the frame. Without a backend nothing is drawn.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"

namespace engine {

Matrix4 PerspectiveMatrix(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  // Written as a negated test so that a not-a-number aspect is replaced too, along with zero and
  // negative ones.
  if (!(aspect > 0.0f)) {
    aspect = 1.0f;
  }
  // Left-handed with depth from -1 to 1, the clip range Frustum relies on.
  return glm::perspectiveLH_NO(fovYDegrees * math::kDeg2Rad, aspect, nearPlane, farPlane);
}

Matrix4 OrthographicMatrix(float halfHeight, float aspect, float nearPlane, float farPlane) {
  if (!(aspect > 0.0f)) {
    aspect = 1.0f;
  }
  const float halfWidth = halfHeight * aspect;
  return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
}

Matrix4 ViewMatrix(const Vector3& position, const Quaternion& rotation) {
  // The inverse of the camera's pose: for a unit quaternion the conjugate is the inverse turn,
  // hence the normalize. The translation is applied to a point first, then the turn. A camera at
  // (0, 0, -10) without rotation sees the world origin at depth 10.
  const Matrix4 turn = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  return glm::translate(turn, -position);
}

namespace {

// Whether the view's culling mask shows the object's layer.
bool InView(const GameObject& object, const RenderView& view) {
  const int layer = object.layer();
  // The range is checked before the shift, because shifting by a negative or too large count is
  // undefined.
  return layer >= 0 && layer < Layers::kCount && (view.cullingMask & (1u << layer)) != 0;
}

// The depth of the item's bounds' centre along the view direction.
float ViewDepth(const RenderView& view, const DrawItem& item) {
  const Vector3 centre = math::MultiplyPoint(item.model, item.mesh->bounds().center);
  return (view.view * Vector4(centre, 1.0f)).z;
}

// A depth that sorts: not a number counts as the farthest.
float SortableDepth(float depth) {
  // Not a number compares false with everything, which would break the strict ordering std::sort
  // requires.
  return std::isnan(depth) ? std::numeric_limits<float>::infinity() : depth;
}

}  // namespace

Frustum::Frustum(const Matrix4& m) {
  // Rows of the clip matrix combine into the six side planes (Gribb and
  // Hartmann); GL clip space has -w <= x, y, z <= w.
  const glm::mat4 t = glm::transpose(m);
  // Each plane keeps the points where its dot product is not negative. The planes are not
  // normalized, which is enough for a sign test but not for distances.
  planes_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
}

// A box is rejected only when it lies wholly outside one plane. A box near a corner of the frustum
// can pass although it is out of sight, which costs a draw but loses nothing visible.
bool Frustum::Overlaps(const Bounds& b) const {
  for (const Vector4& p : planes_) {
    const Vector3 n(p);
    // The corner farthest along the plane's inward normal.
    const Vector3 corner = b.center + Vector3(n.x >= 0 ? b.extents.x : -b.extents.x,
                                              n.y >= 0 ? b.extents.y : -b.extents.y,
                                              n.z >= 0 ? b.extents.z : -b.extents.z);
    if (math::Dot(n, corner) + p.w < 0.0f) {
      return false;
    }
  }
  return true;
}

RenderView RenderView::FromPose(const Vector3& position, const Quaternion& rotation,
                                float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  RenderView v;
  v.view = ViewMatrix(position, rotation);
  v.projection = PerspectiveMatrix(fovYDegrees, aspect, nearPlane, farPlane);
  v.position = position;
  return v;
}

// Takes the pose, projection and background colour from the camera; whether the view clears the
// screen is set by CollectViews.
RenderView RenderView::FromCamera(const Camera& camera, float aspect) {
  const Transform& t = camera.transform();
  RenderView v;
  v.position = t.position();
  v.view = ViewMatrix(v.position, t.rotation());
  v.projection = camera.orthographic ? OrthographicMatrix(camera.orthographicSize, aspect,
                                                          camera.nearClipPlane, camera.farClipPlane)
                                     : PerspectiveMatrix(camera.fieldOfView, aspect,
                                                         camera.nearClipPlane, camera.farClipPlane);
  v.clearColor = camera.backgroundColor;
  return v;
}

RenderSystem::RenderSystem(Context& context)
    : context_(context),
      plain_(context, "Default"),
      textMaterial_(context, "World text"),
      imageMaterial_(context, "World image") {
  textMaterial_.lit = false;
  textMaterial_.renderMode = RenderMode::Transparent;
  imageMaterial_.lit = false;
  imageMaterial_.renderMode = RenderMode::Transparent;
  // Both hooks capture this, so the destructor has to remove them before the object goes away.
  drawHook_ = context_.AddHook(Phase::Draw, [this] { Draw(); });
  endHook_ = context_.AddHook(Phase::FrameEnd, [this] { SaveCaptures(); });
}

RenderSystem::~RenderSystem() {
  context_.RemoveHook(drawHook_);
  context_.RemoveHook(endHook_);
}

std::vector<RenderView> RenderSystem::Views() const {
  std::vector<RenderView> views;
  CollectViews(views);
  return views;
}

void RenderSystem::CollectViews(std::vector<RenderView>& out) const {
  out.clear();
  const int w = screenWidth();
  const int h = screenHeight();
  // A view source replaces the scene's cameras entirely, and its views are used as given.
  if (viewSource_) {
    out = viewSource_(w, h);
    return;
  }
  cameras_.clear();
  if (auto* cameras = context_.Find<EnabledSet<Camera>>()) {
    cameras->ForEach([this](const Camera& c) {
      if (c.isActiveAndEnabled()) cameras_.push_back(&c);
    });
  }
  // Lower depths come first and are drawn over by higher ones. Equal depths go by instance ID, so
  // the order does not change between frames.
  std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
    const float da = SortableDepth(a->depth), db = SortableDepth(b->depth);
    return da != db ? da < db : a->GetInstanceID() < b->GetInstanceID();
  });
  // The height is at least 1 to avoid dividing by zero; a width of 0 gives an aspect of 0, which
  // the matrix functions turn into 1.
  const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
  for (const Camera* c : cameras_) {
    out.push_back(RenderView::FromCamera(*c, aspect));
    // Only the first view clears, so later cameras draw on top of the earlier picture.
    out.back().clear = out.size() == 1;
  }
  cameras_.clear();
}

void RenderSystem::Push(std::vector<DrawItem>& items, std::vector<SortKey>& keys,
                        const DrawItem& item, Group group, std::uint64_t id) const {
  // The index is the item's place in the list, so the key must be made before the item is
  // appended.
  keys.push_back({SortableDepth(item.depth), item.sortingOrder, group, id,
                  static_cast<std::uint32_t>(items.size())});
  items.push_back(item);
}

// Sorts the small keys rather than the items, then rebuilds the list through their indices: keys
// with indices 2, 0, 1 put the third item first. Keys and items must match one to one on entry,
// and the keys are empty afterwards.
void RenderSystem::Order(std::vector<DrawItem>& items, std::vector<SortKey>& keys,
                         bool transparent) const {
  // Ties: by group, then creation, then gathering order.
  const auto tie = [](const SortKey& a, const SortKey& b) {
    if (a.group != b.group) return a.group < b.group;
    return a.id != b.id ? a.id < b.id : a.index < b.index;
  };
  // Near items first lets the depth test reject hidden pixels behind them. The sorting order has
  // no effect on opaque items.
  const auto nearFirst = [&tie](const SortKey& a, const SortKey& b) {
    return a.depth != b.depth ? a.depth < b.depth : tie(a, b);
  };
  // Blending needs far items drawn before near ones, but the sorting order outranks depth: an item
  // of order 1 is drawn after every item of order 0, however far away it is.
  const auto byOrderFarFirst = [&tie](const SortKey& a, const SortKey& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.depth != b.depth ? a.depth > b.depth : tie(a, b);
  };
  if (transparent) {
    std::sort(keys.begin(), keys.end(), byOrderFarFirst);
  } else {
    std::sort(keys.begin(), keys.end(), nearFirst);
  }
  // The swap keeps the storage of both lists for the next view instead of allocating again.
  unsorted_.swap(items);
  items.clear();
  for (const SortKey& k : keys) items.push_back(unsorted_[k.index]);
  unsorted_.clear();
  keys.clear();
}

// Makes the two sorted lists for one view. The caches and scratch lists it changes are members, so
// the results of one call have to be used before the next one.
void RenderSystem::Collect(const RenderView& view, std::vector<DrawItem>& opaque,
                           std::vector<DrawItem>& transparent) const {
  opaque.clear();
  transparent.clear();
  opaqueKeys_.clear();
  transparentKeys_.clear();
  const Frustum frustum(view.projection * view.view);
  if (auto* renderers = context_.Find<EnabledSet<Renderer>>()) {
    renderers->ForEach([&](Renderer& r) {
      if (!r.isActiveAndEnabled()) return;
      // The renderer may rebuild its mesh for this view here, as the particle renderer does, so
      // its mesh, bounds and matrix are read only afterwards. The call may also disable the
      // renderer, hence the second check.
      r.OnWillRenderView(view);
      if (!r.isActiveAndEnabled() || !InView(r.gameObject(), view)) return;
      const Mesh* mesh = r.drawnMesh();
      if (mesh == nullptr || mesh->triangleCount() == 0) return;
      const Material* material = r.drawnMaterial();
      DrawItem item;
      item.mesh = mesh;
      // A renderer without a material is drawn with the plain default one.
      item.material = material != nullptr ? material : &plain_;
      item.model = r.drawMatrix();
      if (!frustum.Overlaps(TransformBounds(mesh->bounds(), item.model))) return;
      item.depth = ViewDepth(view, item);
      item.sortingOrder = r.sortingOrder;
      if (item.material->IsTransparent()) {
        Push(transparent, transparentKeys_, item, kRenderers, r.GetInstanceID());
      } else {
        Push(opaque, opaqueKeys_, item, kRenderers, r.GetInstanceID());
      }
    });
  }
  CollectWorldTexts(view, frustum, transparent);
  CollectWorldImages(view, frustum, transparent);
  CollectSprites(view, frustum, transparent);
  // Outlines come after the renderer loop, so meshes made in OnWillRenderView are up to date when
  // they are drawn again.
  CollectOutlines(view, opaque);
  Order(opaque, opaqueKeys_, false);
  Order(transparent, transparentKeys_, true);
}

void RenderSystem::CollectWorldTexts(const RenderView& view, const Frustum& frustum,
                                     std::vector<DrawItem>& transparent) const {
  auto* texts = context_.Find<EnabledSet<WorldText>>();
  if (texts == nullptr) return;
  texts->ForEach([&](WorldText& text) {
    WorldText* t = &text;
    if (!t->isActiveAndEnabled() || !InView(t->gameObject(), view)) {
      return;
    }
    // The first sight of a text creates its cache entry; Draw removes it once the text is gone.
    WorldTextCopy& copy = texts_[t->GetInstanceID()];
    const int anchor = static_cast<int>(t->alignment);
    // The mesh is rebuilt only when something baked into it has changed. Moving the object changes
    // just the matrix. A new property that affects the mesh must be compared and stored here too,
    // or its changes will not show.
    if (copy.text != t || copy.builtText != t->text || copy.builtSize != t->fontSize ||
        copy.builtAnchor != anchor || copy.builtColor != t->color ||
        copy.builtRich != t->richText) {
      copy.text = t;
      copy.builtText = t->text;
      copy.builtSize = t->fontSize;
      copy.builtAnchor = anchor;
      copy.builtColor = t->color;
      copy.builtRich = t->richText;
      // Anchors run upper, middle, lower rows of left, centre, right.
      const auto align = static_cast<TextAlignment>(anchor % 3);
      // Anchor 5, for example, gives column 5 % 3 = 2, right, and row 5 / 3 = 1, middle.
      const auto place = static_cast<TextPlacement>(anchor / 3);
      // Rich text is drawn without its tags, the whole text in one colour.
      BuildTextMesh(*copy.mesh, t->richText ? StripRichText(t->text) : t->text, t->fontSize, align,
                    place, t->color);
    }
    if (copy.mesh->triangleCount() == 0) {
      return;
    }
    DrawItem item;
    item.mesh = copy.mesh.get();
    item.material = &textMaterial_;
    item.model = t->transform().localToWorldMatrix();
    if (!frustum.Overlaps(TransformBounds(copy.mesh->bounds(), item.model))) {
      return;
    }
    item.depth = ViewDepth(view, item);
    Push(transparent, transparentKeys_, item, kWorldTexts, t->GetInstanceID());
  });
}

namespace {

// The quad's part the fill covers, centred on the origin, facing -Z.
void BuildImageMesh(Mesh& mesh, const std::vector<Triangle2>& triangles, const Color& color) {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  for (Triangle2 t : triangles) {
    // The sign of the cross product tells which way the triangle runs. For (0,0), (1,0), (1,1) it
    // is 1, so the last two corners are swapped.
    const Vector2 ab = t[1] - t[0], ac = t[2] - t[0];
    // Clockwise seen from the front (-Z), whichever way the fill ran.
    if (ab.x * ac.y - ab.y * ac.x > 0.0f) std::swap(t[1], t[2]);
    for (const Vector2& p : t) {
      Vertex v;
      // Fill coordinates run from 0 to 1 and are shifted by half to centre the quad, while the
      // texture coordinates keep the unshifted values.
      v.position = Vector3(p.x - 0.5f, p.y - 0.5f, 0.0f);
      v.normal = Vector3(0.0f, 0.0f, -1.0f);
      v.uv = p;
      v.color = color;
      indices.push_back(static_cast<std::uint32_t>(vertices.size()));
      vertices.push_back(v);
    }
  }
  mesh.SetData(std::move(vertices), std::move(indices));
}

// `model` growing the mesh's bounds by `width` world units on each side.
Matrix4 GrownMatrix(const Matrix4& model, const Bounds& bounds, float width) {
  Vector3 scale(1.0f);
  for (int axis = 0; axis < 3; ++axis) {
    // The length of a matrix column is the world scale along that axis. Extents of 0.5 at scale 2
    // give a half of 1, and a width of 0.05 then gives a factor of 1.05.
    const float half = bounds.extents[axis] * math::Magnitude(Vector3(model[axis]));
    // An axis without thickness, such as a quad's normal, keeps its scale, since the division
    // would blow up.
    if (half > 1e-5f) scale[axis] = 1.0f + width / half;
  }
  // Scaling about the bounds' centre grows both sides equally even when the mesh is not centred on
  // its origin.
  return glm::translate(glm::scale(glm::translate(model, bounds.center), scale), -bounds.center);
}

}  // namespace

void RenderSystem::CollectWorldImages(const RenderView& view, const Frustum& frustum,
                                      std::vector<DrawItem>& transparent) const {
  auto* images = context_.Find<EnabledSet<Image>>();
  if (images == nullptr) return;
  images->ForEach([&](Image& shown) {
    Image* image = &shown;
    // Images on a canvas are left out; only those without one are drawn as objects in the world.
    if (!image->isActiveAndEnabled() || !InView(image->gameObject(), view) ||
        image->canvas() != nullptr) {
      return;
    }
    Color color = image->color;
    // The effective alpha replaces the image's own and is baked into the vertices, so a change in
    // it rebuilds the mesh.
    color.a = image->EffectiveAlpha();
    std::vector<Triangle2> triangles = FillTriangles(*image);
    if (color.a <= 0.0f || triangles.empty()) {
      return;
    }
    WorldImageCopy& copy = images_[image->GetInstanceID()];
    if (copy.image != image || copy.builtTriangles != triangles || copy.builtColor != color) {
      copy.image = image;
      BuildImageMesh(*copy.mesh, triangles, color);
      // The triangles are moved into the cache only after the mesh has been built from them.
      copy.builtTriangles = std::move(triangles);
      copy.builtColor = color;
    }
    DrawItem item;
    item.mesh = copy.mesh.get();
    item.material = &imageMaterial_;
    item.model = image->transform().localToWorldMatrix();
    if (!frustum.Overlaps(TransformBounds(copy.mesh->bounds(), item.model))) {
      return;
    }
    // The texture is looked up only after the frustum test, so images out of sight cost no lookup.
    if (!image->sprite.empty()) item.texture = sprites_.Find(context_, image->sprite);
    item.depth = ViewDepth(view, item);
    Push(transparent, transparentKeys_, item, kWorldImages, image->GetInstanceID());
  });
}

void RenderSystem::CollectSprites(const RenderView& view, const Frustum& frustum,
                                  std::vector<DrawItem>& transparent) const {
  auto* sprites = context_.Find<EnabledSet<SpriteRenderer>>();
  if (sprites == nullptr) return;
  sprites->ForEach([&](SpriteRenderer& shown) {
    SpriteRenderer* renderer = &shown;
    if (!renderer->isActiveAndEnabled() || !InView(renderer->gameObject(), view) ||
        renderer->color.a <= 0.0f || renderer->size.x == 0.0f || renderer->size.y == 0.0f) {
      return;
    }
    SpriteQuadCopy& copy = spriteQuads_[renderer->GetInstanceID()];
    // Only the colour is baked in. The size goes into the matrix below, so resizing a sprite does
    // not rebuild its unit quad.
    if (copy.renderer != renderer || !copy.built || copy.builtColor != renderer->color) {
      copy.renderer = renderer;
      BuildImageMesh(*copy.mesh,
                     {{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)},
                      {Vector2(0, 0), Vector2(1, 1), Vector2(0, 1)}},
                     renderer->color);
      copy.builtColor = renderer->color;
      copy.built = true;
    }
    DrawItem item;
    item.mesh = copy.mesh.get();
    item.material = &imageMaterial_;
    item.model = glm::scale(renderer->transform().localToWorldMatrix(),
                            Vector3(renderer->size.x, renderer->size.y, 1.0f));
    if (!frustum.Overlaps(TransformBounds(copy.mesh->bounds(), item.model))) return;
    if (!renderer->sprite.empty()) item.texture = sprites_.Find(context_, renderer->sprite);
    item.depth = ViewDepth(view, item);
    // Sprites share the images' group, so at equal order and depth the two kinds are sorted among
    // each other by instance ID.
    Push(transparent, transparentKeys_, item, kWorldImages, renderer->GetInstanceID());
  });
}

void RenderSystem::CollectOutlines(const RenderView& view, std::vector<DrawItem>& opaque) const {
  auto* outlines = context_.Find<EnabledSet<Outline>>();
  if (outlines == nullptr) return;
  outlines->ForEach([&](Outline& shown) {
    Outline* outline = &shown;
    if (!outline->isActiveAndEnabled()) return;
    OutlineCopy& copy = outlines_[outline->GetInstanceID()];
    // Each outline has its own material, because items only point to one and two outlines may
    // differ in colour.
    if (copy.outline != outline || !copy.material) {
      copy.outline = outline;
      copy.material = std::make_unique<Material>(context_, "Outline");
      copy.material->lit = false;
    }
    // Set on each pass, so a changed colour shows without a rebuild.
    copy.material->color = outline->color;
    for (MeshRenderer* r : outline->gameObject().GetComponentsInChildren<MeshRenderer>()) {
      const Mesh* mesh = r->drawnMesh();
      if (!r->enabled() || mesh == nullptr || mesh->triangleCount() == 0 ||
          !InView(r->gameObject(), view)) {
        continue;
      }
      DrawItem item;
      item.mesh = mesh;
      item.material = copy.material.get();
      item.model = GrownMatrix(r->drawMatrix(), mesh->bounds(), outline->width);
      // With front faces culled, only the far side of the grown copy is drawn, and the mesh itself
      // covers all but the rim.
      item.cullFront = true;
      item.depth = ViewDepth(view, item);
      // Growing about the centre leaves the depth the same apart from rounding, so the group
      // usually decides the order against the mesh itself. With two outlines around one renderer
      // the ID is equal as well, and gathering order decides.
      Push(opaque, opaqueKeys_, item, kOutlines, r->GetInstanceID());
    }
  });
}

Lighting RenderSystem::CollectLighting() const {
  Lighting out;
  out.ambient = ambientLight;
  const Light* light = nullptr;
  if (auto* lights = context_.Find<EnabledSet<Light>>()) {
    lights->ForEach([&light](const Light& l) {
      if (!l.isActiveAndEnabled()) return;
      // Only one light is used: the one whose object comes first in the hierarchy, whatever order
      // the set yields them in.
      if (light == nullptr || HierarchyPrecedes(l.gameObject(), light->gameObject())) light = &l;
    });
  }
  if (light != nullptr) {
    out.hasLight = true;
    out.direction = light->transform().forward();
    out.color = light->color;
    out.intensity = light->intensity;
  }
  return out;
}

void RenderSystem::Draw() {
  if (backend_ == nullptr) {
    return;
  }
  drawCount_ = 0;
  // The light does not depend on the view, so it is collected once for all of them.
  const Lighting lighting = CollectLighting();
  CollectViews(views_);
  for (const RenderView& view : views_) {
    // Each view is drawn before the next is collected, because collecting reuses the lists and can
    // rebuild meshes the items point to, such as camera-facing particles.
    Collect(view, opaque_, transparent_);
    backend_->DrawView(view, opaque_, transparent_, lighting);
    drawCount_ += static_cast<int>(opaque_.size() + transparent_.size());
  }
  // The items point into the scene; keep none past this call.
  opaque_.clear();
  transparent_.clear();
  // Drops cached copies whose component no longer exists. This must follow the clearing above,
  // since items point to the meshes and materials these entries own.
  std::erase_if(texts_, [](const auto& entry) { return !entry.second.text; });
  std::erase_if(images_, [](const auto& entry) { return !entry.second.image; });
  std::erase_if(spriteQuads_, [](const auto& entry) { return !entry.second.renderer; });
  std::erase_if(outlines_, [](const auto& entry) { return !entry.second.outline; });
}

void RenderSystem::CaptureScreenshot(std::string path) {
  if (backend_ == nullptr) {
    context_.log().Warning("screen capture skipped (no window): " + path);
    return;
  }
  // Only queued here; the picture is taken at the end of the frame, after drawing.
  captures_.push_back(std::move(path));
}

bool RenderSystem::ReadScreen(Bitmap& out) {
  return backend_ != nullptr && backend_->ReadPixels(out);
}

void RenderSystem::SaveCaptures() {
  if (captures_.empty()) {
    return;
  }
  // The queue is taken before the read, so a failed capture is reported once and not tried again
  // each frame. The clear makes sure the moved-from list is empty.
  const auto paths = std::move(captures_);
  captures_.clear();
  Bitmap frame;
  if (!ReadScreen(frame)) {
    context_.log().Error("screen capture failed: the frame could not be read");
    return;
  }
  // All paths get the same frame, and one that cannot be written does not stop the others or count
  // as saved.
  for (const std::string& path : paths) {
    std::string error;
    if (!frame.SavePng(path, error)) {
      context_.log().Error("screen capture failed: " + error);
      continue;
    }
    ++savedCaptures_;
  }
}

}  // namespace engine
