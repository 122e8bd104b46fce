// The persistent key-value store: ints, floats and strings by key, in one
// SQLite file.
//
// - A set is visible to every reader at once; `Flush` writes every change
//   since the last flush in one transaction (write-ahead log, synchronous=FULL),
//   so a crash at any moment leaves the last flushed state whole.
// - Values are typed: reading a key with another type's getter gives the
//   default, as for a missing key. Setting a key replaces its value and type.
// - The file is "<data dir>/store.sqlite". The data directory is the one
//   given (`SetDataDirectory`, the host's --data-dir), else
//   $XDG_DATA_HOME/<application>, else ~/.local/share/<application>. It is
//   opened on first use; a file that is not a sound store (not SQLite, a
//   failed integrity check, a foreign table) is renamed to
//   "store.sqlite.damaged-<UTC time>" with an error line naming both files,
//   and an empty store takes its place. A store that cannot be opened at all
//   keeps working in memory and logs why.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/core/Context.h"

struct sqlite3;

namespace engine {

class KeyValueStore : public Service {
 public:
  using Value = std::variant<int, float, std::string>;

  explicit KeyValueStore(Context& context);
  ~KeyValueStore() override;

  // Before first use; later calls close the open file (unflushed changes are
  // dropped) and use the new place.
  void SetDataDirectory(std::filesystem::path directory);
  void SetApplicationName(std::string name);
  std::filesystem::path DataDirectory() const;
  std::filesystem::path FilePath() const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  int GetInt(std::string_view key, int defaultValue = 0);
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the changes since the last flush in one transaction. False (with
  // an error logged, the changes kept for the next flush) when it fails.
  bool Flush();
  // Changes not yet flushed.
  std::size_t PendingChanges() const { return pending_.size() + (clearAll_ ? 1 : 0); }

 private:
  void Open();
  bool OpenFile(const std::filesystem::path& file, std::string& error);
  void Close();
  void SetAside(const std::filesystem::path& file, const std::string& why);
  void Set(std::string_view key, Value value);
  const Value* Find(std::string_view key);

  Context& context_;
  std::filesystem::path directory_;
  std::string application_ = "towline";
  bool opened_ = false;
  sqlite3* db_ = nullptr;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  // Key -> new value, or none for a deletion.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  bool clearAll_ = false;
};

}  // namespace engine
