// The services' visible parts in a window: the stand-in ad and the info
// pop-up, drawn over everything else through the 2D back end.
//
// - Ads: the placements given to `Present` are held (Ads::Hold), so a
//   request waits for the panel: a full-screen panel with a countdown and
//   finish / skip / fail buttons. A button, or the countdown running out
//   (as finished), resolves the request; the panel then shows the result
//   for `resultSeconds` and the placement is held again for the next
//   request. One ad shows at a time; other placements wait their turn, and
//   requests of one placement waiting together resolve together. Real time
//   runs the countdown, so a paused game does not stop it. When the overlay
//   goes, what still waits for it resolves as finished and nothing is held.
// - The info pop-up: a modal with the pop-up's text and a close button that
//   closes it (Sdk::CloseInfoPopup). While the overlay lives the SDK's
//   auto-close is off; it goes back on when the overlay goes, so no pop-up
//   is left open for good.
// A button clicks when a finger goes down and comes up inside it. While a
// panel or the pop-up shows, an invisible canvas above all others (an
// object of the scene named "Services overlay blocker") takes the pointer,
// so the interface below gets no click through it; the debug GUI's own
// buttons are not blocked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/render/ImGuiBackend.h"
#include "engine/services/Ads.h"

namespace engine {

class ServicesOverlay {
 public:
  enum class AdButton { Finish, Skip, Fail };

  // Both must outlive the overlay.
  ServicesOverlay(Context& context, ImGuiBackend& backend);
  ~ServicesOverlay();
  ServicesOverlay(const ServicesOverlay&) = delete;
  ServicesOverlay& operator=(const ServicesOverlay&) = delete;

  float adSeconds = 5.0f;
  float resultSeconds = 1.5f;

  // Shows the ads of `placement` on the panel from now on.
  void Present(const std::string& placement);
  // Shows every ad, whatever its placement (the game's placements come from
  // its data): each request waits for the panel.
  void PresentAll();

  bool adShowing() const { return stage_ == Stage::Ad; }
  bool resultShowing() const { return stage_ == Stage::Result; }
  const std::string& adPlacement() const { return placement_; }
  const std::string& resultText() const { return result_; }
  float secondsLeft() const { return remaining_; }
  bool popupShowing() const;

  // Where the buttons are, in screen pixels (for tests and tools).
  Rect AdButtonRect(AdButton button) const;
  Rect PopupCloseRect() const;

 private:
  enum class Stage { Idle, Ad, Result };

  void Update();
  void Draw();
  void Step(float dt);
  void Block(bool on);
  bool Clicked(const Rect& rect) const;
  void ResolveAd(AdOutcome outcome);
  Vector2 ScreenSize() const;
  float FontSize(float atHeight960) const;
  Rect PopupBox() const;
  std::string PopupText() const;

  Context& context_;
  ImGuiBackend& backend_;
  std::vector<std::string> placements_;
  bool presentAll_ = false;
  // Resolved requests still on their way to their result.
  std::vector<std::string> released_;
  Stage stage_ = Stage::Idle;
  std::string placement_;
  std::string result_;
  float remaining_ = 0.0f;
  std::map<int, Vector2> pressAt_;
  struct Release {
    Vector2 pressAt;
    Vector2 releaseAt;
  };
  std::vector<Release> releases_;
  Ref<GameObject> blocker_;
  int updateHook_ = 0;
  int drawHook_ = 0;
};

}  // namespace engine
