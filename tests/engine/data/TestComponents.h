// Components and data assets covering every field kind, for the data tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {

// Has a name table in EnumNames below, while Flags has none in this header, so the two cover an
// enum with names and one without.
enum class Mode { Off = 0, Slow = 1, Fast = 2 };
// Every nonzero value is a single bit, so A together with C is 5, which equals none of the
// enumerators. Being a scoped enum, it has no built-in | operator.
enum class Flags : unsigned { None = 0, A = 1, B = 2, C = 4 };

}  // namespace engine::test

template <>
struct engine::EnumNames<engine::test::Mode> {
  static constexpr EnumName<test::Mode> values[] = {
      {test::Mode::Off, "Off"}, {test::Mode::Slow, "Slow"}, {test::Mode::Fast, "Fast"}};
};

namespace engine::test {

using Journal = std::vector<std::string>;

// A record embedded in a component, holding a reference of its own.
struct Sound {
  float volume = 1.0f;
  std::string clip;
  Ref<Transform> at;
  template <class V>
  void Visit(V& v) {
    // The string is the name the visitor sees, separate from the C++ member, so renaming one does
    // not rename the other.
    v.Field("volume", volume);
    v.Field("clip", clip);
    v.Field("at", at);
  }
  // Compares the float exactly: a volume that comes back even slightly changed from a round trip
  // makes the records unequal.
  bool operator==(const Sound& o) const {
    return volume == o.volume && clip == o.clip && at == o.at;
  }
};

class Product : public DataAsset {
 public:
  using DataAsset::DataAsset;
  int _price = 0;
  std::string title;
  // Refers to the class being defined, so products can chain to one another. AssetRef has to
  // accept Product while it is still an incomplete type.
  AssetRef<Product> upgrade;
  template <class V>
  void Visit(V& v) {
    DataAsset::Visit(v);
    v.Field("_price", _price);
    v.Field("title", title);
    v.Field("upgrade", upgrade);
  }
};

// Visit is a template and so cannot be virtual: a visitor handed a Skin through a Product
// reference would miss tint. The concrete type has to be known at the call.
class Skin : public Product {
 public:
  using Product::Product;
  Color tint;
  template <class V>
  void Visit(V& v) {
    Product::Visit(v);
    v.Field("tint", tint);
  }
};

// Every field kind.
class Everything : public Behaviour {
 public:
  using Behaviour::Behaviour;
  bool flag = false;
  int count = 0;
  std::uint8_t small = 0;
  std::int64_t big = 0;
  float speed = 0.0f;
  double precise = 0.0;
  std::string label;
  std::optional<std::string> nickname;
  // Holds a value from the start, unlike nickname, so both default states of an optional are
  // covered.
  std::optional<int> rank{4};
  Mode mode = Mode::Off;
  SceneIndex scene;
  Flags flags = Flags::None;
  Vector2 v2{0.0f};
  Vector3 v3{0.0f};
  Vector4 v4{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Color color;
  std::vector<int> numbers;
  // Elements of vector<bool> are proxies, not bool objects, so visitor code that binds a bool& to
  // an element does not work here.
  std::vector<bool> switches;
  std::vector<std::string> names;
  Sound sound;
  std::vector<Sound> sounds;
  Ref<GameObject> object;
  Ref<Transform> transformRef;
  Ref<Everything> peer;
  std::vector<Ref<GameObject>> objects;
  AssetRef<Product> product;
  AssetRef<AudioClip> clip;
  AssetRef<Prefab> prefab;
  EventList onClick;

  template <class V>
  void Visit(V& v) {
    // The base's fields come first and would be lost without this call. A new member also needs
    // its own Field line below, or visitors will not see it.
    Behaviour::Visit(v);
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("small", small);
    v.Field("big", big);
    v.Field("speed", speed);
    v.Field("precise", precise);
    v.Field("label", label);
    v.Field("nickname", nickname);
    v.Field("rank", rank);
    v.Field("mode", mode);
    v.Field("scene", scene);
    v.Field("flags", flags);
    v.Field("v2", v2);
    v.Field("v3", v3);
    v.Field("v4", v4);
    v.Field("rotation", rotation);
    v.Field("color", color);
    v.Field("numbers", numbers);
    v.Field("switches", switches);
    v.Field("names", names);
    v.Field("sound", sound);
    v.Field("sounds", sounds);
    v.Field("object", object);
    v.Field("transformRef", transformRef);
    v.Field("peer", peer);
    v.Field("objects", objects);
    v.Field("product", product);
    v.Field("clip", clip);
    v.Field("prefab", prefab);
    v.Field("onClick", onClick);
  }
};

// Writes its lifecycle calls, and what it saw of its fields at creation.
class Recorder : public Behaviour {
 public:
  explicit Recorder(GameObject& go) : Behaviour(go) {}
  int value = 0;
  Ref<Recorder> other;
  Journal* journal = nullptr;  // set by the test through Journal()

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("value", value);
    v.Field("other", other);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  // Returns a reference to the pointer, so callers can assign through it. Each thread has its own
  // sink, null until set.
  static Journal*& Sink() {
    static thread_local Journal* sink = nullptr;
    return sink;
  }

 private:
  // Appends one entry, or does nothing while the sink is null. A Recorder named "a" with value 3
  // whose other is named "b" writes "a:Awake(3->b)"; with other unresolved it writes "a:Awake(3)".
  void Note(const char* call) {
    if (Journal* j = Sink()) {
      std::string seen = std::to_string(value);
      if (Recorder* o = other.Get()) seen += "->" + o->name();
      j->push_back(name() + ":" + call + "(" + seen + ")");
    }
  }
};

class Counter : public Behaviour {
 public:
  using Behaviour::Behaviour;
  int hits = 0;
  // Left out of Visit, so visitors do not see it; the "Hit" operation below sets it.
  int last = 0;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("hits", hits);
  }
};

// A record that may be absent, with a reference inside.
class MaybeSound : public Behaviour {
 public:
  using Behaviour::Behaviour;
  std::optional<Sound> sound;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("sound", sound);
  }
};

inline void RegisterTestTypes(Context& ctx) {
  auto& c = ctx.Get<ComponentRegistry>();
  c.Register<MaybeSound>("MaybeSound");
  c.Register<Everything>("Everything");
  c.Register<Recorder>("Recorder");
  c.Register<Counter>("Counter");
  auto& a = ctx.Get<AssetRegistry>();
  a.RegisterType<Product>("Product");
  a.RegisterType<Skin>("Skin");
  // Each call counts, but last changes only when the argument holds an int: a call with 7 and then
  // one without an int leave hits at 2 and last at 7.
  ctx.Get<Operations>().Register<Counter>("Hit", [](Counter& k, const Argument& arg) {
    ++k.hits;
    if (const int* i = std::get_if<int>(&arg)) k.last = *i;
  });
}

// The data tests' own asset root.
inline std::filesystem::path TestAssets() {
  // The environment variable wins over the compiled-in path. Set but empty still counts as set,
  // and gives a path relative to the working directory.
  const char* source = std::getenv("TOWLINE_SOURCE_DIR");
  const std::filesystem::path base = source != nullptr ? source : TOWLINE_TEST_SOURCE_DIR;
  return base / "tests" / "engine" / "data" / "assets";
}

class DataFixture : public testing::EngineFixture {
 protected:
  DataFixture() {
    RegisterTestTypes(ctx);
    ctx.Get<AssetRegistry>().SetRoot(TestAssets());
    Recorder::Sink() = &journal;
  }
  // Runs before journal and the base fixture are destroyed, so lifecycle calls made during the
  // base's teardown find a null sink instead of a dead vector.
  ~DataFixture() override { Recorder::Sink() = nullptr; }

  Journal journal;
};

}  // namespace engine::test
