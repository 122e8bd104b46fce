// Data classes of the framework's whole-object loader, and the loader.
//
// The file form is line text written by a visitor over each class's fields:
// one "path=value" line per plain field ("playerData.moneyCount=5"), a list
// as "name#=count" followed by its entries ("chunkDatas[0].doorData.level=1");
// text values escape backslash and line breaks. A save writes a temporary file
// beside the target and renames it over the target only once it is complete,
// so a crash mid-write leaves the old file whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"

namespace towline {

class BaseGameData {
 public:
  virtual ~BaseGameData() = default;
  // Add and remove only; nothing raises it.
  engine::Event<> OnSaveClick;
  template <class V>
  void Visit(V&) {}
};

class SettingData : public BaseGameData {
 public:
  bool EnableAudio = false;
  bool EnableTaptic = true;
  template <class V>
  void Visit(V& v) {
    BaseGameData::Visit(v);
    v.Field("EnableAudio", EnableAudio);
    v.Field("EnableTaptic", EnableTaptic);
  }
};

struct PlayerData {
  int moneyCount = 0;
  int lastChunkIndex = 0;
  template <class V>
  void Visit(V& v) {
    v.Field("moneyCount", moneyCount);
    v.Field("lastChunkIndex", lastChunkIndex);
  }
};

struct BuildingData {
  int level = 0;
  int buyPrice = 0;
  template <class V>
  void Visit(V& v) {
    v.Field("level", level);
    v.Field("buyPrice", buyPrice);
  }
};

struct ReceptionData : BuildingData {
  int moneyCount = 0;
  template <class V>
  void Visit(V& v) {
    BuildingData::Visit(v);
    v.Field("moneyCount", moneyCount);
  }
};

struct StandTrainerData : BuildingData {
  int countTrainers = 0;
  template <class V>
  void Visit(V& v) {
    BuildingData::Visit(v);
    v.Field("countTrainers", countTrainers);
  }
};

struct SportsSimulatorData : BuildingData {
  int moneyCount = 0;
  template <class V>
  void Visit(V& v) {
    BuildingData::Visit(v);
    v.Field("moneyCount", moneyCount);
  }
};

struct DoorData : BuildingData {};

struct ChunkData {
  ReceptionData receptionData;
  StandTrainerData standTrainerData;
  DoorData doorData;
  std::vector<SportsSimulatorData> sportsSimulatorDatas;
  template <class V>
  void Visit(V& v) {
    v.Field("receptionData", receptionData);
    v.Field("standTrainerData", standTrainerData);
    v.Field("doorData", doorData);
    v.Field("sportsSimulatorDatas", sportsSimulatorDatas);
  }
};

class GlobalGameData : public BaseGameData {
 public:
  PlayerData playerData;
  std::vector<ChunkData> chunkDatas;
  int buildingPriority = 0;
  std::int64_t time = 0;
  template <class V>
  void Visit(V& v) {
    BaseGameData::Visit(v);
    v.Field("playerData", playerData);
    v.Field("chunkDatas", chunkDatas);
    v.Field("buildingPriority", buildingPriority);
    v.Field("time", time);
  }
};

namespace gamedata {

std::string Escape(std::string_view text);
std::string Unescape(std::string_view text);

class LineWriter {
 public:
  template <class T>
  void Field(std::string_view name, T& value) {
    Write(Path(name), value);
  }
  std::string text;

 private:
  std::string Path(std::string_view name) const {
    return prefix_.empty() ? std::string(name) : prefix_ + "." + std::string(name);
  }
  template <class T>
  void Write(const std::string& path, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      Line(path, value ? "1" : "0");
    } else if constexpr (std::is_integral_v<T>) {
      Line(path, std::to_string(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
      Line(path, Escape(value));
    } else if constexpr (requires {
                           value.size();
                           value[0];
                           typename T::value_type;
                         }) {
      Line(path + "#", std::to_string(value.size()));
      for (std::size_t i = 0; i < value.size(); ++i) {
        Write(path + "[" + std::to_string(i) + "]", value[i]);
      }
    } else {
      const std::string saved = prefix_;
      prefix_ = path;
      value.Visit(*this);
      prefix_ = saved;
    }
  }
  void Line(const std::string& path, const std::string& value) {
    text += path;
    text += "=";
    text += value;
    text += "\n";
  }
  std::string prefix_;
};

class LineReader {
 public:
  explicit LineReader(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  template <class T>
  void Field(std::string_view name, T& value) {
    Read(Path(name), value);
  }
  bool ok = true;

 private:
  std::string Path(std::string_view name) const {
    return prefix_.empty() ? std::string(name) : prefix_ + "." + std::string(name);
  }
  const std::string* Find(const std::string& path) const {
    auto it = values_.find(path);
    return it == values_.end() ? nullptr : &it->second;
  }
  template <class T>
  void Read(const std::string& path, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      if (const std::string* s = Find(path)) value = *s == "1";
    } else if constexpr (std::is_integral_v<T>) {
      if (const std::string* s = Find(path)) ReadInteger(*s, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (const std::string* s = Find(path)) value = Unescape(*s);
    } else if constexpr (requires {
                           value.resize(0);
                           typename T::value_type;
                         }) {
      const std::string* count = Find(path + "#");
      if (count == nullptr) {
        return;
      }
      std::int64_t n = 0;
      ReadInteger(*count, n);
      if (n < 0 || n > 1000000) {
        ok = false;
        return;
      }
      value.resize(static_cast<std::size_t>(n));
      for (std::size_t i = 0; i < value.size(); ++i) {
        Read(path + "[" + std::to_string(i) + "]", value[i]);
      }
    } else {
      const std::string saved = prefix_;
      prefix_ = path;
      value.Visit(*this);
      prefix_ = saved;
    }
  }
  template <class I>
  void ReadInteger(const std::string& text, I& out);

  std::map<std::string, std::string> values_;
  std::string prefix_;
};

bool ParseInteger(const std::string& text, std::int64_t& out);

template <class I>
void LineReader::ReadInteger(const std::string& text, I& out) {
  std::int64_t v = 0;
  if (!ParseInteger(text, v)) {
    ok = false;
    return;
  }
  out = static_cast<I>(v);
}

// Whole-file read; false when the file cannot be opened.
bool ReadLines(const std::filesystem::path& path, std::map<std::string, std::string>& out);
// Writes beside the target, then renames over it; false on any failure (the
// old file is then left as it was).
bool WriteReplacing(const std::filesystem::path& path, const std::string& text);

}  // namespace gamedata

class GameDataHandler {
 public:
  // Nothing (an empty pointer) when the file does not exist or cannot be read.
  template <class T>
  static std::unique_ptr<T> LoadData(const std::string& filePath) {
    std::map<std::string, std::string> values;
    if (!gamedata::ReadLines(filePath, values)) {
      return nullptr;
    }
    auto data = std::make_unique<T>();
    gamedata::LineReader reader(std::move(values));
    data->Visit(reader);
    if (!reader.ok) {
      return nullptr;
    }
    return data;
  }

  // Nothing when `data` is missing; otherwise the whole object replaces the
  // file at once. Returns whether the file now holds the object.
  template <class T>
  static bool SaveData(const std::string& filePath, T* data) {
    if (data == nullptr) {
      return false;
    }
    gamedata::LineWriter writer;
    data->Visit(writer);
    return gamedata::WriteReplacing(filePath, writer.text);
  }
};

}  // namespace towline
