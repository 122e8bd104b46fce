// The toll barrier's trigger, the pile of cash, the breakable gate and the
// truck stop on the ads front's scripted back end: both ways through the
// toll dialogue and the outcomes that leave it up, a toll taken once, the
// pile's two endings, the gate's switch and the stop's one draw.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/physics/Collider.h"
#include "engine/services/Ads.h"
#include "engine/services/Platform.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/AdController.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/levels/BarrierPassTrigger.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

// Steps a headless engine by whole frames, drives the toll trigger, cash pile, gate and truck stop
// through direct calls, and compares the order in which their callbacks append text to `log`. A
// toll test first sets the switches with Remote, builds its objects with MakeBarrier, hands the
// trigger four callbacks through Ring and answers the dialogue with PaidPass or FreePass. Ad
// outcomes are scripted before the video is asked for. The AdController made in the constructor
// goes with everything else in DestroyAllImmediate, so a loop that clears the world makes a new
// one.
class TollTest : public engine::testing::EngineFixture {
 protected:
  TollTest() { Make("ads").AddComponent<AdController>(); }

  // Sends a full export of the current settings with three switches overwritten, so the remaining
  // values stay as installed. A failed assertion returns from this helper, not from the test that
  // called it.
  void Remote(bool gatePopUp, bool pileOCash = false, bool paygate = false) {
    ASSERT_TRUE(InstallGameSettings(ctx));
    // The install above has to come first, because the current settings are dereferenced here.
    nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
    doc["gameplaySettings"]["gatePopUp"] = gatePopUp;
    doc["gameplaySettings"]["pileOCash"] = pileOCash;
    doc["gameplaySettings"]["paygateOnOff"] = paygate;
    ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  }

  // A barrier (toll 50, free pass 100) with its label, a hidden dialogue
  // with its two buttons, and, when asked, coins and a pile placed with it.
  BarrierPassTrigger& MakeBarrier(bool withTarget = true, bool withCoins = false) {
    engine::GameObject& object = Make("toll");
    // Kept inactive until the fields are filled, because activation already reads them: the pile
    // takes its on or off state from the settings at that moment, before a frame has run.
    object.SetActive(false);
    BarrierPassTrigger& trigger = object.AddComponent<BarrierPassTrigger>();
    trigger._passPrice = 50;
    trigger._freePassReward = 100;
    // Made even when there is no target, since Note reads it on each payment.
    label = &Make("label");
    label->SetActive(false);
    if (withTarget) {
      Barrier& barrier = Make("arm").AddComponent<Barrier>();
      barrier._moneyLostText = label;
      trigger.TargetBarrier = &barrier;
    }
    engine::GameObject& panel = Make("dialogue");
    panel.SetActive(false);
    dialogue = &panel.AddComponent<BarrierTriggerDialogue>();
    trigger._dialoguePanel = dialogue;
    if (withCoins) {
      auto& coins = Make("coins").AddComponent<FlyMoneyAnimator>();
      // The coins land within one second, so a test can see the state before landing after 4
      // frames and the state after it one second later.
      coins._animationDuration = 1.0f;
      coins._flyDuration = 0.5f;
      trigger._moneyAnimation = &coins;
      trigger._flyMoneyTarget = &Make("wallet").transform();
    }
    pile = &Make("pile");
    trigger._pileOfCashGO = pile;
    object.SetActive(true);
    return trigger;
  }

  // Tags each callback with its own word, so one list shows which were called, with what amount
  // and in what order.
  void Ring(BarrierPassTrigger& trigger) {
    trigger.TryOpen([this](int p) { Note("pay " + std::to_string(p)); },
                    [this](int r) { Note("reward " + std::to_string(r)); },
                    [this] { Note("dialogue"); },
                    [this](int r) { Note("first " + std::to_string(r)); });
  }
  // Each call notes the label and whether an interstitial is on its way.
  void Note(const std::string& what) {
    log.push_back(what);
    // Sampled inside the payment callback: a look after TryOpen or PaidPass has returned could not
    // tell whether the label and the ad came before the payment or after it.
    if (what.rfind("pay", 0) == 0) {
      labelAtPay = label->activeSelf();
      interstitialAtPay = ctx.Get<engine::Ads>().IsPending(BarrierPassTrigger::kInterstitial);
    }
  }
  bool Logged(const char* text) { return ctx.log().Contains(engine::LogLevel::Info, text); }
  engine::Ads& backend() { return ctx.Get<engine::Ads>(); }
  // Converts at 60 frames a second. The added half rounds to the nearest frame, so 1.2 s gives 72
  // frames even if the product falls a hair short.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  engine::GameObject* label = nullptr;
  engine::GameObject* pile = nullptr;
  BarrierTriggerDialogue* dialogue = nullptr;
  Strings log;
  // Starts false, so a payment that did not happen cannot satisfy the checks for a visible label.
  bool labelAtPay = false;
  bool interstitialAtPay = false;
};

// With the pop-up switched off TryOpen takes the toll inside the call: the label is already on
// when the payment arrives, and neither the dialogue nor an ad appears. The second Ring finds the
// barrier open and adds nothing.
TEST_F(TollTest, WithoutThePopUpTheBarrierOpensAndChargesOnce) {
  Remote(false);
  BarrierPassTrigger& trigger = MakeBarrier();
  Ring(trigger);
  EXPECT_EQ(log, Strings{"pay 50"});
  EXPECT_TRUE(labelAtPay);
  EXPECT_FALSE(interstitialAtPay);
  EXPECT_FALSE(dialogue->gameObject().activeSelf());
  Ring(trigger);  // a fly-back into the opened barrier
  EXPECT_EQ(log, Strings{"pay 50"});
  // Gives an ad request a few frames to reach the history before it is checked for being empty.
  Frames(4);
  EXPECT_TRUE(backend().History().empty());
}

// A missing barrier is reported as an error but does not cut the call short, so the payment
// callback still runs.
TEST_F(TollTest, WithoutATargetTheTollIsStillTaken) {
  Remote(false);
  BarrierPassTrigger& trigger = MakeBarrier(false);
  Ring(trigger);
  EXPECT_EQ(log, Strings{"pay 50"});
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "Target barrier not initialized"));
}

// TryOpen only raises the dialogue here. The toll is taken by PaidPass, which has the interstitial
// pending and the label shown by the time the payment callback runs.
TEST_F(TollTest, PayingShowsTheInterstitialBeforeOpeningAndChargesOnce) {
  Remote(true);
  BarrierPassTrigger& trigger = MakeBarrier();
  Ring(trigger);
  EXPECT_EQ(log, Strings{"dialogue"});
  EXPECT_TRUE(dialogue->gameObject().activeSelf());
  EXPECT_FALSE(label->activeSelf());
  dialogue->PaidPass();
  dialogue->PaidPass();  // a second tap during the hide
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(log, (Strings{"dialogue", "pay 50"}));
  EXPECT_TRUE(labelAtPay);
  EXPECT_TRUE(interstitialAtPay);
  EXPECT_TRUE(Logged("OnDenyGateReward"));
  EXPECT_FALSE(dialogue->gameObject().activeSelf());
  Ring(trigger);  // the dialogue shows once per trigger
  EXPECT_EQ(log, (Strings{"dialogue", "pay 50"}));
}

TEST_F(TollTest, TheFreePassPaysOnlyAFinishedVideo) {
  // `afterVideo` is the log four frames after the request, `atLanding` the log once the coins have
  // arrived. The second is read only in rows with coins.
  struct Case {
    engine::AdOutcome outcome;
    bool withCoins;
    Strings afterVideo;
    Strings atLanding;
  };
  // The order of the two callbacks depends on the coins. With them the reward is paid first and
  // the first-reward callback waits for the landing; without them both come at once, first-reward
  // leading.
  const std::vector<Case> cases = {
      {engine::AdOutcome::Finished, true, {"reward 100"}, {"reward 100", "first 100"}},
      {engine::AdOutcome::Finished, false, {"first 100", "reward 100"}, {}},
      {engine::AdOutcome::Skipped, false, {}, {}},
      {engine::AdOutcome::Failed, false, {}, {}},
      {engine::AdOutcome::Offline, false, {}, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    Remote(true);
    backend().ScriptAll(c.outcome);
    // The offline row needs the platform offline as well as the scripted outcome; the other rows
    // set it back online.
    ctx.Get<engine::Platform>().SetOffline(c.outcome == engine::AdOutcome::Offline);
    BarrierPassTrigger& trigger = MakeBarrier(true, c.withCoins);
    Ring(trigger);
    // Drops the "dialogue" entry, so the comparisons below see only what the video brought.
    log.clear();
    dialogue->FreePass();
    Frames(4);
    EXPECT_EQ(log, c.afterVideo);
    Seconds(1.0);
    // A row that expects callbacks is a paid one, and this one flag decides whether the dialogue
    // is gone, the barrier open and the reward logged.
    const bool paid = !c.afterVideo.empty();
    // For rows without coins this repeats the earlier check one second later, which shows that
    // nothing arrives late or twice.
    EXPECT_EQ(log, c.withCoins ? c.atLanding : c.afterVideo);
    EXPECT_EQ(dialogue->gameObject().activeSelf(), !paid);
    EXPECT_EQ(trigger.IsOpened(), paid);
    EXPECT_FALSE(label->activeSelf());  // never the money-lost label
    EXPECT_EQ(Logged("OnApplyGateReward"), paid);
    if (!paid) {  // the offer stays up: paying still works
      ctx.Get<engine::Platform>().SetOffline(false);
      dialogue->PaidPass();
      EXPECT_EQ(log, Strings{"pay 50"});
    }
    log.clear();
    // Without this the reward line logged by a paid row would still be found in the unpaid rows
    // that follow.
    ctx.log().ClearCaptured();
    ctx.Get<engine::Platform>().SetOffline(false);
    ctx.DestroyAllImmediate();
    Make("ads").AddComponent<AdController>();
  }
}

// The toll is paid while the video is still running. One second is well past the few frames a
// video takes above, and its end then adds neither a reward callback nor a log line.
TEST_F(TollTest, AFreePassFinishingAfterPayGrantsNothing) {
  Remote(true);
  BarrierPassTrigger& trigger = MakeBarrier();
  Ring(trigger);
  dialogue->FreePass();
  dialogue->PaidPass();
  Seconds(1.0);
  EXPECT_EQ(log, (Strings{"dialogue", "pay 50"}));
  EXPECT_FALSE(Logged("OnApplyGateReward"));
}

TEST_F(TollTest, DisablingRaisesOnDeactivateAndThePileFollowsItsSwitch) {
  for (bool pileOn : {false, true}) {
    SCOPED_TRACE(pileOn);
    Remote(false, pileOn);
    BarrierPassTrigger& trigger = MakeBarrier();
    EXPECT_EQ(pile->activeSelf(), pileOn);
    // Declared inside the loop and captured by reference, so it still exists when
    // DestroyAllImmediate takes the trigger down.
    int raised = 0;
    trigger.OnDeactivate.Add([&raised] { ++raised; });
    trigger.gameObject().SetActive(false);
    EXPECT_EQ(raised, 1);
    ctx.DestroyAllImmediate();
    Make("ads").AddComponent<AdController>();
  }
}

// Adds the pile's builder and the pointers its tests look at. Each MakePile call overwrites them,
// so they refer to the latest pile.
class PileTest : public TollTest {
 protected:
  // A pile of 200 with its panel (coins when asked), fan, collider and the
  // money object, started.
  PileOfCashTrigger& MakePile(bool withCoins = true) {
    engine::GameObject& object = Make("pile");
    collider = &object.AddComponent<engine::BoxCollider>();
    PileOfCashTrigger& trigger = object.AddComponent<PileOfCashTrigger>();
    engine::GameObject& panelObject = Make("panel");
    panel = &panelObject.AddComponent<RewardPanel>();
    panel->RewardSize = 200;
    panel->_rewardAdLocationName = "reward_pile_of_cash";
    apply = &Make("apply", &panelObject.transform()).AddComponent<engine::Button>();
    deny = &Make("deny", &panelObject.transform()).AddComponent<engine::Button>();
    panel->ApplyButton = apply;
    panel->DenyButton = deny;
    if (withCoins) {
      auto& coins = Make("coins").AddComponent<FlyMoneyAnimator>();
      coins._animationDuration = 1.0f;
      coins._flyDuration = 0.5f;
      panel->_flyMoneyAnim = &coins;
    }
    fan = &Make("fan").AddComponent<engine::TweenAnimation>();
    fan->autoPlay = false;
    fan->animationType = engine::TweenAnimationType::Rotate;
    fan->endValueV3 = {0.0f, 360.0f, 0.0f};
    trigger._rewardPanel = panel;
    trigger._fanAnim = fan;
    trigger._fanAnimMinDuration = 0.3f;
    money = &Make("notes");
    trigger._moneyGO = money;
    // The three waits of a refusal add up to 0.25 + 0.25 + 0.5 = 1.0 s before the money is hidden,
    // and the two of an acceptance to 0.5 + 0.5 = 1.0 s. The tests look on both sides of that
    // second.
    trigger._windPSDelay = 0.25f;
    trigger._denyMoneyDissapearPSDelay = 0.25f;
    trigger._denyMoneyGODeactivateDelay = 0.5f;
    trigger._applyMoneyDissapearPSDelay = 0.5f;
    trigger._applyMoneyGODeactivateDelay = 0.5f;
    // The frame runs with all fields set and the panel still active; the panel is hidden only
    // after that, which is how ShowOffer finds it.
    Frames(1);
    panelObject.SetActive(false);
    return trigger;
  }
  void Offer(PileOfCashTrigger& trigger) {
    trigger.ShowOffer(
        [this](int r) {
          log.push_back("apply " + std::to_string(r));
          colliderAtApply = collider->enabled();
        },
        [this] {
          log.push_back("deny");
          // Read inside the callback, to show that the ad was requested before the refusal was
          // reported.
          interstitialAtDeny = backend().IsPending(BarrierPassTrigger::kInterstitial);
        },
        [this](float, int r) { log.push_back("first " + std::to_string(r)); });
  }

  engine::Collider* collider = nullptr;
  RewardPanel* panel = nullptr;
  engine::Button* apply = nullptr;
  engine::Button* deny = nullptr;
  engine::TweenAnimation* fan = nullptr;
  engine::GameObject* money = nullptr;
  bool colliderAtApply = true;
  bool interstitialAtDeny = false;
};

// Two presses give one payment. The collider is off within four frames while the notes still lie
// there, so the pile stops reacting long before it disappears.
TEST_F(PileTest, AcceptingSwitchesTheColliderOffAtOnceAndPaysOnce) {
  for (bool withCoins : {true, false}) {
    SCOPED_TRACE(withCoins);
    PileOfCashTrigger& trigger = MakePile(withCoins);
    Offer(trigger);
    apply->Press();
    apply->Press();
    Frames(4);
    EXPECT_FALSE(collider->enabled());
    EXPECT_TRUE(money->activeSelf());  // hidden only after its delays
    Seconds(1.2);
    EXPECT_FALSE(money->activeSelf());
    // Same order as the toll's free pass: with coins the first-reward callback waits for the
    // landing, without them it leads.
    const Strings paid =
        withCoins ? Strings{"apply 200", "first 200"} : Strings{"first 200", "apply 200"};
    EXPECT_EQ(log, paid);
    EXPECT_TRUE(Logged("OnApplyPileOfCash"));
    log.clear();
    ctx.DestroyAllImmediate();
    Make("ads").AddComponent<AdController>();
  }
}

TEST_F(PileTest, RefusingBlowsThePileAwayAndKeepsTheCollider) {
  PileOfCashTrigger& trigger = MakePile();
  Offer(trigger);
  deny->Press();
  EXPECT_EQ(log, Strings{"deny"});
  EXPECT_TRUE(interstitialAtDeny);
  // The refusal gives the fan its duration, here the 0.3 s set as the minimum, and starts the
  // tween that autoPlay had left idle.
  EXPECT_FLOAT_EQ(fan->duration, 0.3f);
  EXPECT_TRUE(fan->tween().IsPlaying());
  // 48 frames are short of the 1.0 s of delays; the 0.4 s further down bring it to 72 frames, past
  // them.
  Seconds(0.8);
  EXPECT_TRUE(money->activeSelf());
  Seconds(0.4);
  EXPECT_FALSE(money->activeSelf());
  EXPECT_TRUE(collider->enabled());
  EXPECT_TRUE(Logged("OnDenyPileOfCash"));
}

TEST_F(TollTest, TheGateBreaksOnItsObstaclesHitOnlyWithItsSwitch) {
  for (bool paygate : {false, true}) {
    SCOPED_TRACE(paygate);
    Remote(false, false, paygate);
    Gate& gate = Make("gate").AddComponent<Gate>();
    engine::GameObject& intact = Make("intact");
    engine::GameObject& broken = Make("broken");
    broken.SetActive(false);
    Obstacle& obstacle = Make("bar").AddComponent<Obstacle>();
    gate.notBrokenObstacle = {&intact};
    gate.brokenObstacle = {&broken};
    gate.obstacle = &obstacle;
    // Lets the gate start with its obstacle assigned before the hit arrives.
    Frames(1);
    obstacle.Hit();
    // With the switch off the hit changes nothing: the intact part stays shown and the broken one
    // hidden.
    EXPECT_EQ(intact.activeSelf(), !paygate);
    EXPECT_EQ(broken.activeSelf(), paygate);
    ctx.DestroyAllImmediate();
    Make("ads").AddComponent<AdController>();
  }
}

TEST_F(TollTest, ATruckStopsDrawDecidesItsClipForEveryContact) {
  // A null clip means the draw plays nothing.
  struct Case {
    int chance;
    const char* clip;
  };
  const std::vector<Case> cases = {{0, "EmojiAngry_2"}, {1, "EmojiAngry"}, {2, nullptr}};
  engine::BoxCollider& truck = Make("truck").AddComponent<engine::BoxCollider>();
  truck.gameObject().SetTag("Player");
  engine::BoxCollider& car = Make("car").AddComponent<engine::BoxCollider>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chance);
    engine::GameObject& figure = Make("figure");
    auto& animation = figure.AddComponent<engine::Animation>();
    // Keeps the clips silent by themselves, so isPlaying reports the trigger's doing.
    animation.playAutomatically = false;
    for (const char* name : {"EmojiAngry", "EmojiAngry_2"}) {
      auto clip = std::make_shared<engine::AnimationClip>();
      clip->name = name;
      clip->length = 10.0f;
      animation.AddClip(clip);
    }
    TruckStop& stop = figure.AddComponent<TruckStop>();
    stop.emojiAnimation = &animation;
    Frames(1);
    // Set after the frame, because a started stop has already made its own draw, which would
    // overwrite an earlier value.
    stop.chance = c.chance;
    stop.OnTriggerEnter(car);
    EXPECT_FALSE(animation.isPlaying());
    // The second contact has to start the same clip again after the Stop below, so the value is
    // kept and not drawn anew.
    for (int contact = 0; contact < 2; ++contact) {
      stop.OnTriggerEnter(truck);
      EXPECT_EQ(animation.isPlaying(), c.clip != nullptr);
      if (c.clip != nullptr) {
        EXPECT_TRUE(animation.IsPlaying(c.clip));
      }
      animation.Stop();
    }
  }
  // The draw covers the three values and nothing else.
  std::set<int> drawn;
  // If the three values are equally likely, the chance that 60 draws miss a given one is (2/3)^60,
  // about 3 in 10^11.
  for (int i = 0; i < 60; ++i) {
    TruckStop& stop = Make("stop").AddComponent<TruckStop>();
    Frames(1);
    drawn.insert(stop.chance);
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

}  // namespace
}  // namespace towline
