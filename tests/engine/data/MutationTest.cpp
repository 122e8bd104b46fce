// Seeded mutations of scene and prefab files: bytes flipped, fields dropped,
// types swapped, references broken. Every one must load or fail with a
// DataError, leaving nothing behind; none may crash, hang or leak.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/Prefab.h"
#include "engine/data/SceneBuilder.h"
#include "tests/engine/data/TestComponents.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Produces the same mutations for the same seed, so a failing round can be repeated. The seed must
// not be zero: shifting and xoring zero gives zero again, and the sequence would stay there.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : state_(seed) {}

  // An xorshift step: each line feeds the state, already changed by the line before, back into
  // itself, so the order matters.
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Zero is answered without a draw, since the modulo would divide by zero.
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : Next() % n; }

  // Overwrites one to three bytes without changing the length. A position may be drawn twice, and
  // the new byte can be any value, NUL included.
  std::string FlipBytes(std::string text) {
    const std::size_t flips = 1 + Below(3);
    for (std::size_t i = 0; i < flips && !text.empty(); ++i) {
      text[Below(text.size())] = static_cast<char>(Next() & 0xFF);
    }
    return text;
  }

  // Changes one randomly chosen node of the tree.
  void MutateTree(Json& doc) {
    // The pointers lead into doc and hold only until the tree changes, so they are collected anew
    // on each call. The root is among them, so the list isn't empty.
    std::vector<Json*> nodes;
    Collect(doc, nodes);
    Json& node = *nodes[Below(nodes.size())];
    switch (Below(4)) {
      case 0:  // drop a field or a list item
        if (node.is_object() && !node.empty()) {
          auto it = node.begin();
          std::advance(it, static_cast<long>(Below(node.size())));
          node.erase(it.key());
        } else if (node.is_array() && !node.empty()) {
          node.erase(node.begin() + static_cast<long>(Below(node.size())));
        }
        break;
      case 1:  // swap the type
        // The root can be picked too, which replaces the whole document.
        node = Replacement();
        break;
      case 2:  // break a reference or an id
        if (node.is_number_integer()) {
          // Mixes ids the seed files use with zero, a negative, an unused one and one too wide for
          // 32 bits.
          const std::int64_t picks[] = {0, -1, 9999, 1, 2, 3, 4, 7, 10, 1LL << 40};
          node = picks[Below(std::size(picks))];
        } else if (node.is_string()) {
          // "prefabs/m.json" is where the mutated prefab is written, so a prefab can come to
          // contain itself.
          const char* picks[] = {"prefabs/m.json", "prefabs/none.json", "1/2", "7/2",
                                 "10/4",           "../x.json",         "",    "Nothing",
                                 "/abs.json"};
          node = picks[Below(std::size(picks))];
        }
        break;
      default:  // duplicate a sibling key's value under another name
        if (node.is_object()) {
          const char* keys[] = {"$type", "$id",     "id",         "parent",  "prefab", "overrides",
                                "other", "$target", "components", "objects", "active"};
          // Puts a random value under a key the loader knows, adding the key or overwriting it if
          // present.
          node[keys[Below(std::size(keys))]] = Replacement();
        }
        break;
    }
  }

 private:
  // Lists a node before its children, walking down through objects and lists.
  static void Collect(Json& j, std::vector<Json*>& out) {
    out.push_back(&j);
    if (j.is_structured()) {
      for (auto& child : j) Collect(child, out);
    }
  }
  Json Replacement() {
    switch (Below(8)) {
      case 0:
        return nullptr;
      case 1:
        return Next() % 2 == 0;
      case 2:
        // From -5 to 14, so negative numbers, zero and plausible ids all occur.
        return static_cast<int>(Below(20)) - 5;
      case 3:
        return 1.5;
      case 4:
        return "Recorder";
      case 5:
        return Json::array({1, "x", nullptr});
      case 6:
        return Json::object({{"$type", "Counter"}, {"hits", 2}});
      default:
        return Json::object();
    }
  }

  std::uint32_t state_;
};

// Works on a private copy of the test assets, because the test writes its own scene and prefab
// files among them.
class MutationTest : public DataFixture {
 protected:
  MutationTest() {
    ctx.log().SetCapture(false);
    root = fs::temp_directory_path() / ("towline-mutation-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(TestAssets(), root, fs::copy_options::recursive);
    ctx.Get<AssetRegistry>().SetRoot(root);
  }
  ~MutationTest() override { fs::remove_all(root); }

  std::string Read(const std::string& path) {
    std::ifstream in(root / path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Leaves out prototypes, which live in the same world but belong to loaded prefabs rather than
  // to the scene.
  std::size_t SceneObjects() const {
    std::size_t n = 0;
    for (GameObject* r : ctx.RootObjects()) {
      if (r->scene() != kPrototypeScene) ++n;
    }
    return n;
  }

  // Builds one text as a scene, from a document or streamed from the text;
  // false when it failed cleanly.
  bool Try(const std::string& text, bool streamed) {
    // The third argument turns parse errors into a discarded value instead of an exception. For a
    // streamed text doc is just null, which isn't discarded, so the text goes on to the builder
    // unparsed.
    const Json doc = streamed ? Json() : Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return false;
    bool ok = false;
    {
      // The inner block ends batch and builder before the world is cleared below.
      CreationBatch batch(ctx);
      SceneBuilder builder(ctx);
      try {
        if (streamed) {
          builder.BuildText(text, "m.json", nullptr, 1, false);
        } else {
          builder.Build(doc, "m.json", nullptr, 1, false);
        }
        ok = true;
      } catch (const DataError& e) {
        // Only a DataError counts as a clean failure; it must name the file, and the objects built
        // so far must already be gone. Another exception escapes and fails the test.
        EXPECT_NE(std::string(e.what()).find("m.json"), std::string::npos) << e.what();
        EXPECT_EQ(SceneObjects(), 0u) << e.what();
      }
    }
    ctx.DestroyAllImmediate();
    return ok;
  }

  fs::path root;
};

TEST_F(MutationTest, MutatedScenesAndPrefabsLoadOrFailCleanly) {
  // A scene holding every field kind, written out by the engine itself.
  {
    std::string error;
    const Json doc = Json::parse(Read("scenes/first.json"));
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    auto roots = builder.Build(doc, "seed.json", nullptr, 1, false).roots;
    auto& e = roots[0]->AddComponent<Everything>();
    e.peer = &e;
    e.object = roots[2];
    e.sounds = {Sound{1.0f, "a", Ref<Transform>(&roots[0]->transform())}};
    e.onClick.calls.push_back({Ref<Object>(roots[1]->GetComponent<Counter>()), "Hit", Argument(3)});
    e.product = AssetRef<Product>("data/products/gold.json", nullptr);
    e.clip = AssetRef<AudioClip>("audio/horn.wav", nullptr);
    // Written and closed in one statement, so the scene can be read back below. The asset
    // references carry a path without a loaded asset.
    std::ofstream(root / "scenes" / "every.json") << WriteScene(roots).dump(1);
  }
  ctx.DestroyAllImmediate();
  const std::vector<std::string> scenes = {Read("scenes/first.json"), Read("scenes/every.json")};
  const std::vector<std::string> prefabs = {Read("prefabs/crate.json"), Read("prefabs/stack.json")};
  // Stays intact while the prefab below it is mutated. Its override needs id 2 inside the prefab
  // and its reference needs id 4, so damage to either shows up here.
  const std::string usePrefab = R"({"objects": [{"id": 1, "prefab": "prefabs/m.json",
      "overrides": [{"$target": 2, "value": 3}]}, {"components": [{"$type": "Recorder",
      "other": "1/4"}]}]})";

  Mutator m(20261226);
  int loaded = 0;
  int failed = 0;
  for (int i = 0; i < 2000; ++i) {
    // Every third round mutates a prefab, every second one streams the text, so six rounds cover
    // each pairing.
    const bool prefab = i % 3 == 2;
    const auto& seeds = prefab ? prefabs : scenes;
    std::string text = seeds[m.Below(seeds.size())];
    // About a third of the rounds damage raw bytes, which often ends in the parser. The others
    // change one to three nodes and stay well-formed JSON, so they reach the builder.
    if (m.Below(3) == 0) {
      text = m.FlipBytes(text);
    } else {
      Json doc = Json::parse(text);
      for (std::size_t k = 0, n = 1 + m.Below(3); k < n; ++k) m.MutateTree(doc);
      text = doc.dump();
    }
    if (prefab) {
      std::ofstream(root / "prefabs" / "m.json") << text;
      ctx.Get<AssetRegistry>().SetRoot(root);  // forget the last prefab
      text = usePrefab;
    }
    (Try(text, i % 2 == 1) ? loaded : failed) += 1;
  }
  // The mutations must exercise both outcomes.
  EXPECT_GT(loaded, 100);
  // With 2000 rounds, more than half must fail while over 100 still load; otherwise the mutations
  // are too mild or too harsh to test both paths.
  EXPECT_GT(failed, 1000);
}

}  // namespace
}  // namespace engine::test
