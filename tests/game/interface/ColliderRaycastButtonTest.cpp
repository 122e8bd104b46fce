// Collider buttons: clicked by a touch that begins over their collider, the
// nearest button on the ray winning, plain colliders not shielding it.
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/ColliderRaycastButton.h"
#include "game/interface/TouchController.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// Counts calls of the overridden OnClick apart from the onClick list, so a test can check both
// ways a click is reported.
class CountingButton : public ColliderRaycastButton {
 public:
  using ColliderRaycastButton::ColliderRaycastButton;
  void OnClick() override { ++clicks; }
  int clicks = 0;
};

class ColliderRaycastButtonTest : public engine::testing::EngineFixture {
 protected:
  // Called by each test rather than by the fixture, because one test needs a button that starts
  // with no main camera. The camera sits at z -10, so a box with a smaller z is nearer to it.
  void MakeCamera() {
    engine::GameObject& cam = Make("camera");
    cam.SetTag(engine::Camera::kMainCameraTag);
    camera = &cam.AddComponent<engine::Camera>();
    cam.transform().SetPosition(engine::Vector3(0.0f, 0.0f, -10.0f));
  }
  engine::BoxCollider& Box(const std::string& name, float z, float x = 0.0f) {
    engine::GameObject& go = Make(name);
    go.transform().SetPosition(engine::Vector3(x, 0.0f, z));
    return go.AddComponent<engine::BoxCollider>();
  }
  // Each listener run adds "<name> list" to the shared order, which lets a test compare its place
  // with that of the run's event.
  CountingButton& ButtonOn(engine::BoxCollider& box) {
    auto& b = box.gameObject().AddComponent<CountingButton>();
    b.onClick.AddListener(b, [this, &b] { order.push_back(b.name() + " list"); });
    return b;
  }
  // An image on `parent` (none: a new canvas), full-screen or `size` wide
  // and high around the centre.
  engine::GameObject& Panel(const std::string& name, engine::GameObject* parent,
                            float size = 0.0f) {
    if (parent == nullptr) {
      parent = &Make("canvas");
      parent->AddComponent<engine::RectTransform>();
      parent->AddComponent<engine::Canvas>();
    }
    engine::GameObject& go = Make(name, &parent->transform());
    auto& rect = go.AddComponent<engine::RectTransform>();
    // With a size, both anchors meet at the centre and sizeDelta is the full width and height: 200
    // gives a 200 by 200 square. Without one, the anchors span the parent from 0 to 1 and a zero
    // sizeDelta fills it exactly.
    rect.anchorMin = engine::Vector2(size > 0.0f ? 0.5f : 0.0f);
    rect.anchorMax = engine::Vector2(size > 0.0f ? 0.5f : 1.0f);
    rect.sizeDelta = engine::Vector2(size);
    go.AddComponent<engine::Image>();
    return go;
  }
  engine::Vector2 ScreenOf(const engine::Vector3& world) {
    const engine::Vector3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  // The press and the release fall in different frames, so the buttons get a frame in which the
  // touch has just begun.
  void Tap(engine::Vector2 at, int finger = 0) {
    ctx.Get<engine::Input>().PointerDown(finger, at);
    Frames(1);
    ctx.Get<engine::Input>().PointerUp(finger, at);
    Frames(1);
  }

  engine::Camera* camera = nullptr;
  std::vector<std::string> order;
};

// The run's events hear of the click before its list runs.
TEST_F(ColliderRaycastButtonTest, TapOverClicksListThenOnClickAndTapBesideDoesNot) {
  // The event and the list write to the same vector, so one comparison covers both what was
  // reported and in which order.
  ctx.Get<RunEvents>().Subscribe([this](const RunEvent& e) {
    order.push_back(std::string(e.name) + " " + std::string(e.Text("name")));
  });
  MakeCamera();
  CountingButton& button = ButtonOn(Box("crate", 10.0f));
  Frames(1);
  // Four units to the side the ray misses the box. The final order holds one click's entries, so
  // this tap must leave nothing there either.
  Tap(ScreenOf(engine::Vector3(4.0f, 0.0f, 10.0f)));
  EXPECT_EQ(button.clicks, 0);
  Tap(ScreenOf(engine::Vector3(0.0f, 0.0f, 10.0f)));
  EXPECT_EQ(button.clicks, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"button_click crate", "crate list"}));
}

TEST_F(ColliderRaycastButtonTest, OnlyTheNearestButtonOnTheRayClicksAndPlainCollidersDoNotShield) {
  MakeCamera();
  // Made far first, so the collider order differs from the distance order.
  CountingButton& far = ButtonOn(Box("far", 20.0f));
  CountingButton& near = ButtonOn(Box("near", 10.0f));
  // The wall is nearer than both buttons but carries none, so the ray has to look past it.
  Box("wall", 5.0f);
  Frames(1);
  Tap(ScreenOf(engine::Vector3(0.0f)));
  EXPECT_EQ(near.clicks, 1);
  EXPECT_EQ(far.clicks, 0);
}

TEST_F(ColliderRaycastButtonTest, AFurtherFingerWhileTheFirstIsHeldCastsNothing) {
  MakeCamera();
  CountingButton& button = ButtonOn(Box("crate", 10.0f));
  Frames(1);
  auto& input = ctx.Get<engine::Input>();
  // The first finger goes down in a corner away from the crate and stays down.
  input.PointerDown(0, engine::Vector2(10.0f, 10.0f));
  Frames(2);
  // The second finger begins right over the crate, which would click if each new touch cast its
  // own ray.
  input.PointerDown(1, ScreenOf(engine::Vector3(0.0f, 0.0f, 10.0f)));
  Frames(2);
  EXPECT_EQ(button.clicks, 0);
}

TEST_F(ColliderRaycastButtonTest, WaitsForAMainCameraAndTakesItsOwnCollider) {
  CountingButton& button = ButtonOn(Box("crate", 10.0f));
  Frames(3);
  // A fixed point is used because ScreenOf needs the camera that does not exist yet.
  Tap(engine::Vector2(540.0f, 960.0f));
  EXPECT_EQ(button.clicks, 0);
  MakeCamera();
  Frames(1);
  // The collider is still unset after a frame with a camera; by the time the tap has clicked, the
  // button has taken the one on its own object.
  EXPECT_FALSE(button.SelfCollider);
  Tap(ScreenOf(engine::Vector3(0.0f, 0.0f, 10.0f)));
  EXPECT_EQ(button.clicks, 1);
  EXPECT_EQ(button.SelfCollider.Get(), button.GetComponent<engine::Collider>());
}

TEST_F(ColliderRaycastButtonTest, ReEnablingTheButtonDoesNotMakeItClickTwice) {
  MakeCamera();
  CountingButton& button = ButtonOn(Box("crate", 10.0f));
  Frames(1);
  // Disabling the component does not hide its object. If enabling it again started a second watch
  // beside the first, the single tap below would count 2.
  button.SetEnabled(false);
  Frames(1);
  button.SetEnabled(true);
  Frames(1);
  Tap(ScreenOf(engine::Vector3(0.0f, 0.0f, 10.0f)));
  EXPECT_EQ(button.clicks, 1);
  // Hidden and shown again: the watch ended with the object and starts anew.
  button.gameObject().SetActive(false);
  // No frame passes between hiding and showing, so the new watch must be ready for the very next
  // tap. The total of 2 means one more click and not two.
  button.gameObject().SetActive(true);
  Tap(ScreenOf(engine::Vector3(0.0f, 0.0f, 10.0f)));
  EXPECT_EQ(button.clicks, 2);
}

TEST_F(ColliderRaycastButtonTest, AButtonWhoseColliderIsAnotherObjectsClicksThroughIt) {
  MakeCamera();
  engine::BoxCollider& box = Box("crate", 10.0f);
  CountingButton& onBox = ButtonOn(box);
  engine::GameObject& remote = Make("remote");
  auto& remoteButton = remote.AddComponent<CountingButton>();
  // A collider set beforehand is kept, though this button's own object has none. Two buttons now
  // share one collider, and being nearest is a matter of the collider, so both click.
  remoteButton.SelfCollider = &box;
  Frames(1);
  Tap(ScreenOf(engine::Vector3(0.0f, 0.0f, 10.0f)));
  EXPECT_EQ(onBox.clicks, 1);
  EXPECT_EQ(remoteButton.clicks, 1);
}

// The touch surface lets taps through to the world; a window or button drawn
// over it keeps them (a tap on the shop's skin button must not send the
// truck to the parked car behind it).
TEST_F(ColliderRaycastButtonTest, OnlyTheTouchSurfaceLetsATapThroughToTheWorld) {
  ctx.Get<engine::EventSystem>();
  MakeCamera();
  CountingButton& button = ButtonOn(Box("crate", 10.0f));
  engine::GameObject& surface = Panel("surface", nullptr);
  surface.AddComponent<TouchController>();
  // The hint is a child of the touch surface, while the window is its sibling on the same canvas,
  // made later and so drawn over it. Both cover the crate at the centre.
  engine::GameObject& hint = Panel("hint", &surface, 200.0f);
  engine::GameObject& window = Panel("window", surface.ParentObject(), 400.0f);
  Frames(1);
  const engine::Vector2 crate = ScreenOf(engine::Vector3(0.0f, 0.0f, 10.0f));
  // From here on the layers are taken away from the top down with the same tap after each. A tap
  // adds at most one click, so the running totals 0, 1, 2 and 3 show which layer held one back.
  Tap(crate);
  EXPECT_EQ(button.clicks, 0) << "under the window";
  window.SetActive(false);
  Tap(crate);
  EXPECT_EQ(button.clicks, 1) << "under a graphic of the touch surface";
  hint.SetActive(false);
  Tap(crate);
  EXPECT_EQ(button.clicks, 2) << "on the touch surface";
  surface.SetActive(false);
  Tap(crate);
  EXPECT_EQ(button.clicks, 3) << "with no interface under the tap";
}

}  // namespace
}  // namespace towline
