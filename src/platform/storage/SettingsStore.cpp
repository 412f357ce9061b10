#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct Value {
  bool isInt = true;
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
}  // namespace

struct SettingsStore::Impl {
  std::string file;
  sqlite3* db = nullptr;
  std::map<std::string, Value, std::less<>> values;
  std::map<std::string, std::optional<Value>, std::less<>> pending;  // nullopt: deleted
  bool clearAll = false;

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
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
  }

  OpenResult Open(std::string& error) {
    values.clear();
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      Close();
      return OpenResult::Failed;
    }
    // A damaged file must keep its -wal as it is, so closing never checkpoints.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    auto fail = [&](int code) {
      error = sqlite3_errmsg(db);
      OpenResult r = IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
      Close();
      return r;
    };

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
      sqlite3_finalize(check);
      return fail(rc);
    }
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (verdict != "ok") {
      error = "integrity check: " + verdict;
      Close();
      return OpenResult::Damaged;
    }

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
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    sqlite3_stmt* read = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, value, typeof(value) FROM settings", -1, &read, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
      const char* key = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(read, 2));
      if (!key) continue;
      Value v;
      if (type == "integer") {
        sqlite3_int64 n = sqlite3_column_int64(read, 1);
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
          Log::Warning(Format("Stored setting '{0}' holds a number out of range; ignored", key));
          continue;
        }
        v.number = int(n);
      } else if (type == "text") {
        v.isInt = false;
        const unsigned char* text = sqlite3_column_text(read, 1);
        v.text.assign(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(read, 1)));
      } else {
        Log::Warning(Format("Stored setting '{0}' holds a {1}, not a number or text; ignored", key, type));
        continue;
      }
      values[key] = std::move(v);
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) return fail(rc);
    return OpenResult::Ok;
  }

  // Renames the file and its side files, never deleting what may hold committed data.
  void MoveAside(const std::string& reason) {
    std::string target = file + ".damaged-" + Stamp();
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = file + ".damaged-" + Stamp() + "-" + std::to_string(n);
    bool moved = true;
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

  void Start() {
    std::error_code ec;
    fs::path parent = fs::path(file).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string error;
    OpenResult r = Open(error);
    if (r == OpenResult::Damaged) {
      MoveAside(error);
      r = Open(error);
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
    if (!Exec("BEGIN IMMEDIATE", error)) {
      Log::Error(Format("Could not save the stored settings: {0}", error));
      return false;
    }
    bool ok = true;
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
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
      if (it->second) {
        if (it->second->isInt) {
          sqlite3_bind_int(s, 2, it->second->number);
        } else {
          sqlite3_bind_text(s, 2, it->second->text.data(), int(it->second->text.size()), SQLITE_TRANSIENT);
        }
      }
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    std::string ignored;
    if (ok && !Exec("COMMIT", error)) ok = false;
    if (!ok) {
      Exec("ROLLBACK", ignored);
      Log::Error(Format("Could not save the stored settings: {0}", error));
      return false;
    }
    pending.clear();
    clearAll = false;
    return true;
  }

  void Put(std::string_view key, Value v) {
    values[std::string(key)] = v;
    pending[std::string(key)] = std::move(v);
  }
};

SettingsStore::SettingsStore(std::string file) : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(file);
  impl_->Start();
}

SettingsStore::~SettingsStore() { impl_->Commit(); }

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = impl_->values.find(key);
  return it != impl_->values.end() && it->second.isInt ? it->second.number : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = impl_->values.find(key);
  return it != impl_->values.end() && !it->second.isInt ? it->second.text : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) { impl_->Put(key, Value{true, value, {}}); }

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  impl_->Put(key, Value{false, 0, std::string(value)});
}

bool SettingsStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  impl_->pending[std::string(key)] = std::nullopt;
}

void SettingsStore::DeleteAll() {
  impl_->values.clear();
  impl_->pending.clear();
  impl_->clearAll = true;
}

bool SettingsStore::Save() { return impl_->Commit(); }

const std::string& SettingsStore::file() const { return impl_->file; }

bool SettingsStore::persistent() const { return impl_->db != nullptr; }

}  // namespace engine
