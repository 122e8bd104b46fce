// The game modes on a truck and their canvases: each mode spawns a fixture
// level, starts it on the canvas's first touch, ends it by the level's
// completion (the crusher's, the countdown's) or the truck's loss, shows the
// finish screen and reports its close; the next load reports the stage and
// tears the level down. Also the core start screen's level row, the crusher
// money per mode and the stage of an abandoned level.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/services/Progress.h"
#include "engine/services/RemoteSettings.h"
#include "game/GameSetup.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/BaseMechanic.h"
#include "game/levels/LevelFlow.h"
#include "tests/game/interface/CanvasParts.h"
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

// Stands in for the level flow with no override and a counter the test sets directly. It registers
// itself in Awake, so it must be built before a level is spawned that reads the counter.
class FlowStub : public engine::Behaviour, public LevelFlow {
 public:
  using Behaviour::Behaviour;
  int counter = 0;
  LevelOverride CurrentOverride() const override { return {}; }
  int LevelSceneIndex() const override { return counter; }
  void Awake() override { Register(*this, *this); }
};

// Core and Tutorial levels end through the crusher, Bonus and MoneyShower levels through a
// countdown. The helpers below branch on that split for the canvas and the level template.
enum class Kind { Core, Tutorial, Bonus, MoneyShower };

class MechanicTest : public testing::TruckTestBase {
 protected:
  MechanicTest() {
    RegisterGameTypes(ctx);  // copies are made through the registry
    EXPECT_TRUE(InstallGameSettings(ctx));
  }

  // The mode of `kind` with its canvas, initialised on the truck, and its
  // level template (a 2 s countdown for the timed ones).
  BaseMechanic& MakeMode(Kind kind) {
    // The truck comes first because Init takes it, and Init runs only after the canvas, the
    // levels' parent and the template are in place.
    MakeTruck();
    Built([&] {
      engine::GameObject& overlay = Make("loading");
      loading = &overlay.AddComponent<Loading>();
      loading->_selfAnimation = &overlay.AddComponent<engine::Animation>();
      canvas = &MakeCanvas(kind);
      engine::GameObject& modeObject = Make("mode");
      mode = &AddMode(kind, modeObject);
      mode->mechanicCanvas = canvas;
      mode->_levelsParent = &Make("levels").transform();
      MakeTemplate(kind);
    });
    mode->Init(touch, loading, truck);
    mode->OnEndLevel.Add([this](bool isWin, int money) {
      // Stored as text, such as "win 0", so one comparison covers both the result and the money.
      ended.push_back(std::string(isWin ? "win " : "lose ") + std::to_string(money));
    });
    // Counts calls and ignores the amounts, so tests can tell a wallet change that raised the
    // callback from one that did not.
    truck->OnAddGlobalMoney.Add([this](int, float) { ++walletCallbacks; });
    return *mode;
  }

  BaseMechanic& AddMode(Kind kind, engine::GameObject& object) {
    switch (kind) {
      case Kind::Core:
        return object.AddComponent<Mechanic>();
      case Kind::Tutorial:
        return object.AddComponent<TutorialMechanic>();
      case Kind::Bonus:
        return object.AddComponent<BonusMechanic>();
      case Kind::MoneyShower:
        return object.AddComponent<MoneyShowerMechanic>();
    }
    // Not reached for the four kinds; it gives the function a return value after the switch, which
    // need not cover every value an enum can hold.
    return object.AddComponent<Mechanic>();
  }

  // Core and Tutorial get a gameplay and a crusher screen, while the timed kinds get a timer. The
  // finish screen is the same for each kind, and its parts are kept in the fixture for the tests
  // to press and inspect.
  BaseMechanicCanvas& MakeCanvas(Kind kind) {
    engine::GameObject& object = Make("mode canvas");
    BaseMechanicCanvas* made = nullptr;
    if (kind == Kind::Core) {
      auto& core = object.AddComponent<MechanicCanvas>();
      core._gameplayScreen = &Gameplay();
      core._yardstickScreen = &Screen<YardstickScreen>("crusher screen");
      auto& start = Screen<CoreStartScreen>("start");
      start._levelProgress = &Row(start);
      core.startScreen = start;
      made = &core;
    } else if (kind == Kind::Tutorial) {
      auto& tutorial = object.AddComponent<TutorialMechanicCanvas>();
      tutorial._gameplayScreen = &Gameplay();
      tutorial._yardstickScreen = &Screen<YardstickScreen>("crusher screen");
      tutorial.startScreen = &Screen<TutorialStartScreen>("start");
      made = &tutorial;
    } else {
      // The cast gives the conditional a common type: the two canvases are unrelated to each
      // other, and only their shared base can hold either.
      BaseBonusMechanicCanvas& bonus =
          kind == Kind::Bonus
              ? static_cast<BaseBonusMechanicCanvas&>(object.AddComponent<BonusMechanicCanvas>())
              : object.AddComponent<MoneyShowerMechanicCanvas>();
      bonus._timer = &Screen<BonusTimer>("timer");
      bonus.startScreen = &Screen<BonusStartScreen>("start");
      made = &bonus;
    }
    const testing::FinishParts parts = testing::MakeFinishScreen(ctx);
    finish = parts.finish;
    win = parts.win;
    lose = parts.lose;
    made->finishScreen = finish;
    return *made;
  }

  GameplayScreen& Gameplay() {
    GameplayScreen& gameplay = Screen<GameplayScreen>("gameplay");
    gameplay._moneyCounter =
        &Make("counter", &gameplay.transform()).AddComponent<GameplayMoneyCounter>();
    return gameplay;
  }

  // The level row: icons show their number, the bonus icon "B".
  StartLevelProgress& Row(StartScreen& start) {
    auto& row = Make("row", &start.transform()).AddComponent<StartLevelProgress>();
    engine::GameObject& templates = Make("icon templates");
    // The holder is inactive, so the templates stay out of sight; the row's icons go under the row
    // itself.
    templates.SetActive(false);
    row._levelIconTemplate = &Icon("icon", templates, "");
    row._bonusIconTemplate = &Icon("bonus icon", templates, "B");
    row._iconsParent = &row.transform();
    return row;
  }
  LevelProgressIcon& Icon(const std::string& name, engine::GameObject& parent, const char* text) {
    engine::GameObject& object = Make(name, &parent.transform());
    auto& icon = object.AddComponent<LevelProgressIcon>();
    auto& label = Make("number", &object.transform()).AddComponent<engine::Text>();
    label.text = text;
    icon._txtLevelNumber = label;
    icon._completeObject = &Make("tick", &object.transform());
    // Ticks start hidden, so a "+" in `Icons()` means the row has switched this one on.
    icon._completeObject->SetActive(false);
    return icon;
  }

  template <class S>
  S& Screen(const std::string& name, engine::GameObject* parent = nullptr) {
    return testing::HiddenScreen<S>(ctx, name, parent);
  }

  void MakeTemplate(Kind kind) {
    engine::GameObject& holder = Make("templates");
    // An inactive holder keeps the template from acting as a level itself. The tests work on the
    // copy that SpawnLevel makes.
    holder.SetActive(false);
    engine::GameObject& object = Make("level template", &holder.transform());
    if (kind == Kind::Core || kind == Kind::Tutorial) {
      YardstickLevel& level = kind == Kind::Core
                                  ? static_cast<YardstickLevel&>(object.AddComponent<Level>())
                                  : object.AddComponent<TutorialLevel>();
      // `Crusher()` takes this part from the spawned level, so invoking its events does not touch
      // the template's own crusher.
      level._yardstick = Make("crusher", &object.transform()).AddComponent<Yardstick>();
      levelTemplate = &level;
    } else {
      BaseBonusLevel& level = kind == Kind::Bonus
                                  ? static_cast<BaseBonusLevel&>(object.AddComponent<BonusLevel>())
                                  : object.AddComponent<MoneyShowerLevel>();
      // Short enough that a 2.5 s wait runs past the end of the countdown.
      level.time = 2;
      levelTemplate = &level;
    }
    levelTemplate->spline = road;
    levelTemplate->_idForAnalytcs = "fixture";
  }

  // The index counts from zero while the events count from one, so the default 3 is reported as
  // level 4.
  void Spawn(int levelIndex = 3) {
    mode->StartMechanic();
    mode->SpawnLevel(*levelTemplate, levelIndex, false, true);
  }
  // The canvas's first touch has passed its check.
  void Start() { canvas->AllowStartGame(); }
  void Seconds(double s) { host.RunSeconds(s); }
  // The cast is unchecked, so call this only in the Core or Tutorial mode and while a level is
  // spawned.
  Yardstick& Crusher() { return *static_cast<YardstickLevel*>(mode->CurrentLevel())->_yardstick; }
  bool Shown(const engine::Component* c) const { return c->gameObject().activeSelf(); }
  // Gathers the reports of the whole test in order, so a test that plays two levels sees the
  // stages of both.
  std::vector<engine::StageEvent> Stages() {
    std::vector<engine::StageEvent> out;
    for (const auto& r : ctx.Get<engine::ProgressManager>().Reports()) out.push_back(r.event);
    return out;
  }

  Loading* loading = nullptr;
  BaseMechanicCanvas* canvas = nullptr;
  BaseMechanic* mode = nullptr;
  BaseLevel* levelTemplate = nullptr;
  FinishScreen* finish = nullptr;
  CoreWinScreen* win = nullptr;
  EndGameScreen* lose = nullptr;
  // The start row's icons: their numbers, "+" when ticked.
  Strings Icons() {
    // The cast holds only for the Core mode, whose canvas is the one with a level row.
    Strings out;
    auto* row = static_cast<MechanicCanvas*>(canvas)->LevelProgress();
    for (const auto& icon : row->Icons()) {
      std::string text = icon->_txtLevelNumber->text;
      if (icon->_completeObject->activeSelf()) text += "+";
      out.push_back(text);
    }
    return out;
  }

  Strings ended;
  int walletCallbacks = 0;
  FlowStub* flow = nullptr;
  // Built before the constructor's body runs, so events raised during the setup are recorded as
  // well.
  RunEventLog events{ctx};
};

// `CrusherThenLoss` fires both endings one after the other with no frame between them, to show
// that the first one decides the result.
enum class End { Crusher, CrusherThenLoss, Loss, Countdown };

struct EndCase {
  std::string name;
  Kind kind;
  End end;  // at 2.5 s, unless the countdown ends it
  bool isWin;
  std::string mode;
};

// GoogleTest finds this function by its argument type and prints the case's name in failures
// instead of the raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class MechanicEndTest : public MechanicTest, public ::testing::WithParamInterface<EndCase> {};

// Plays one level from spawn to teardown. The wallet starts at 1000 and the level earns 50; where
// that 50 goes depends on how the level ends. Closing is checked in stages: the finish screen
// shows first, the end is announced only after the player confirms, and the level object goes with
// the teardown routine.
TEST_P(MechanicEndTest, AFixtureLevelEndsShowsTheFinishScreenAndReportsItsClose) {
  const EndCase& c = GetParam();
  MakeMode(c.kind);
  truck->AddGlobalMoneyCount(1000, false, 0.0f);
  Spawn(3);
  BaseLevel* level = mode->CurrentLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(&level->transform().parent()->gameObject(), &mode->_levelsParent->gameObject());
  EXPECT_TRUE(Shown(canvas->startScreen.Get()));

  Start();
  EXPECT_EQ(events.Named("level_start").size(), 1u);
  const auto start = events.Named("level_start").back();
  EXPECT_EQ(start.Int("level"), 4);
  EXPECT_EQ(start.Text("mode"), c.mode);
  EXPECT_EQ(start.Int("wallet"), 1000);
  truck->AddLocalMoneyCount(50);

  Seconds(2.5);
  // The completion comes before the loss, so in the "CoreCrusher" case the later GameOver must not
  // turn the win into a defeat.
  if (c.end == End::Crusher || c.end == End::CrusherThenLoss) Crusher().OnComplete.Invoke(true);
  if (c.end == End::Loss || c.end == End::CrusherThenLoss) truck->GameOver(false);
  Frames(2);
  ASSERT_TRUE(Shown(finish));
  EXPECT_EQ(Shown(win), c.isWin);
  // 2.5 s have passed and the timer reads 2. It is read again two seconds later, when a timer
  // still running would have moved on.
  EXPECT_EQ(mode->Timer(), 2);
  // After a countdown the wallet holds 1000 + 50 = 1050 and the truck may no longer move. The
  // crusher and loss endings leave it at 1000 at this point.
  const bool banks = c.end == End::Countdown;  // a timed level banks its money
  EXPECT_EQ(truck->GlobalMoneyCount(), 1000 + (banks ? 50 : 0));
  if (banks) {
    EXPECT_EQ(events.Named("money").back().Text("reason"), "bonus");
    EXPECT_FALSE(truck->Drive().IsAllowMove());
  }
  Seconds(2.0);
  EXPECT_EQ(mode->Timer(), 2) << "the timer stops with the level";
  // The finish screen is up, but the end is not announced until its button is confirmed.
  EXPECT_TRUE(ended.empty());

  (c.isWin ? static_cast<EndGameScreen*>(win) : lose)->Confirm();
  Seconds(3.0);
  // The announced money is 0 even though the level earned 50; the earnings are in the level_end
  // event checked below.
  EXPECT_EQ(ended, (Strings{std::string(c.isWin ? "win" : "lose") + " 0"}));
  const auto end = events.Named("level_end");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].Int("level"), 4);
  EXPECT_EQ(end[0].Text("result"), c.isWin ? "win" : "lose");
  EXPECT_EQ(end[0].Int("money"), 50);

  // Taken before the teardown, because the plain pointer could not tell afterwards whether the
  // level still exists.
  engine::Ref<BaseLevel> alive(level);
  mode->StartRoutine(mode->DestroyLevelRoutine());
  Frames(5);
  EXPECT_FALSE(alive.IsAlive());
  EXPECT_EQ(Stages(), (std::vector<engine::StageEvent>{
                          engine::StageEvent::Start,
                          c.isWin ? engine::StageEvent::Complete : engine::StageEvent::Fail}));
}

// The names become part of the test names, so they must be unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Modes, MechanicEndTest,
    ::testing::Values(EndCase{"CoreCrusher", Kind::Core, End::CrusherThenLoss, true, "Core"},
                      EndCase{"CoreLoss", Kind::Core, End::Loss, false, "Core"},
                      EndCase{"TutorialCrusher", Kind::Tutorial, End::Crusher, true, "Tutorial"},
                      EndCase{"BonusCountdown", Kind::Bonus, End::Countdown, true, "Bonus"},
                      EndCase{"MoneyShowerCountdown", Kind::MoneyShower, End::Countdown, true,
                              "MoneyShower"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MechanicTest, TheCoreStartRowShowsTheGroupOfTheCounter) {
  struct Case {
    int positions;
    int counter;     // the flow's position counter
    int levelIndex;  // levels won
    Strings icons;   // numbers, "B" the bonus icon, "+" ticked
  };
  // A number is ticked when it is not above the levels won, and the level to play is one more than
  // those. With ten positions, counter 12 wraps to position 2 and gives the shape of counter 2,
  // but 11 wins make the numbers 11+, 12, 13. Counter 15 wraps to 5, the start of a group of four.
  // Counters 4 and 9 are where the bonus icon of these groups falls, and there the row is empty.
  // With thirteen positions counter 11 does not wrap, and the row is empty too.
  const std::vector<Case> cases = {
      {10, 2, 2, {"2+", "3", "4", "B"}},
      {10, 12, 11, {"11+", "12", "13", "B"}},
      {10, 15, 14, {"15", "16", "17", "18", "B"}},
      {10, 4, 4, {}},
      {10, 9, 8, {}},
      {13, 11, 10, {}},
  };
  MakeMode(Kind::Core);
  Built([&] { flow = &Make("flow").AddComponent<FlowStub>(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    // Starts from the current settings and swaps just the level list, so the other settings keep
    // their values while the number of positions changes.
    nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
    auto& list = doc["gameplaySettings"]["levelSubsequence"];
    list = nlohmann::json::array();
    for (int p = 0; p < c.positions; ++p) list.push_back({{"levelName", p}});
    ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
    // The settings and the counter must both be in place before Spawn, since the icons are read
    // right after it.
    flow->counter = c.counter;
    Spawn(c.levelIndex);
    EXPECT_EQ(Icons(), c.icons);
    // Removed at once, so the next case does not start with this level still present.
    ctx.DestroyImmediate(mode->CurrentLevel()->gameObject());
  }
}

class MechanicCrusherMoneyTest : public MechanicTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(MechanicCrusherMoneyTest, CrusherMoneyReachesTheWalletWithTheCallbackOnlyInTheCoreMode) {
  const Kind kind = GetParam();
  MakeMode(kind);
  Spawn();
  Start();
  const int before = truck->GlobalMoneyCount();
  // Compared as a difference, so callbacks raised during the setup do not count.
  const int callbacks = walletCallbacks;
  Crusher().OnAddMoney.Invoke(120);
  EXPECT_EQ(truck->GlobalMoneyCount(), before + 120);
  // Both modes pay the 120 into the wallet; the Tutorial mode does so without the callback.
  EXPECT_EQ(walletCallbacks - callbacks, kind == Kind::Core ? 1 : 0);
  EXPECT_EQ(events.Named("money").back().Text("reason"), "crusher");
}

INSTANTIATE_TEST_SUITE_P(Modes, MechanicCrusherMoneyTest,
                         ::testing::Values(Kind::Core, Kind::Tutorial), [](const auto& info) {
                           return info.param == Kind::Core ? "Core" : "Tutorial";
                         });

TEST_F(MechanicTest, ACountdownRunOutWhileARingFillsEndsOnlyWhenTheCarIsHooked) {
  MakeMode(Kind::Bonus);
  Spawn();
  Start();
  Seconds(1.5);
  // Timeline: the ring starts at 1.5 s and would fill by 2.5 s, while the countdown runs out at 2
  // s. At 2.2 s the level must wait for the ring. At 2.8 s the car is hooked and its extra second
  // is running, and by 3.9 s that second is over and the finish screen shows.
  Meet(Car("late", 100));  // the ring fills for a second, the car adds one
  Seconds(0.7);
  EXPECT_FALSE(Shown(finish)) << "the countdown is out but a car is being hooked";
  EXPECT_TRUE(truck->IsFillProgress());
  Seconds(0.6);
  EXPECT_FALSE(truck->IsFillProgress());
  EXPECT_FALSE(Shown(finish)) << "the hooked car added a second";
  Seconds(1.1);
  EXPECT_TRUE(Shown(finish));
}

TEST_F(MechanicTest, TheFinishScreensExtraGoesToTheWalletAsTheWheels) {
  MakeMode(Kind::Core);
  Spawn();
  Start();
  Crusher().OnComplete.Invoke(true);
  // Read after the level is complete, so the differences below come from the finish screen's extra
  // alone.
  const int before = truck->GlobalMoneyCount();
  const int callbacks = walletCallbacks;
  win->OnGainMoney.Invoke(300);
  EXPECT_EQ(truck->GlobalMoneyCount(), before + 300);
  EXPECT_EQ(walletCallbacks - callbacks, 1);
  EXPECT_EQ(events.Named("money").back().Text("reason"), "wheel");
}

TEST_F(MechanicTest, ALevelAbandonedAfterAWonOneReportsItsStageFailed) {
  MakeMode(Kind::Bonus);
  Spawn();
  Start();
  // The first level has to be won, because the point is that its result must not carry over to the
  // next one.
  Seconds(2.5);  // won by its countdown
  mode->StartRoutine(mode->DestroyLevelRoutine());
  Frames(5);
  Spawn();
  Start();
  Seconds(0.5);
  // No frame runs after this call, so the Fail report has to be made before the routine first
  // waits.
  mode->StartRoutine(mode->DestroyLevelRoutine());
  using engine::StageEvent;
  EXPECT_EQ(Stages(), (std::vector<StageEvent>{StageEvent::Start, StageEvent::Complete,
                                               StageEvent::Start, StageEvent::Fail}));
}

}  // namespace
}  // namespace towline
