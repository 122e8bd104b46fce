/*
 * Runs the box's offer: ShowOffer hands the ad controller one callback that opens the box and one
 * that passes on the denial.
 */
#include "game/levels/GiftBox.h"

#include <utility>

#include "game/foundation/AdController.h"
#include "game/foundation/Extansions.h"

namespace towline {

void GiftBox::ShowOffer(Action onApply, Action onDeny) {
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) {
    Ctx().log().Warning("GiftBox: no ads front, no offer");
    return;
  }
  // The callbacks may outlive the box, so they hold this reference and test it instead of
  // capturing a bare pointer.
  engine::Ref<GiftBox> self(this);
  ads->RewardAd(
      locationNameRV,
      [self, apply = std::move(onApply)] {
        if (GiftBox* box = self.Get()) box->Open(apply);
      },
      [self, deny = std::move(onDeny)] {
        if (self.IsAlive() && deny) deny();
      },
      this);
}

void GiftBox::Open(const Action& onApply) {
  openBoxSound.PlayOnce();
  Extansions::SafePlay(selfAnimation, kOpenClip);
  if (engine::Collider* trigger = selfTrigger.Get()) trigger->SetEnabled(false);
  if (onApply) onApply();
}

}  // namespace towline
