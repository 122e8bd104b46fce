// The publisher SDK's small calls: the connection-to-play check, the info
// pop-up, the rating pop-up, the play counter and the player id.
//
//  - The connection check answers at once: false while the run is offline.
//  - An info pop-up (the given text, or `defaultPopupText`) opens at once; it
//    closes one frame later by itself unless auto-close is off (a window's
//    modal closes it with `CloseInfoPopup`). Several may be open; they close
//    in the order they opened. The close action runs when it closes (not if
//    its owner has been destroyed).
//  - The rating pop-up is due from the `ratingFirstPlay`-th play on, then
//    every `ratingEveryPlays` plays; asking when it is not due does nothing.
//  - The player id is 32 hex digits drawn once and kept in the store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace engine {

struct PopupRecord {
  std::string text;
  std::int64_t openedFrame = 0;
  std::int64_t closedFrame = -1;
};

class Sdk : public Service {
 public:
  explicit Sdk(Context& context);
  ~Sdk() override;

  bool CheckConnectionToPlay();

  void ShowInfoPopup(std::string text, std::function<void()> onClose = {},
                     const Object* owner = nullptr);
  // With the default text.
  void ShowInfoPopup(std::function<void()> onClose = {}, const Object* owner = nullptr);
  bool infoPopupOpen() const { return !open_.empty(); }
  // Closes the oldest open pop-up; false when none is open.
  bool CloseInfoPopup();
  void SetPopupAutoClose(bool on) { autoClose_ = on; }
  const std::vector<PopupRecord>& Popups() const { return popups_; }
  std::string defaultPopupText = "No internet connection. Please try again later.";

  // Counts a play (stored).
  void NewPlay();
  int PlayCount() const;

  // Shows the rating pop-up when due; true when it showed.
  bool ShowRatingPopupIfDue();
  int ratingPopupsShown() const { return ratingShown_; }
  int ratingFirstPlay = 3;
  int ratingEveryPlays = 10;

  std::string PlayerId();

 private:
  struct OpenPopup {
    std::size_t record;
    detail::OwnerToken owner;
    std::function<void()> onClose;
  };
  void Step();

  Context& context_;
  int hook_ = 0;
  bool autoClose_ = true;
  std::vector<OpenPopup> open_;
  std::vector<PopupRecord> popups_;
  int ratingShown_ = 0;
};

}  // namespace engine
