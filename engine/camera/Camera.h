// Cameras: perspective or orthographic projection through the object's
// transform (looking along +Z, +Y up), over the whole screen.
//
// Screen points are pixels, origin top left, y down, with z the depth in
// front of the camera in world units; viewport points run from (0, 0) at the
// bottom left to (1, 1) at the top right. The main camera is the
// earliest-made enabled camera on an active object tagged "MainCamera";
// there may be none. Screen rays start on the near plane. Enabled cameras
// on active objects are in the cameras' EnabledSet.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/EnabledSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Camera final : public Behaviour {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  using Behaviour::Behaviour;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  float depth = 0.0f;

  // The main camera of `context`, or null.
  static Camera* main(Context& context);

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0)); }

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("orthographic", orthographic);
    v.Field("orthographicSize", orthographicSize);
    v.Field("backgroundColor", backgroundColor);
    v.Field("depth", depth);
  }

 private:
  EnabledEntry<Camera> entry_;
};

}  // namespace engine
