/*
 * Binds AudioSource to its name in data and wraps LoadWav in a lambda that turns the registry's
 * path into the string it takes.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>("AudioSource");
}

void RegisterAudioAssets(AssetRegistry& assets) {
  assets.RegisterLoader<AudioClip>([](const std::filesystem::path& file, std::string& error) {
    return LoadWav(file.string(), error);
  });
}

}  // namespace engine
