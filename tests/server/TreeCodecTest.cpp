// The listened values worked out in memory match what the store reads back,
// for every kind of write around the listened paths.
#include <gtest/gtest.h>

#include "server/backend/Store.h"
#include "server/backend/TreeCodec.h"

namespace server_test {
namespace {

using backend::Json;
using backend::TreePath;

// The result is dereferenced without a check, so each path passed in must be valid; error is not
// reported.
TreePath Path(const std::string& text) {
  std::string error;
  return *backend::ParseTreePath(text, error);
}

TEST(TreeCodecTest, ValuesWorkedOutInMemoryMatchTheStore) {
  auto store = backend::OpenSqliteStore("");
  const char* listened[] = {"", "u", "u/UserFriends", "u/UserFriends/1", "u/Challenge", "u/Challenge/deep", "v"};
  // The values start as null, like the paths of a store with nothing written, and carry over from
  // step to step, so the order of the steps is part of the test.
  Json values[std::size(listened)];
  struct Step {
    const char* path;
    Json value;
  } steps[] = {
      {"u/UserName", "Tabby"},
      {"u/UserFriends", {{"0", "a"}, {"1", "b"}}},
      {"u/UserFriends/2", "c"},
      {"u/UserFriends/1", nullptr},
      {"u/UserFriends", Json::array({"x", "y"})},
      {"u/Challenge", "v"},
      {"u/Challenge/deep", nullptr},
      {"u/Challenge/deep", "over a scalar"},
      {"u/Challenge", ""},
      {"u", {{"UserName", "New"}, {"Empty", Json::object()}}},
      {"u/UserName", nullptr},
      {"v", 5},
      {"", {{"v", {{"w", 1}}}}},
      {"v/w", nullptr},
  };
  int line = 0;
  for (auto& step : steps) {
    ++line;
    store->WriteTree({{Path(step.path), step.value}});
    Json normalized = backend::NormalizeTree(step.value);
    for (size_t i = 0; i < std::size(listened); ++i) {
      // A step may land above, at or below a listened path, or beside it: writing u/UserFriends/2
      // changes what u and u/UserFriends see, while u/UserFriends/1 must keep "b". Only the
      // in-memory side gets the normalized value; the store was handed the raw one.
      values[i] = backend::ApplyWrite(Path(listened[i]), values[i], Path(step.path), normalized);
      EXPECT_EQ(values[i], store->ReadTree(Path(listened[i])))
          << "step " << line << " (" << step.path << "), listening to \"" << listened[i] << "\"";
    }
  }
}

}  // namespace
}  // namespace server_test
