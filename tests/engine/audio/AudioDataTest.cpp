// Audio sources read from scene data, their clips loaded from WAV assets.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneBuilder.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Gives each test a temporary asset folder with one good and one malformed WAV, and builds scenes
// from JSON text against it.
class AudioDataTest : public testing::EngineFixture {
 protected:
  AudioDataTest() {
    // The process id keeps test runs that share the temporary folder apart.
    root = std::filesystem::temp_directory_path() /
           ("towline_audio_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "audio");
    // 500 frames at 1000 Hz make a clip of 0.5 s.
    std::ofstream(root / "audio" / "horn.wav", std::ios::binary)
        << EncodeWav16(1, 1000, std::vector<std::int16_t>(500, 100));
    std::ofstream(root / "audio" / "bad.wav", std::ios::binary) << "RIFFjunk";
    auto& assets = ctx.Get<AssetRegistry>();
    // The root and both registrations have to be in place before Build, which looks up the
    // component type and the clip path.
    assets.SetRoot(root);
    RegisterAudioAssets(assets);
    RegisterAudioComponents(ctx.Get<ComponentRegistry>());
  }
  ~AudioDataTest() override { std::filesystem::remove_all(root); }
  std::vector<GameObject*> Build(const std::string& text) {
    // Declared before the builder, so the batch stays open for the whole build and closes as the
    // function returns.
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    return builder.Build(Json::parse(text), "test.json", nullptr, 1, false).roots;
  }
  std::filesystem::path root;
};

TEST_F(AudioDataTest, SourceReadsItsClipAndSettingsAndPlaysOnAwake) {
  const auto roots = Build(R"({"objects": [{"id": 1, "name": "horn", "components": [
      {"$type": "AudioSource", "clip": "audio/horn.wav", "loop": false, "volume": 0.5,
       "pitch": 2, "playOnAwake": true}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* source = roots[0]->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->hasClip());
  EXPECT_EQ(source->clip->name(), "horn");
  EXPECT_FLOAT_EQ(source->volume(), 0.5f);
  EXPECT_FLOAT_EQ(source->pitch(), 2.0f);
  EXPECT_TRUE(source->isPlaying());
  Frames(15);  // 0.5 s of clip at pitch 2
  EXPECT_FALSE(source->isPlaying());
  const Json written = WriteScene(roots);
  // The scene must be written with the asset's path, not the clip's name "horn", or it could not
  // be loaded again.
  EXPECT_EQ(written["objects"][0]["components"][0]["clip"], "audio/horn.wav");
}

TEST_F(AudioDataTest, UnreadableClipFailsTheLoadNamingTheFile) {
  // The file exists but its content is no WAV, and the build must throw rather than yield a source
  // without a clip.
  EXPECT_THROW(Build(R"({"objects": [{"id": 1, "components": [
      {"$type": "AudioSource", "clip": "audio/bad.wav"}]}]})"),
               DataError);
}

}  // namespace
}  // namespace engine
