// The toll barrier's two-way dialogue: a paid pass showing the toll and a
// free pass (a rewarded video the barrier requests) showing its reward. Its
// caller hides it.
//
// Mend: an offer is decided once. The paid pass takes the decision before
// its handler runs; the caller takes it for a finished free pass
// (`TakeDecision`), so a free-pass video finishing after the toll was paid
// grants nothing, and a second tap on pay during the hide charges nothing.
// Both buttons are ignored once decided, until the next `Show`.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "game/interface/PanelBase.h"

namespace towline {

class BarrierTriggerDialogue : public PanelBase {
 public:
  using PanelBase::PanelBase;
  using Pass = std::function<void()>;

  engine::Callback<> _onPaidPass;
  engine::Callback<> _onFreePass;
  engine::Ref<engine::Text> _passPriceText;
  std::string _passPriceTextFormat = "${0}";
  engine::Ref<engine::Text> _rewardSizeText;
  std::string _rewardSizeTextFormat = "+{0}";

  using PanelBase::Show;
  // Shows the panel, replaces both handlers (with an owner they go with it)
  // and writes the toll and the reward.
  void Show(Pass onPaidPass, Pass onFreePass, int passPrice, int rewardSize,
            const engine::Object* owner = nullptr);
  void PaidPass();
  void FreePass();
  // Takes the one decision of the offer shown: false when it was taken.
  bool TakeDecision();
  bool IsDecided() const { return decided_; }

  template <class V>
  void Visit(V& v) {
    PanelBase::Visit(v);
    v.Field("_passPriceText", _passPriceText);
    v.Field("_passPriceTextFormat", _passPriceTextFormat);
    v.Field("_rewardSizeText", _rewardSizeText);
    v.Field("_rewardSizeTextFormat", _rewardSizeTextFormat);
  }

 private:
  bool decided_ = false;
};

}  // namespace towline
