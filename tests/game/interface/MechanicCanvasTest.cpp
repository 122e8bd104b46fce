// The game-mode canvases on a real touch surface: the start check on the
// first finger (offline, then online; two fingers), the finish screen's
// closing and what it reports, the wallet per canvas, the bonus canvas's
// remote switch and the tap tutorial's steps.
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/services/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/AdController.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/interface/BaseMechanicCanvas.h"
#include "tests/game/interface/CanvasParts.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using Finish = std::pair<bool, int>;

// Drives the canvases with real pointer input: Down and Up feed the input service, the surface
// passes touches on, and the counters record what came through. MakeCanvas has to run before a
// test uses the screen pointers.
class MechanicCanvasTest : public engine::testing::EngineFixture {
 protected:
  MechanicCanvasTest() { MakeSurface(); }

  // The touch surface on a canvas, and the loading overlay.
  void MakeSurface() {
    // The result is not used; the call is there so that the event system exists before the first
    // touch.
    ctx.Get<engine::EventSystem>();
    root = &Make("canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    engine::GameObject& surface = Make("surface", &root->transform());
    auto& rect = surface.AddComponent<engine::RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch the surface over its whole parent, so the
    // positions used by At land on it.
    rect.anchorMin = engine::Vector2(0.0f);
    rect.anchorMax = engine::Vector2(1.0f);
    rect.sizeDelta = engine::Vector2(0.0f);
    // Alpha 0 draws nothing, yet the image gives a touch something to hit.
    surface.AddComponent<engine::Image>().color = engine::Color(1, 1, 1, 0);
    touch = &surface.AddComponent<TouchController>();
    // Counts only presses that the surface reports itself, which is how a test tells whether a
    // touch was held back by the start check.
    touch->OnDown.Add([this] { ++downs; });
    Make("ads").AddComponent<AdController>();
    engine::GameObject& overlay = Make("loading");
    loading = &overlay.AddComponent<Loading>();
    loading->_selfAnimation = &overlay.AddComponent<engine::Animation>();
  }

  // A fresh scene for the next case of a table.
  void Reset() {
    // Destroys every object, so the screen pointers in this fixture are stale until MakeCanvas is
    // called again. The surface and its listener went too, hence the new MakeSurface.
    ctx.DestroyAllImmediate();
    downs = allowed = 0;
    finished.clear();
    MakeSurface();
  }

  // A canvas of type T with its screens, created once its fields are set
  // (its creation step subscribes the finish relay).
  template <class T, class Start = StartScreen>
  T& MakeCanvas() {
    // The object stays inactive until the start and finish screens are set, because the canvas
    // subscribes to the finish screen in its creation step and needs it by then.
    engine::GameObject& object = Make("mode canvas");
    object.SetActive(false);
    T& canvas = object.AddComponent<T>();
    start = &Screen<Start>("start");
    canvas.startScreen = start;
    const testing::FinishParts parts = testing::MakeFinishScreen(ctx);
    finish = parts.finish;
    win = parts.win;
    lose = parts.lose;
    canvas.finishScreen = finish;
    startText = &Make("start text", &start->transform()).AddComponent<engine::Text>();
    // Compiled only for canvas types that have a gameplay screen. For other types counterText
    // keeps its former value, so a test must not read it there.
    if constexpr (requires { canvas._gameplayScreen; }) {
      GameplayScreen& gameplay = Screen<GameplayScreen>("gameplay");
      auto& counter = Make("counter", &gameplay.transform()).AddComponent<GameplayMoneyCounter>();
      counterText = &Make("counter text", &counter.transform()).AddComponent<engine::Text>();
      counter._text = counterText;
      gameplay._moneyCounter = &counter;
      canvas._gameplayScreen = &gameplay;
    }
    object.SetActive(true);
    // The listeners are added before Init and before a test shows a screen, so no start or finish
    // is missed.
    canvas.OnAllowStartGame.Add([this] { ++allowed; });
    canvas.OnFinish.Add([this](bool isWin, int money) { finished.emplace_back(isWin, money); });
    canvas.Init(touch, loading);
    return canvas;
  }

  template <class S>
  S& Screen(const std::string& name, engine::GameObject* parent = nullptr) {
    return testing::HiddenScreen<S>(ctx, name, parent);
  }

  // One frame follows each change of a pointer, so that the press is delivered before the test
  // looks at the result.
  void Down(int finger = 0) {
    ctx.Get<engine::Input>().PointerDown(finger, At(finger));
    Frames(1);
  }
  void Up(int finger = 0) {
    ctx.Get<engine::Input>().PointerUp(finger, At(finger));
    Frames(1);
  }
  // Each finger has its own fixed place, 100 apart: finger 0 at x = 300, finger 1 at x = 400. Down
  // and Up of one finger thus happen at the same spot.
  static engine::Vector2 At(int finger) { return {300.0f + 100.0f * finger, 900.0f}; }
  void SetOffline(bool offline) { ctx.Get<engine::Platform>().SetOffline(offline); }
  // Stops at the first frame that reaches t, so it can overshoot by less than one frame. Checks
  // around a time limit keep a wider margin than that.
  void Until(double t) {
    while (ctx.time().time() < t) Frames(1);
  }
  // Turns seconds into frames at 60 a second. The added 0.5 rounds to the nearest frame; without
  // it a product just below a whole number would lose one.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  // Tells whether the object itself is switched on, whatever the state of its parents.
  bool Shown(const engine::Component* c) const { return c->gameObject().activeSelf(); }

  engine::GameObject* root = nullptr;
  TouchController* touch = nullptr;
  Loading* loading = nullptr;
  // These pointers follow the latest MakeCanvas call; a second call in one test redirects them to
  // the new canvas's screens.
  StartScreen* start = nullptr;
  FinishScreen* finish = nullptr;
  CoreWinScreen* win = nullptr;
  EndGameScreen* lose = nullptr;
  engine::Text* startText = nullptr;
  engine::Text* counterText = nullptr;
  int downs = 0;
  int allowed = 0;
  std::vector<Finish> finished;
};

// A press that fails the check offline must not reach the surface either, or the truck would move
// behind the start screen. Once the check passes, that same press goes on to the surface, so no
// second tap is needed.
TEST_F(MechanicCanvasTest, AFailedCheckKeepsTheStartAndThePassedOneTakesTheSameFinger) {
  BaseMechanicCanvas& canvas = MakeCanvas<MechanicCanvas, CoreStartScreen>();
  canvas.ShowStartScreen();
  EXPECT_TRUE(Shown(start));

  SetOffline(true);
  Down();
  EXPECT_EQ(allowed, 0);
  EXPECT_EQ(downs, 0);  // the truck does not move
  EXPECT_TRUE(Shown(start));
  Up();
  Down();  // still offline: the next finger checks again
  // Lifting the finger ends the attempt; the next press makes a new check instead of reusing the
  // failed one.
  Up();
  EXPECT_EQ(allowed, 0);
  EXPECT_EQ(downs, 0);

  SetOffline(false);
  Down();
  EXPECT_EQ(allowed, 1);
  EXPECT_FALSE(Shown(start));
  EXPECT_EQ(downs, 1);  // the same finger reached the surface's down
}

// The press that starts the level also counts as a down, as in the test above. Of the two later
// presses just one more is counted, and neither starts the level again.
TEST_F(MechanicCanvasTest, ASecondFingerDoesNotStartTwice) {
  BaseMechanicCanvas& canvas = MakeCanvas<MechanicCanvas, CoreStartScreen>();
  canvas.ShowStartScreen();
  Down(0);
  Down(1);
  Up(0);
  Up(1);
  Down(0);
  EXPECT_EQ(allowed, 1);
  EXPECT_EQ(downs, 2);
}

TEST_F(MechanicCanvasTest, TheFinishScreenReportsWhatTheWinScreenLastHandedOver) {
  enum class Act { Award200, Confirm, ConfirmTwice, ShowAgainThenConfirm };
  struct Case {
    // handedToMode is what the callback given to ShowFinishScreen receives; reported is what the
    // canvas sends through OnFinish after closing. A win hands over a value even when it is 0, a
    // loss hands over nothing.
    bool isWin;
    Act act;
    std::vector<int> handedToMode;
    Finish reported;
  };
  const std::vector<Case> cases = {
      {true, Act::Award200, {200}, {true, 200}},
      {true, Act::Confirm, {0}, {true, 0}},
      {false, Act::ConfirmTwice, {}, {false, 0}},
      {false, Act::ShowAgainThenConfirm, {}, {false, 0}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    BaseMechanicCanvas& canvas = MakeCanvas<MechanicCanvas, CoreStartScreen>();
    // Declared before the callback that refers to it and still alive when Reset destroys the
    // canvas at the end of the round.
    std::vector<int> handed;
    canvas.ShowFinishScreen(c.isWin, [&handed](int money) { handed.push_back(money); });
    EXPECT_TRUE(Shown(finish));
    EXPECT_EQ(Shown(win), c.isWin);
    EXPECT_EQ(Shown(lose), !c.isWin);
    Frames(1);
    // Taken before the confirm, so the limits below count from it: nothing may be reported by 1.95
    // seconds and the report must be there by 2.05, which pins the closing to about two seconds.
    const double confirmed = ctx.time().time();
    switch (c.act) {
      case Act::Award200:  // as a finished multiplier video does
        // Confirm is not called here, so the flag it would leave is set by hand before the two
        // events are raised in order: first the money, then the confirm. The report can then carry
        // the 200.
        win->isConfirm = true;
        win->OnGainMoney.Invoke(200);
        win->OnConfirm.Invoke();
        break;
      case Act::Confirm:
        win->Confirm();
        break;
      case Act::ConfirmTwice:
        lose->Confirm();
        // If the second confirm started the wait again, the report would come at 2.5 seconds and
        // the check at 2.05 would fail.
        Seconds(0.5);
        lose->Confirm();
        break;
      case Act::ShowAgainThenConfirm:
        lose->Confirm();
        // Asks for a win screen during the closing. The report must still be the loss, {false, 0},
        // and the confirm after it must not produce a second one.
        canvas.ShowFinishScreen(true, {});  // ignored: it would clear the confirm
        lose->Confirm();
        break;
    }
    EXPECT_EQ(handed, c.handedToMode);
    Until(confirmed + 1.95);
    EXPECT_TRUE(finished.empty());
    Until(confirmed + 2.05);
    EXPECT_EQ(finished, std::vector<Finish>{c.reported});
    EXPECT_FALSE(Shown(finish));
    // Leaves time for a second, late report; the size must stay at 1.
    Seconds(3.0);
    EXPECT_EQ(finished.size(), 1u);
    Reset();
  }
}

TEST_F(MechanicCanvasTest, AWheelVideoHandsTheExtraToTheModeAndTheCloseReportsIt) {
  BaseMechanicCanvas& canvas = MakeCanvas<MechanicCanvas, CoreStartScreen>();
  engine::GameObject& wheelObject = Make("wheel", &win->transform());
  auto& wheel = wheelObject.AddComponent<WheelMultiplierChose>();
  wheel.Selector = &Make("needle", &wheelObject.transform()).transform();
  // A single range covers the full circle with the factor 3, so the result does not depend on
  // where the needle stands.
  wheel.Ranges = {{0.0f, 360.0f, 3.0f}};
  win->WheelMultiplier = &wheel;
  // The expected 200 comes from the second number: 100 * 3 = 300, less the 100 already earned. The
  // 500 does not enter into it.
  canvas.SetMoneyCountOnFinishScreen(500, 100);
  std::vector<int> handed;
  canvas.ShowFinishScreen(true, [&handed](int money) { handed.push_back(money); });
  Frames(1);
  wheel.Select();
  // Long enough for both the video and the two-second closing. The mode and the final report must
  // carry the same 200.
  Seconds(3.0);
  EXPECT_EQ(handed, std::vector<int>{200});
  EXPECT_EQ(finished, (std::vector<Finish>{{true, 200}}));
}

TEST_F(MechanicCanvasTest, EachCanvasShowsTheWalletWhereItHasADisplay) {
  MechanicCanvas& core = MakeCanvas<MechanicCanvas, CoreStartScreen>();
  // The cast is valid only because MakeCanvas was called with CoreStartScreen; the pointer itself
  // is of the base type.
  static_cast<CoreStartScreen*>(start)->_txtMoneyCount = startText;
  // The two displays differ: the start screen shows the short form at once, while the gameplay
  // counter runs up to the full number. It must be below 1500 after 0.5 seconds and exact after
  // 1.1.
  core.SetGlobalMoneyCount(1500);
  EXPECT_EQ(startText->text, "1.5K");
  Seconds(0.5);
  EXPECT_LT(std::stoi(counterText->text), 1500);  // counted over a second
  Seconds(0.6);
  EXPECT_EQ(counterText->text, "1500");

  // From here counterText belongs to the tutorial canvas, since this call replaces the pointers of
  // the first one.
  TutorialMechanicCanvas& tutorial = MakeCanvas<TutorialMechanicCanvas>();
  tutorial.SetGlobalMoneyCount(70);
  Seconds(1.1);
  EXPECT_EQ(counterText->text, "70");
}

// Without a settings document the canvas must act as if the switch were off, leaving the extra
// objects hidden and the plain ones shown.
TEST_F(MechanicCanvasTest, TheBonusSwitchDecidesTheExtraObjectsAtCreation) {
  enum class Remote { On, Off, NoDocument };
  for (Remote remote : {Remote::On, Remote::Off, Remote::NoDocument}) {
    SCOPED_TRACE(static_cast<int>(remote));
    if (remote != Remote::NoDocument) {
      ASSERT_TRUE(InstallGameSettings(ctx));
      // Has to be set before the canvas is activated below, because the switch is read during
      // creation.
      ProjectGameSettings::Current(ctx)->gameplaySettings.bonusLevelOnOff = remote == Remote::On;
    }
    engine::GameObject& extra = Make("extra");
    // The extra object starts hidden and the plain one shown, so the On case has to change both
    // while the other two cases leave both alone.
    extra.SetActive(false);
    engine::GameObject& plain = Make("plain");
    engine::GameObject& object = Make("bonus canvas");
    object.SetActive(false);
    auto& canvas = object.AddComponent<BonusMechanicCanvas>();
    canvas.additionalObjects = {&extra};
    canvas.deactivateObjects = {&plain};
    auto& finishScreen = Make("finish").AddComponent<FinishScreen>();
    canvas.finishScreen = &finishScreen;
    std::vector<Finish> relayed;
    canvas.OnFinish.Add([&](bool isWin, int money) { relayed.emplace_back(isWin, money); });
    object.SetActive(true);
    EXPECT_EQ(extra.activeSelf(), remote == Remote::On);
    EXPECT_EQ(plain.activeSelf(), remote != Remote::On);
    finishScreen.OnFinishClick.Invoke(true, 5);  // the relay stands in every case
    EXPECT_EQ(relayed, (std::vector<Finish>{{true, 5}}));
    Reset();
  }
}

class TapTutorialTest : public MechanicCanvasTest {
 protected:
  // Runs after the base constructor, which has already made the touch surface that MakeCanvas and
  // Init need.
  TapTutorialTest() {
    canvas = &MakeCanvas<TutorialMechanicCanvas>();
    canvas->OnDeactivateTutorialScreen.Add([this] { ++closed; });
    engine::GameObject& carObject = Make("tutorial car");
    // Inactive until the collider is assigned, so that the car's creation steps find it.
    carObject.SetActive(false);
    car = &carObject.AddComponent<TutorialCar>();
    car->_carTrigger = &carObject.AddComponent<engine::BoxCollider>();
    carObject.SetActive(true);
    tap = &Screen<TapTutorialScreen>("tap tutorial");
    tap->_upFingerScreen = &Make("lift hint");
    tap->_downFingerScreen = &Make("press hint");
    tap->_upFingerScreen->SetActive(false);
    tap->_downFingerScreen->SetActive(false);
    canvas->_tapTutorialScreen = tap;
    // A second Init: the tap screen was not yet set when MakeCanvas called the first one.
    canvas->Init(touch, loading);
    canvas->ShowStartScreen();
    // This press already counts in allowed and downs, so the tests compare with a value taken
    // earlier rather than with fixed totals.
    Down();  // the level starts with the finger held
  }

  bool TriggerOn() const { return car->_carTrigger->enabled(); }

  TutorialMechanicCanvas* canvas = nullptr;
  TutorialCar* car = nullptr;
  TapTutorialScreen* tap = nullptr;
  int closed = 0;
};

// The steps are: ask for the release, switch the car trigger on at the release, hide the surface
// for about two seconds, then show the press hint and bring the surface back. The next press
// closes the tutorial.
TEST_F(TapTutorialTest, AHeldFingerIsAskedToLiftThenThePressAfterTheWaitCloses) {
  canvas->ActivateTutorialScreen(car);
  EXPECT_TRUE(Shown(tap));
  EXPECT_TRUE(tap->_upFingerScreen->activeSelf());
  EXPECT_FALSE(TriggerOn());
  // Longer than the two-second wait on purpose: time alone must not move the tutorial on while the
  // finger is down.
  Seconds(3.0);
  EXPECT_FALSE(TriggerOn());  // waits for the release
  Up();
  EXPECT_TRUE(TriggerOn());
  EXPECT_FALSE(tap->_upFingerScreen->activeSelf());
  EXPECT_FALSE(Shown(touch));
  // Stops just short of two seconds after the release; the 0.2 that follows passes the limit.
  Seconds(1.9);
  EXPECT_FALSE(tap->_downFingerScreen->activeSelf());
  Seconds(0.2);
  EXPECT_TRUE(tap->_downFingerScreen->activeSelf());
  EXPECT_TRUE(Shown(touch));
  const int before = downs;
  Down();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(Shown(tap));
  EXPECT_EQ(downs, before + 1);  // the closing press drives on
}

TEST_F(TapTutorialTest, AFingerUpSkipsTheWaitForTheRelease) {
  // Undoes the press made by the constructor, so the tutorial begins with no finger down and goes
  // straight to the wait.
  Up();
  canvas->ActivateTutorialScreen(car);
  EXPECT_TRUE(TriggerOn());
  EXPECT_FALSE(tap->_upFingerScreen->activeSelf());
  EXPECT_FALSE(Shown(touch));
}

TEST_F(TapTutorialTest, AStartScreenArmedMeanwhileKeepsItsFirstTouch) {
  // The first round interrupts the wait before the press hint, the second the wait for the
  // release. The second uses the finger left down by the first round's last press.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    if (!held) Up();
    canvas->ActivateTutorialScreen(car);
    Seconds(1.0);
    // Showing the start screen must drop the tutorial step in progress and bring the surface back,
    // or the next level could not be started.
    canvas->ShowStartScreen();  // the next level's start, during a step
    EXPECT_FALSE(Shown(tap));
    EXPECT_TRUE(Shown(touch));  // shown again
    if (held) Up();             // the release the tutorial waited for
    // Added to the second above, this goes past the two-second wait, so a step that was still
    // running would show its hint now.
    Seconds(2.0);
    EXPECT_FALSE(tap->_downFingerScreen->activeSelf());
    EXPECT_TRUE(Shown(touch));
    const int before = allowed;
    Down();
    EXPECT_EQ(allowed, before + 1);
    // The press belongs to the start screen, so it must not also be taken as the one that closes
    // the tutorial.
    EXPECT_EQ(closed, 0);
    // The first round's tutorial switched the trigger on; it is switched off again before the next
    // round.
    car->SetActiveCarTrigger(false);
  }
}

}  // namespace
}  // namespace towline
