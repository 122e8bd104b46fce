// The persistent key-value store: ints, floats and strings by key, in one
// SQLite file.
//
// - A set is visible to every reader at once; `Flush` writes every change
//   since the last flush in one transaction (write-ahead log, synchronous=FULL),
//   so a crash at any moment leaves the last flushed state whole.
// - Values are typed: reading a key with another type's getter gives the
//   default, as for a missing key. Setting a key replaces its value and type.
//   A stored value its type cannot hold (an int beyond 32 bits, a float
//   beyond the float range, an unknown type) reads as missing, with a warning.
// - The file is "<data dir>/store.sqlite". The data directory is the one
//   given (`SetDataDirectory`, the host's --data-dir), else
//   $XDG_DATA_HOME/<application>, else ~/.local/share/<application>, where
//   the application's name is the one set (`SetApplicationName`), else the
//   running program's file name. It is opened on first use.
// - Only a file that is not a sound store is set aside: one SQLite reports as
//   not a database or corrupt, or one holding anything this store did not
//   make (another table, a kv view or a kv table of another shape, a trigger,
//   an index). It is renamed to "store.sqlite.damaged-<UTC time>" with an
//   error line naming both files, and an empty store takes its place; when
//   the rename fails the file is left in place and the store runs from
//   memory.
// - Any other failure (a lock held elsewhere past a 3 s wait, a full disk, a
//   read-only folder) leaves the file as it is: the store runs from memory,
//   keeping what it could read, and each flush tries the file again and logs
//   an error when it fails. A flush that reaches the file again lays the
//   changes over what the file holds; a file made anew gets every value.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Context.h"

struct sqlite3;

namespace engine {

// Closes a SQLite connection, for owning pointers.
struct SqliteClose {
  void operator()(sqlite3* db) const;
};

class KeyValueStore : public Service {
 public:
  using Value = std::variant<int, float, std::string>;
  using Entries = std::vector<std::pair<std::string, Value>>;

  explicit KeyValueStore(Context& context);
  ~KeyValueStore() override;

  // Before first use; later calls close the open file (unflushed changes are
  // dropped) and use the new place.
  void SetDataDirectory(std::filesystem::path directory);
  void SetApplicationName(std::string name);
  std::filesystem::path DataDirectory() const;
  std::filesystem::path FilePath() const;

  void SetInt(std::string_view key, int value);
  // A non-finite value is refused with a warning: SQLite keeps no NaN, and
  // one would fail every later flush.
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
  // How many times `Flush` was called (tests count a caller's flushes).
  std::size_t FlushCalls() const { return flushCalls_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Values = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  void Open();
  // Opens the file and takes in its values; false with the reason (the
  // store running from memory) when the file cannot be used.
  bool Attach(std::string& reason, bool& busy);
  bool SetAside(const std::filesystem::path& file, const std::string& why, std::string& reason);
  void ReadUntouched(const std::filesystem::path& file);
  // `entries` are what the file holds; the changes not yet written go over them.
  void Merge(Entries file, bool madeAnew);
  bool Write(std::string& error);
  void Close();
  void Set(std::string_view key, Value value);
  const Value* Find(std::string_view key);

  Context& context_;
  std::filesystem::path directory_;
  std::string application_;
  bool opened_ = false;
  // `values_` came from the file (with changes since), not from nothing.
  bool loaded_ = false;
  std::unique_ptr<sqlite3, SqliteClose> db_;
  Values values_;
  // Key -> new value, or none for a deletion.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  bool clearAll_ = false;
  std::size_t flushCalls_ = 0;
};

// Why `directory` cannot hold the store (made when missing): not a folder,
// not makeable or not writable. Empty when it can.
std::string DataDirectoryProblem(const std::filesystem::path& directory);

}  // namespace engine
