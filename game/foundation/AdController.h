// The ads front: rewarded videos and interstitials by placement through the
// services, one request per placement at a time, and four static callback
// lists raised around every ad (the truck brakes on them).
//
// The caller's callback always runs before the static complete subscribers
// of its request, which are the subscribers at the moment of the request.
// A request may name an owner: once it is destroyed its callbacks are
// skipped (the static subscribers still run).
//
// While an ad shows, sound and vibration are off for the run only: the store
// keeps the player's choice, so a game ended during an ad starts with it
// again. The state restored afterwards is the one before the first of
// several ad-started events in a row.
//
// The instance and the static lists live in an engine context; the forms
// without a context resolve through the running one (see Statics.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/foundation/CallbackList.h"

namespace towline {

class AdController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;

  // The ads front of the context, or null.
  static AdController* Instance(engine::Context& context);
  static CallbackList<>& s_OnStartReward(engine::Context& context);
  static CallbackList<>& s_OnCompleteReward(engine::Context& context);
  static CallbackList<>& s_OnStartInterstitial(engine::Context& context);
  static CallbackList<>& s_OnCompleteInterstitial(engine::Context& context);

  static AdController* Instance();
  static CallbackList<>& s_OnStartReward();
  static CallbackList<>& s_OnCompleteReward();
  static CallbackList<>& s_OnStartInterstitial();
  static CallbackList<>& s_OnCompleteInterstitial();

  void RewardAd(const std::string& adLocationName, Action onAdFinish, Action onAdError = {},
                const engine::Object* owner = nullptr);
  void InterstitialAd(const std::string& adLocationName, Action onComplete = {},
                      const engine::Object* owner = nullptr);

  bool SoundWasEnabled() const { return _soundWasEnabled; }
  bool TapticWasEnabled() const { return _tapticWasEnabled; }
  bool RewardInProcess(const std::string& placement) const;
  bool InterstitialInProcess(const std::string& placement) const;

  void Awake() override;
  void OnDestroy() override;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  void OnAdStarted();
  void OnAdShown();

  std::vector<std::string> _rvInProcess;
  std::vector<std::string> _interstitialInProcess;
  bool _soundWasEnabled = false;
  bool _tapticWasEnabled = false;
  bool _muted = false;  // between an ad-started event and its ad-shown event
};

}  // namespace towline
