// A small scene clicked through headlessly from an input script: a button
// pressed by a scripted pointer, a collider found by a ray cast from a tap,
// and trigger volumes reporting bodies that drive through them.
#include "engine/camera/Camera.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

// Casts from the main camera at each touch that begins, like a collider
// button, and keeps the names it hit.
class TapProbe : public Behaviour {
 public:
  using Behaviour::Behaviour;
  void Update() override {
    Input& input = Ctx().Get<Input>();
    Camera* cam = Camera::main(Ctx());
    if (cam == nullptr || input.touchCount() == 0) return;
    const Touch& t = input.GetTouch(0);
    if (t.phase != TouchPhase::Began) return;
    const auto hits = Ctx().Get<PhysicsWorld>().RaycastAll(cam->ScreenPointToRay(t.position), 1000);
    for (const auto& h : hits) found.push_back(h.collider->name());
  }
  std::vector<std::string> found;
};

class Gate : public Behaviour {
 public:
  Gate(GameObject& go, std::vector<std::string>& log) : Behaviour(go), log_(log) {}
  void OnTriggerEnter(Collider& other) override { log_.push_back("enter " + other.name()); }
  void OnTriggerExit(Collider& other) override { log_.push_back("exit " + other.name()); }

 private:
  std::vector<std::string>& log_;
};

// Drives its object forward at a fixed speed each physics step.
class Drive : public Behaviour {
 public:
  using Behaviour::Behaviour;
  void FixedUpdate() override {
    transform().Translate(Vector3(0.0f, 0.0f, speed * Ctx().time().deltaTime()));
  }
  float speed = 10.0f;
};

class SceneClickTest : public testing::UiFixture {};

TEST_F(SceneClickTest, ScriptedRunClicksButtonFindsColliderAndReportsTriggers) {
  // The interface: a start button in the lower middle of the screen.
  Image& startImage = ImageAt("start", Rect(340, 200, 400, 150));
  auto& start = startImage.gameObject().AddComponent<Button>();
  int started = 0;
  start.onClick.AddListener(start, [&] { ++started; });

  // The world: a camera looking down the road, a parked car ahead.
  GameObject& camObj = Make("camera");
  camObj.SetTag(Camera::kMainCameraTag);
  Camera& cam = camObj.AddComponent<Camera>();
  camObj.transform().SetPosition(Vector3(0.0f, 5.0f, -10.0f));
  camObj.transform().LookAt(Vector3(0.0f, 0.0f, 10.0f));
  camObj.AddComponent<TapProbe>();
  GameObject& car = Make("car");
  car.transform().SetPosition(Vector3(0.0f, 0.5f, 10.0f));
  car.AddComponent<BoxCollider>().size = Vector3(2.0f, 1.0f, 4.0f);

  // A truck with a trigger volume drives through a toll gate volume.
  std::vector<std::string> gateLog;
  GameObject& gate = Make("gate");
  gate.transform().SetPosition(Vector3(5.0f, 0.5f, 20.0f));
  gate.AddComponent<BoxCollider>().isTrigger = true;
  gate.AddComponent<Gate>(gateLog);
  GameObject& truck = Make("truck");
  truck.transform().SetPosition(Vector3(5.0f, 0.5f, 0.0f));
  truck.AddComponent<RigidBody>().isKinematic = true;
  truck.AddComponent<BoxCollider>().isTrigger = true;
  truck.AddComponent<Drive>();

  // The script: tap the button, then tap the car where the camera shows it.
  const Vector3 carOnScreen = cam.WorldToScreenPoint(car.transform().position());
  auto& script = input().AddSource<ScriptedInput>(ctx);
  script.Tap(0.1, At(540, 275));
  script.Tap(0.5, Vector2(carOnScreen.x, carOnScreen.y));
  host.RunSeconds(3.0);

  EXPECT_EQ(started, 1);
  EXPECT_EQ(camObj.GetComponent<TapProbe>()->found, (std::vector<std::string>{"car"}));
  EXPECT_EQ(gateLog, (std::vector<std::string>{"enter truck", "exit truck"}));
  EXPECT_TRUE(script.Finished());
}

}  // namespace
}  // namespace engine
