/*
 * Answers small SDK requests from local state: a frame hook closes pop-ups, and the play count,
 * rating mark and player id are read from the services store on each call. Each pop-up has a
 * lasting record in popups_ and, while open, an entry in open_ that holds the record's index.
 */
#include "engine/services/Sdk.h"

#include "engine/services/Platform.h"
#include "engine/services/Store.h"

namespace engine {

namespace {
constexpr const char* kPlaysKey = "services_play_count";
constexpr const char* kPlayerIdKey = "services_player_id";
constexpr const char* kRatingKey = "services_rating_last_play";
}  // namespace

Sdk::Sdk(Context& context) : context_(context) {
  hook_ = context_.AddHook(Phase::FrameBegin, [this] { Step(); });
}

Sdk::~Sdk() { context_.RemoveHook(hook_); }

bool Sdk::CheckConnectionToPlay() { return context_.Get<Platform>().IsInternetReachable(); }

void Sdk::ShowInfoPopup(std::string text, std::function<void()> onClose, const Object* owner) {
  context_.log().Info("info pop-up: " + text);
  popups_.push_back({std::move(text), context_.time().frameCount(), -1});
  // The index, unlike a pointer, stays valid when popups_ grows, and records are never removed.
  open_.push_back({popups_.size() - 1, detail::TokenOf(owner), std::move(onClose)});
}

void Sdk::ShowInfoPopup(std::function<void()> onClose, const Object* owner) {
  ShowInfoPopup(defaultPopupText, std::move(onClose), owner);
}

bool Sdk::CloseInfoPopup() {
  if (open_.empty()) {
    return false;
  }
  // The entry leaves open_ before its action runs, so the action can open or close pop-ups without
  // disturbing this one.
  OpenPopup popup = std::move(open_.front());
  open_.erase(open_.begin());
  popups_[popup.record].closedFrame = context_.time().frameCount();
  if (popup.onClose && popup.owner.Alive()) {
    popup.onClose();
  }
  return true;
}

void Sdk::Step() {
  if (!autoClose_) {
    return;
  }
  const std::int64_t now = context_.time().frameCount();
  // Only those open before this frame; a close action may open another.
  while (!open_.empty() && popups_[open_.front().record].openedFrame < now) {
    CloseInfoPopup();
  }
}

void Sdk::NewPlay() {
  auto& store = context_.Get<ServicesStore>().store();
  store.SetInt(kPlaysKey, store.GetInt(kPlaysKey, 0) + 1);
}

int Sdk::PlayCount() const { return context_.Get<ServicesStore>().store().GetInt(kPlaysKey, 0); }

bool Sdk::ShowRatingPopupIfDue() {
  auto& store = context_.Get<ServicesStore>().store();
  const int plays = PlayCount();
  const int last = store.GetInt(kRatingKey, 0);
  // A stored 0 means not shown yet. With the default 3 and 10 it shows at play 3, stores 3 and is
  // next due at play 13.
  const bool due = last == 0 ? plays >= ratingFirstPlay : plays - last >= ratingEveryPlays;
  if (!due) {
    return false;
  }
  store.SetInt(kRatingKey, plays);
  ++ratingShown_;
  context_.log().Info("rating pop-up shown after " + std::to_string(plays) + " plays");
  return true;
}

std::string Sdk::PlayerId() {
  auto& store = context_.Get<ServicesStore>().store();
  std::string id = store.GetString(kPlayerIdKey, "");
  if (!id.empty()) {
    return id;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // Four 32-bit draws give eight digits each, lowest four bits first. Once an id is stored, later
  // calls take nothing more from the context's random sequence.
  for (int i = 0; i < 4; ++i) {
    std::uint32_t bits = context_.random().Next();
    for (int j = 0; j < 8; ++j, bits >>= 4) id.push_back(kHex[bits & 0xF]);
  }
  store.SetString(kPlayerIdKey, id);
  return id;
}

}  // namespace engine
