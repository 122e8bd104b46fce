// Data benchmarks: loading a 5,000-object scene (target < 50 ms), instantiating
// a 200-object prefab (target < 1 ms each), and 10,000 store sets with one
// flush (target < 50 ms). Each runs five times; read the median on a busy
// machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneManager.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The Visit below reads fields of several kinds (numbers, a vector, a string, a reference, a
// list), so loading a Part takes more than one conversion path.
struct Part : Behaviour {
  using Behaviour::Behaviour;
  int id = 0;
  float weight = 1.0f;
  Vector3 offset{0.0f};
  std::string label;
  Ref<Part> next;
  std::vector<int> tags;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    // These names must match the keys MakeDocument writes into each part.
    v.Field("id", id);
    v.Field("weight", weight);
    v.Field("offset", offset);
    v.Field("label", label);
    v.Field("next", next);
    v.Field("tags", tags);
  }
};

// Objects in a tree (each under one of the first tenth), each with a Part
// that refers to the next object's Part.
Json MakeDocument(int count) {
  Json objects = Json::array();
  for (int i = 0; i < count; ++i) {
    // Object i takes the odd id 2i+1 and its Part the even id after it, so no two share one:
    // object 3 gets 7 and its Part 8.
    const int id = 2 * i + 1;
    Json part = {{"$type", "Part"},   {"$id", id + 1},       {"id", i},
                 {"weight", 0.5 * i}, {"offset", {i, 1, 2}}, {"label", "part " + std::to_string(i)},
                 {"tags", {1, 2, 3}}};
    // The next object's Part has id 2(i+1)+2, which is id + 3: object 0 (id 1) points at Part 4.
    // The last object has no successor, so its key is left out.
    if (i + 1 < count) part["next"] = id + 3;
    Json o = {{"id", id},
              {"name", "object " + std::to_string(i)},
              {"transform", {{"position", {i, 0, 0}}, {"rotation", {0, i % 360, 0}}}},
              {"components", {part}}};
    // Integer division puts objects 1 to 10 under object 0 (id 1), 11 to 20 under object 1 (id 3),
    // and so on. A parent therefore precedes its children in the list, and only object 0 is a
    // root.
    if (i > 0) o["parent"] = 2 * ((i - 1) / 10) + 1;
    objects.push_back(std::move(o));
  }
  return Json{{"objects", objects}};
}

// Writes the generated files to a temporary project directory and points a fresh Context at it;
// the directory lasts as long as the object.
class DataWorld {
 public:
  DataWorld() {
    // The process id keeps benchmarks running at the same time in separate directories.
    dir = fs::temp_directory_path() / ("towline-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "prefabs");
    // big.json is the only entry, hence index 0 in LoadSceneNow(0). Each stream is a temporary, so
    // its file is flushed and closed before the next statement.
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/big.json"]})";
    std::ofstream(dir / "scenes" / "big.json") << MakeDocument(5000).dump();
    std::ofstream(dir / "prefabs" / "p200.json") << MakeDocument(200).dump();
    ctx.log().SetStderr(false);
    // The name must equal the "$type" that MakeDocument writes.
    ctx.Get<ComponentRegistry>().Register<Part>("Part");
    ctx.Get<AssetRegistry>().SetRoot(dir);
  }
  ~DataWorld() {
    ctx.DestroyAllImmediate();
    fs::remove_all(dir);
  }
  fs::path dir;
  Context ctx;
};

// Reading, parsing, building and creating a 5,000-object scene into an empty
// world (the previous copy is cleared outside the timing).
void BM_LoadScene5000(benchmark::State& state) {
  // Built before the loop, so generating and writing the files is not timed.
  DataWorld world;
  auto& scenes = world.ctx.Get<SceneManager>();
  for (auto _ : state) {
    state.PauseTiming();
    world.ctx.DestroyAllImmediate();
    state.ResumeTiming();
    if (!scenes.LoadSceneNow(0)) state.SkipWithError("load failed");
  }
  state.counters["objects"] = static_cast<double>(world.ctx.ObjectCount());
  // Rate plus invert turns iterations per second into seconds per iteration: 20 loads in 0.8 s
  // give 0.04.
  state.counters["s_per_load"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_InstantiatePrefab200(benchmark::State& state) {
  DataWorld world;
  Prefab* prefab = world.ctx.Get<AssetRegistry>().Load<Prefab>("prefabs/p200.json");
  if (prefab == nullptr) {
    state.SkipWithError("prefab failed");
    return;
  }
  std::vector<GameObject*> made;
  for (auto _ : state) {
    // A batch of 100 spreads the cost of pausing the timer, so the time column reads per 100
    // instances, not per instance.
    for (int i = 0; i < 100; ++i) made.push_back(Instantiate(*prefab));
    state.PauseTiming();
    for (GameObject* g : made) world.ctx.DestroyImmediate(*g);
    // Clearing keeps the capacity, so later batches of the same size push without reallocating.
    made.clear();
    state.ResumeTiming();
  }
  // The factor 100 brings the figure back to one instance: 10 iterations in 0.5 s are 1,000
  // instances, or 0.0005 s each.
  state.counters["s_per_instantiate"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiatePrefab200)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Store10000SetsAndFlush(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("towline-bench-store-" + std::to_string(::getpid()));
  // Removes anything left under the same name, so the store starts without earlier data.
  fs::remove_all(dir);
  Context ctx;
  ctx.log().SetStderr(false);
  auto& store = ctx.Get<KeyValueStore>();
  store.SetDataDirectory(dir);
  std::vector<std::string> keys;
  // Keys are built up front to keep their formatting out of the timing.
  for (int i = 0; i < 10000; ++i) keys.push_back("key_" + std::to_string(i));
  int round = 0;
  for (auto _ : state) {
    // A new round number changes the int and string values; the floats depend on i alone and
    // repeat.
    ++round;
    for (int i = 0; i < 10000; ++i) {
      // A key keeps its type in every round: 3,334 ints, 3,333 floats and 3,333 strings.
      switch (i % 3) {
        case 0:
          store.SetInt(keys[static_cast<std::size_t>(i)], i + round);
          break;
        case 1:
          store.SetFloat(keys[static_cast<std::size_t>(i)], 0.5f * static_cast<float>(i));
          break;
        default:
          store.SetString(keys[static_cast<std::size_t>(i)], "value " + std::to_string(round));
      }
    }
    if (!store.Flush()) state.SkipWithError("flush failed");
  }
  state.counters["s_per_round"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove_all(dir);
}
BENCHMARK(BM_Store10000SetsAndFlush)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
