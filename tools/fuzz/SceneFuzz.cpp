// libFuzzer target: any bytes as a scene file, built from the text and from a
// parsed document. A load either succeeds or fails with a DataError; nothing
// it made may be left behind when it fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneBuilder.h"

namespace {

struct Node : engine::Behaviour {
  using Behaviour::Behaviour;
  int count = 0;
  float speed = 0.0f;
  std::string label;
  engine::Vector3 offset{0.0f};
  engine::Color color;
  std::vector<int> numbers;
  engine::Ref<Node> next;
  engine::Ref<engine::GameObject> object;
  std::vector<engine::Ref<engine::Transform>> points;
  engine::EventList onEvent;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("offset", offset);
    v.Field("color", color);
    v.Field("numbers", numbers);
    v.Field("next", next);
    v.Field("object", object);
    v.Field("points", points);
    v.Field("onEvent", onEvent);
  }
};

void BuildOnce(engine::Context& ctx, std::string_view text, bool streamed) {
  {
    engine::CreationBatch batch(ctx);
    engine::SceneBuilder builder(ctx);
    try {
      if (streamed) {
        builder.BuildText(text, "fuzz.json", nullptr, 1, false);
      } else {
        const engine::Json doc = engine::Json::parse(text, nullptr, false);
        if (doc.is_discarded()) return;
        builder.Build(doc, "fuzz.json", nullptr, 1, false);
      }
    } catch (const engine::DataError&) {
      if (ctx.ObjectCount() != 0) std::abort();
    }
  }
  ctx.DestroyAllImmediate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  ctx.Get<engine::ComponentRegistry>().Register<Node>("Node");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  BuildOnce(ctx, text, true);
  BuildOnce(ctx, text, false);
  return 0;
}
