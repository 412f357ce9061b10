#pragma once
// What a loader knows while it reads one file: the file, the JSON path it is at,
// and the problems found so far. Every problem carries all three.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DataError {
  std::string file;
  std::string jsonPath;  // a JSON pointer, "/" for the whole document
  std::string reason;
  std::string Text() const;  // "file at /path: reason"
};

class PrefabBuilder;

class ReadContext {
 public:
  explicit ReadContext(std::string file) : file_(std::move(file)) {}

  const std::string& file() const { return file_; }
  std::string path() const { return path_.empty() ? "/" : path_; }

  void Fail(std::string reason);
  void Fail(std::string_view child, std::string reason);
  bool ok() const { return errors_.empty(); }
  const std::vector<DataError>& errors() const { return errors_; }
  void Absorb(const std::vector<DataError>& errors) { errors_.insert(errors_.end(), errors.begin(), errors.end()); }
  // A value the file got wrong but the reader could still use (made playable):
  // reported like an error, and the read goes on.
  void Warn(std::string reason);
  void Warn(std::string_view child, std::string reason);
  const std::vector<DataError>& warnings() const { return warnings_; }
  // Logs every error and warning, each on its own line.
  void LogErrors() const;

  // Steps into a member or an element of the JSON document for as long as it lives.
  class Scope {
   public:
    Scope(ReadContext& context, std::string_view key);
    Scope(ReadContext& context, size_t index);
    ~Scope() { context_.path_.resize(length_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& context_;
    size_t length_;
  };

  // Goes back to a place recorded earlier with path() for as long as it lives.
  class At {
   public:
    At(ReadContext& context, std::string path) : context_(context), saved_(std::move(context.path_)) {
      context_.path_ = path == "/" ? std::string() : std::move(path);
    }
    ~At() { context_.path_ = std::move(saved_); }
    At(const At&) = delete;
    At& operator=(const At&) = delete;

   private:
    ReadContext& context_;
    std::string saved_;
  };

  // Set while a prefab or scene is read: references and templates resolve through it.
  PrefabBuilder* prefab = nullptr;

 private:
  std::string file_;
  std::string path_;
  std::vector<DataError> errors_;
  std::vector<DataError> warnings_;
};

}  // namespace engine
