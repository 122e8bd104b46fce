#include "engine/render/RenderSystem.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"

namespace engine {

Matrix4 PerspectiveMatrix(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  if (!(aspect > 0.0f)) {
    aspect = 1.0f;
  }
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
  const Matrix4 turn = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  return glm::translate(turn, -position);
}

Frustum::Frustum(const Matrix4& m) {
  // Rows of the clip matrix combine into the six side planes (Gribb and
  // Hartmann); GL clip space has -w <= x, y, z <= w.
  const glm::mat4 t = glm::transpose(m);
  planes_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
}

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
    : context_(context), plain_(context, "Default"), textMaterial_(context, "World text") {
  textMaterial_.lit = false;
  textMaterial_.renderMode = RenderMode::Transparent;
  drawHook_ = context_.AddHook(Phase::Draw, [this] { Draw(); });
  endHook_ = context_.AddHook(Phase::FrameEnd, [this] { SaveCaptures(); });
}

RenderSystem::~RenderSystem() {
  context_.RemoveHook(drawHook_);
  context_.RemoveHook(endHook_);
}

std::vector<RenderView> RenderSystem::Views() const {
  const int w = screenWidth();
  const int h = screenHeight();
  if (viewSource_) {
    return viewSource_(w, h);
  }
  std::vector<const Camera*> cameras;
  if (const auto* registry = context_.Find<CameraRegistry>()) {
    for (const Camera* c : registry->cameras) {
      if (c->isActiveAndEnabled()) cameras.push_back(c);
    }
  }
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
  std::vector<RenderView> views;
  for (const Camera* c : cameras) {
    views.push_back(RenderView::FromCamera(*c, aspect));
    views.back().clear = views.size() == 1;
  }
  return views;
}

void RenderSystem::Collect(const RenderView& view, std::vector<DrawItem>& opaque,
                           std::vector<DrawItem>& transparent) const {
  opaque.clear();
  transparent.clear();
  const Frustum frustum(view.projection * view.view);
  for (Renderer* r : context_.FindObjectsOfType<Renderer>()) {
    r->OnWillRenderView(view);
    const Mesh* mesh = r->drawnMesh();
    if (mesh == nullptr || mesh->triangleCount() == 0) {
      continue;
    }
    const int layer = r->gameObject().layer();
    if (layer < 0 || layer >= Layers::kCount || !(view.cullingMask & (1u << layer))) {
      continue;
    }
    const Material* material = r->drawnMaterial();
    DrawItem item;
    item.mesh = mesh;
    item.material = material != nullptr ? material : &plain_;
    item.model = r->drawMatrix();
    if (!frustum.Overlaps(TransformBounds(mesh->bounds(), item.model))) {
      continue;
    }
    const Vector3 centre = math::MultiplyPoint(item.model, mesh->bounds().center);
    item.depth = (view.view * Vector4(centre, 1.0f)).z;
    item.sortingOrder = r->sortingOrder;
    (item.material->IsTransparent() ? transparent : opaque).push_back(item);
  }
  CollectWorldTexts(view, frustum, transparent);
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const DrawItem& a, const DrawItem& b) {
                     if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
                     return a.depth > b.depth;
                   });
}

void RenderSystem::CollectWorldTexts(const RenderView& view, const Frustum& frustum,
                                     std::vector<DrawItem>& transparent) const {
  for (WorldText* t : context_.FindObjectsOfType<WorldText>()) {
    const int layer = t->gameObject().layer();
    if (layer < 0 || layer >= Layers::kCount || !(view.cullingMask & (1u << layer))) {
      continue;
    }
    WorldTextCopy& copy = texts_[t->GetInstanceID()];
    const int anchor = static_cast<int>(t->alignment);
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
      const auto place = static_cast<TextPlacement>(anchor / 3);
      BuildTextMesh(*copy.mesh, t->richText ? StripRichText(t->text) : t->text, t->fontSize, align,
                    place, t->color);
    }
    if (copy.mesh->triangleCount() == 0) {
      continue;
    }
    DrawItem item;
    item.mesh = copy.mesh.get();
    item.material = &textMaterial_;
    item.model = t->transform().localToWorldMatrix();
    if (!frustum.Overlaps(TransformBounds(copy.mesh->bounds(), item.model))) {
      continue;
    }
    const Vector3 centre = math::MultiplyPoint(item.model, copy.mesh->bounds().center);
    item.depth = (view.view * Vector4(centre, 1.0f)).z;
    transparent.push_back(item);
  }
}

Lighting RenderSystem::CollectLighting() const {
  Lighting out;
  out.ambient = ambientLight;
  if (const Light* light = context_.FindObjectOfType<Light>()) {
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
  const Lighting lighting = CollectLighting();
  for (const RenderView& view : Views()) {
    Collect(view, opaque_, transparent_);
    backend_->DrawView(view, opaque_, transparent_, lighting);
    drawCount_ += static_cast<int>(opaque_.size() + transparent_.size());
  }
  // The items point into the scene; keep none past this call.
  opaque_.clear();
  transparent_.clear();
  std::erase_if(texts_, [](const auto& entry) { return !entry.second.text; });
}

void RenderSystem::CaptureScreenshot(std::string path) {
  if (backend_ == nullptr) {
    context_.log().Warning("screen capture skipped (no window): " + path);
    return;
  }
  captures_.push_back(std::move(path));
}

bool RenderSystem::ReadScreen(Bitmap& out) {
  return backend_ != nullptr && backend_->ReadPixels(out);
}

void RenderSystem::SaveCaptures() {
  if (captures_.empty()) {
    return;
  }
  const auto paths = std::move(captures_);
  captures_.clear();
  Bitmap frame;
  if (!ReadScreen(frame)) {
    context_.log().Error("screen capture failed: the frame could not be read");
    return;
  }
  for (const std::string& path : paths) {
    std::string error;
    if (!frame.SavePng(path, error)) {
      context_.log().Error("screen capture failed: " + error);
    }
  }
}

}  // namespace engine
