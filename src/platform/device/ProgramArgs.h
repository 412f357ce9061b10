#pragma once
// The argv of a helper program as exec wants it, for the starters beside this file.
#include <string>
#include <vector>

namespace engine {

// Pointers into `args` (which must outlive them), ended by a null; empty when no program is named.
inline std::vector<char*> ExecArgv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  if (args.empty() || args[0].empty()) return argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Sets `*error` (when given) and gives false.
inline bool FailWith(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace engine
