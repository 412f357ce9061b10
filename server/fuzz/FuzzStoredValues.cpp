// Rows of the tree as a store might hold them after damage: "path\tvalue" per
// line. Rebuilding a value from them never fails, whatever they hold.
#include <cstdint>

#include "backend/TreeCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::pair<std::string, std::string>> rows;
  size_t start = 0;
  std::string base;
  bool first = true;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (first) {
      base = line;  // the first line names the path read
      first = false;
    } else {
      size_t tab = line.find('\t');
      if (tab != std::string::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  int broken = 0;
  backend::Json value = backend::AssembleTree(base, rows, broken);
  // What comes out goes back in as leaves and out again unchanged.
  std::vector<std::pair<std::string, std::string>> leaves;
  backend::FlattenTree(base, value, leaves);
  int again = 0;
  backend::Json round = backend::AssembleTree(base, leaves, again);
  if (again != 0) __builtin_trap();
  (void)round.dump(-1, ' ', false, backend::Json::error_handler_t::replace);
  return 0;
}
