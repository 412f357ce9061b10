// Running a helper program for what it prints (a folder's name, a setting): no
// shell, the argv as given, stdin and stderr on /dev/null, and a bound on how
// long the game waits for it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/device/Device.h"
#include "platform/device/ProgramArgs.h"

extern char** environ;

namespace engine {

namespace {
// Checked before each append, so the text can run past it by less than one read: at 65,535 bytes a
// full 4,096-byte read still goes in, giving 69,631.
constexpr size_t kMostOutput = 64 * 1024;
}

bool RunForOutput(const std::vector<std::string>& args, double timeoutSeconds, std::string* output,
                  std::string* error) {
  auto fail = [error](const std::string& why) { return FailWith(error, why); };
  std::vector<char*> argv = ExecArgv(args);
  if (argv.empty()) return fail("no program given");

  int out[2];
  // The child's stdout is a dup2 copy, which does not carry the close-on-exec flag; the original
  // pipe ends vanish at exec.
  if (pipe2(out, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end has to go, or read() would never report the end of the output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return fail("'" + args[0] + "': " + std::strerror(spawned));
  }

  std::string text;
  bool timedOut = false;
  // One deadline covers the whole run, so a program that prints a little now and then cannot
  // stretch it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Whole milliseconds only: 0.4 ms left counts as none. A timeout of zero or less starts the
    // program and ends it at once.
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Past the limit the output is still read and dropped, because a full pipe would block the
    // program.
    if (text.size() < kMostOutput) text.append(buffer, size_t(got));
  }
  close(out[0]);
  // Killed before the wait below, which then returns soon and reaps the child, leaving no zombie.
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return fail("'" + args[0] + "' did not finish in time");
  // Death by a signal and a non-zero exit code both count as failure; `output` is left untouched
  // then.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("'" + args[0] + "' failed");
  if (output) *output = std::move(text);
  return true;
}

}  // namespace engine
