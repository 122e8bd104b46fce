#include "engine/data/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <system_error>

#include "engine/data/Clock.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

// A prepared statement, finalised on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
  }
  return true;
}

}  // namespace

KeyValueStore::KeyValueStore(Context& context) : context_(context) {}

KeyValueStore::~KeyValueStore() { Close(); }

void KeyValueStore::SetDataDirectory(fs::path directory) {
  Close();
  directory_ = std::move(directory);
}

void KeyValueStore::SetApplicationName(std::string name) {
  Close();
  application_ = std::move(name);
}

fs::path KeyValueStore::DataDirectory() const {
  if (!directory_.empty()) return directory_;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return fs::path(xdg) / application_;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "share" / application_;
  }
  return fs::path(".") / application_;
}

fs::path KeyValueStore::FilePath() const { return DataDirectory() / "store.sqlite"; }

void KeyValueStore::Close() {
  if (db_ != nullptr) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  opened_ = false;
  values_.clear();
  pending_.clear();
  clearAll_ = false;
}

bool KeyValueStore::OpenFile(const fs::path& file, std::string& error) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open";
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  if (!Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error)) return false;
  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok()) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    const int rc = sqlite3_step(check.get());
    const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(check.get(), 0) : nullptr;
    if (text == nullptr || std::string_view(reinterpret_cast<const char*>(text)) != "ok") {
      error = text != nullptr ? reinterpret_cast<const char*>(text) : sqlite3_errmsg(db_);
      return false;
    }
  }
  if (!Exec(db_,
            "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, "
            "type INTEGER NOT NULL, value NOT NULL)",
            error)) {
    return false;
  }
  Statement read(db_, "SELECT key, type, value FROM kv");
  if (!read.ok()) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
    sqlite3_stmt* st = read.get();
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const int type = sqlite3_column_int(st, 1);
    if (key == nullptr) {
      error = "a row without a key";
      return false;
    }
    switch (type) {
      case kInt:
        values_[key] = sqlite3_column_int(st, 2);
        break;
      case kFloat:
        values_[key] = static_cast<float>(sqlite3_column_double(st, 2));
        break;
      case kString: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        const int size = sqlite3_column_bytes(st, 2);
        values_[key] = std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
        break;
      }
      default:
        error = "a value of unknown type " + std::to_string(type);
        return false;
    }
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

void KeyValueStore::SetAside(const fs::path& file, const std::string& why) {
  std::error_code ec;
  const std::string stamp = FormatUtc(context_.Get<Clock>().Now());
  std::string suffix = stamp;
  for (char& c : suffix) {
    if (c == ':') c = '-';
  }
  fs::path aside = file;
  aside += ".damaged-" + suffix;
  fs::rename(file, aside, ec);
  for (const char* extra : {"-journal", "-wal", "-shm"}) {
    fs::path side = file;
    side += extra;
    if (fs::exists(side, ec)) {
      fs::path sideAside = aside;
      sideAside += extra;
      fs::rename(side, sideAside, ec);
    }
  }
  context_.log().Error("key-value store: " + file.string() + " is damaged (" + why +
                       "); it was set aside as " + aside.string() +
                       " and an empty store replaces it");
}

void KeyValueStore::Open() {
  if (opened_) return;
  opened_ = true;
  const fs::path dir = DataDirectory();
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / "store.sqlite";
  std::string error;
  if (OpenFile(file, error)) return;
  sqlite3_close(db_);
  db_ = nullptr;
  values_.clear();
  if (fs::exists(file, ec)) {
    SetAside(file, error);
    error.clear();
    if (OpenFile(file, error)) return;
    sqlite3_close(db_);
    db_ = nullptr;
    values_.clear();
  }
  context_.log().Error("key-value store: cannot open " + file.string() + " (" + error +
                       "); values are kept in memory only");
}

const KeyValueStore::Value* KeyValueStore::Find(std::string_view key) {
  Open();
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void KeyValueStore::Set(std::string_view key, Value value) {
  Open();
  values_.insert_or_assign(std::string(key), value);
  pending_.insert_or_assign(std::string(key), std::move(value));
}

void KeyValueStore::SetInt(std::string_view key, int value) { Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) {
  const Value* v = Find(key);
  const int* i = v != nullptr ? std::get_if<int>(v) : nullptr;
  return i != nullptr ? *i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) {
  const Value* v = Find(key);
  const float* f = v != nullptr ? std::get_if<float>(v) : nullptr;
  return f != nullptr ? *f : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) {
  const Value* v = Find(key);
  const std::string* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
  return s != nullptr ? *s : std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) { return Find(key) != nullptr; }

void KeyValueStore::DeleteKey(std::string_view key) {
  Open();
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

void KeyValueStore::DeleteAll() {
  Open();
  values_.clear();
  pending_.clear();
  clearAll_ = true;
}

bool KeyValueStore::Flush() {
  Open();
  if (db_ == nullptr) return false;
  if (pending_.empty() && !clearAll_) return true;
  std::string error;
  if (!Exec(db_, "BEGIN IMMEDIATE", error)) {
    context_.log().Error("key-value store: flush failed (" + error + ")");
    return false;
  }
  bool ok = !clearAll_ || Exec(db_, "DELETE FROM kv", error);
  Statement put(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)");
  Statement del(db_, "DELETE FROM kv WHERE key = ?1");
  ok = ok && put.ok() && del.ok();
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    sqlite3_stmt* st = it->second.has_value() ? put.get() : del.get();
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it->second.has_value()) {
      const Value& v = *it->second;
      sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
      if (const int* i = std::get_if<int>(&v)) {
        sqlite3_bind_int(st, 3, *i);
      } else if (const float* f = std::get_if<float>(&v)) {
        sqlite3_bind_double(st, 3, static_cast<double>(*f));
      } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  if (!ok && error.empty()) error = sqlite3_errmsg(db_);
  if (ok && !Exec(db_, "COMMIT", error)) ok = false;
  if (!ok) {
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
    context_.log().Error("key-value store: flush failed (" + error + ")");
    return false;
  }
  pending_.clear();
  clearAll_ = false;
  return true;
}

}  // namespace engine
