/*
 * Keeps named whole numbers and texts in a SQLite file. Opening checks the file and reads its rows
 * into a map in memory, which then answers the getters; setters change that map and note the
 * change in a pending list, and Save or the destructor writes the list in one transaction. When
 * writing is allowed, a damaged file is renamed and a new one begun. A file that cannot be written
 * is read and closed, so its settings can still be read, but later changes stay in memory.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Unreadable marks a row whose value is neither a 32-bit number nor text: the key exists, but
// reads give the default.
enum class Kind { Int, Text, Unreadable };

struct Value {
  Kind kind = Kind::Int;
  int number = 0;
  std::string text;
};

// Why opening failed: a damaged file is moved aside, anything else (rights,
// a full disk) leaves the file alone.
enum class OpenResult { Ok, Damaged, Failed };

std::string Stamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// A key as a log line can show it: NUL and other control bytes spelled out.
std::string Shown(std::string_view key) {
  // Bytes from 0x80 up pass unchanged, so UTF-8 text stays legible; a tab comes out as \x09.
  std::string out;
  for (char ch : key) {
    auto byte = static_cast<unsigned char>(ch);
    if (ch == '\0') {
      out += "\\0";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

// Why a key cannot be used; null when it can. A NUL inside would end the key early
// wherever it is read as C text, and so shadow another.
const char* KeyProblem(std::string_view key) {
  if (key.empty()) return "it is empty";
  if (key.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  return nullptr;
}

const char* KindName(Kind kind) { return kind == Kind::Int ? "a whole number" : "text"; }

// "file:" URI of a path, for opening a file read-only that SQLite may not share.
std::string ImmutableUri(const std::string& file) {
  std::string uri = "file:";
  // The three characters escaped here would end or alter the path part of the URI: /data/50%#1
  // becomes file:/data/50%25%231?immutable=1.
  for (char ch : fs::absolute(file).string()) {
    if (ch == '%' || ch == '?' || ch == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
      uri += hex;
    } else {
      uri += ch;
    }
  }
  return uri + "?immutable=1";
}
}  // namespace

struct SettingsStore::Impl {
  std::string file;
  sqlite3* db = nullptr;
  bool readOnly = false;
  // The file's usable rows with unsaved changes applied, Unreadable entries included; the getters
  // answer from it.
  std::map<std::string, Value, std::less<>> values;
  std::map<std::string, std::optional<Value>, std::less<>> pending;  // nullopt: deleted
  // Set by DeleteAll: the table is emptied before pending is written.
  bool clearAll = false;
  std::set<std::string, std::less<>> told;  // keys whose problem was logged
  int lastCode = SQLITE_OK;                 // of the last failed open

  ~Impl() { Close(); }

  void Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  bool Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      error = message ? message : sqlite3_errstr(rc);
      sqlite3_free(message);
      return false;
    }
    return true;
  }

  static bool IsDamage(int rc) {
    // Extended codes keep the basic code in the low byte: 267, SQLITE_CORRUPT_VTAB, masks to 11,
    // SQLITE_CORRUPT.
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
  }
  static bool IsReadOnly(int rc) { return (rc & 0xff) == SQLITE_READONLY; }

  // Says once per key what is wrong with it.
  bool TellOnce(std::string_view key, const std::string& line, LogLevel level = LogLevel::Warning) {
    if (told.count(key)) return false;
    told.emplace(key);
    Log::Write(level, line);
    return true;
  }

  bool UsableKey(std::string_view key) {
    const char* problem = KeyProblem(key);
    if (!problem) return true;
    TellOnce(key, Format("The stored setting key '{0}' is refused: {1}", Shown(key), problem), LogLevel::Error);
    return false;
  }

  void ReadRow(sqlite3_stmt* read) {
    // TEXT affinity on the column turns a number into text but leaves a blob as it is, so a key of
    // another type can occur.
    if (sqlite3_column_type(read, 0) != SQLITE_TEXT) {
      Log::Warning("A stored setting whose key is not text is ignored and left in the file");
      return;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), size_t(sqlite3_column_bytes(read, 0)));
    if (const char* problem = KeyProblem(key)) {
      Log::Warning(Format("The stored setting key '{0}' in the file is refused ({1}): the row is ignored and left as "
                          "it is",
                          Shown(key), problem));
      return;
    }
    Value v;
    std::string holds;
    switch (sqlite3_column_type(read, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 n = sqlite3_column_int64(read, 1);
        // 2147483647 is taken as it is; 2147483648 is marked unreadable rather than cut to fit.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
          v.number = int(n);
        } else {
          holds = Format("{0}, out of range for a 32-bit number", n);
        }
        break;
      }
      case SQLITE_TEXT:
        v.kind = Kind::Text;
        v.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                      size_t(sqlite3_column_bytes(read, 1)));
        break;
      case SQLITE_FLOAT: holds = Format("a real number ({0})", sqlite3_column_double(read, 1)); break;
      case SQLITE_BLOB: holds = Format("a blob of {0} bytes", sqlite3_column_bytes(read, 1)); break;
      default: holds = "no value (null)"; break;
    }
    if (!holds.empty()) {
      v.kind = Kind::Unreadable;
      TellOnce(key, Format("The stored setting '{0}' holds {1}, not a whole number or text: it reads as the default "
                           "and is kept as it is until the game writes it",
                           Shown(key), holds));
    }
    // Unreadable entries are stored too, so HasKey sees them and DeleteKey can remove them.
    values[key] = std::move(v);
  }

  OpenResult Open(std::string& error, const std::string& name, int flags) {
    // Start and StartReadOnly may open twice, so what the first attempt read must go.
    values.clear();
    told.clear();
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    // The handle can exist even when opening failed, so the message is copied first and the handle
    // closed after. lastCode lets Start recognise a read-only refusal.
    auto fail = [&](int code) {
      error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
      OpenResult r = IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
      lastCode = code;
      Close();
      return r;
    };
    if (rc != SQLITE_OK) return fail(rc);
    // A damaged file must keep its -wal as it is, so closing never checkpoints.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 2 seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db, 2000);

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
      sqlite3_finalize(check);
      return fail(rc);
    }
    // A sound file yields the single row ok; otherwise the first row describes a problem found.
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (verdict != "ok") {
      error = "integrity check: " + verdict;
      Close();
      return OpenResult::Damaged;
    }

    if (!readOnly) {
      // The value column has no type, so SQLite keeps a number a number and a text a text, which
      // is how ReadRow tells them apart. In WAL mode with synchronous FULL, a commit is synced to
      // disk before it returns.
      const char* setup =
          "PRAGMA journal_mode=WAL;"
          "PRAGMA synchronous=FULL;"
          "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
      char* message = nullptr;
      rc = sqlite3_exec(db, setup, nullptr, nullptr, &message);
      if (rc != SQLITE_OK) {
        sqlite3_free(message);
        return fail(rc);
      }
      // The check and the setup passed, so closing may again fold the -wal into the main file.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }

    sqlite3_stmt* read = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &read, nullptr);
    if (rc != SQLITE_OK) {
      // A file only read may hold no table yet: nothing stored.
      if (readOnly && std::string(sqlite3_errmsg(db)).find("no such table") != std::string::npos) return OpenResult::Ok;
      return fail(rc);
    }
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) ReadRow(read);
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) return fail(rc);
    return OpenResult::Ok;
  }

  // Renames the file and its side files, never deleting what may hold committed data.
  void MoveAside(const std::string& reason) {
    std::string target = file + ".damaged-" + Stamp();
    std::error_code ec;
    // Two moves within one second would get the same name, so a number is added, starting at 2.
    for (int n = 2; fs::exists(target, ec); ++n) target = file + ".damaged-" + Stamp() + "-" + std::to_string(n);
    bool moved = true;
    // SQLite finds side files by the main file's name, so all three take the same new name and
    // still belong together. A -wal left behind would lie beside the new database.
    for (const char* side : {"", "-wal", "-shm"}) {
      std::string from = file + side;
      if (!fs::exists(from, ec)) continue;
      fs::rename(from, target + side, ec);
      if (ec) {
        moved = false;
        Log::Error(Format("Could not move '{0}' aside: {1}", from, ec.message()));
      }
    }
    Log::Error(Format("The stored settings file '{0}' is damaged ({1}); {2} '{3}', starting with defaults", file,
                      reason, moved ? "moved it aside to" : "could not move all of it to", target));
  }

  // Why this file cannot be written, or null when it can.
  const char* WhyNotWritable() const {
    std::error_code ec;
    if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) return "the file is read-only";
    fs::path parent = fs::path(file).parent_path();
    // SQLite creates its -wal and -shm files next to the database, so a writable file in a
    // read-only folder is not enough.
    if (::access(parent.empty() ? "." : parent.c_str(), W_OK) != 0) return "its folder is read-only";
    return nullptr;
  }

  // Reads what is stored and closes the file again: nothing will be written.
  void StartReadOnly() {
    // Set before Open, which then skips the setup that writes.
    readOnly = true;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;  // nothing stored yet
    std::string error;
    OpenResult r = Open(error, file, SQLITE_OPEN_READONLY);
    fs::path parent = fs::path(file).parent_path();
    if (r == OpenResult::Failed && ::access(parent.empty() ? "." : parent.c_str(), W_OK) != 0) {
      // A WAL file in a folder nobody may write: read the file as it is (its -wal, if
      // a crash left one, cannot be read without writing).
      r = Open(error, ImmutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    if (r == OpenResult::Damaged) {
      Log::Error(Format("The stored settings file '{0}' is damaged ({1}); it is only read here, so it is left as it "
                        "is and this run starts with defaults",
                        file, error));
    } else if (r == OpenResult::Failed) {
      Log::Error(Format("Cannot read the stored settings file '{0}': {1}; this run starts with defaults", file, error));
    }
    // With db null, Commit returns false, while the values read above keep answering.
    Close();
  }

  void Start(Access access) {
    if (access == Access::ReadOnly) return StartReadOnly();
    std::error_code ec;
    fs::path parent = fs::path(file).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!ec) {
      if (const char* why = WhyNotWritable()) {
        Log::Warning(Format("The stored settings file '{0}' cannot be written ({1}): the stored progress is shown, "
                            "but changes will not be kept",
                            file, why));
        return StartReadOnly();
      }
    }
    std::string error;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    OpenResult r = Open(error, file, flags);
    // SQLite can refuse to write although the checks above passed; lastCode belongs to this Open,
    // since a Failed result sets it.
    if (r == OpenResult::Failed && IsReadOnly(lastCode)) {
      Log::Warning(Format("The stored settings file '{0}' cannot be written ({1}): the stored progress is shown, "
                          "but changes will not be kept",
                          file, error));
      return StartReadOnly();
    }
    if (r == OpenResult::Damaged) {
      MoveAside(error);
      // With the damaged file out of the way this creates an empty one; if the move failed, the
      // result is handled below.
      r = Open(error, file, flags);
    }
    if (r != OpenResult::Ok) {
      Log::Error(Format("Cannot open the stored settings file '{0}': {1}; settings last only for this run", file,
                        error));
      Close();
    }
  }

  bool Commit() {
    if (!db) return false;
    if (pending.empty() && !clearAll) return true;
    std::string error;
    // IMMEDIATE takes the write lock at the start, so a busy file is found before anything is
    // changed; pending stays for the next Save.
    if (!Exec("BEGIN IMMEDIATE", error)) {
      Log::Error(Format("Could not save the stored settings: {0}", error));
      return false;
    }
    bool ok = true;
    // The delete goes first because pending then holds only changes made after DeleteAll:
    // DeleteAll, SetInt("a", 1) and Save leave just a = 1.
    if (clearAll) ok = Exec("DELETE FROM settings", error);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    if (ok)
      ok = sqlite3_prepare_v2(db,
                              "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key = ?1", -1, &remove, nullptr) == SQLITE_OK;
    for (auto it = pending.begin(); ok && it != pending.end(); ++it) {
      const std::string& key = it->first;
      sqlite3_stmt* s = it->second ? upsert : remove;
      // The two statements serve all the keys, and a stepped statement must be reset before it can
      // be bound again.
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
      if (it->second) {
        if (it->second->kind == Kind::Int) {
          sqlite3_bind_int(s, 2, it->second->number);
        } else {
          sqlite3_bind_text(s, 2, it->second->text.data(), int(it->second->text.size()), SQLITE_TRANSIENT);
        }
      }
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
    // Taken before finalizing and rolling back, which can replace the connection's message.
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    std::string ignored;
    if (ok && !Exec("COMMIT", error)) ok = false;
    if (!ok) {
      // SQLite may have rolled back by itself, as it can on a full disk; this then fails, and its
      // text is kept apart so that the first error is the one logged.
      Exec("ROLLBACK", ignored);
      Log::Error(Format("Could not save the stored settings: {0}", error));
      return false;
    }
    // Cleared only after COMMIT, so a failed save is tried again in full by the next one.
    pending.clear();
    clearAll = false;
    return true;
  }

  void Put(std::string_view key, Value v) {
    if (!UsableKey(key)) return;
    told.erase(std::string(key));  // the game wrote it: what was wrong with it is gone
    // Both maps get the value: values for reads from now on, pending for the next Commit, where a
    // later write to the same key replaces the earlier one.
    values[std::string(key)] = v;
    pending[std::string(key)] = std::move(v);
  }

  // The value of `key` when it is of `kind`; a value of another kind is logged once.
  const Value* Find(std::string_view key, Kind kind) {
    if (!UsableKey(key)) return nullptr;
    auto it = values.find(key);
    if (it == values.end() || it->second.kind == Kind::Unreadable) return nullptr;  // logged when read
    if (it->second.kind == kind) return &it->second;
    TellOnce(key, Format("The stored setting '{0}' holds {1} where {2} is read: it reads as the default and is kept "
                         "as it is until the game writes it",
                         Shown(key), KindName(it->second.kind), KindName(kind)));
    return nullptr;
  }
};

SettingsStore::SettingsStore(std::string file, Access access) : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(file);
  impl_->Start(access);
}

SettingsStore::~SettingsStore() { impl_->Commit(); }

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = impl_->Find(key, Kind::Int);
  return v ? v->number : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = impl_->Find(key, Kind::Text);
  return v ? v->text : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) { impl_->Put(key, Value{Kind::Int, value, {}}); }

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  impl_->Put(key, Value{Kind::Text, 0, std::string(value)});
}

// Present whatever the value, also one that cannot be read.
bool SettingsStore::HasKey(std::string_view key) const {
  return impl_->UsableKey(key) && impl_->values.find(key) != impl_->values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
  if (!impl_->UsableKey(key)) return;
  auto it = impl_->values.find(key);
  // ReadRow loads each row with a usable key, so a key absent here has no row that still needs
  // deleting.
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  // Replaces a write still waiting: SetInt then DeleteKey before a Save leaves just the deletion.
  impl_->pending[std::string(key)] = std::nullopt;
}

void SettingsStore::DeleteAll() {
  impl_->values.clear();
  // Earlier unsaved writes are dropped, as they must not come back after the table is emptied. The
  // file itself changes at the next Commit, which also removes the rows ReadRow skipped.
  impl_->pending.clear();
  impl_->clearAll = true;
}

// False when there is no open file or the transaction failed; the changes stay pending either way.
bool SettingsStore::Save() { return impl_->Commit(); }

const std::string& SettingsStore::file() const { return impl_->file; }

// False after a read-only start and after a failed open, when changes last only for this run.
bool SettingsStore::persistent() const { return impl_->db != nullptr; }

bool SettingsStore::readOnly() const { return impl_->readOnly; }

}  // namespace engine
