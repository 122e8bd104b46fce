/*
 * Keeps typed values under string keys in memory and saves them to an SQLite file. The first
 * access opens the file, checks it and loads its rows into values_; reads are answered from there.
 * Changes go both to values_ and to pending_, and reach the file only when Flush writes them in
 * one transaction. A damaged file is renamed and replaced by an empty one, while a store that
 * cannot be opened goes on in memory, and each later Flush tries to attach it again.
 */
#include "engine/data/KeyValueStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

#include "engine/data/Clock.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// These numbers are stored in the type column. Write takes them from the variant's index() and
// Decode switches on them, so the order here and the order of Value's alternatives must agree, and
// changing either would misread existing files.
enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

// How long SQLite keeps retrying a locked file before a call returns SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 3000;
// As SQLite keeps it in the schema; any other text is not this store's table.
constexpr std::string_view kTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";

using Connection = std::unique_ptr<sqlite3, SqliteClose>;

// Why a file could not be used. Only damage sets the file aside; a busy file
// is not read around, since someone is writing it.
struct Trouble {
  enum Kind { kDamage, kBusy, kOther } kind = kOther;
  std::string reason;
};

Trouble FromDatabase(sqlite3* db) {
  // The low byte is the primary result code: an extended code such as 779 (SQLITE_CORRUPT_INDEX)
  // becomes 11, SQLITE_CORRUPT. The code and the message belong to the latest call on the
  // connection, so this must run before another one.
  const int code = sqlite3_errcode(db) & 0xff;
  Trouble t{Trouble::kOther, sqlite3_errmsg(db)};
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) t.kind = Trouble::kDamage;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) t.kind = Trouble::kBusy;
  return t;
}

Trouble Damage(std::string reason) { return {Trouble::kDamage, std::move(reason)}; }

// A prepared statement, finalised on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  std::string Text(int column) const {
    // The text is fetched before the size because fetching it may convert the value, and the size
    // must be that of the converted text. Using the size also keeps zero bytes inside a string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is copied before it is freed; SQLite allocated it, so sqlite3_free has to
    // release it.
    error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
  }
  return true;
}

// As in the other helpers that return an optional Trouble, an empty result means success, so `if
// (auto t = ...)` is the failure branch.
std::optional<Trouble> Exec(sqlite3* db, const char* sql) {
  std::string ignored;
  if (Exec(db, sql, ignored)) return std::nullopt;
  return FromDatabase(db);
}

// Anything in the schema but this store's table is not adopted: a view or a
// trigger would change what a write does, another table is someone else's.
std::optional<Trouble> CheckSchema(sqlite3* db, bool& empty) {
  // Opening a connection does not yet read the file, so a file that is no database at all is
  // usually found out by this query.
  Statement schema(db, "SELECT type, name, sql FROM sqlite_schema");
  if (!schema.ok()) return FromDatabase(db);
  bool table = false;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
    const std::string type = schema.Text(0), name = schema.Text(1);
    if (name.rfind("sqlite_", 0) == 0) continue;  // SQLite's own, such as the key index
    // The stored text is compared character by character. Any edit to kTable, even to its spacing,
    // would make existing stores count as damaged and be set aside.
    if (name == "kv" && type == "table" && schema.Text(2) == kTable) {
      table = true;
    } else if (name == "kv") {
      return Damage(type == "table" ? "the table kv has another shape" : "kv is a " + type);
    } else {
      return Damage("it holds the " + type + " " + name);
    }
  }
  if (rc != SQLITE_DONE) return FromDatabase(db);
  // A file with no table and nothing foreign, such as one just created, is not damage; OpenStore
  // gives it the table.
  empty = !table;
  return std::nullopt;
}

std::optional<Trouble> QuickCheck(sqlite3* db) {
  Statement check(db, "PRAGMA quick_check");
  if (!check.ok()) return FromDatabase(db);
  if (sqlite3_step(check.get()) != SQLITE_ROW) return FromDatabase(db);
  const std::string verdict = check.Text(0);
  if (verdict == "ok") return std::nullopt;
  // One finding is enough for a log line; the heading is not one.
  std::istringstream lines(verdict);
  std::string line;
  // Stops at the first line that does not begin with "***" and leaves it in `line`.
  while (std::getline(lines, line) && line.rfind("***", 0) == 0) {
  }
  return Damage("it fails the integrity check: " + line);
}

std::optional<Trouble> Inspect(sqlite3* db, bool& empty) {
  // The schema goes first, so a file with foreign contents is refused before the longer scan of
  // its pages.
  if (auto t = CheckSchema(db, empty)) return t;
  return QuickCheck(db);
}

// Describes a stored value for a warning, without dumping text or blobs.
std::string Describe(const Statement& read) {
  switch (sqlite3_column_type(read.get(), 2)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return read.Text(2);
    case SQLITE_TEXT:
      return "text";
    default:
      return "a blob";
  }
}

// The value of a row when its type can hold it.
std::optional<KeyValueStore::Value> Decode(const Statement& read) {
  sqlite3_stmt* st = read.get();
  // The value column is declared without a type, so SQLite keeps whatever kind of value was put
  // there. The kind has to be checked against the type number before the value is used.
  const int storage = sqlite3_column_type(st, 2);
  switch (sqlite3_column_int64(st, 1)) {
    case kInt: {
      const sqlite3_int64 i = sqlite3_column_int64(st, 2);
      // A stored 3000000000 under type 0 does not fit an int and is refused, not cut down.
      if (storage != SQLITE_INTEGER || i < INT_MIN || i > INT_MAX) return std::nullopt;
      return static_cast<int>(i);
    }
    case kFloat: {
      const double d = sqlite3_column_double(st, 2);
      // A whole number stored as an integer is accepted too: 2 under type 1 reads as 2.0f.
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
      // The range is checked on the double, since converting one beyond float's range is
      // undefined.
      if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return std::nullopt;
      return static_cast<float>(d);
    }
    case kString:
      if (storage != SQLITE_TEXT) return std::nullopt;
      return read.Text(2);
    default:
      return std::nullopt;
  }
}

std::optional<Trouble> ReadValues(sqlite3* db, KeyValueStore::Entries& values, Logger& log) {
  Statement read(db, "SELECT key, type, value FROM kv");
  if (!read.ok()) return FromDatabase(db);
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
    std::string key = read.Text(0);
    // A row that does not decode is skipped but stays in the file, until its key is set again or
    // everything is deleted.
    if (auto value = Decode(read)) {
      values.emplace_back(std::move(key), std::move(*value));
      continue;
    }
    log.Warning("key-value store: \"" + key + "\" holds " + Describe(read) + " as type " +
                read.Text(1) + ", which that type cannot hold; it reads as missing");
  }
  // The loop also ends on an error, and then the entries read so far are only part of the store;
  // callers must not use them.
  if (rc != SQLITE_DONE) return FromDatabase(db);
  return std::nullopt;
}

// Opens `name` with `flags`; the connection is kept even on failure, for its
// message.
std::optional<Trouble> Connect(const std::string& name, int flags, Connection& db) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  db.reset(raw);
  // The handle is null only when SQLite could not allocate one, and then there is no connection to
  // ask for a message.
  if (rc != SQLITE_OK)
    return raw != nullptr ? FromDatabase(raw) : Trouble{Trouble::kOther, "cannot open"};
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return std::nullopt;
}

// Opens the store file for reading and writing, making it when missing, and
// reads its values; nothing is changed in a file that is not a sound store.
std::optional<Trouble> OpenStore(const fs::path& file, Connection& db,
                                 KeyValueStore::Entries& values, bool& madeAnew, Logger& log) {
  if (auto t = Connect(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db)) return t;
  bool empty = false;
  if (auto t = Inspect(db.get(), empty)) return t;
  // Comes after Inspect because switching to write-ahead logging changes the file itself.
  if (auto t = Exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) return t;
  if (empty) {
    if (auto t = Exec(db.get(), std::string(kTable).c_str())) return t;
  }
  if (auto t = ReadValues(db.get(), values, log)) return t;
  madeAnew = empty;
  return std::nullopt;
}

// Percent-encodes a path for a "file:" URI. A '?' is 0x3F, so its halves 3 and 15 give "%3F"; left
// alone it would start the URI's parameters.
std::string UriPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : path) {
    if (std::isalnum(c) != 0 || std::strchr("/-._~", c) != nullptr) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

fs::path Beside(const fs::path& file, const char* suffix) {
  fs::path side = file;
  // `+=` extends the file name without adding a separator: "store.sqlite" and "-wal" give
  // "store.sqlite-wal", the name SQLite itself uses.
  side += suffix;
  return side;
}

}  // namespace

void SqliteClose::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

KeyValueStore::KeyValueStore(Context& context) : context_(context) {}

KeyValueStore::~KeyValueStore() { Close(); }

void KeyValueStore::SetDataDirectory(fs::path directory) {
  // Closing makes the next access open the file in the new place. It also drops changes that were
  // not flushed, so call Flush first if they matter.
  Close();
  directory_ = std::move(directory);
}

void KeyValueStore::SetApplicationName(std::string name) {
  Close();
  application_ = std::move(name);
}

namespace {

std::string ProgramName() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const std::string name = ec ? std::string() : exe.filename().string();
  return name.empty() ? std::string("program") : name;
}

}  // namespace

// A directory that was set is used as it is; the application name is added only to the fallbacks.
// With XDG_DATA_HOME unset, HOME=/home/u and the name "demo", the result is
// /home/u/.local/share/demo. A relative XDG_DATA_HOME is ignored.
fs::path KeyValueStore::DataDirectory() const {
  if (!directory_.empty()) return directory_;
  const std::string application = application_.empty() ? ProgramName() : application_;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return fs::path(xdg) / application;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "share" / application;
  }
  return fs::path(".") / application;
}

fs::path KeyValueStore::FilePath() const { return DataDirectory() / "store.sqlite"; }

// Forgets everything without writing, pending changes included, and lets the next access open the
// store again. The destructor ends here too, so saving is up to an earlier Flush.
void KeyValueStore::Close() {
  db_.reset();
  opened_ = false;
  loaded_ = false;
  values_.clear();
  pending_.clear();
  clearAll_ = false;
}

bool KeyValueStore::SetAside(const fs::path& file, const std::string& why, std::string& reason) {
  std::string suffix = FormatUtc(context_.Get<Clock>().Now());
  for (char& c : suffix) {
    if (c == ':') c = '-';
  }
  const fs::path aside = Beside(file, (".damaged-" + suffix).c_str());
  std::error_code ec;
  // The main file moves first: if that fails, nothing has been touched and the side files still
  // match it.
  fs::rename(file, aside, ec);
  if (ec) {
    reason = file.string() + " is damaged (" + why + ") and could not be set aside as " +
             aside.string() + " (" + ec.message() + "); it was left in place";
    return false;
  }
  std::string stray;
  // The side files move under the new name as well. They belong to the damaged database, and a
  // journal or log left behind could be taken for the new store's.
  for (const char* extra : {"-journal", "-wal", "-shm"}) {
    const fs::path side = Beside(file, extra);
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, Beside(aside, extra), ec);
    if (ec) stray += "; " + side.string() + " could not be moved (" + ec.message() + ")";
  }
  context_.log().Error("key-value store: " + file.string() + " is damaged (" + why +
                       "); it was set aside as " + aside.string() +
                       " and an empty store replaces it" + stray);
  return true;
}

bool KeyValueStore::Attach(std::string& reason, bool& busy) {
  const fs::path file = FilePath();
  Connection db;
  Entries values;
  bool madeAnew = false;
  // Only the first attempt may set the file aside; if the fresh file fails as well, that is
  // reported and not tried again.
  auto trouble = OpenStore(file, db, values, madeAnew, context_.log());
  if (trouble && trouble->kind == Trouble::kDamage) {
    // The connection is closed before its files are renamed.
    db.reset();
    values.clear();
    if (!SetAside(file, trouble->reason, reason)) return false;
    trouble = OpenStore(file, db, values, madeAnew, context_.log());
  }
  if (trouble) {
    busy = trouble->kind == Trouble::kBusy;
    reason = "cannot open " + file.string() + " (" + trouble->reason + "); it was left as it is";
    return false;
  }
  // Reached only after the file has been checked and read, so a non-null db_ means a usable store.
  db_ = std::move(db);
  Merge(std::move(values), madeAnew);
  return true;
}

void KeyValueStore::Merge(Entries entries, bool madeAnew) {
  if (madeAnew && loaded_) {
    // What was read before belongs in the new file too.
    pending_.clear();
    // values_ already includes the pending changes, so clearing the table and writing every value
    // makes the new file match memory.
    clearAll_ = true;
    for (const auto& [key, value] : values_) pending_.insert_or_assign(key, value);
    return;
  }
  Values file;
  if (!clearAll_) {
    for (auto& entry : entries)
      file.insert_or_assign(std::move(entry.first), std::move(entry.second));
  }
  // Unsaved changes win over the file. A file with a=1 and b=2 and pending a=5, b deleted and c=3
  // gives a=5 and c=3. With clearAll_ set, the file's own entries have been left out above.
  for (const auto& [key, change] : pending_) {
    if (change.has_value()) {
      file.insert_or_assign(key, *change);
    } else {
      file.erase(key);
    }
  }
  values_ = std::move(file);
  loaded_ = true;
}

// A folder that cannot be written leaves SQLite unable to read a store in
// write-ahead mode at all; a file at rest (no journal, an empty log) can
// still be read as it lies, so the player's values stay visible.
void KeyValueStore::ReadUntouched(const fs::path& file) {
  std::error_code ec;
  if (loaded_ || fs::exists(Beside(file, "-journal"), ec)) return;
  const fs::path wal = Beside(file, "-wal");
  // A log with contents may hold commits that are not in the main file yet, and reading the main
  // file alone would show old values.
  if (fs::exists(wal, ec) && fs::file_size(wal, ec) != 0) return;
  Connection db;
  // immutable=1 tells SQLite that the file will not change, so it reads without locks and without
  // side files.
  const std::string uri = "file:" + UriPath(fs::absolute(file, ec).string()) + "?immutable=1";
  if (Connect(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db)) return;
  bool empty = false;
  Entries values;
  if (Inspect(db.get(), empty) || empty || ReadValues(db.get(), values, context_.log())) return;
  // The connection ends with this function and db_ stays null, so a later Flush still tries to
  // attach the file for writing.
  Merge(std::move(values), false);
}

void KeyValueStore::Open() {
  if (opened_) return;
  // Set before the attempt, so that after a failure the getters and setters do not wait for the
  // file and log the error again on every call.
  opened_ = true;
  std::error_code ec;
  fs::create_directories(DataDirectory(), ec);
  std::string reason;
  bool busy = false;
  if (Attach(reason, busy)) return;
  if (!busy) ReadUntouched(FilePath());
  context_.log().Error("key-value store: " + reason + "; values are kept in memory only" +
                       (loaded_ ? " (its values were read)" : ""));
}

const KeyValueStore::Value* KeyValueStore::Find(std::string_view key) {
  Open();
  const auto it = values_.find(key);
  // The pointer leads into values_ and holds only until that entry is replaced or removed.
  return it == values_.end() ? nullptr : &it->second;
}

void KeyValueStore::Set(std::string_view key, Value value) {
  Open();
  // Copied here and moved on the next line; the order matters, since the moved value is no longer
  // usable.
  values_.insert_or_assign(std::string(key), value);
  pending_.insert_or_assign(std::string(key), std::move(value));
}

void KeyValueStore::SetInt(std::string_view key, int value) { Set(key, value); }

void KeyValueStore::SetFloat(std::string_view key, float value) {
  // Decode refuses values that are not finite, so such a value would be missing after the next
  // load. The key keeps its earlier value.
  if (!std::isfinite(value)) {
    context_.log().Warning("key-value store: \"" + std::string(key) +
                           "\" is not set: its value is not a finite number");
    return;
  }
  Set(key, value);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) {
  const Value* v = Find(key);
  // Types are not converted: after SetFloat("x", 2.0f), GetInt("x", 7) returns 7, although
  // HasKey("x") is true.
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
  // An empty optional marks a deletion; it also replaces a value set earlier but not yet flushed.
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

void KeyValueStore::DeleteAll() {
  Open();
  values_.clear();
  // Earlier changes are covered by the clearing. Values set afterwards are queued again and
  // written after it.
  pending_.clear();
  clearAll_ = true;
}

bool KeyValueStore::Write(std::string& error) {
  sqlite3* db = db_.get();
  // Takes the write lock at once, so another writer is met here and not halfway through the
  // changes.
  if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
  bool ok = !clearAll_ || Exec(db, "DELETE FROM kv", error);
  Statement put(db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)");
  Statement del(db, "DELETE FROM kv WHERE key = ?1");
  ok = ok && put.ok() && del.ok();
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    sqlite3_stmt* st = it->second.has_value() ? put.get() : del.get();
    // A statement that has been stepped must be reset before it can take new bindings.
    sqlite3_reset(st);
    // SQLITE_STATIC means SQLite does not copy the text. It lies in pending_, which does not
    // change during the loop.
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
  // Read before the ROLLBACK, which would replace the connection's message.
  if (!ok && error.empty()) error = sqlite3_errmsg(db);
  if (ok && !Exec(db, "COMMIT", error)) ok = false;
  if (!ok) {
    std::string ignored;
    // Also needed after a failed COMMIT, which can leave the transaction open. pending_ is kept,
    // so a later Flush can write the same changes.
    Exec(db, "ROLLBACK", ignored);
  }
  return ok;
}

bool KeyValueStore::Flush() {
  ++flushCalls_;
  // A first open that fails has just said why; trying again at once would
  // only wait and say it twice.
  if (!opened_) {
    Open();
    if (db_ == nullptr) return false;
  }
  // Without a connection the work goes on even when nothing is pending, so that the store can be
  // attached again.
  if (pending_.empty() && !clearAll_ && db_ != nullptr) return true;
  std::string error;
  bool busy = false;
  if (db_ == nullptr && !Attach(error, busy)) {
    context_.log().Error("key-value store: flush failed (" + error +
                         "); values are kept in memory only");
    return false;
  }
  // Asked again because Attach may have queued every value for a file that was made anew.
  if (pending_.empty() && !clearAll_) return true;
  if (!Write(error)) {
    // The next flush opens the file afresh: a connection that failed may
    // stay read-only or broken.
    db_.reset();
    context_.log().Error("key-value store: flush failed (" + error +
                         "); values are kept in memory only");
    return false;
  }
  // Cleared only after the commit; until then these are the only record of what the file lacks.
  pending_.clear();
  clearAll_ = false;
  return true;
}

// Returns an empty string when the folder can be used, and otherwise the reason. A missing folder
// is created along the way and stays.
std::string DataDirectoryProblem(const fs::path& directory) {
  const std::string quoted = "'" + directory.string() + "'";
  std::error_code ec;
  if (fs::exists(directory, ec) && !fs::is_directory(directory, ec)) {
    return quoted + " is not a folder";
  }
  fs::create_directories(directory, ec);
  if (ec) return quoted + " cannot be made (" + ec.message() + ")";
  // Permission bits do not tell (root ignores them; a read-only mount does
  // not show in them): only making a file does.
  std::string probe = (directory / ".towline-probe-XXXXXX").string();
  // mkstemp writes the name it chose over the X's in `probe`, so the same string then names the
  // file to remove.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return quoted + " is not writable (" + std::strerror(errno) + ")";
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

}  // namespace engine
