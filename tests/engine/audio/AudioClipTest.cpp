/*
 * Checks that WAV bytes become clips with the right frames and sample values, and that bad input
 * is refused with a reason. Wav builds a file in memory from U16 and U32 fields, so a test can get
 * one field wrong or leave a chunk out. ParseWav reads such bytes directly, while LoadWav is
 * tested through the file system. Both return null on failure and put the message in `error`.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// WAV numbers are stored low byte first, whatever the host's byte order: 8000 is 0x1F40 and
// becomes 40 1F 00 00.
std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
std::string U16(std::uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// A WAV file with the given format fields and data bytes.
std::string Wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& data, bool withFormat = true, bool withData = true) {
  std::string body = "WAVE";
  if (withFormat) {
    body += "fmt " + U32(16) + U16(tag) + U16(channels) + U32(rate) +
            U32(rate * channels * bits / 8) + U16(static_cast<std::uint16_t>(channels * bits / 8)) +
            U16(bits);
  }
  // The size field says 3 although four bytes follow, as the pad byte is not counted. A reader
  // that skips just 3 would look for the data chunk one byte early.
  body += "LIST" + U32(3) + "abc" + std::string(1, '\0');  // an odd chunk, padded
  if (withData) body += "data" + U32(static_cast<std::uint32_t>(data.size())) + data;
  // The outer size covers "WAVE" and the chunks, so it can be written only once the body is
  // complete.
  return "RIFF" + U32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(WavTest, Reads16BitStereo) {
  // Four interleaved samples in two channels make two frames. Values are divided by 32768, so
  // 16384 reads 0.5 and 32767 falls just short of 1, hence the tolerance below.
  const std::string bytes = EncodeWav16(2, 22050, {0, 16384, -32768, 32767});
  std::string error;
  AudioClipRef clip = ParseWav(bytes, "s", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->frames(), 2u);
  EXPECT_FLOAT_EQ(clip->Sample(0, 1), 0.5f);
  EXPECT_FLOAT_EQ(clip->Sample(1, 0), -1.0f);
  EXPECT_NEAR(clip->Sample(1, 1), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(clip->length(), 2.0f / 22050.0f);
}

TEST(WavTest, Reads8BitMonoPastAPaddedChunk) {
  std::string error;
  // 8-bit samples are unsigned around 128: 0xC0 is 192, and (192 - 128) / 128 = 0.5. The length 3
  // is passed because the last byte is zero and would otherwise end the string.
  AudioClipRef clip = ParseWav(Wav(1, 1, 8000, 8, std::string("\x80\xC0\x00", 3)), "m", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->frames(), 3u);
  EXPECT_FLOAT_EQ(clip->Sample(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(clip->Sample(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(clip->Sample(2, 0), -1.0f);
  EXPECT_FLOAT_EQ(clip->Sample(2, 1), -1.0f) << "mono reads the same on both channels";
}

struct BadWav {
  std::string name;
  std::string bytes;
  std::string reason;
};

class BadWavTest : public ::testing::TestWithParam<BadWav> {};

TEST_P(BadWavTest, IsRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(ParseWav(GetParam().bytes, "clip.wav", error), nullptr);
  // The name handed to ParseWav must lead the message, so that a failed load can be traced to its
  // file.
  EXPECT_NE(error.find("clip.wav: "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Truncated is cut by size: the full file has 60 bytes, 56 of them up to the end of the data
// header. Keeping 58 leaves two of the four data bytes the header promises.
INSTANTIATE_TEST_SUITE_P(
    Files, BadWavTest,
    ::testing::Values(BadWav{"Empty", "", "not a RIFF/WAVE file"},
                      BadWav{"NotWave", "RIFF\x04\0\0\0AVI ", "not a RIFF/WAVE file"},
                      BadWav{"Compressed", Wav(2, 1, 8000, 4, "xx"), "not uncompressed PCM"},
                      BadWav{"Float", Wav(3, 1, 8000, 32, "xxxx"), "not uncompressed PCM"},
                      BadWav{"Bits24", Wav(1, 1, 8000, 24, "xxx"), "24-bit samples"},
                      BadWav{"SixChannels", Wav(1, 6, 8000, 16, "xx"), "6 channels"},
                      BadWav{"NoRate", Wav(1, 1, 0, 16, "xx"), "sample rate of 0"},
                      BadWav{"NoFormat", Wav(1, 1, 8000, 16, "xx", false), "no format chunk"},
                      BadWav{"NoData", Wav(1, 1, 8000, 16, "xx", true, false), "no data chunk"},
                      BadWav{"Truncated", Wav(1, 1, 8000, 16, "xxxx").substr(0, 58),
                             "runs past the end"}),
    [](const auto& info) { return info.param.name; });

TEST(WavTest, LoadsAFileNamedAfterItsStem) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("towline_beep_" + std::to_string(::getpid()) + ".wav");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // LoadWav opens the file. 441 frames at 44100 Hz last 0.01 s.
  std::ofstream(path, std::ios::binary)
      << EncodeWav16(1, 44100, std::vector<std::int16_t>(441, 1000));
  std::string error;
  AudioClipRef clip = LoadWav(path.string(), error);
  // Removed before the first assertion, so a failed load leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), path.stem().string());
  EXPECT_NEAR(clip->length(), 0.01f, 1e-6f);
}

TEST(WavTest, MissingFileNamesThePath) {
  std::string error;
  EXPECT_EQ(LoadWav("/nonexistent/beep.wav", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/beep.wav: cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace engine
