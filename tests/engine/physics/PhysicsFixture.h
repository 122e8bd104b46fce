// Shared helpers for the physics tests: one physics step per frame, and a
// behaviour that writes down the trigger calls it gets.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {

using Journal = std::vector<std::string>;

class TriggerLog : public Behaviour {
 public:
  TriggerLog(GameObject& go, Journal& journal) : Behaviour(go), journal_(journal) {}
  void OnTriggerEnter(Collider& other) override {
    // Written before the hook below runs, so the entry stands even when the hook destroys or
    // switches off the other collider. The tag is read here, at the time of the call.
    journal_.push_back(name() + " enter " + other.name() + " " + other.tag());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override {
    journal_.push_back(name() + " exit " + other.name());
  }
  std::function<void(Collider&)> onEnter;

 private:
  // One journal shared by the logs of a test, so entries from different objects keep the order in
  // which the calls came.
  Journal& journal_;
};

class PhysicsFixture : public EngineFixture {
 protected:
  PhysicsFixture() { host.SetFrameTime(0.02); }

  PhysicsWorld& world() { return ctx.Get<PhysicsWorld>(); }

  GameObject& Box(const std::string& name, Vector3 at, Vector3 size = Vector3(1.0f),
                  bool trigger = false, Transform* parent = nullptr) {
    GameObject& go = Make(name, parent);
    go.transform().SetPosition(at);
    auto& box = go.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return go;
  }
  GameObject& Sphere(const std::string& name, Vector3 at, float radius, bool trigger = false) {
    GameObject& go = Make(name);
    go.transform().SetPosition(at);
    auto& s = go.AddComponent<SphereCollider>();
    s.radius = radius;
    s.isTrigger = trigger;
    return go;
  }
  RigidBody& Body(GameObject& go, bool kinematic = true) {
    auto& b = go.AddComponent<RigidBody>();
    // Kinematic by default and then without gravity, so a test can place the object itself;
    // passing false turns gravity on.
    b.isKinematic = kinematic;
    b.useGravity = !kinematic;
    return b;
  }
  TriggerLog& Log(GameObject& go) { return go.AddComponent<TriggerLog>(journal); }
  Journal Take() {
    Journal out = std::move(journal);
    // A moved-from vector may hold anything valid, so clearing it makes sure the next Take sees
    // only newer entries.
    journal.clear();
    return out;
  }

  Journal journal;
};

}  // namespace engine::testing
