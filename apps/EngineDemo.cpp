// A short headless run of the engine that prints what it did: objects made,
// a routine waiting on time, an event raised, an object destroyed.
#include <cstdio>

#include "engine/Engine.h"

namespace {

class Spinner : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  engine::Event<int> OnTurn;
  void Update() override {
    transform().Rotate(engine::Vector3(0.0f, 90.0f * Ctx().time().deltaTime(), 0.0f));
  }
};

engine::Routine Announce(engine::Context& ctx, Spinner& spinner) {
  for (int i = 1; i <= 3; ++i) {
    co_await engine::WaitSeconds(0.5f);
    spinner.OnTurn.Invoke(i);
  }
  ctx.Destroy(spinner.gameObject());
}

}  // namespace

int main() {
  engine::Context ctx(1);
  ctx.log().SetStderr(false);
  engine::HeadlessHost host(ctx);
  auto& go = ctx.CreateObject("spinner");
  auto& spinner = go.AddComponent<Spinner>();
  spinner.OnTurn.Add([&](int i) {
    std::printf("t=%.2fs frame %lld: turn %d, yaw %.1f degrees\n", ctx.time().time(),
                static_cast<long long>(ctx.time().frameCount()), i,
                spinner.transform().eulerAngles().y);
  });
  spinner.StartRoutine(Announce(ctx, spinner));
  engine::Ref<engine::GameObject> ref(go);
  host.RunUntil([&] { return !ref; }, 600);
  std::printf("spinner destroyed after %lld frames (%.2fs of game time)\n",
              static_cast<long long>(ctx.time().frameCount()), ctx.time().time());
  return 0;
}
