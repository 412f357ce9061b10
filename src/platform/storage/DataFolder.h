#pragma once
// The user data folder of a run. The engine claims it with an advisory lock held
// for as long as it lives: a second game on the same folder finds it in use and
// treats everything in it as read-only, as it does a folder it cannot write.
// Whatever keeps files there (stored settings, analytics, schedules, servers' data)
// asks readOnly() before it writes.
#include <memory>
#include <string>

namespace engine {

class DataFolder {
 public:
  enum class Access { Writable, InUse, ReadOnly };
  static constexpr const char* kLockFile = "data.lock";

  // Claims `folder`, creating it when missing. When it is not writable, says so once
  // in the log (and so on the console).
  explicit DataFolder(std::string folder);
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::string& folder() const { return folder_; }
  Access access() const { return access_; }
  bool readOnly() const { return access_ != Access::Writable; }

  // The current engine's claim on Application::persistentDataPath(), made on first use
  // and let go when the engine ends (and whoever shares it is done).
  static std::shared_ptr<DataFolder> Current();

 private:
  std::string folder_;
  Access access_ = Access::Writable;
  int lock_ = -1;
};

}  // namespace engine
