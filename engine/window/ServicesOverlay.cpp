/*
 * Shows a panel for held ad requests and a modal information pop-up over everything else. In the
 * GuiBegin phase Update gathers completed clicks, advances the stage (Idle, Ad, Result, back to
 * Idle) and switches an invisible blocker that catches the pointer; in GuiEnd, Draw paints
 * whatever the stage and pop-up call for. Both use the same rectangle methods, so what is drawn is
 * also what can be clicked.
 */
#include "engine/window/ServicesOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/services/Sdk.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// After the GUI pass has begun and drawn its own commands.
constexpr int kOverlayOrder = 100;

// Both arrays are indexed by the AdButton value, so their order must match each other and that
// enum.
constexpr const char* kButtonLabels[3] = {"Finish", "Skip", "Fail"};
constexpr AdOutcome kButtonOutcomes[3] = {AdOutcome::Finished, AdOutcome::Skipped,
                                          AdOutcome::Failed};

std::vector<TextRun> Runs(const std::string& text, const Color& colour, float size,
                          bool bold = false) {
  return ParseRichText(text, colour, bold, size, false);
}

}  // namespace

ServicesOverlay::ServicesOverlay(Context& context, ImGuiBackend& backend)
    : context_(context), backend_(backend) {
  // With automatic closing off, a pop-up stays until its Close button is clicked; the destructor
  // turns it back on.
  context_.Get<Sdk>().SetPopupAutoClose(false);
  updateHook_ = context_.AddHook(
      Phase::GuiBegin, [this] { Update(); }, kOverlayOrder);
  drawHook_ = context_.AddHook(
      Phase::GuiEnd, [this] { Draw(); }, kOverlayOrder);
}

ServicesOverlay::~ServicesOverlay() {
  context_.RemoveHook(updateHook_);
  context_.RemoveHook(drawHook_);
  if (auto* sdk = context_.Find<Sdk>()) sdk->SetPopupAutoClose(true);
  if (GameObject* blocker = blocker_.Get()) context_.Destroy(*blocker);
  // Requests still waiting for the panel go on as plain ones, and no later
  // request waits for a panel that is gone.
  if (auto* ads = context_.Find<Ads>()) {
    // Stop holding first, then finish what is already held, so nothing new joins the queue in
    // between.
    if (presentAll_) {
      ads->SetHoldAll(false);
      for (const std::string& p : ads->HeldPlacements()) ads->Resolve(p, AdOutcome::Finished);
    }
    for (const std::string& p : placements_) ads->Resolve(p, AdOutcome::Finished);
  }
}

void ServicesOverlay::PresentAll() {
  presentAll_ = true;
  context_.Get<Ads>().SetHoldAll(true);
}

// A placement already listed is left alone, so it is in the list at most once and is not held
// twice.
void ServicesOverlay::Present(const std::string& placement) {
  if (std::find(placements_.begin(), placements_.end(), placement) != placements_.end()) return;
  placements_.push_back(placement);
  context_.Get<Ads>().Hold(placement);
}

bool ServicesOverlay::popupShowing() const {
  const auto* sdk = context_.Find<Sdk>();
  return sdk != nullptr && sdk->infoPopupOpen();
}

Vector2 ServicesOverlay::ScreenSize() const {
  const Screen& s = context_.Get<Screen>();
  return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

// Scales a size designed for a 540 by 960 screen by the tighter axis: 34 becomes 68 at 1080 by
// 1920, but stays 34 at 1920 by 960, where height is the limit.
float ServicesOverlay::FontSize(float atHeight960) const {
  const Vector2 s = ScreenSize();
  return atHeight960 * std::min(s.y / 960.0f, s.x / 540.0f);
}

// Three buttons and four gaps take 3 * 0.27 + 4 * 0.045 = 0.99 of the width, so the row fits. On a
// screen 1000 wide the buttons are 270 wide and start at 45, 360 and 675.
Rect ServicesOverlay::AdButtonRect(AdButton button) const {
  const Vector2 s = ScreenSize();
  const float w = s.x * 0.27f, h = s.y * 0.07f, gap = s.x * 0.045f;
  const float x = gap + static_cast<float>(button) * (w + gap);
  return {x, s.y * 0.82f, w, h};
}

Rect ServicesOverlay::PopupBox() const {
  const Vector2 s = ScreenSize();
  return {s.x * 0.1f, s.y * 0.35f, s.x * 0.8f, s.y * 0.3f};
}

// Centred near the bottom of the box: its top is at 1 - 0.22 * 1.3 = 0.714 of the box height,
// below the text area, which Draw ends at 0.63.
Rect ServicesOverlay::PopupCloseRect() const {
  const Rect box = PopupBox();
  const float w = box.width * 0.4f, h = box.height * 0.22f;
  return {box.x + (box.width - w) * 0.5f, box.y + box.height - h * 1.3f, w, h};
}

std::string ServicesOverlay::PopupText() const {
  for (const PopupRecord& p : context_.Get<Sdk>().Popups()) {
    if (p.closedFrame < 0) return p.text;  // they close in the order they opened
  }
  return {};
}

// Press and release must both fall inside, so dragging onto or off a button does nothing. Releases
// are not claimed here; Step returns after acting on one instead.
bool ServicesOverlay::Clicked(const Rect& rect) const {
  return std::any_of(releases_.begin(), releases_.end(), [&](const Release& r) {
    return rect.Contains(r.pressAt) && rect.Contains(r.releaseAt);
  });
}

// Ends the current request, whether by button or by timeout, and moves on to the result message.
void ServicesOverlay::ResolveAd(AdOutcome outcome) {
  Ads& ads = context_.Get<Ads>();
  ads.Resolve(placement_, outcome);
  // A placement presented by name waits for the panel again next time.
  if (std::find(placements_.begin(), placements_.end(), placement_) != placements_.end()) {
    ads.Hold(placement_);
  }
  // Remembered until Ads no longer reports the placement pending; otherwise the Idle stage could
  // take the request just resolved for a new one and reopen the panel.
  released_.push_back(placement_);
  result_ = std::string("Ad ") + std::string(AdOutcomeName(outcome));
  stage_ = Stage::Result;
  remaining_ = resultSeconds;
}

// The blocker object is created the first time it is needed, then kept and only switched on and
// off.
void ServicesOverlay::Block(bool on) {
  GameObject* blocker = blocker_.Get();
  if (blocker == nullptr) {
    if (!on) return;
    blocker = &context_.CreateObject("Services overlay blocker");
    blocker->AddComponent<RectTransform>();
    // The highest sorting order puts the blocker's canvas above the game's own.
    blocker->AddComponent<Canvas>().sortingOrder = std::numeric_limits<int>::max();
    // Clear: hit by the pointer, never drawn.
    blocker->AddComponent<Image>().color = Color::Clear();
    blocker_ = Ref<GameObject>(blocker);
  }
  if (blocker->activeSelf() != on) blocker->SetActive(on);
}

// The order matters: clicks are gathered before Step reads them, and finished placements leave
// released_ before Step looks for a new request.
void ServicesOverlay::Update() {
  releases_.clear();
  for (const Touch& t : context_.Get<Input>().touches()) {
    if (t.phase == TouchPhase::Began) pressAt_[t.fingerId] = t.position;
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) continue;
    const auto it = pressAt_.find(t.fingerId);
    if (it == pressAt_.end()) continue;
    if (t.phase == TouchPhase::Ended) releases_.push_back({it->second, t.position});
    pressAt_.erase(it);
  }
  // Unscaled time keeps the countdown running when the game's time scale is 0.
  const float dt = context_.time().unscaledDeltaTime();
  Ads& ads = context_.Get<Ads>();
  std::erase_if(released_, [&](const std::string& p) { return !ads.IsPending(p); });

  Step(dt);
  // Set after Step, so the blocker follows a stage or pop-up change in the same pass.
  Block(stage_ != Stage::Idle || popupShowing());
}

// Makes at most one stage change per call, so a click or time step is not carried into the next
// stage.
void ServicesOverlay::Step(float dt) {
  Ads& ads = context_.Get<Ads>();
  // The pop-up is modal: while it shows, the ad panel waits under it.
  if (popupShowing()) {
    if (Clicked(PopupCloseRect())) context_.Get<Sdk>().CloseInfoPopup();
    // Returning here also stops the countdown, so an ad with 3 seconds left still has 3 when the
    // pop-up closes.
    return;
  }
  switch (stage_) {
    case Stage::Idle:
      // Held requests come first when everything is presented; the named placements are looked at
      // only if none is held.
      if (presentAll_) {
        const auto held = ads.HeldPlacements();
        if (!held.empty()) {
          stage_ = Stage::Ad;
          placement_ = held.front();
          remaining_ = adSeconds;
          return;
        }
      }
      for (const std::string& p : placements_) {
        const bool inFlight = std::find(released_.begin(), released_.end(), p) != released_.end();
        if (!inFlight && ads.IsPending(p)) {
          stage_ = Stage::Ad;
          placement_ = p;
          remaining_ = adSeconds;
          break;
        }
      }
      return;
    case Stage::Ad:
      // Buttons are checked before the timer, so a click in the frame the time runs out still
      // decides the outcome.
      for (int b = 0; b < 3; ++b) {
        if (Clicked(AdButtonRect(static_cast<AdButton>(b)))) {
          ResolveAd(kButtonOutcomes[b]);
          return;
        }
      }
      remaining_ -= dt;
      // An ad left to run out counts as finished, the same as pressing the first button.
      if (remaining_ <= 0.0f) ResolveAd(AdOutcome::Finished);
      return;
    case Stage::Result:
      remaining_ -= dt;
      if (remaining_ <= 0.0f) stage_ = Stage::Idle;
      return;
  }
}

// Paints back to front: the ad panel or result message, then the pop-up with its dimming layer.
// With nothing to show, no back end pass is begun.
void ServicesOverlay::Draw() {
  const bool popup = popupShowing();
  if (stage_ == Stage::Idle && !popup) return;
  const Vector2 s = ScreenSize();
  const Rect full(0.0f, 0.0f, s.x, s.y);
  const Color white = Color::White();
  backend_.BeginPass();
  if (stage_ == Stage::Ad) {
    backend_.FillRect(full, Color(0.06f, 0.07f, 0.10f, 1.0f));
    backend_.DrawText({0.0f, s.y * 0.08f, s.x, s.y * 0.06f},
                      Runs("Advertisement", white, FontSize(34.0f), true),
                      TextAnchor::MiddleCenter);
    backend_.DrawText({0.0f, s.y * 0.15f, s.x, s.y * 0.05f},
                      Runs(placement_, Color(0.7f, 0.75f, 0.85f, 1.0f), FontSize(22.0f)),
                      TextAnchor::MiddleCenter);
    // Rounded up, so 4.2 seconds left reads 5 and the count shows 1 until the time is used up.
    const int seconds = static_cast<int>(std::ceil(std::max(remaining_, 0.0f)));
    backend_.DrawText({0.0f, s.y * 0.35f, s.x, s.y * 0.2f},
                      Runs(std::to_string(seconds), white, FontSize(120.0f), true),
                      TextAnchor::MiddleCenter);
    for (int b = 0; b < 3; ++b) {
      const Rect r = AdButtonRect(static_cast<AdButton>(b));
      backend_.FillRect(r, Color(0.20f, 0.45f, 0.85f, 1.0f), 8.0f);
      backend_.DrawText(r, Runs(kButtonLabels[b], white, FontSize(26.0f), true),
                        TextAnchor::MiddleCenter);
    }
  } else if (stage_ == Stage::Result) {
    backend_.FillRect(full, Color(0.06f, 0.07f, 0.10f, 0.92f));
    backend_.DrawText(full, Runs(result_, white, FontSize(40.0f), true), TextAnchor::MiddleCenter);
  }
  if (popup) {
    backend_.FillRect(full, Color(0.0f, 0.0f, 0.0f, 0.55f));
    const Rect box = PopupBox();
    backend_.FillRect(box, Color(0.95f, 0.95f, 0.97f, 1.0f), 12.0f);
    backend_.DrawText({box.x + box.width * 0.06f, box.y + box.height * 0.08f, box.width * 0.88f,
                       box.height * 0.55f},
                      Runs(PopupText(), Color(0.1f, 0.1f, 0.12f, 1.0f), FontSize(22.0f)),
                      TextAnchor::MiddleCenter);
    const Rect close = PopupCloseRect();
    backend_.FillRect(close, Color(0.20f, 0.45f, 0.85f, 1.0f), 8.0f);
    backend_.DrawText(close, Runs("Close", white, FontSize(24.0f), true), TextAnchor::MiddleCenter);
  }
  backend_.EndPass();
}

}  // namespace engine
