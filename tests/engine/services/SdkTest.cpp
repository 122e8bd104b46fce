/*
 * Steps a fixture context frame by frame to check the Sdk service's popups, play count, rating
 * prompt and player id, then checks the options that configure the services around it. Time moves
 * when a test calls Frames, so a popup's closing can be pinned to an exact frame. The option tests
 * come in two steps: a table of argument lists goes through ParseServiceOptions alone, then one
 * test carries a parsed ServiceOptions on into a Context with ApplyServiceOptions.
 */
#include <string>
#include <vector>

#include <filesystem>

#include <unistd.h>

#include "engine/data/KeyValueStore.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Platform.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Sdk.h"
#include "engine/services/ServiceOptions.h"
#include "engine/services/Store.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Holds the Sdk taken from the fixture's own context, so services a test fetches through ctx act
// on the same set of objects as sdk.
class SdkTest : public testing::EngineFixture {
 protected:
  SdkTest() : sdk(ctx.Get<Sdk>()) {}
  Sdk& sdk;
};

TEST_F(SdkTest, ConnectionCheckAnswersAtOnceAndFailsOffline) {
  // The answer is the return value itself, with no callback and no frame to wait for. It follows
  // the Platform's offline switch at the moment of the call.
  EXPECT_TRUE(sdk.CheckConnectionToPlay());
  ctx.Get<Platform>().SetOffline(true);
  EXPECT_FALSE(sdk.CheckConnectionToPlay());
}

TEST_F(SdkTest, InfoPopupClosesOneFrameAfterItOpens) {
  // Three frames run first, so the popup opens after frame 3 and has to close in frame 4.
  Frames(3);
  int closed = 0;
  std::int64_t closedAt = -1;
  sdk.ShowInfoPopup("No ad", [&] {
    ++closed;
    closedAt = ctx.time().frameCount();
  });
  EXPECT_TRUE(sdk.infoPopupOpen());
  EXPECT_EQ(closed, 0);
  Frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(closedAt, 4);
  EXPECT_FALSE(sdk.infoPopupOpen());
  // The list keeps popups that have already closed. The size is asserted because the next lines
  // index into it.
  ASSERT_EQ(sdk.Popups().size(), 1u);
  EXPECT_EQ(sdk.Popups()[0].text, "No ad");
  EXPECT_EQ(sdk.Popups()[0].closedFrame, 4);
}

TEST_F(SdkTest, PopupOpenedFromACloseActionWaitsItsOwnFrame) {
  int closes = 0;
  sdk.ShowInfoPopup([&] {
    ++closes;
    // Opened while the first popup is closing in frame 1. It must not close in that same frame, so
    // closes is 1 after the first step and 2 after the second.
    sdk.ShowInfoPopup([&] { ++closes; });
  });
  Frames(1);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(sdk.infoPopupOpen());
  // Entries stand in the order of opening, so index 1 is the nested popup. The overload without a
  // text falls back to defaultPopupText.
  EXPECT_EQ(sdk.Popups()[1].text, sdk.defaultPopupText);
  Frames(1);
  EXPECT_EQ(closes, 2);
}

TEST_F(SdkTest, WithoutAutoCloseThePopupWaitsForItsModal) {
  sdk.SetPopupAutoClose(false);
  GameObject& owner = Make("owner");
  int closes = 0;
  // The third argument ties the close action to an object. Once the owner is destroyed the popup
  // can still be closed, but its action is skipped.
  sdk.ShowInfoPopup(
      "a", [&] { ++closes; }, &owner);
  Frames(5);
  EXPECT_TRUE(sdk.infoPopupOpen());
  ctx.Destroy(owner);
  Frames(1);
  EXPECT_TRUE(sdk.CloseInfoPopup());
  EXPECT_EQ(closes, 0) << "the owner is gone";
  // The return value tells whether a popup was open to close, so a second call gives false.
  EXPECT_FALSE(sdk.CloseInfoPopup());
}

TEST_F(SdkTest, RatingPopupIsDueOnTheThirdPlayThenEveryTenth) {
  std::vector<int> shownAt;
  // NewPlay runs before the question, so the current play is counted in. Twenty-five plays cover
  // the first prompt at 3 and two repeats, 3 + 10 = 13 and 13 + 10 = 23.
  for (int play = 1; play <= 25; ++play) {
    sdk.NewPlay();
    if (sdk.ShowRatingPopupIfDue()) shownAt.push_back(play);
  }
  EXPECT_EQ(sdk.PlayCount(), 25);
  EXPECT_EQ(shownAt, (std::vector<int>{3, 13, 23}));
}

TEST_F(SdkTest, PlayerIdIsDrawnOnceAndKept) {
  const std::string id = sdk.PlayerId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(sdk.PlayerId(), id);
}

TEST_F(SdkTest, EngineStoreKeepsThePlayerIdAndThePlays) {
  // The process id in the name keeps test processes that run side by side out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("towline_services_store_" + std::to_string(::getpid()));
  ctx.Get<KeyValueStore>().SetDataDirectory(dir);
  // The store is switched before the id is first asked for and the play counted, so both land
  // under the keys read below.
  UseEngineStore(ctx);
  const std::string id = sdk.PlayerId();
  sdk.NewPlay();
  EXPECT_EQ(ctx.Get<KeyValueStore>().GetString("services_player_id"), id);
  EXPECT_EQ(ctx.Get<KeyValueStore>().GetInt("services_play_count"), 1);
  EXPECT_EQ(sdk.PlayerId(), id);
  EXPECT_EQ(ctx.Get<Analytics>().filePath(), (dir / "analytics.jsonl").string());
  std::filesystem::remove_all(dir);
}

// One argument list, whether it parses, and a fragment to look for inside the error message.
struct OptionCase {
  std::vector<std::string> args;
  bool ok;
  std::string error;
};

class ServiceOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ServiceOptionsTest, ParsesOrExplains) {
  ServiceOptions o;
  std::string error;
  EXPECT_EQ(ParseServiceOptions(GetParam().args, o, error), GetParam().ok);
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// In the "-1" case the delay comes before the file it belongs to and the complaint is still about
// its range, so the order of the two options doesn't matter and a value may start with a dash.
INSTANTIATE_TEST_SUITE_P(
    Args, ServiceOptionsTest,
    ::testing::Values(
        OptionCase{{}, true, ""}, OptionCase{{"--ads", "skipped", "--offline"}, true, ""},
        OptionCase{{"--remote-settings", "f.json", "--remote-settings-delay", "1.5"}, true, ""},
        OptionCase{{"--ads", "maybe"}, false, "--ads takes"},
        OptionCase{{"--ads"}, false, "needs a value"},
        OptionCase{{"--remote-settings-delay", "-1", "--remote-settings", "f"}, false, "0 or more"},
        OptionCase{{"--remote-settings-delay", "2"}, false, "needs --remote-settings"},
        OptionCase{{"--fly"}, false, "unknown services option '--fly'"}));

TEST(ServiceOptionsApply, ScriptsAdsOfflineAndTheRemoteDocument) {
  Context ctx;
  ctx.log().SetStderr(false);
  ServiceOptions o;
  std::string error;
  ASSERT_TRUE(ParseServiceOptions({"--ads", "failed", "--offline", "--remote-settings", "r.json",
                                   "--remote-settings-delay", "2"},
                                  o, error));
  EXPECT_EQ(o.ads, AdOutcome::Failed);
  EXPECT_DOUBLE_EQ(o.remoteSettingsDelay, 2.0);
  ApplyServiceOptions(ctx, o);
  EXPECT_TRUE(ctx.Get<Platform>().offline());
  // No frame has run since the options were applied, so the document, delayed by 2 s, is still
  // pending.
  EXPECT_TRUE(ctx.Get<RemoteSettings>().RemotePending());
}

}  // namespace
}  // namespace engine
