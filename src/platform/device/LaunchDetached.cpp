// Starting a helper program (the link opener) without a shell: fork twice so the
// game never has to reap it, exec the argv as given, and learn through a
// close-on-exec pipe whether the exec worked.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/device/Device.h"
#include "platform/device/ProgramArgs.h"

namespace engine {

bool LaunchDetached(const std::vector<std::string>& args, std::string* error) {
  auto fail = [error](const std::string& why) { return FailWith(error, why); };
  // Everything the children need is made before forking.
  std::vector<char*> argv = ExecArgv(args);
  if (argv.empty()) return fail("no program given");

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  pid_t child = fork();
  if (child < 0) {
    int e = errno;
    close(pipeFds[0]);
    close(pipeFds[1]);
    return fail(std::string("fork: ") + std::strerror(e));
  }
  if (child == 0) {
    // First child: starts the program and leaves at once, so it is adopted by init.
    pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      if (devnull > STDERR_FILENO) close(devnull);
    }
    execvp(argv[0], argv.data());
    int e = errno;
    ssize_t ignored = write(pipeFds[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(pipeFds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Closed without a word when the exec worked; the errno of the exec otherwise.
  int execError = 0;
  ssize_t got;
  do {
    got = read(pipeFds[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  close(pipeFds[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("the program could not be started");
  if (got == ssize_t(sizeof execError)) return fail("'" + args[0] + "': " + std::strerror(execError));
  return true;
}

}  // namespace engine
