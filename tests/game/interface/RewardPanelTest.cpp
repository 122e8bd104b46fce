// The reward panels and the toll dialogue on the ads front's scripted back
// end: the buttons wired at the start, a finished video's coins, first-coin
// call, reward and hide, outcomes that leave the offer up, an offer decided
// once, callbacks replaced by a later show, and the texts.
#include <string>
#include <vector>

#include "engine/core/Operations.h"
#include "engine/services/Ads.h"
#include "engine/services/Platform.h"
#include "game/foundation/AdController.h"
#include "game/interface/BarrierTriggerDialogue.h"
#include "game/interface/RewardPanel.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;
// Every panel the fixture makes asks for its video under this one placement name.
constexpr const char* kPlacement = "reward_pile_of_cash";

// Stands in for a listener that scene data put on a button.
class DataListener : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  int calls = 0;
};

class RewardPanelTest : public engine::testing::EngineFixture {
 protected:
  // "Note" is registered by name so that the data entry on the deny button has something to run.
  // Without it a count of zero calls would not show that the panel had dropped the entry. The ad
  // controller is an object in the scene, so a test that destroys all objects has to make it
  // again.
  RewardPanelTest() {
    ctx.Get<engine::Operations>().Register<DataListener>(
        "Note", [](DataListener& l, const engine::Argument&) { ++l.calls; });
    Make("ads").AddComponent<AdController>();
  }

  // A hidden panel of type T with its buttons (the deny button already
  // holding a data listener and a code listener), text and, when asked, a
  // coin animator; started.
  template <class T = RewardPanel>
  T& MakePanel(bool withCoins = true) {
    engine::GameObject& object = Make("panel");
    // The object stays off while its fields are filled, so the panel wakes and starts with its
    // buttons, text and coins in place.
    object.SetActive(false);
    T& panel = object.AddComponent<T>();
    panel._rewardAdLocationName = kPlacement;
    apply = &Make("apply", &object.transform()).AddComponent<engine::Button>();
    deny = &Make("deny", &object.transform()).AddComponent<engine::Button>();
    listener = &Make("listener").AddComponent<DataListener>();
    // Both kinds of listener go on before the start, because the start is where the panel has to
    // displace them.
    deny->onClick.calls.push_back({listener, "Note", {}});
    deny->onClick.AddListener([this] { log.push_back("old deny listener"); });
    panel.ApplyButton = apply;
    panel.DenyButton = deny;
    text = &Make("text", &object.transform()).AddComponent<engine::Text>();
    panel.RewardText = text;
    if (withCoins) {
      auto& coins = Make("coins").AddComponent<FlyMoneyAnimator>();
      // A duration of 1.0 is what the first-coin callback reports later, logged as "first 10"; the
      // flight of 0.5 lets a coin land within the one-second waits.
      coins._animationDuration = 1.0f;
      coins._flyDuration = 0.5f;
      panel._flyMoneyAnim = &coins;
      panel._flyMoneyAnimTarget = &Make("target").transform();
    }
    object.SetActive(true);
    Frames(1);  // the panel starts
    object.SetActive(false);
    return panel;
  }

  // Opens an offer whose three callbacks write to the shared log. The tag is captured by value
  // because the callbacks run long after this call returns, and it tells apart two offers made on
  // the same panel.
  void Offer(RewardPanel& panel, const std::string& tag = "") {
    panel.Show([this, tag](int reward) { log.push_back(tag + "apply " + std::to_string(reward)); },
               [this, tag] { log.push_back(tag + "deny"); },
               [this, tag](float duration, int reward) {
                 log.push_back(tag + "first " + Text(duration) + " " + std::to_string(reward));
               });
  }
  // Tenths of a second as a whole number keep the log free of float formatting: 1.0 becomes "10"
  // and 0 becomes "0".
  static std::string Text(float value) { return std::to_string(static_cast<int>(value * 10.0f)); }
  engine::Ads& backend() { return ctx.Get<engine::Ads>(); }
  std::size_t Requests() { return ctx.Get<engine::Ads>().History().size(); }
  // Counts sixty frames to the second; the added half makes the cast round instead of cutting off,
  // so 1.0 gives 60 frames.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  static bool Shown(const PanelBase& panel) { return panel.gameObject().activeSelf(); }

  engine::Button* apply = nullptr;
  engine::Button* deny = nullptr;
  engine::Text* text = nullptr;
  DataListener* listener = nullptr;
  Strings log;
};

TEST_F(RewardPanelTest, AFinishedVideoPaysTheRewardAndHidesAndOtherOutcomesKeepTheOffer) {
  struct Case {
    engine::AdOutcome outcome;
    bool withCoins;
    Strings atResult;  // just after the video's result
    Strings atLanding;
    bool hidden;
  };
  // With coins the reward comes at the video's result and the first-coin call waits for a coin to
  // land. Without an animator both come at the result, the first-coin call leading with a duration
  // of 0. The second row's atLanding is not read, since the later check uses atResult when there
  // are no coins.
  const std::vector<Case> cases = {
      {engine::AdOutcome::Finished, true, {"apply 100"}, {"apply 100", "first 10 100"}, true},
      {engine::AdOutcome::Finished, false, {"first 0 100", "apply 100"}, {}, true},
      {engine::AdOutcome::Skipped, true, {}, {}, false},
      {engine::AdOutcome::Failed, true, {}, {}, false},
      {engine::AdOutcome::Offline, true, {}, {}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    backend().ScriptAll(c.outcome);
    // The offline row also takes the platform off the network; the other rows put it back on.
    ctx.Get<engine::Platform>().SetOffline(c.outcome == engine::AdOutcome::Offline);
    RewardPanel& panel = MakePanel(c.withCoins);
    Offer(panel);
    EXPECT_TRUE(Shown(panel));
    EXPECT_EQ(text->text, "+100");
    apply->Press();
    // Four frames are enough for the scripted result to arrive, yet far short of the half-second
    // coin flight, so this check sees the log before any coin lands.
    Frames(4);
    EXPECT_EQ(log, c.atResult);
    Seconds(1.0);
    EXPECT_EQ(log, c.withCoins ? c.atLanding : c.atResult);
    EXPECT_EQ(Shown(panel), !c.hidden);
    // The log and the offline switch outlive the objects, so both are reset here; the controller
    // went with the scene and is made anew for the next row.
    log.clear();
    ctx.Get<engine::Platform>().SetOffline(false);
    ctx.DestroyAllImmediate();
    Make("ads").AddComponent<AdController>();
  }
}

TEST_F(RewardPanelTest, DenyRunsOnlyThePanelsHandlerAndHides) {
  RewardPanel& panel = MakePanel();
  Offer(panel);
  deny->Press();
  EXPECT_EQ(log, Strings{"deny"});  // neither the data nor the old code listener
  EXPECT_EQ(listener->calls, 0);
  EXPECT_FALSE(Shown(panel));
  // The old code listener was replaced and not joined: one listener is left, and the press above
  // showed it to be the panel's own.
  EXPECT_EQ(deny->onClick.ListenerCount(), 1u);
}

TEST_F(RewardPanelTest, AnOfferIsDecidedOnceUntilTheNextShow) {
  RewardPanel& panel = MakePanel();
  Offer(panel);
  apply->Press();
  Frames(4);
  // Taken after the first video has been requested, so later presses that reach the back end would
  // raise the count. The same number is expected after the denied round, where apply comes too
  // late.
  const std::size_t requests = Requests();
  apply->Press();  // as during the hide clips
  deny->Press();
  Seconds(1.0);
  EXPECT_EQ(Requests(), requests);
  EXPECT_EQ(log, (Strings{"apply 100", "first 10 100"}));

  log.clear();
  // Showing again reopens the decision. This time deny comes first, so the apply and the second
  // deny after it do nothing.
  Offer(panel);
  deny->Press();
  apply->Press();
  deny->Press();
  Frames(4);
  EXPECT_EQ(Requests(), requests);
  EXPECT_EQ(log, Strings{"deny"});

  log.clear();
  Offer(panel);  // open again
  apply->Press();
  Seconds(1.0);
  EXPECT_EQ(log, (Strings{"apply 100", "first 10 100"}));
}

TEST_F(RewardPanelTest, ALaterShowReplacesTheCallbacks) {
  RewardPanel& panel = MakePanel();
  Offer(panel, "old ");
  Offer(panel, "new ");
  apply->Press();
  Seconds(1.0);
  EXPECT_EQ(log, (Strings{"new apply 100", "new first 10 100"}));

  log.clear();
  // An empty deny handler replaces "new deny" from the show before, so the press logs nothing but
  // still hides the panel.
  panel.Show([this](int reward) { log.push_back("apply " + std::to_string(reward)); }, {});
  deny->Press();  // the deny slot was cleared
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(Shown(panel));

  log.clear();
  engine::GameObject& caller = Make("caller");
  // The last argument ties the handlers to the caller's object. Once that is destroyed, the
  // finished video pays nobody, while the panel still closes.
  panel.Show([this](int) { log.push_back("gone"); }, {}, {}, &caller);
  ctx.Destroy(caller);
  apply->Press();
  Seconds(1.0);
  EXPECT_TRUE(log.empty());  // a caller's handlers go with it
  EXPECT_FALSE(Shown(panel));
}

TEST_F(RewardPanelTest, TextsFollowTheirFormats) {
  RewardPanel& panel = MakePanel();
  // The format and size are changed after the start and still count, because the text is built at
  // the show: "${0}" with 250 gives "$250".
  panel.RewardTextFormat = "${0}";
  panel.RewardSize = 250;
  Offer(panel);
  EXPECT_EQ(text->text, "$250");

  engine::GameObject& object = Make("golden");
  object.SetActive(false);
  auto& golden = object.AddComponent<GoldenCrusherScreen>();
  auto& multiplier = Make("x", &object.transform()).AddComponent<engine::Text>();
  golden.multiplicatorText = &multiplier;
  // The multiplier text is written on activation, with no show needed, so the field has to be set
  // before this line.
  object.SetActive(true);
  EXPECT_EQ(multiplier.text, "+2");
  EXPECT_EQ(golden.Multiplicator(), 2);
  EXPECT_EQ(golden.RewardSize, 100);
  EXPECT_EQ(golden.RewardTextFormat, "+{0}");

  engine::GameObject& tollObject = Make("toll");
  auto& toll = tollObject.AddComponent<BarrierTriggerDialogue>();
  auto& price = Make("price", &tollObject.transform()).AddComponent<engine::Text>();
  auto& reward = Make("reward", &tollObject.transform()).AddComponent<engine::Text>();
  toll._passPriceText = &price;
  toll._rewardSizeText = &reward;
  // A toll of 0 is still written out as "$0". The second pass shows the dialogue while it is
  // already open and expects the new price.
  for (const int toll0 : {0, 250}) {
    toll.Show({}, {}, toll0, 100);
    EXPECT_EQ(price.text, "$" + std::to_string(toll0));
    EXPECT_EQ(reward.text, "+100");
  }
}

TEST_F(RewardPanelTest, TheTollDialogueTakesOneDecisionPerShow) {
  enum class Step { Pay, Free, FreeFinished };
  struct Case {
    std::vector<Step> steps;
    Strings heard;
  };
  // Paying settles the offer at once. Asking for the free pass does not, so it can be asked twice
  // and still be followed by a payment; the finished video settles it through TakeDecision. In the
  // second row the payment comes first, so Free is not heard and TakeDecision returns false.
  const std::vector<Case> cases = {
      {{Step::Pay, Step::Pay}, {"paid"}},
      {{Step::Pay, Step::Free, Step::FreeFinished}, {"paid"}},
      {{Step::Free, Step::Free, Step::Pay}, {"free", "free", "paid"}},  // an unfinished video
      {{Step::Free, Step::FreeFinished, Step::Pay, Step::Free}, {"free", "free granted"}},
  };
  engine::GameObject& object = Make("toll");
  // One dialogue serves all the rows, so each show also has to clear the decision left by the row
  // before.
  auto& dialogue = object.AddComponent<BarrierTriggerDialogue>();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    log.clear();
    dialogue.Show([this] { log.push_back("paid"); }, [this] { log.push_back("free"); }, 50, 100);
    EXPECT_TRUE(Shown(dialogue));
    for (const Step step : cases[i].steps) {
      if (step == Step::Pay) dialogue.PaidPass();
      if (step == Step::Free) dialogue.FreePass();
      // What the barrier does when its free-pass video finishes.
      if (step == Step::FreeFinished && dialogue.TakeDecision()) log.push_back("free granted");
    }
    EXPECT_EQ(log, cases[i].heard);
  }
}

}  // namespace
}  // namespace towline
