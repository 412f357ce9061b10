/*
 * Creates the data folder, tries to lock a file in it without waiting, and settles from the
 * outcome whether this run may write there. An engine system holds the shared claim, so callers of
 * Current get the same object for as long as the engine keeps that system.
 */
#include "platform/storage/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
class DataFolderSystem final : public EngineSystem {
 public:
  explicit DataFolderSystem(std::string folder) : claim(std::make_shared<DataFolder>(std::move(folder))) {}
  std::shared_ptr<DataFolder> claim;
};

constexpr const char* kNotKept = "the stored progress is shown, but changes will not be kept";
}  // namespace

DataFolder::DataFolder(std::string folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    access_ = Access::ReadOnly;
    Log::Warning(Format("The data folder '{0}' cannot be made ({1}): nothing is stored, and changes will not be kept",
                        folder_, ec.message()));
    return;
  }
  std::string lockFile = (fs::path(folder_) / kLockFile).string();
  // O_CLOEXEC keeps programs started by the game from inheriting the descriptor and holding the
  // lock after the game ends.
  lock_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file we may not write (another user's, a read-only folder) still takes a lock.
  if (lock_ < 0) lock_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  // Read at once, before another call can change errno.
  int lockError = lock_ < 0 ? errno : 0;
  if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    lockError = errno;
    ::close(lock_);
    lock_ = -1;
    // Another holder of the lock settles it here; other lock errors fall through to the write
    // check.
    if (lockError == EWOULDBLOCK) {
      access_ = Access::InUse;
      Log::Warning(Format("The data folder '{0}' is in use by another game: {1}", folder_, kNotKept));
      return;
    }
  }
  if (::access(folder_.c_str(), W_OK) != 0) {
    access_ = Access::ReadOnly;
    Log::Warning(Format("The data folder '{0}' is read-only: {1}", folder_, kNotKept));
    return;
  }
  // A writable folder whose file system has no locks: go on, but say what can go wrong.
  if (lock_ < 0)
    Log::Warning(Format("The data folder '{0}' cannot be locked ({1}): a second game on it would overwrite its "
                        "progress",
                        folder_, std::strerror(lockError)));
}

DataFolder::~DataFolder() {
  if (lock_ >= 0) ::close(lock_);  // lets the lock go
}

// A second DataFolder on the same path would open the lock file anew and find it in use even
// within one game, so the claim is shared.
std::shared_ptr<DataFolder> DataFolder::Current() {
  Engine& engine = Engine::Current();
  if (auto* s = engine.GetSystem<DataFolderSystem>()) return s->claim;
  return engine.AddSystem<DataFolderSystem>(Application::persistentDataPath()).claim;
}

}  // namespace engine
