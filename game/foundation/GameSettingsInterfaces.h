// Registration of the settings document with the services, and the default
// document the game ships with (assets/settings/game.json by default, read by
// the services' own rules: a missing nested object or array rejects it).
//
// Every document that becomes current, the default included, is checked for
// values that would stall the game (a towing speed of 0, an empty level
// sequence, ...): each is reported with one warning line. The values are
// still used as they are.
#pragma once

#include <memory>
#include <string>

#include "engine/services/RemoteSettings.h"
#include "game/foundation/GameSettings.h"

namespace towline {

// Registers the type name "game" for ProjectGameSettings.
class ProjectServerInterface : public engine::ServerInterface {
 public:
  using ServerInterface::ServerInterface;
  void RegisterServerObjects(engine::ServerObjectFactory& factory) override;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

// The settings asset: a document file whose typed default is kept in
// `tarselGameSettings`.
class ProjectGameSettingsScriptable : public engine::SettingsAsset {
 public:
  // Reads and types the file; false with the reason when it cannot be read
  // or breaks a reading rule.
  bool Load(const std::string& file, std::string& error);

  std::unique_ptr<ProjectGameSettings> tarselGameSettings;
  std::string path;  // under the asset root, as loaded
};

class ProjectGameSettingsInterface : public engine::GameSettingsInterface {
 public:
  using GameSettingsInterface::GameSettingsInterface;

  // A copy of the asset's default document; null when no asset is set or it
  // does not load (with an error line).
  std::unique_ptr<engine::SettingsDocument> GetGameSettings() override;
  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("m_projectGameSettingsScriptable", m_projectGameSettingsScriptable);
  }

  // The settings asset's path under the asset root; empty: none.
  std::string m_projectGameSettingsScriptable = "settings/game.json";

 private:
  std::shared_ptr<ProjectGameSettingsScriptable> asset_;
};

// Registers the document type and hands the default document from
// `assetPath` (under the asset root) to the services, as the two components
// do when a scene holds them; for hosts and tests without that scene.
bool InstallGameSettings(engine::Context& context,
                         const std::string& assetPath = "settings/game.json");

}  // namespace towline
