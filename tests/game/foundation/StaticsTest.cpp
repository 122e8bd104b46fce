// The game's static operations belong to the context that runs them.
#include "game/foundation/Statics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/AdController.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/Interval.h"
#include "game/foundation/PrefsHandlers.h"
#include "game/foundation/ScreenMessageController.h"
#include "game/foundation/Sound.h"
#include "game/foundation/Taptic.h"
#include "game/foundation/TarselGameSettings.h"

namespace towline {
namespace {

// A context that keeps its log lines off standard error.
std::unique_ptr<engine::Context> QuietContext() {
  auto context = std::make_unique<engine::Context>();
  context->log().SetStderr(false);
  context->log().SetCapture(true);
  return context;
}

// The component belongs to an object inside the context, so the returned reference is good only
// while that context lives.
AdController& AdsOf(engine::Context& context) {
  return context.CreateObject("ads").AddComponent<AdController>();
}

// Both contexts stay alive throughout, so a static kept per process instead of per context would
// show up as a count or a sound switch leaking from one to the other.
TEST(StaticsTest, TwoLiveContextsKeepTheirOwnStatics) {
  auto a = QuietContext();
  auto b = QuietContext();
  AdController& adsA = AdsOf(*a);
  AdController& adsB = AdsOf(*b);
  int startsA = 0;
  int startsB = 0;
  {
    // Until this scope closes, the static forms that take no context act on a.
    engine::Context::Running running(*a);
    AdController::s_OnStartReward().Add([&] { ++startsA; });
    // The second argument false changes the switch for this run only and leaves the stored setting
    // alone.
    TarselGameSettings::SetEnableSound(true, false);
    // A third context made and gone inside a's scope leaves a running.
    QuietContext().reset();
    EXPECT_EQ(AdController::Instance(), &adsA);
  }
  {
    engine::Context::Running running(*b);
    AdController::s_OnStartReward().Add([&] { ++startsB; });
    EXPECT_EQ(AdController::Instance(), &adsB);
    EXPECT_FALSE(TarselGameSettings::IsEnableSound());
  }
  // Both Running scopes have closed, so the event raised here has to be found through the
  // controller's own context. Only b's handler may count: startsB goes to 1 while startsA stays 0.
  adsB.RewardAd("reward_cash_multiplier", {});
  EXPECT_EQ(startsA, 0);
  EXPECT_EQ(startsB, 1);
  adsA.RewardAd("reward_cash_multiplier", {});
  EXPECT_EQ(startsA, 1);
  EXPECT_EQ(startsB, 1);
  // The overloads that take a context need no Running scope. a was switched on above, while b
  // still has the off state a context starts with.
  EXPECT_TRUE(TarselGameSettings::IsEnableSound(*a));
  EXPECT_FALSE(TarselGameSettings::IsEnableSound(*b));
}

// One static operation: the name its log line must begin with, and a call that tells whether the
// operation gave its default.
struct NoContextCase {
  std::string operation;
  std::function<bool()> givesDefault;
};

TEST(StaticsTest, WithNoContextRunningAnOperationLogsAndGivesItsDefault) {
  // The use count shows whether a handler survived: it returns to 1 only when no copy of the
  // lambda is left holding the pointer.
  const auto kept = std::make_shared<int>(0);
  // True when the list took nothing: Add gave id 0, the count stayed 0, Invoke did not run the
  // handler and its capture was released. The lambda passed to Add is gone by the end of that
  // statement, so it does not disturb the use count.
  const auto keeps = [&kept](CallbackList<>& list) {
    const auto id = list.Add([kept] { ++*kept; });
    list.Invoke();
    return id == 0 && list.Count() == 0 && kept.use_count() == 1 && *kept == 0;
  };
  const std::vector<NoContextCase> cases = {
      {"AdController::Instance", [] { return AdController::Instance() == nullptr; }},
      {"AdController::s_OnCompleteReward",
       [&] { return keeps(AdController::s_OnCompleteReward()); }},
      {"TarselGameSettings::OnDisableSound",
       [&] { return keeps(TarselGameSettings::OnDisableSound()); }},
      {"TarselGameSettings::SetEnableSound",
       [] {
         // A setter has no result to compare, so this row rests on the log line alone.
         TarselGameSettings::SetEnableSound(true);
         return true;
       }},
      {"TarselGameSettings::IsEnableSound", [] { return !TarselGameSettings::IsEnableSound(); }},
      {"TapticController::longVibrateTween",
       [] { return !TapticController::longVibrateTween().IsValid(); }},
      {"ScreenMessageController::LogMessages",
       [] { return ScreenMessageController::LogMessages().empty(); }},
      {"SoundController::Instance", [] { return SoundController::Instance() == nullptr; }},
      {"ProjectGameSettings::Current", [] { return ProjectGameSettings::Current() == nullptr; }},
      {"Interval::RandomValue", [] { return Interval().RandomValue() == Interval().MinValue(); }},
      {"Extansions::GetRandom",
       [] {
         // The default pick is the first element, 4 out of {4, 5}, so no random source is needed.
         return Extansions::GetRandom(std::vector<int>{4, 5}) == 4;
       }},
      {"preference handler \"coins\"", [] { return IntDataHandler("coins", 5).Value() == 5; }},
  };
  // With a context still running the calls below would do real work, so the test stops here.
  ASSERT_EQ(engine::Context::RunningContext(), nullptr);
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // Only the call itself runs under the capture, so the captured text is what this one operation
    // wrote.
    const bool isDefault = c.givesDefault();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(isDefault) << c.operation;
    EXPECT_NE(err.find("[error] " + c.operation + ": no engine context is running"),
              std::string::npos)
        << c.operation << " wrote: " << err;
  }
}

// Subscribes to the sound switch in its first frame with the static form,
// capturing its own context's logger, and switches sound on in the second.
class Subscriber : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  // The test opens no Running scope, so these static calls reach the right context only because
  // Frame makes its own context the running one.
  void Update() override {
    if (++frames == 1) {
      // The handler holds a shared copy of the counter, which lets the test see when it is
      // destroyed, and a plain pointer to the logger, which is valid only as long as the context.
      TarselGameSettings::OnEnableSound().Add([this_log = &Ctx().log(), fired = fired] {
        ++*fired;
        this_log->Info("fired");
      });
    } else if (frames == 2) {
      TarselGameSettings::SetEnableSound(true, false);
    }
  }
  int frames = 0;
  std::shared_ptr<int> fired = std::make_shared<int>(0);
};

TEST(StaticsTest, ASubscriptionMadeInAFrameDiesWithItsContext) {
  auto b = QuietContext();
  auto a = QuietContext();  // made last: no stand-in for the one running
  Subscriber& subscriber = b->CreateObject("subscriber").AddComponent<Subscriber>();
  // This copy outlives the component. Once b is gone, the component's copy and the handler's copy
  // must be gone too, leaving a use count of 1.
  const std::shared_ptr<int> fired = subscriber.fired;
  // The first frame subscribes and the second raises the event, which makes the count 1.
  b->Frame(0.02);
  b->Frame(0.02);
  EXPECT_EQ(*fired, 1) << "raised by its own context";
  EXPECT_EQ(TarselGameSettings::OnEnableSound(*a).Count(), 0u);
  b.reset();
  EXPECT_EQ(fired.use_count(), 1) << "the handler went with its context";
  // Raising the same event in the surviving context must not reach the handler that was made in b.
  TarselGameSettings::SetEnableSound(*a, true, false);
  EXPECT_EQ(*fired, 1);
}

}  // namespace
}  // namespace towline
