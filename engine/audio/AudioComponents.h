// Registers the audio components and the WAV loader with the data module.
#pragma once

namespace engine {

class AssetRegistry;
class ComponentRegistry;

// AudioSource.
void RegisterAudioComponents(ComponentRegistry& registry);
// Audio clips ("*.wav" under the asset root) load through LoadWav.
void RegisterAudioAssets(AssetRegistry& assets);

}  // namespace engine
