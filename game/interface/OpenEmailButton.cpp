/*
 * Turns a click into an outgoing link in stages: test the connection, check the address, then hand
 * the finished URL to the platform. Both buttons go through the same two helpers, so the pop-up,
 * the opening and the run reports behave alike for mail and web page. The connection test comes
 * first, so an offline click gives the pop-up even when the address would be refused.
 */
#include "game/interface/OpenEmailButton.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/services/Localization.h"
#include "engine/services/Platform.h"
#include "engine/services/Sdk.h"
#include "game/foundation/LocalisationKeys.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/TextFormat.h"

namespace towline {
namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The info pop-up instead of a link when there is no internet.
bool Reachable(const engine::Component& from) {
  engine::Context& context = from.Ctx();
  if (context.Get<engine::Platform>().IsInternetReachable()) return true;
  context.Get<engine::Sdk>().ShowInfoPopup();
  RunEvents::Report(from, "popup");
  return false;
}

void Open(const engine::Component& from, const std::string& url) {
  from.Ctx().Get<engine::Platform>().OpenURL(url);
  RunEvents::Report(from, "open_url", {{"url", url}});
}

}  // namespace

std::string OpenEmailButton::MyEscapeURL(std::string_view url) {
  std::string escaped = engine::EscapeURL(url);
  std::string out;
  out.reserve(escaped.size());
  for (const char c : escaped) {
    // The input "a b+c" arrives here as "a+b%2Bc" and leaves as "a%20b%2Bc"; replacing after the
    // escaping is what keeps the two kinds of plus apart.
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

bool OpenEmailButton::IsPlainAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == 0 || at == std::string_view::npos ||
      address.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view local = address.substr(0, at);
  const std::string_view domain = address.substr(at + 1);
  const auto localChar = [](char c) {
    return IsAsciiAlnum(c) || c == '.' || c == '-' || c == '_' || c == '+';
  };
  const auto domainChar = [](char c) { return IsAsciiAlnum(c) || c == '.' || c == '-'; };
  const std::size_t dot = domain.find('.');
  // The first dot decides: "x@.com" fails with 0 and "x@com" with npos. The npos test must stand
  // before back(), which is undefined on an empty domain such as that of "x@".
  return std::all_of(local.begin(), local.end(), localChar) &&
         std::all_of(domain.begin(), domain.end(), domainChar) && dot != 0 &&
         dot != std::string_view::npos && domain.back() != '.';
}

void OpenEmailButton::OpenEmail() {
  if (!Reachable(*this)) return;
  auto& texts = Ctx().Get<engine::Localization>();
  const std::string recipient = texts.Get(LocalisationKeys::Feedback_EmailRecipient);
  if (!IsPlainAddress(recipient)) {
    Ctx().log().Error("OpenEmailButton: the feedback recipient is not a plain address; no mail");
    return;
  }
  const std::string subject =
      MyEscapeURL(FormatText(texts.Get(LocalisationKeys::Feedback_EmailSubject),
                             texts.Get(LocalisationKeys::Generic_GameName)));
  const std::string body = MyEscapeURL(FormatText(
      texts.Get(LocalisationKeys::SettingsScreen_EmailBody), Ctx().Get<engine::Sdk>().PlayerId()));
  Open(*this, "mailto:" + recipient + "?subject=" + subject + "&body=" + body);
}

bool PrivacyPolicyButton::IsWebAddress(std::string_view url) {
  std::size_t host = 0;
  if (url.starts_with("https://")) {
    host = 8;
  } else if (url.starts_with("http://")) {
    host = 7;
  } else {
    return false;
  }
  if (url.size() <= host || url[host] == '/') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Without the cast a byte such as 0xC3 is negative where char is signed and would count as a
    // control character.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

void PrivacyPolicyButton::ButtonClick() {
  if (!Reachable(*this)) return;
  if (!IsWebAddress(URL)) {
    Ctx().log().Error("PrivacyPolicyButton: '" + URL + "' is not an http or https address");
    return;
  }
  Open(*this, URL);
}

}  // namespace towline
