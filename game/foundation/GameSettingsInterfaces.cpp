/*
 * Supplies the game's default settings document and ties the game's document type to the settings
 * service. Both the scene components and InstallGameSettings go through LoadDefault, which reads
 * the asset and returns a fresh copy, and through CheckEveryDocument, which hooks the
 * stalling-value report into the service.
 */
#include "game/foundation/GameSettingsInterfaces.h"

#include "engine/data/AssetRegistry.h"

namespace towline {
namespace {

// Every document that becomes current is checked, whoever installed it. The
// check is kept by the context's own settings service, so it never outlives
// the context it logs on.
void CheckEveryDocument(engine::Context& context) {
  context.Get<engine::RemoteSettings>().CheckDocument.Set(
      [&context](const engine::SettingsDocument& doc, std::string_view source) {
        // The pointer cast gives null for a document of another type, which is then passed over
        // without a report.
        if (const auto* game = dynamic_cast<const ProjectGameSettings*>(&doc)) {
          game->ReportStallingValues(context, source);
        }
      });
}

std::unique_ptr<ProjectGameSettings> LoadDefault(
    engine::Context& context, const std::string& assetPath,
    std::shared_ptr<ProjectGameSettingsScriptable>& asset) {
  if (assetPath.empty()) {
    return nullptr;
  }
  // The asset is read again only when none is held or the path has changed.
  if (!asset || asset->path != assetPath) {
    std::string error;
    const auto file = context.Get<engine::AssetRegistry>().FullPath(assetPath, error);
    auto loaded = std::make_shared<ProjectGameSettingsScriptable>();
    if (file.empty() || !loaded->Load(file.string(), error)) {
      context.log().Error("game settings: " + assetPath + ": " + error);
      return nullptr;
    }
    // The path is recorded and the asset replaced only after a successful load, so a failure
    // leaves the caller's previous asset intact.
    loaded->path = assetPath;
    asset = std::move(loaded);
  }
  // Copying lets the caller own its document while the held asset keeps its own for later calls.
  return std::make_unique<ProjectGameSettings>(*asset->tarselGameSettings);
}

}  // namespace

void ProjectServerInterface::RegisterServerObjects(engine::ServerObjectFactory& factory) {
  // The guard makes repeated calls harmless, also when InstallGameSettings has already registered
  // the type.
  if (!factory.Has("game")) {
    factory.Register<ProjectGameSettings>("game");
  }
}

bool ProjectGameSettingsScriptable::Load(const std::string& file, std::string& error) {
  if (!LoadFile(file, error)) {
    return false;
  }
  tarselGameSettings = Build<ProjectGameSettings>(error);
  return tarselGameSettings != nullptr;
}

std::unique_ptr<engine::SettingsDocument> ProjectGameSettingsInterface::GetGameSettings() {
  return LoadDefault(Ctx(), m_projectGameSettingsScriptable, asset_);
}

void ProjectGameSettingsInterface::Awake() {
  // Set before the base Awake, so a document installed during that call is already checked.
  CheckEveryDocument(Ctx());
  GameSettingsInterface::Awake();
}

bool InstallGameSettings(engine::Context& context, const std::string& assetPath) {
  auto& settings = context.Get<engine::RemoteSettings>();
  if (!settings.factory().Has("game")) {
    settings.factory().Register<ProjectGameSettings>("game");
  }
  std::shared_ptr<ProjectGameSettingsScriptable> asset;
  std::unique_ptr<ProjectGameSettings> doc = LoadDefault(context, assetPath, asset);
  if (!doc) {
    return false;
  }
  // Comes after the load, so a failed load changes neither check nor default, and before the
  // hand-over, so the new default is checked too.
  CheckEveryDocument(context);
  settings.SetDefaultDocument(std::move(doc));
  return true;
}

}  // namespace towline
