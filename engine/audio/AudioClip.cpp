/*
 * Decodes WAV bytes into clips of interleaved floats and encodes 16-bit samples back into WAV
 * bytes. LoadWav reads the file and hands its bytes to ParseWav, which walks the chunks, has
 * ReadFormat check the format, converts the samples and builds the clip. Error text grows on the
 * way out: ReadFormat gives the bare reason, ParseWav puts the clip name before it, and LoadWav
 * swaps that name for the path.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <filesystem>

#include "engine/data/Files.h"

namespace engine {

// Members initialise in declaration order, so frames_ divides by the clamped channels_ and reads
// samples.size() before the vector is moved. Five samples in stereo give 2 frames; the resize then
// drops the fifth, keeping samples_ at exactly frames_ times channels_.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(std::clamp(channels, 1, 2)),
      frequency_(std::max(1, frequency)),
      frames_(samples.size() / static_cast<std::size_t>(channels_)),
      samples_(std::move(samples)) {
  samples_.resize(frames_ * static_cast<std::size_t>(channels_));
}

namespace {

// Little-endian; the caller makes sure that at + 3 is in range. Going through unsigned char stops
// bytes of 0x80 and up from sign-extending over the higher bits.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

struct Format {
  int channels = 0;
  int rate = 0;
  int bits = 0;
};

bool ReadFormat(std::string_view chunk, Format& f, std::string& error) {
  if (chunk.size() < 16) {
    error = "the format chunk is too short";
    return false;
  }
  std::uint16_t tag = U16(chunk, 0);
  constexpr std::uint16_t kPcm = 1;
  constexpr std::uint16_t kExtensible = 0xFFFE;
  // The sub-format sits at bytes 24 and 25, hence the 26. A shorter extensible chunk keeps its own
  // tag and is refused below.
  if (tag == kExtensible && chunk.size() >= 26) {
    tag = U16(chunk, 24);  // the sub-format's first two bytes
  }
  if (tag != kPcm) {
    error = "not uncompressed PCM (format " + std::to_string(tag) + ")";
    return false;
  }
  f.channels = U16(chunk, 2);
  f.rate = static_cast<int>(U32(chunk, 4));
  f.bits = U16(chunk, 14);
  if (f.channels < 1 || f.channels > 2) {
    error = std::to_string(f.channels) + " channels (only mono and stereo are read)";
    return false;
  }
  // ParseWav divides by bits / 8, so this check also holds that divisor to 1 or 2.
  if (f.bits != 8 && f.bits != 16) {
    error = std::to_string(f.bits) + "-bit samples (only 8 and 16 are read)";
    return false;
  }
  if (f.rate < 1) {
    error = "a sample rate of 0";
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> ParseWav(std::string_view bytes, const std::string& name,
                                    std::string& error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = name + ": not a RIFF/WAVE file";
    return nullptr;
  }
  Format format;
  bool haveFormat = false;
  std::string_view data;
  bool haveData = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = U32(bytes, at + 4);
    at += 8;
    // Compared with the bytes left rather than by adding to the offset, so a huge size cannot
    // overflow; the loop condition keeps the subtraction from going below zero.
    if (size > bytes.size() - at) {
      error = name + ": chunk '" + std::string(id) + "' runs past the end of the file";
      return nullptr;
    }
    const std::string_view chunk = bytes.substr(at, static_cast<std::size_t>(size));
    if (id == "fmt ") {
      std::string why;
      if (!ReadFormat(chunk, format, why)) {
        error = name + ": " + why;
        return nullptr;
      }
      haveFormat = true;
    } else if (id == "data") {
      // Only a view is kept, because the format chunk may come later; decoding waits for the end
      // of the loop. A repeated chunk replaces the earlier one.
      data = chunk;
      haveData = true;
    }
    // A size of 5 advances by 6. If the last pad byte is absent, the offset lands one past the end
    // and the loop simply stops.
    at += static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat) {
    error = name + ": no format chunk";
    return nullptr;
  }
  if (!haveData) {
    error = name + ": no data chunk";
    return nullptr;
  }
  const std::size_t bytesPerSample = static_cast<std::size_t>(format.bits / 8);
  const std::size_t count = data.size() / bytesPerSample;
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (bytesPerSample == 1) {
      // Unsigned bytes centre on 128: 0 gives -1, 128 gives 0 and 255 about 0.992.
      samples[i] = (static_cast<float>(static_cast<unsigned char>(data[i])) - 128.0f) / 128.0f;
    } else {
      samples[i] = static_cast<float>(static_cast<std::int16_t>(U16(data, i * 2))) / 32768.0f;
    }
  }
  return std::make_shared<AudioClip>(name, format.channels, format.rate, std::move(samples));
}

std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadFileText(path, kAssetSizeLimit, text, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  std::string why;
  std::shared_ptr<AudioClip> clip =
      ParseWav(text, std::filesystem::path(path).stem().string(), why);
  if (!clip) {
    // ParseWav starts each message with the name and ": ", so the search succeeds: "horn: no data
    // chunk" becomes "audio/horn.wav: no data chunk".
    error = path + ": " + why.substr(why.find(": ") + 2);
  }
  return clip;
}

std::string EncodeWav16(int channels, int frequency, const std::vector<std::int16_t>& samples) {
  std::string out;
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out += "RIFF";
  // Counts all that follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header, then the samples. Four samples give 36 + 8 = 44.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(frequency));
  u32(static_cast<std::uint32_t>(frequency * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out += "data";
  u32(dataBytes);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace engine
