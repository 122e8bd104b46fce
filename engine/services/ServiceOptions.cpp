/*
 * Turns command-line words into a ServiceOptions value and, in a separate step, applies that value
 * to the services. Parsing touches no service and stops at the first problem, leaving the fields
 * set up to then as they are, so the value is complete only when parsing returned true.
 */
#include "engine/services/ServiceOptions.h"

#include <charconv>
#include <cmath>

#include "engine/services/Platform.h"
#include "engine/services/RemoteSettings.h"

namespace engine {

bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions& o,
                         std::string& error) {
  bool delayGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue =
        a == "--ads" || a == "--remote-settings" || a == "--remote-settings-delay";
    if (!takesValue && a != "--offline") {
      error = "unknown services option '" + a + "'";
      return false;
    }
    if (a == "--offline") {
      o.offline = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "option '" + a + "' needs a value";
      return false;
    }
    // The next word is taken whatever it looks like, so "--ads --offline" reads "--offline" as the
    // ad outcome.
    const std::string& v = args[++i];
    if (a == "--ads") {
      AdOutcome outcome{};
      if (!ParseAdOutcome(v, outcome)) {
        error = "--ads takes finished, skipped, failed or offline: '" + v + "'";
        return false;
      }
      o.ads = outcome;
    } else if (a == "--remote-settings") {
      if (v.empty()) {
        error = "--remote-settings needs a file";
        return false;
      }
      o.remoteSettings = v;
    } else {
      double s = 0.0;
      const auto r = std::from_chars(v.data(), v.data() + v.size(), s);
      // The whole text must be a number: "1.5s" stops before the s and is refused. from_chars also
      // accepts inf and nan, hence the finite check.
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(s) || s < 0.0) {
        error = "--remote-settings-delay takes a number of seconds, 0 or more: '" + v + "'";
        return false;
      }
      o.remoteSettingsDelay = s;
      delayGiven = true;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (delayGiven && o.remoteSettings.empty()) {
    error = "--remote-settings-delay needs --remote-settings FILE";
    return false;
  }
  return true;
}

void ApplyServiceOptions(Context& context, const ServiceOptions& o) {
  if (o.ads) {
    context.Get<Ads>().ScriptAll(*o.ads);
  }
  // Set on every call, so a value without the option also clears an earlier offline state.
  context.Get<Platform>().SetOffline(o.offline);
  if (!o.remoteSettings.empty()) {
    context.Get<RemoteSettings>().ScheduleRemoteFile(o.remoteSettings, o.remoteSettingsDelay);
  }
}

}  // namespace engine
