/*
 * Runs a panel's show and hide as clip playback around a switch of its visual. Show and Hide are
 * thin virtual entries over ShowStep and HideStep, which share one pending sequence,
 * _closeSequence, and kill it before doing anything else. The switch itself goes through the
 * virtual EnableVisual and DisableVisual, so a subclass can change it without touching the order
 * of the clips.
 */
#include "game/interface/PanelBase.h"

#include "game/foundation/Extansions.h"
#include "game/interface/BaseScreen.h"

namespace towline {

float AnimationPlayer::ClipLength() const {
  const engine::Animation* player = animation.Get();
  if (player == nullptr) return 0.0f;
  if (!name.empty()) return player->GetClipLength(name);
  return player->clip ? player->clip->length : 0.0f;
}

void AnimationPlayer::Play() const {
  if (!animation) return;
  if (name.empty()) {
    Extansions::SafePlay(animation);
  } else {
    Extansions::SafePlay(animation, name);
  }
}

void AnimationPlayer::Stop() const {
  if (name.empty()) {
    Extansions::SafeStop(animation);
  } else {
    Extansions::SafeStop(animation, name);
  }
}

void PanelBase::Show() { ShowStep(); }

void PanelBase::Hide() { HideStep(); }

void PanelBase::ShowStep() {
  _closeSequence.Kill(false);
  for (const AnimationPlayer& clip : HideAnimations) clip.Stop();
  EnableVisual();
  for (const AnimationPlayer& clip : ShowAnimations) {
    const engine::Animation* player = clip.animation.Get();
    Ctx().log().Info(clip.name + "     " + (player != nullptr ? player->name() : "null"));
    clip.Play();
  }
}

void PanelBase::HideStep() {
  _closeSequence.Kill(false);
  for (const AnimationPlayer& clip : ShowAnimations) clip.Stop();
  float delay = 0.0f;
  for (const AnimationPlayer& clip : HideAnimations) {
    clip.Play();
    // Lengths add up although the clips start together: two of 0.5 and 0.25 give a delay of 0.75.
    delay += clip.ClipLength();
  }
  // Nothing to wait for, so the hide handlers run inside this call rather than from the sequence.
  if (delay == 0.0f) {
    DisableVisual();
    return;
  }
  _closeSequence = engine::TweenManager::Of(Ctx()).MakeSequence();
  _closeSequence.AppendInterval(delay).AppendCallback([this] { DisableVisual(); }).SetTarget(*this);
}

// Without a Visual the panel switches its own object.
engine::GameObject& PanelBase::VisualObject() const {
  engine::GameObject* visual = Visual.Get();
  return visual != nullptr ? *visual : gameObject();
}

void PanelBase::EnableVisual() {
  BaseScreen::SetShown(VisualObject(), true);
  OnShow.Invoke();
  OnShowEvent.Invoke(Ctx());
}

void PanelBase::DisableVisual() {
  BaseScreen::SetShown(VisualObject(), false);
  OnHide.Invoke();
  OnHideEvent.Invoke(Ctx());
}

}  // namespace towline
