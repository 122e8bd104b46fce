// The services' own command-line options, parsed for the game binary:
//   --ads finished|skipped|failed|offline   scripted outcome of every ad
//   --offline                               no internet (ads, checks, URLs)
//   --remote-settings FILE                  a remote settings document
//   --remote-settings-delay S               ... arriving S seconds after start
// Parsing reports problems as text and never ends the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/services/Ads.h"

namespace engine {

struct ServiceOptions {
  std::optional<AdOutcome> ads;
  bool offline = false;
  std::string remoteSettings;
  double remoteSettingsDelay = 0.0;
};

// Parses `args` (only the options above and their values). False with the
// reason in `error` for an unknown option, a missing or bad value, or a
// delay without a document.
bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions& options,
                         std::string& error);

// Scripts the ads, sets the offline flag and schedules the remote document.
void ApplyServiceOptions(Context& context, const ServiceOptions& options);

}  // namespace engine
