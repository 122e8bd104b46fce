// Trigger detection and ray casts in a road-sized world of 2,000 colliders.
// Targets: trigger detection under 0.3 ms a step, and no slower than
// Bullet's broad and narrow phase doing the same overlap detection on the
// same shapes; 1,000 ray casts under 1 ms. The closing lines print the
// figures and the ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"

#ifdef TOWLINE_WITH_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace {

constexpr int kColliders = 2000;
constexpr int kMoving = 200;
constexpr float kRoadLength = 400.0f;
constexpr float kRoadWidth = 40.0f;

// Milliseconds per iteration of each benchmark, for the closing summary.
std::map<std::string, double>& Figures() {
  static std::map<std::string, double> figures;
  return figures;
}

// One layout for both engines: boxes and spheres along a road, the first
// 1,800 still (every third a trigger), the last 200 moving triggers.
struct Item {
  bool sphere;
  bool trigger;
  bool moving;
  engine::Vector3 position;
  engine::Vector3 size;  // full size; x = diameter for spheres
  float yaw;
};

std::vector<Item> Layout() {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> along(0.0f, kRoadLength);
  std::uniform_real_distribution<float> across(-kRoadWidth * 0.5f, kRoadWidth * 0.5f);
  std::uniform_real_distribution<float> extent(0.5f, 2.5f);
  std::uniform_real_distribution<float> turn(0.0f, 90.0f);
  std::vector<Item> items;
  for (int i = 0; i < kColliders; ++i) {
    Item it;
    it.moving = i >= kColliders - kMoving;
    it.sphere = i % 4 == 1;
    it.trigger = it.moving || i % 3 == 0;
    it.position = engine::Vector3(across(rng), 0.5f, along(rng));
    it.size = engine::Vector3(extent(rng), extent(rng), extent(rng));
    it.yaw = turn(rng);
    items.push_back(it);
  }
  return items;
}

// Each step every mover advances along the road and sways across it.
engine::Vector3 MoverPosition(const Item& it, int index, int step) {
  const float t = static_cast<float>(step) * 0.02f;
  float z = it.position.z + t * 12.0f;
  while (z > kRoadLength) z -= kRoadLength;
  return {it.position.x + std::sin(t * 2.0f + static_cast<float>(index)) * 2.0f, 0.5f, z};
}

struct OurWorld {
  engine::Context ctx;
  std::vector<engine::GameObject*> movers;
  std::vector<const Item*> moverItems;

  OurWorld() {
    ctx.log().SetStderr(false);
    const auto items = Layout();
    static std::vector<Item> kept;
    kept = items;
    for (const Item& it : kept) {
      engine::GameObject& go = ctx.CreateObject("c");
      go.transform().SetPosition(it.position);
      go.transform().SetEulerAngles(engine::Vector3(0.0f, it.yaw, 0.0f));
      if (it.sphere) {
        auto& s = go.AddComponent<engine::SphereCollider>();
        s.radius = it.size.x * 0.5f;
        s.isTrigger = it.trigger;
      } else {
        auto& b = go.AddComponent<engine::BoxCollider>();
        b.size = it.size;
        b.isTrigger = it.trigger;
      }
      if (it.moving) {
        auto& body = go.AddComponent<engine::RigidBody>();
        body.isKinematic = true;
        movers.push_back(&go);
        moverItems.push_back(&it);
      }
    }
    ctx.Get<engine::PhysicsWorld>().UpdateTriggers();
  }
  void Move(int step) {
    for (std::size_t i = 0; i < movers.size(); ++i) {
      movers[i]->transform().SetPosition(MoverPosition(*moverItems[i], static_cast<int>(i), step));
    }
  }
};

template <class F>
void Timed(benchmark::State& state, const std::string& name, double perIteration, F&& body) {
  const auto start = std::chrono::steady_clock::now();
  std::int64_t n = 0;
  for (auto _ : state) {
    body();
    ++n;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (n > 0) Figures()[name] = ms / static_cast<double>(n) / perIteration;
}

void BM_TriggersOurs(benchmark::State& state) {
  OurWorld w;
  auto& physics = w.ctx.Get<engine::PhysicsWorld>();
  int step = 0;
  Timed(state, "triggers_ours", 1.0, [&] {
    w.Move(++step);
    physics.UpdateTriggers();
  });
  state.counters["pairs"] = static_cast<double>(physics.ContactCount());
}
BENCHMARK(BM_TriggersOurs)->Unit(benchmark::kMicrosecond);

#ifdef TOWLINE_WITH_BULLET
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> movers;
  std::vector<Item> items = Layout();

  BulletWorld() {
    for (const Item& it : items) {
      if (it.sphere) {
        shapes.push_back(std::make_unique<btSphereShape>(it.size.x * 0.5f));
      } else {
        shapes.push_back(std::make_unique<btBoxShape>(
            btVector3(it.size.x * 0.5f, it.size.y * 0.5f, it.size.z * 0.5f)));
      }
      auto obj = std::make_unique<btCollisionObject>();
      obj->setCollisionShape(shapes.back().get());
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(it.position.x, it.position.y, it.position.z));
      // The very rotation our transforms use, so both hold the same shapes.
      const engine::Quaternion q = engine::math::Euler(0.0f, it.yaw, 0.0f);
      t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
      obj->setWorldTransform(t);
      if (it.trigger) {
        obj->setCollisionFlags(obj->getCollisionFlags() |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
      }
      // Still colliders never pair with each other, as in our world.
      if (it.moving) {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        obj->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(obj.get(), 1, 1 | 2);
        movers.push_back(obj.get());
      } else {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(obj.get(), 2, 1);
      }
      objects.push_back(std::move(obj));
    }
    world.performDiscreteCollisionDetection();
  }
  ~BulletWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  int Overlaps() {
    int n = 0;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      n += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
    }
    return n;
  }
};

void BM_TriggersBullet(benchmark::State& state) {
  BulletWorld w;
  const std::size_t firstMover = w.items.size() - w.movers.size();
  int step = 0;
  int pairs = 0;
  Timed(state, "triggers_bullet", 1.0, [&] {
    ++step;
    for (std::size_t i = 0; i < w.movers.size(); ++i) {
      const Item& it = w.items[firstMover + i];
      const engine::Vector3 p = MoverPosition(it, static_cast<int>(i), step);
      btTransform t = w.movers[i]->getWorldTransform();
      t.setOrigin(btVector3(p.x, p.y, p.z));
      w.movers[i]->setWorldTransform(t);
    }
    w.world.performDiscreteCollisionDetection();
    pairs = w.Overlaps();
    benchmark::DoNotOptimize(pairs);
  });
  state.counters["pairs"] = pairs;
}
BENCHMARK(BM_TriggersBullet)->Unit(benchmark::kMicrosecond);
#endif

// Taps seen from a chase camera: from above and behind, down the road.
std::vector<engine::Ray> TapRays() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> along(0.0f, kRoadLength);
  std::uniform_real_distribution<float> across(-kRoadWidth * 0.5f, kRoadWidth * 0.5f);
  std::vector<engine::Ray> rays;
  for (int i = 0; i < 1000; ++i) {
    const engine::Vector3 from(across(rng) * 0.2f, 12.0f, along(rng) - 10.0f);
    const engine::Vector3 to(across(rng), 0.0f, from.z + 15.0f + along(rng) * 0.05f);
    rays.emplace_back(from, to - from);
  }
  return rays;
}

template <bool All>
void Rays(benchmark::State& state) {
  OurWorld w;
  auto& physics = w.ctx.Get<engine::PhysicsWorld>();
  const auto rays = TapRays();
  physics.SyncTransforms();
  std::size_t hits = 0;
  Timed(state, All ? "rays_all" : "rays_nearest", 1.0, [&] {
    hits = 0;
    for (const auto& r : rays) {
      if constexpr (All) {
        hits += physics.RaycastAll(r, 1000.0f).size();
      } else {
        hits += physics.Raycast(r, 1000.0f) ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
  });
  state.counters["hits"] = static_cast<double>(hits);
}
void BM_Rays1000Nearest(benchmark::State& state) { Rays<false>(state); }
void BM_Rays1000All(benchmark::State& state) { Rays<true>(state); }
BENCHMARK(BM_Rays1000Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rays1000All)->Unit(benchmark::kMicrosecond);

#ifdef TOWLINE_WITH_BULLET
// The same rays through Bullet's collision world, for scale. (Over 1000 m
// Bullet's convex ray test reports a few boxes hit far from where they
// stand, hence its slightly higher hit counts.)
template <bool All>
void BulletRays(benchmark::State& state) {
  BulletWorld w;
  const auto rays = TapRays();
  std::size_t hits = 0;
  Timed(state, All ? "rays_all_bullet" : "rays_nearest_bullet", 1.0, [&] {
    hits = 0;
    for (const auto& r : rays) {
      const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
      const engine::Vector3 end = r.GetPoint(1000.0f);
      const btVector3 to(end.x, end.y, end.z);
      if constexpr (All) {
        btCollisionWorld::AllHitsRayResultCallback cb(from, to);
        w.world.rayTest(from, to, cb);
        hits += static_cast<std::size_t>(cb.m_collisionObjects.size());
      } else {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.world.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
  });
  state.counters["hits"] = static_cast<double>(hits);
}
void BM_BulletRays1000Nearest(benchmark::State& state) { BulletRays<false>(state); }
void BM_BulletRays1000All(benchmark::State& state) { BulletRays<true>(state); }
BENCHMARK(BM_BulletRays1000Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRays1000All)->Unit(benchmark::kMicrosecond);
#endif

void Summary() {
  auto& f = Figures();
  auto get = [&](const char* k) { return f.count(k) ? f[k] : -1.0; };
  const double ours = get("triggers_ours");
  const double bullet = get("triggers_bullet");
  std::printf("\ntrigger detection, 2000 colliders (200 moving): %.4f ms/step (target < 0.3)\n",
              ours);
  if (bullet > 0.0) {
    std::printf("bullet broad+narrow phase, same shapes:        %.4f ms/step\n", bullet);
    std::printf("ratio ours/bullet: %.3f (target <= 1)\n", ours / bullet);
  } else {
    std::printf("bullet not built: no ratio\n");
  }
  std::printf("1000 ray casts, nearest: %.4f ms (target < 1), ratio to target %.3f\n",
              get("rays_nearest"), get("rays_nearest") / 1.0);
  std::printf("1000 ray casts, all hits: %.4f ms (target < 1), ratio to target %.3f\n",
              get("rays_all"), get("rays_all") / 1.0);
  std::printf("trigger step ratio to target: %.3f\n", ours / 0.3);
  if (get("rays_nearest_bullet") > 0.0) {
    std::printf("bullet rays, nearest: %.4f ms (ours/bullet %.3f); all hits: %.4f ms (%.3f)\n",
                get("rays_nearest_bullet"), get("rays_nearest") / get("rays_nearest_bullet"),
                get("rays_all_bullet"), get("rays_all") / get("rays_all_bullet"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary();
  return 0;
}
