// The drawing service: gathers what the scene shows and hands it to a
// drawing back end once a frame, in the Draw step of the frame.
//
// Only a window attaches a back end (see engine/window); headless runs have
// none, so the Draw step does nothing and nothing needs a display, while
// everything else (renderers, materials, meshes) behaves the same.
//
// What is drawn: every enabled renderer on an object active in the
// hierarchy whose layer is in the view's culling mask, whose mesh has
// triangles and whose world bounds reach into the view. Every enabled
// renderer hears OnWillRenderView before each view looks at it, so it can
// shape its mesh to the camera; one it switches off there (itself or
// another) is not drawn in that view, one it switches on is drawn from the
// next view on. Opaque ones go first, nearest first (cheaper on the depth
// test); transparent ones after, by sortingOrder, then farthest first, so
// nearer glass covers farther glass. Ties keep creation order (renderers,
// then world texts, then world images, then outlines).
//
// Nothing is searched for: renderers, cameras, lights, outlines, world
// texts and images are read from the EnabledSets they join while enabled
// (engine/core EnabledSet.h), and the storage of a frame's items is kept
// for the next frame.
//
// The interface's world texts (engine/ui WorldText) are drawn too, as flat
// glyphs facing their object's -Z, with the transparent renderers; rich-text
// tags are dropped and the font style is not shown. So are images (engine/ui
// Image) on no canvas: a unit quad in their object's XY plane facing -Z (read
// from a camera looking along +Z), in their colour (its alpha times the
// canvas groups' above), with their sprite and as much of the quad as their
// fill covers. Sprite renderers (SpriteRenderer.h) likewise, their quad
// stretched to their size.
//
// Outlines (Outline.h) add, for each visible mesh renderer under them, the
// mesh grown and drawn inside out in the outline's colour, with the opaque
// renderers.
//
// Views come from the cameras (engine/camera): every enabled camera on an
// active object, lowest depth first (equal depths in creation order, also
// for a camera switched off and on again). The
// first clears to its background colour; the later ones clear only depth
// and draw over it (overlays, second views). With no camera nothing is drawn and
// the frame keeps the host's clear (black). A view source, when set,
// replaces the cameras (tests, tools).
//
// Screen capture: CaptureScreenshot(path) saves the frame as a PNG file at
// the end of the current frame (after drawing and the debug GUI). Headless
// there is no frame to save: the call logs a warning and writes nothing.
// The headless screen is 1080 x 1920 pixels.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Context.h"
#include "engine/core/Math.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class Image;
class Outline;
class SpriteRenderer;
class WorldText;

// Left-handed perspective (camera looking along +Z) onto OpenGL clip space.
Matrix4 PerspectiveMatrix(float fovYDegrees, float aspect, float nearPlane, float farPlane);
// Left-handed orthographic projection, `halfHeight` half the view's height.
Matrix4 OrthographicMatrix(float halfHeight, float aspect, float nearPlane, float farPlane);
// World to camera space for a camera at `position` turned by `rotation`.
Matrix4 ViewMatrix(const Vector3& position, const Quaternion& rotation);

// The six planes of what a view-projection matrix sees.
class Frustum {
 public:
  explicit Frustum(const Matrix4& viewProjection);
  // False only when the box lies wholly outside one plane (a box near a
  // corner may pass: drawing it is harmless).
  bool Overlaps(const Bounds& bounds) const;

 private:
  std::array<Vector4, 6> planes_;
};

// One camera's look at the scene.
struct RenderView {
  Matrix4 view{1.0f};
  Matrix4 projection{1.0f};
  Vector3 position{0.0f};
  // Part of the screen, as fractions from the bottom left: x, y, width, height.
  Vector4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
  Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Clear the view's part of the screen to `clearColor`, and its depth.
  bool clear = true;
  bool clearDepth = true;
  unsigned cullingMask = Layers::kAll;

  // A camera's view of a screen `aspect` wide for its height.
  static RenderView FromCamera(const Camera& camera, float aspect);
  static RenderView FromPose(const Vector3& position, const Quaternion& rotation, float fovYDegrees,
                             float aspect, float nearPlane = 0.3f, float farPlane = 1000.0f);
};

// One mesh to draw. The pointers are good for the current draw only.
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Matrix4 model{1.0f};
  float depth = 0.0f;  // of the bounds' centre along the view direction
  int sortingOrder = 0;
  // Replaces the material's texture when set.
  const Texture* texture = nullptr;
  // Draws the back faces instead of the front ones (outlines).
  bool cullFront = false;
};

struct Lighting {
  bool hasLight = false;
  Vector3 direction{0.0f, 0.0f, 1.0f};  // the way the light travels
  Color color = Color::White();
  float intensity = 1.0f;
  Color ambient;
};

// A drawing back end (OpenGL in a window, a recorder in tests).
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void DrawView(const RenderView& view, std::span<const DrawItem> opaque,
                        std::span<const DrawItem> transparent, const Lighting& lighting) = 0;
  // The frame drawn so far, top row first.
  virtual bool ReadPixels(Bitmap& out) = 0;
};

class RenderSystem : public Service {
 public:
  using ViewSource = std::function<std::vector<RenderView>(int width, int height)>;

  explicit RenderSystem(Context& context);
  ~RenderSystem() override;

  Color ambientLight{0.45f, 0.45f, 0.45f, 1.0f};

  void SetViewSource(ViewSource source) { viewSource_ = std::move(source); }
  // The window host attaches its back end and detaches it (null) on close.
  void AttachBackend(RenderBackend* backend) { backend_ = backend; }
  RenderBackend* backend() const { return backend_; }
  bool isDrawing() const { return backend_ != nullptr; }

  int screenWidth() const { return backend_ ? backend_->width() : kHeadlessWidth; }
  int screenHeight() const { return backend_ ? backend_->height() : kHeadlessHeight; }

  std::vector<RenderView> Views() const;
  // The same into `out` (its storage reused).
  void CollectViews(std::vector<RenderView>& out) const;
  // What `view` shows, split and sorted as drawn.
  void Collect(const RenderView& view, std::vector<DrawItem>& opaque,
               std::vector<DrawItem>& transparent) const;
  Lighting CollectLighting() const;

  void CaptureScreenshot(std::string path);
  // Captures written whole so far.
  int savedCaptures() const { return savedCaptures_; }
  // The frame drawn so far, now; false headless.
  bool ReadScreen(Bitmap& out);

  // Items drawn in the last drawn frame (a back end may draw several in
  // one call).
  int drawCount() const { return drawCount_; }

  static constexpr int kHeadlessWidth = 1080;
  static constexpr int kHeadlessHeight = 1920;

 private:
  struct WorldTextCopy {
    Ref<WorldText> text;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("WorldText");
    std::string builtText;
    float builtSize = -1.0f;
    int builtAnchor = -1;
    Color builtColor;
    bool builtRich = false;
  };

  struct WorldImageCopy {
    Ref<Image> image;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("WorldImage");
    std::vector<Triangle2> builtTriangles;
    Color builtColor;
  };
  struct SpriteQuadCopy {
    Ref<SpriteRenderer> renderer;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("SpriteQuad");
    Color builtColor;
    bool built = false;
  };
  struct OutlineCopy {
    Ref<Outline> outline;
    std::unique_ptr<Material> material;
  };
  // Where an item goes in the drawing order (see the header comment).
  struct SortKey {
    float depth;
    int sortingOrder;
    int group;
    std::uint64_t id;
    std::uint32_t index;
  };
  enum Group { kRenderers, kWorldTexts, kWorldImages, kOutlines };

  void Draw();
  void SaveCaptures();
  void CollectWorldTexts(const RenderView& view, const Frustum& frustum,
                         std::vector<DrawItem>& transparent) const;
  void CollectWorldImages(const RenderView& view, const Frustum& frustum,
                          std::vector<DrawItem>& transparent) const;
  void CollectSprites(const RenderView& view, const Frustum& frustum,
                      std::vector<DrawItem>& transparent) const;
  void CollectOutlines(const RenderView& view, std::vector<DrawItem>& opaque) const;
  void Push(std::vector<DrawItem>& items, std::vector<SortKey>& keys, const DrawItem& item,
            Group group, std::uint64_t id) const;
  void Order(std::vector<DrawItem>& items, std::vector<SortKey>& keys, bool transparent) const;

  Context& context_;
  ViewSource viewSource_;
  Material plain_;
  Material textMaterial_;
  Material imageMaterial_;
  // Glyph meshes of the interface's world texts, by instance id.
  mutable std::unordered_map<std::uint64_t, WorldTextCopy> texts_;
  // Quads of the world images and materials of the outlines, likewise.
  mutable std::unordered_map<std::uint64_t, WorldImageCopy> images_;
  mutable std::unordered_map<std::uint64_t, SpriteQuadCopy> spriteQuads_;
  mutable std::unordered_map<std::uint64_t, OutlineCopy> outlines_;
  mutable SpriteCache sprites_;
  RenderBackend* backend_ = nullptr;
  std::vector<std::string> captures_;
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> transparent_;
  std::vector<RenderView> views_;
  // Scratch of Collect and CollectViews, kept between frames.
  mutable std::vector<SortKey> opaqueKeys_;
  mutable std::vector<SortKey> transparentKeys_;
  mutable std::vector<DrawItem> unsorted_;
  mutable std::vector<const Camera*> cameras_;
  int drawCount_ = 0;
  int savedCaptures_ = 0;
  int drawHook_ = 0;
  int endHook_ = 0;
};

}  // namespace engine
