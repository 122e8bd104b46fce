// Audio clips: PCM sample data read from WAV files.
//
// Accepted: RIFF/WAVE files with uncompressed PCM ("WAVE_FORMAT_PCM", or the
// extensible form carrying PCM), 8-bit unsigned or 16-bit signed samples, one
// or two channels, any sample rate from 1 Hz up. Anything else (compressed
// formats, 24/32-bit or float samples, more channels, no "fmt " or "data"
// chunk, a chunk running past the end of the file) is refused with a message
// naming the file and the reason; a data chunk cut short by the file's end
// is refused too rather than read in part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Shared (std::shared_ptr) wherever it is held; a clip loaded as an asset
// hands out shared handles to itself.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  // Interleaved samples in [-1, 1].
  AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames (one value per channel each).
  std::size_t frames() const { return frames_; }
  float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
  const std::vector<float>& samples() const { return samples_; }
  // One channel of one frame (channel 1 of a mono clip reads channel 0).
  float Sample(std::size_t frame, int channel) const {
    return samples_[frame * static_cast<std::size_t>(channels_) +
                    static_cast<std::size_t>(channel < channels_ ? channel : 0)];
  }

 private:
  std::string name_;
  int channels_;
  int frequency_;
  std::size_t frames_;
  std::vector<float> samples_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// Reads WAV bytes; null with the reason in `error` when refused.
std::shared_ptr<AudioClip> ParseWav(std::string_view bytes, const std::string& name,
                                    std::string& error);
// Reads a WAV file; the clip is named after the file's stem. Its shape fits
// an asset loader for clips.
std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string& error);
// WAV bytes of 16-bit PCM (for tools and tests).
std::string EncodeWav16(int channels, int frequency, const std::vector<std::int16_t>& samples);

}  // namespace engine
