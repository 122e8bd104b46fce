/*
 * Resolves the path of a string file, reads its text and loads it under the language already
 * current, stopping with a logged error at the first step that fails.
 */
#include "game/foundation/LocalisationKeys.h"

#include "engine/data/AssetRegistry.h"
#include "engine/data/Files.h"
#include "engine/services/Localization.h"

namespace towline {

bool InstallGameStrings(engine::Context& context, const std::string& path) {
  std::string error;
  const auto file = context.Get<engine::AssetRegistry>().FullPath(path, error);
  std::string text;
  // An empty path skips the read, so error stays as FullPath left it.
  if (file.empty() || !engine::ReadFileText(file, engine::kDocumentSizeLimit, text, error)) {
    context.log().Error("game strings: " + path + ": " + error);
    return false;
  }
  auto& localization = context.Get<engine::Localization>();
  if (!localization.LoadLanguage(localization.language(), text, error)) {
    context.log().Error("game strings: " + path + ": " + error);
    return false;
  }
  return true;
}

}  // namespace towline
