#pragma once
// A fresh data folder per test, the stored file read and written behind the
// store's back (as damage or another program would), and child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/storage/StoredSettings.h"

namespace storage_test {

namespace fs = std::filesystem;

// Runs SQL on the settings file directly; the result rows as "a|b" lines.
inline std::vector<std::string> RawSql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    sqlite3_close_v2(db);
    return rows;
  }
  char* error = nullptr;
  auto collect = [](void* out, int n, char** values, char**) {
    std::string row;
    for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
    static_cast<std::vector<std::string>*>(out)->push_back(row);
    return 0;
  };
  if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
  sqlite3_free(error);
  sqlite3_close_v2(db);
  return rows;
}

// Every row as "hex(key)|typeof(value)|quote(value)", in key order.
inline std::vector<std::string> RawRows(const std::string& file) {
  return RawSql(file, "SELECT hex(key), typeof(value), quote(value) FROM settings ORDER BY key");
}

class FolderTest : public ::testing::Test {
 protected:
  FolderTest() {
    std::string name = "tbm-settings-" + std::to_string(getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~FolderTest() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  std::string File() const { return (dir_ / engine::StoredSettings::kFileName).string(); }
  engine::EngineOptions Options() const {
    engine::EngineOptions o;
    o.seed = 1;
    o.dataDir = dir_.string();
    return o;
  }

  // Runs `body` in a child process and gives its exit code (-signal when killed).
  template <typename F>
  static int InChild(F body) {
    pid_t pid = fork();
    if (pid < 0) return -1000;
    if (pid == 0) _exit(body());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1001;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  // Runs `body` in a child process and gives back the text it returned.
  template <typename F>
  static std::string FromChild(F body) {
    int fds[2];
    if (pipe(fds) != 0) return "(no pipe)";
    int code = InChild([&] {
      close(fds[0]);
      std::string text = body();
      bool written = write(fds[1], text.data(), text.size()) == ssize_t(text.size());
      close(fds[1]);
      return written ? 0 : 1;
    });
    close(fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(fds[0]);
    return code == 0 ? text : text + " (child ended with " + std::to_string(code) + ")";
  }

  fs::path dir_;
};

}  // namespace storage_test
