#include "game/foundation/LocalisationKeys.h"

#include <fstream>
#include <sstream>

#include "engine/data/AssetRegistry.h"
#include "engine/services/Localization.h"

namespace towline {

bool InstallGameStrings(engine::Context& context, const std::string& path) {
  std::string error;
  const auto file = context.Get<engine::AssetRegistry>().FullPath(path, error);
  std::ifstream in(file);
  if (file.empty() || !in) {
    context.log().Error("game strings: " + path + ": " + (error.empty() ? "cannot read" : error));
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto& localization = context.Get<engine::Localization>();
  if (!localization.LoadLanguage(localization.language(), text.str(), error)) {
    context.log().Error("game strings: " + path + ": " + error);
    return false;
  }
  return true;
}

}  // namespace towline
