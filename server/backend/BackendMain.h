#pragma once
// `tabbymunch-server backend`: runs the backend until SIGINT or SIGTERM.

namespace backend {

// argv[0] is "backend". Returns the process exit code.
int BackendMain(int argc, char** argv);

}  // namespace backend
