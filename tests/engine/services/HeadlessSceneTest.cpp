// A headless scene using the media and services layers together: a clip's
// event asks for a rewarded video, whose result comes frames later, while a
// bad remote settings document is turned away and the default stays.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/services/Services.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

struct Tuning : ServerObject {
  int reward = 0;
  std::vector<int> bonuses;
  void AddMappings(ServerObjectMappings& m) override {
    m.Map("reward", reward);
    m.Map("bonuses", bonuses);
  }
};
struct SceneSettings : SettingsDocument {
  Tuning tuning;
  void AddMappings(ServerObjectMappings& m) override {
    // Adding the base mappings first keeps the fields of SettingsDocument in the document next to
    // tuning.
    SettingsDocument::AddMappings(m);
    m.Map("tuning", tuning);
  }
};

class SceneServer : public ServerInterface {
 public:
  using ServerInterface::ServerInterface;
  void RegisterServerObjects(ServerObjectFactory& f) override { f.Register<SceneSettings>("game"); }
};

class SceneSettingsInterface : public GameSettingsInterface {
 public:
  using GameSettingsInterface::GameSettingsInterface;
  // Builds a new document and hands its ownership to the caller. The reward of 50 here is what
  // Offer must bank in the end.
  std::unique_ptr<SettingsDocument> GetGameSettings() override {
    SettingsAsset asset;
    std::string error;
    asset.LoadText(R"({"tuning": {"reward": 50, "bonuses": [1, 2]}})", error);
    return asset.Build<SceneSettings>(error);
  }
};

// Asks for a video when its clip says so and banks the reward it reads from
// the settings when the video finishes.
class Offer : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // The callback captures this, so the Offer has to exist until the video result comes. The reward
  // is read from the settings at that moment, not at the request, so a document that arrived in
  // between would decide the amount.
  void Ask() {
    askedFrame = Ctx().time().frameCount();
    Ctx().Get<Ads>().ShowRewardedVideo(
        "reward_scene",
        [this](VideoResult r) {
          resultFrame = Ctx().time().frameCount();
          if (r == VideoResult::Finished) {
            money += Ctx().Get<RemoteSettings>().GetSettings<SceneSettings>()->tuning.reward;
          }
          // Stands outside the check on the result, so the chime plays for every outcome. The
          // AudioSource is looked up now and must sit on the same object.
          GetComponent<AudioSource>()->PlayOneShot(chime);
        },
        this);
  }
  AudioClipRef chime;
  std::int64_t askedFrame = -1;
  std::int64_t resultFrame = -1;
  int money = 0;
};

class HeadlessSceneTest : public testing::EngineFixture {
 protected:
  HeadlessSceneTest() {
    remote = (std::filesystem::temp_directory_path() /
              ("towline_scene_remote_" + std::to_string(::getpid()) + ".json"))
                 .string();
    // The text in reward is enough to refuse the whole document, although the empty bonuses list
    // is valid by itself. The temporary stream closes at the end of the statement, so the text is
    // on disk before anything reads it.
    std::ofstream(remote) << R"({"tuning": {"reward": "lots", "bonuses": []}})";
  }
  ~HeadlessSceneTest() override { std::filesystem::remove(remote); }
  std::string remote;
};

TEST_F(HeadlessSceneTest, ClipEventAdResultAndRejectedRemoteDocument) {
  ServiceOptions options;
  std::string error;
  // At 60 frames a second the delay of 0.1 s is 6 frames, so the bad document is due well before
  // the video result at frame 17.
  ASSERT_TRUE(ParseServiceOptions(
      {"--ads", "finished", "--remote-settings", remote, "--remote-settings-delay", "0.1"}, options,
      error))
      << error;
  ApplyServiceOptions(ctx, options);

  GameObject& sdk = Make("sdk");
  // The document type has to be registered before the remote text is applied, or it would be
  // refused as unregistered instead of for its content.
  sdk.AddComponent<SceneServer>();
  sdk.AddComponent<SceneSettingsInterface>();

  ctx.Get<Operations>().Register<Offer>("AskForVideo", [](Offer& o, const Argument&) { o.Ask(); });
  GameObject& kiosk = Make("kiosk");
  auto& offer = kiosk.AddComponent<Offer>();
  auto& speaker = kiosk.AddComponent<AudioSource>();
  // 250 samples at 1000 a second last 0.25 s, about 15 frames, so a chime started at frame 17 is
  // over well before frame 60.
  offer.chime = std::make_shared<AudioClip>("chime", 1, 1000, std::vector<float>(250, 0.1f));
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "pitch";
  clip->length = 0.5f;
  AnimationEvent ask;
  // 0.25 s at 60 frames a second is frame 15, the value expected in askedFrame. The function name
  // below must match the registered operation.
  ask.time = 0.25f;
  ask.functionName = "AskForVideo";
  clip->events = {ask};
  auto& anim = kiosk.AddComponent<Animation>();
  anim.AddClip(clip);
  ASSERT_TRUE(anim.Play("pitch"));

  host.RunFrames(60);

  EXPECT_EQ(offer.askedFrame, 15);
  EXPECT_EQ(offer.resultFrame, 17) << "the result comes two frames after the request";
  EXPECT_EQ(offer.money, 50);
  EXPECT_FALSE(speaker.isPlaying()) << "the chime has played out";
  EXPECT_EQ(ctx.Get<RemoteSettings>().rejections(), 1);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "tuning.reward"));
  const auto* settings = ctx.Get<RemoteSettings>().GetSettings<SceneSettings>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->tuning.reward, 50);
  EXPECT_EQ(settings->tuning.bonuses, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace engine
