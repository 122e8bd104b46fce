// libFuzzer target: any bytes as a remote settings document, applied over a
// default one. A document is all or nothing: accepted, it replaces the
// current one and holds only finite numbers; rejected, the current document
// stays exactly as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/RemoteSettings.h"
#include "tools/fuzz/FuzzSeeds.h"

namespace {

// One field of each plain kind a mapping can fill, so a single document reaches the conversions
// for all of them.
struct Leaf : engine::ServerObject {
  bool on = false;
  int count = 0;
  std::uint8_t small = 0;
  std::int64_t big = 0;
  std::uint64_t huge = 0;
  float speed = 0.0f;
  double exact = 0.0;
  std::string name;
  std::vector<float> speeds;
  void AddMappings(engine::ServerObjectMappings& m) override {
    m.Map("on", on);
    m.Map("count", count);
    m.Map("small", small);
    m.Map("big", big);
    m.Map("huge", huge);
    m.Map("speed", speed);
    m.Map("exact", exact);
    m.Map("name", name);
    m.Map("speeds", speeds);
  }
  // Only the floating-point fields can hold infinity or NaN, so the integers need no test.
  bool Finite() const {
    for (float s : speeds) {
      if (!std::isfinite(s)) return false;
    }
    return std::isfinite(speed) && std::isfinite(exact);
  }
};

// Nodes hold nodes, so a document may nest as deep as its text does.
struct Node : engine::ServerObject {
  Leaf leaf;
  std::vector<Node> nodes;
  void AddMappings(engine::ServerObjectMappings& m) override {
    m.Map("leaf", leaf);
    m.Map("nodes", nodes);
  }
  // Recurses as deep as the accepted document nests, children before the node's own leaf.
  bool Finite() const {
    for (const Node& n : nodes) {
      if (!n.Finite()) return false;
    }
    return leaf.Finite();
  }
};

struct FuzzSettings : engine::SettingsDocument {
  Node root;
  std::vector<std::vector<int>> grid;
  void AddMappings(engine::ServerObjectMappings& m) override {
    // The base class maps its own fields here; without this call they would not be part of the
    // document.
    SettingsDocument::AddMappings(m);
    m.Map("root", root);
    m.Map("grid", grid);
  }
};

// A whole document with `depth` nodes inside each other. Depth 2 opens two nodes, leaves the inner
// "nodes" list empty and closes both.
std::string NestedNodes(int depth) {
  return R"({"version": 2, "grid": [], "root": )" +
         fuzz::Nest(R"({"leaf": {"speeds": []}, "nodes": [)", "", "]}", depth) + "}";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::WriteSeeds(
      *argc, *argv,
      {
          {"deep-nodes-100", NestedNodes(100)},
          {"deep-nodes", NestedNodes(2000)},
          {"deep-wrong-type", R"({"version": )" + fuzz::Nest("[", "", "]", 20000) + "}"},
          {"deep-grid",
           R"({"version": 1, "root": {"leaf": {"speeds": []}, "nodes": []}, "grid": )" +
               fuzz::Nest("[", "", "]", 20000) + "}"},
      });
  return 0;
}

// Each input gets its own Context, so the counters tested below start afresh and one input cannot
// affect the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  auto& settings = ctx.Get<engine::RemoteSettings>();
  settings.factory().Register<FuzzSettings>("FuzzSettings");
  settings.SetDefaultDocument(std::make_unique<FuzzSettings>());
  // Taken before the input is applied, to compare with after a rejection.
  const nlohmann::json before = settings.GetSettings()->ToJson();

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (settings.ApplyRemote(text, "fuzz")) {
    const auto* doc = settings.GetSettings<FuzzSettings>();
    // Two replacements: the default document set above, then the accepted one.
    if (doc == nullptr || settings.replacements() != 2 || !doc->root.Finite()) std::abort();
    return 0;
  }
  // A refusal has to be counted once and leave the document's JSON equal to the earlier copy.
  if (settings.rejections() != 1 || settings.GetSettings()->ToJson() != before) std::abort();
  return 0;
}
