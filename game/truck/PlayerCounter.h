// Camera-facing text counters and the per-mode choice among several.
//
// `SetText` writes the text as it is: the text redraws from its value, so no
// off-and-on refresh is needed (that would only raise enable calls).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/render/TextMesh.h"
#include "game/truck/LookAtCamera.h"
#include "game/truck/MechanicType.h"

namespace towline {

class PlayerCounter : public LookAtCamera {
 public:
  using LookAtCamera::LookAtCamera;

  MechanicType Type() const { return _type; }

  virtual void SetText(const std::string& text, bool playAnim);
  virtual void SetTextWithNameAnim(const std::string& text, std::string_view animName,
                                   bool playAnim);
  virtual void SetActive(bool isActive);

  template <class V>
  void Visit(V& v) {
    LookAtCamera::Visit(v);
    v.Field("_type", _type);
    v.Field("_tmpMoneyCount", _tmpMoneyCount);
    v.Field("_textAnimation", _textAnimation);
  }

  MechanicType _type = MechanicType::Core;
  engine::Ref<engine::TextMesh> _tmpMoneyCount;
  engine::Ref<engine::Animation> _textAnimation;

 private:
  void WriteText(const std::string& text);
};

// Of several counters, the first whose flags hold every bit of the asked
// mode is the one shown; switching shows it and hides the one before.
template <class T>
class PlayerCounterGroup {
 public:
  T* GetCurrentCounter(MechanicType mechanicType) {
    T* found = nullptr;
    for (const engine::Ref<T>& counter : _counters) {
      if (counter && HasAll(counter->Type(), mechanicType)) {
        found = counter.Get();
        break;
      }
    }
    if (found == _currentCounter.Get()) return found;
    if (T* old = _currentCounter.Get()) old->SetActive(false);
    _currentCounter = found;
    if (found != nullptr) found->SetActive(true);
    return found;
  }
  T* CurrentCounter() const { return _currentCounter.Get(); }

  template <class V>
  void Visit(V& v) {
    v.Field("_counters", _counters);
  }

  std::vector<engine::Ref<T>> _counters;
  engine::Ref<T> _currentCounter;
};

// A part whose height lifts the money counter while it is shown.
class AdditionalHeightObject : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  float Height() const { return gameObject().activeInHierarchy() ? height : 0.0f; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("height", height);
  }

  float height = 0.0f;
};

// The greatest height among the parts, 0 for none (inactive parts count 0).
float GreatestHeight(const std::vector<engine::Ref<AdditionalHeightObject>>& objects);

class PlayerMoneyCounter : public PlayerCounter {
 public:
  using PlayerCounter::PlayerCounter;
  using PlayerCounter::SetText;

  // Lifts the pivot once, by the parts shown now.
  void Start() override;
  void SetText(int moneyCount);

  template <class V>
  void Visit(V& v) {
    PlayerCounter::Visit(v);
    v.Field("liftingPivot", liftingPivot);
    v.Field("additionalHeightObjects", additionalHeightObjects);
  }

  engine::Ref<engine::Transform> liftingPivot;
  std::vector<engine::Ref<AdditionalHeightObject>> additionalHeightObjects;
};

// The pop-up of a car's price loss.
class DamageCoast : public PlayerCounter {
 public:
  using PlayerCounter::PlayerCounter;

  void PlayAnimation(int delta);

  template <class V>
  void Visit(V& v) {
    PlayerCounter::Visit(v);
  }
};

}  // namespace towline
