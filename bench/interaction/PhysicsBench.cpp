// Trigger detection, ray casts and world teardown in road-sized worlds.
//
// What is measured (wall time throughout; the summary prints the median of
// the repetitions, so run with --benchmark_repetitions=5):
//  - BM_Triggers/N: one physics step of trigger detection (200 of every
//    2,000 colliders move) at 2k, 20k and 200k colliders, the road growing
//    with N so the density stays the same; a near linear cost keeps 20k
//    under 12x and 200k under 150x the 2k step. The 2k run also gives the
//    spread of single steps (p50, p99, worst; targets p99 <= 0.3 ms, worst
//    <= 0.4 ms); the thread-CPU p99 and worst show what a loaded machine
//    adds.
//    Timing starts after some untimed steps, once the movers' first refits
//    are over, so each size measures its steady step.
//  - BM_TriggersBullet/N: Bullet on the same shapes, the way a game would
//    use it: broad phase, then full narrow phase building contact manifolds
//    for every pair. It does more than we do.
//  - BM_TriggersBulletOverlap/N: Bullet doing only what we do: its broad
//    phase and pair cache, then per cached pair an AABB test and our own
//    separating-axis overlap test in a near callback, no manifolds.
//    (Putting its still colliders to sleep, so only movers refresh their
//    boxes, made it slower at 20k and 200k, so they stay awake.) Target:
//    ours at most 0.5x this side.
//  - BM_Rays1000{Nearest,All}: 1,000 taps from a chase camera at 2k
//    colliders (target all hits <= 0.7 ms); Bullet's ray tests for scale
//    (its convex ray test over 1000 m reports a few boxes far from where
//    they stand, hence slightly higher hit counts).
//  - BM_Teardown/N: removing every collider of a world with its pairs
//    recorded, which should cost in proportion to the pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"

#ifdef TOWLINE_WITH_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace {

constexpr int kBaseColliders = 2000;
constexpr int kMovingShare = 10;  // one in ten colliders moves
constexpr float kBaseRoadLength = 400.0f;
constexpr float kRoadWidth = 40.0f;
constexpr int kWarmUpSteps = 30;

using Clock = std::chrono::steady_clock;

// Figures of the runs (ms and counters) keyed by run name: the median of
// the repetitions when there are several, else the one run.
std::map<std::string, std::map<std::string, double>>& Figures() {
  static std::map<std::string, std::map<std::string, double>> figures;
  return figures;
}

double Figure(const std::string& run, const std::string& what = "ms") {
  const auto& f = Figures();
  const auto it = f.find(run);
  if (it == f.end()) return -1.0;
  const auto value = it->second.find(what);
  return value == it->second.end() ? -1.0 : value->second;
}

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (!median && !single) continue;
      auto& f = Figures()[r.run_name.str()];
      f["ms"] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
      for (const auto& [name, counter] : r.counters) f[name] = counter.value;
    }
  }
};

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// One layout for both engines: boxes and spheres along a road, the first
// nine tenths still (every third a trigger), the rest moving triggers.
struct Item {
  bool sphere;
  bool trigger;
  bool moving;
  engine::Vector3 position;
  engine::Vector3 size;  // full size; x = diameter for spheres
  float yaw;
};

struct Layout {
  float length = kBaseRoadLength;
  std::vector<Item> items;
  std::size_t firstMover = 0;

  explicit Layout(int count) {
    length = kBaseRoadLength * static_cast<float>(count) / static_cast<float>(kBaseColliders);
    firstMover = static_cast<std::size_t>(count - count / kMovingShare);
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> along(0.0f, length);
    std::uniform_real_distribution<float> across(-kRoadWidth * 0.5f, kRoadWidth * 0.5f);
    std::uniform_real_distribution<float> extent(0.5f, 2.5f);
    std::uniform_real_distribution<float> turn(0.0f, 90.0f);
    for (int i = 0; i < count; ++i) {
      Item it;
      it.moving = static_cast<std::size_t>(i) >= firstMover;
      it.sphere = i % 4 == 1;
      it.trigger = it.moving || i % 3 == 0;
      it.position = engine::Vector3(across(rng), 0.5f, along(rng));
      it.size = engine::Vector3(extent(rng), extent(rng), extent(rng));
      it.yaw = turn(rng);
      items.push_back(it);
    }
  }
  // Each step every mover advances along the road and sways across it.
  engine::Vector3 MoverPosition(std::size_t index, int step) const {
    const Item& it = items[index];
    const float t = static_cast<float>(step) * 0.02f;
    float z = it.position.z + t * 12.0f;
    while (z > length) z -= length;
    return {it.position.x + std::sin(t * 2.0f + static_cast<float>(index)) * 2.0f, 0.5f, z};
  }
};

struct OurWorld {
  engine::Context ctx;
  Layout layout;
  std::vector<engine::GameObject*> objects;

  explicit OurWorld(int count) : layout(count) {
    ctx.log().SetStderr(false);
    for (const Item& it : layout.items) {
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
        go.AddComponent<engine::RigidBody>().isKinematic = true;
      }
      objects.push_back(&go);
    }
    physics().UpdateTriggers();
  }
  engine::PhysicsWorld& physics() { return ctx.Get<engine::PhysicsWorld>(); }
  void Move(int step) {
    for (std::size_t i = layout.firstMover; i < objects.size(); ++i) {
      objects[i]->transform().SetPosition(layout.MoverPosition(i, step));
    }
  }
};

// The value below which a share `q` of `sorted` lies.
double Quantile(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1,
                         static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

// Runs `body` once per iteration; the single-iteration wall times (ms). The
// thread-CPU p99 and worst show what a loaded machine adds to the wall ones.
template <class F>
std::vector<double> Timed(benchmark::State& state, F&& body) {
  std::vector<double> each;
  std::vector<double> cpu;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    body();
    cpu.push_back(ThreadCpuMs() - c0);
    each.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  if (!cpu.empty()) {
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_p99_ms"] = Quantile(cpu, 0.99);
    state.counters["cpu_worst_ms"] = cpu.back();
  }
  return each;
}

// p50, p99 and the worst of single steps (ms).
void Spread(benchmark::State& state, std::vector<double> each) {
  if (each.empty()) return;
  std::sort(each.begin(), each.end());
  state.counters["p50_ms"] = Quantile(each, 0.5);
  state.counters["p99_ms"] = Quantile(each, 0.99);
  state.counters["worst_ms"] = each.back();
}

void BM_Triggers(benchmark::State& state) {
  OurWorld w(static_cast<int>(state.range(0)));
  int step = 0;
  // The first steps refit every mover's box; the figure is the steady step.
  for (; step < kWarmUpSteps; ++step) {
    w.Move(step + 1);
    w.physics().UpdateTriggers();
  }
  auto each = Timed(state, [&] {
    w.Move(++step);
    w.physics().UpdateTriggers();
  });
  Spread(state, std::move(each));
  state.counters["pairs"] = static_cast<double>(w.physics().ContactCount());
}

void BM_Teardown(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto w = std::make_unique<OurWorld>(count);
    w->Move(1);
    w->physics().UpdateTriggers();
    const double pairs = static_cast<double>(w->physics().ContactCount());
    const auto t0 = Clock::now();
    for (engine::GameObject* go : w->objects) {
      w->ctx.DestroyImmediate(*go->GetComponent<engine::Collider>());
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    state.counters["pairs"] = pairs;
  }
}

#ifdef TOWLINE_WITH_BULLET
// Bullet's objects for a layout: still colliders in group 2 meet only the
// movers (group 1), as still pairs never count in our world either.
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  Layout layout;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  explicit BulletWorld(int count) : layout(count) {
    for (const Item& it : layout.items) {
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
      if (it.moving) {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        obj->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(obj.get(), 1, 1 | 2);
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
  void Move(int step) {
    for (std::size_t i = layout.firstMover; i < objects.size(); ++i) {
      const engine::Vector3 p = layout.MoverPosition(i, step);
      btTransform t = objects[i]->getWorldTransform();
      t.setOrigin(btVector3(p.x, p.y, p.z));
      objects[i]->setWorldTransform(t);
    }
  }
  int ManifoldOverlaps() {
    int n = 0;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      n += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
    }
    return n;
  }
};

// A Bullet object as our world-space shape, so both sides run the same
// separating-axis test per pair and differ only in what leads up to it.
engine::WorldShape ShapeOf(const btCollisionObject& o) {
  const btTransform& t = o.getWorldTransform();
  const btCollisionShape* s = o.getCollisionShape();
  engine::WorldShape shape;
  const btVector3& c = t.getOrigin();
  shape.center = engine::Vector3(c.x(), c.y(), c.z());
  for (int i = 0; i < 3; ++i) {
    const btVector3 axis = t.getBasis().getColumn(i);
    shape.axis[i] = engine::Vector3(axis.x(), axis.y(), axis.z());
  }
  if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    shape.sphere = true;
    shape.radius = static_cast<const btSphereShape*>(s)->getRadius();
    shape.half = engine::Vector3(shape.radius);
    return shape;
  }
  const btVector3 half = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
  shape.half = engine::Vector3(half.x(), half.y(), half.z());
  return shape;
}

int gBulletOverlaps = 0;

void OverlapNearCallback(btBroadphasePair& pair, btCollisionDispatcher&, const btDispatcherInfo&) {
  const btBroadphaseProxy& p0 = *pair.m_pProxy0;
  const btBroadphaseProxy& p1 = *pair.m_pProxy1;
  if (!TestAabbAgainstAabb2(p0.m_aabbMin, p0.m_aabbMax, p1.m_aabbMin, p1.m_aabbMax)) return;
  const auto& a = *static_cast<const btCollisionObject*>(p0.m_clientObject);
  const auto& b = *static_cast<const btCollisionObject*>(p1.m_clientObject);
  if (engine::ShapesOverlap(ShapeOf(a), ShapeOf(b))) ++gBulletOverlaps;
}

void BM_TriggersBullet(benchmark::State& state) {
  BulletWorld w(static_cast<int>(state.range(0)));
  int step = 0;
  int pairs = 0;
  Timed(state, [&] {
    w.Move(++step);
    w.world.performDiscreteCollisionDetection();
    pairs = w.ManifoldOverlaps();
    benchmark::DoNotOptimize(pairs);
  });
  state.counters["pairs"] = pairs;
}

void BM_TriggersBulletOverlap(benchmark::State& state) {
  BulletWorld w(static_cast<int>(state.range(0)));
  w.dispatcher.setNearCallback(OverlapNearCallback);
  int step = 0;
  Timed(state, [&] {
    w.Move(++step);
    gBulletOverlaps = 0;
    w.world.performDiscreteCollisionDetection();
    benchmark::DoNotOptimize(gBulletOverlaps);
  });
  state.counters["pairs"] = gBulletOverlaps;
}
#endif

// Taps seen from a chase camera: from above and behind, down the road.
std::vector<engine::Ray> TapRays() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> along(0.0f, kBaseRoadLength);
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
  OurWorld w(kBaseColliders);
  const auto rays = TapRays();
  w.physics().SyncTransforms();
  std::size_t hits = 0;
  Timed(state, [&] {
    hits = 0;
    for (const auto& r : rays) {
      if constexpr (All) {
        hits += w.physics().RaycastAll(r, 1000.0f).size();
      } else {
        hits += w.physics().Raycast(r, 1000.0f) ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
  });
  state.counters["hits"] = static_cast<double>(hits);
}
void BM_Rays1000Nearest(benchmark::State& state) { Rays<false>(state); }
void BM_Rays1000All(benchmark::State& state) { Rays<true>(state); }

#ifdef TOWLINE_WITH_BULLET
template <bool All>
void BulletRays(benchmark::State& state) {
  BulletWorld w(kBaseColliders);
  const auto rays = TapRays();
  std::size_t hits = 0;
  Timed(state, [&] {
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
#endif

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_Triggers)->Apply(Sizes);
#ifdef TOWLINE_WITH_BULLET
BENCHMARK(BM_TriggersBullet)->Apply(Sizes);
BENCHMARK(BM_TriggersBulletOverlap)->Apply(Sizes);
#endif
BENCHMARK(BM_Rays1000Nearest)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Rays1000All)->Unit(benchmark::kMicrosecond)->UseRealTime();
#ifdef TOWLINE_WITH_BULLET
BENCHMARK(BM_BulletRays1000Nearest)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BulletRays1000All)->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif
BENCHMARK(BM_Teardown)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void Summary() {
  std::printf("\nMedians of the repetitions, wall time in ms\n");
  const double base = Figure("BM_Triggers/2000/real_time");
  for (const int n : {2000, 20000, 200000}) {
    const std::string arg = "/" + std::to_string(n) + "/real_time";
    const double ours = Figure("BM_Triggers" + arg);
    if (ours < 0.0) continue;
    std::printf("triggers %6d colliders: %.4f ms/step, %.2fx the 2k step (target %s)\n", n, ours,
                ours / base, n == 20000 ? "<= 12x" : (n == 200000 ? "<= 150x" : "-"));
    const double bullet = Figure("BM_TriggersBullet" + arg);
    const double overlap = Figure("BM_TriggersBulletOverlap" + arg);
    if (bullet > 0.0 && overlap > 0.0) {
      std::printf(
          "  bullet with manifolds %.4f ms (ours %.3fx); overlap only %.4f ms (ours "
          "%.3fx, target <= 0.5x)\n",
          bullet, ours / bullet, overlap, ours / overlap);
    }
  }
  const std::string step = "BM_Triggers/2000/real_time";
  std::printf(
      "2k single steps: p50 %.4f, p99 %.4f (target <= 0.3), worst %.4f (target <= 0.4); "
      "in thread CPU time p99 %.4f, worst %.4f\n",
      Figure(step, "p50_ms"), Figure(step, "p99_ms"), Figure(step, "worst_ms"),
      Figure(step, "cpu_p99_ms"), Figure(step, "cpu_worst_ms"));
  const double nearest = Figure("BM_Rays1000Nearest/real_time");
  const double all = Figure("BM_Rays1000All/real_time");
  std::printf("1000 ray casts: nearest %.4f ms (target < 1), all hits %.4f ms (target <= 0.7)\n",
              nearest, all);
  const double bulletNearest = Figure("BM_BulletRays1000Nearest/real_time");
  const double bulletAll = Figure("BM_BulletRays1000All/real_time");
  if (bulletNearest > 0.0 && bulletAll > 0.0) {
    std::printf("  bullet rays: nearest %.4f ms (ours %.3fx), all hits %.4f ms (ours %.3fx)\n",
                bulletNearest, nearest / bulletNearest, bulletAll, all / bulletAll);
  }
  for (const int n : {2000, 20000, 200000}) {
    const std::string run = "BM_Teardown/" + std::to_string(n) + "/iterations:1/manual_time";
    const double t = Figure(run);
    if (t >= 0.0) {
      std::printf("teardown %6d colliders: %.3f ms (%.0f pairs)\n", n, t, Figure(run, "pairs"));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Summary();
  return 0;
}
