// The settings window's feedback and privacy buttons: a prepared feedback
// mail (a "mailto:" link) and the privacy policy's page, each opened through
// the engine, or the services' info pop-up when there is no internet.
//
// The mail's subject and body are localised formats whose "{0}" is replaced
// (the game's name, the player id); any other brace stays text, so a stray
// one in a translation cannot break the link. Both are escaped with the
// engine's form encoding, a blank then written "%20" rather than "+" (a
// literal "+" is already "%2B"). The recipient goes in verbatim.
//
// Safety: the recipient is opened only when it is a plain address, and the
// privacy page only when it is an http or https address without blanks or
// control characters; anything else opens nothing, with an error line, so
// no data text can add mail headers or hand the desktop another kind of
// link.
//
// Reports "open_url" (url) for each link opened and "popup" for the info
// pop-up.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"

namespace towline {

class OpenEmailButton : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void OpenEmail();
  // The engine's URL escaping, then every "+" written "%20".
  static std::string MyEscapeURL(std::string_view url);
  // One "@" between a non-empty local part and a dotted domain, of letters,
  // digits and ".-_+" only.
  static bool IsPlainAddress(std::string_view address);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

class PrivacyPolicyButton : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  std::string URL;

  void ButtonClick();
  // An http or https address with a host and no blanks or control
  // characters.
  static bool IsWebAddress(std::string_view url);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("URL", URL);
  }
};

}  // namespace towline
