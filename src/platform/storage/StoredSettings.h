#pragma once
// The game's stored key/value settings: 32-bit integers and strings per key, kept
// in an SQLite file. Writes wait in memory; Save commits them durably at once,
// and whatever is still waiting is committed when the application quits.
// On open the file gets a quick integrity check; a damaged one is moved aside
// with its -wal and -shm files, logged, and the game starts with defaults.
// A value of another kind than it is read as (a real, a blob, text for a number, a
// number out of range) is logged, reads as the default and stays in the file as it
// is until the game writes that key. A key that is empty or holds a NUL byte is
// refused. A file that cannot be written (or a folder in use) is only read: the
// stored values show, changes last for this run.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// One settings file. The engine keeps one (see StoredSettings); tests may open their own.
class SettingsStore {
 public:
  enum class Access { ReadWrite, ReadOnly };
  // ReadOnly: the owner knows the file must not be written (and has said why).
  explicit SettingsStore(std::string file, Access access = Access::ReadWrite);
  ~SettingsStore();  // commits what is waiting
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Commits every waiting change durably; false (logged) when the file refused it.
  bool Save();

  const std::string& file() const;
  // False when changes cannot be kept (no file could be opened, or it is only read):
  // values then last only for this run.
  bool persistent() const;
  // The stored values were read, but changes are not written back.
  bool readOnly() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The current engine's store, opened on first use in
// Application::persistentDataPath()/settings.db; only read when that folder is (see DataFolder).
class StoredSettings {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();
  static SettingsStore& Store();
  static constexpr const char* kFileName = "settings.db";
};

}  // namespace engine
