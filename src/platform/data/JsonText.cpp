#include "platform/data/JsonText.h"

#include <string>
#include <vector>

namespace engine {

namespace {

// Follows the parse only to know where it is when it breaks.
class WhereItBroke final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    levels_.emplace_back(false);
    return true;
  }
  bool key(string_t& name) override {
    levels_.back().key = name;
    levels_.back().hasKey = true;
    return true;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    levels_.emplace_back(true);
    return true;
  }
  bool end_array() override { return End(); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
    // For a number too large the token is the number as written: the place is where it starts.
    position_ = position >= token.size() ? position - token.size() : 0;
    token_ = token;
    overflow_ = e.id == 406;
    what_ = e.what();
    return false;
  }

  Json::json_pointer Path() const {
    Json::json_pointer path;
    for (const Level& l : levels_) {
      if (l.array) {
        path.push_back(std::to_string(l.index));
      } else if (l.hasKey) {
        path.push_back(l.key);
      }
    }
    return path;
  }

  std::string Reason(std::string_view text) const {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..."
    std::string detail = what_;
    if (size_t tag = detail.find("] "); tag != std::string::npos) detail.erase(0, tag + 2);
    if (!overflow_) {
      if (detail.rfind("parse error", 0) == 0) detail.erase(0, 11);  // " at line 1, column 5: ..." or ": ..."
      return detail.rfind(" at ", 0) == 0 || detail.rfind(": ", 0) == 0 ? "invalid JSON" + detail
                                                                        : "invalid JSON: " + detail;
    }
    size_t line = 1, column = 1;
    for (size_t i = 0; i < position_ && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return "number out of range at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           token_;
  }

 private:
  struct Level {
    explicit Level(bool isArray) : array(isArray) {}
    bool array;
    size_t index = 0;
    std::string key;
    bool hasKey = false;
  };
  // A value ended: the next one is the next element, or waits for its member name.
  bool Value() {
    if (!levels_.empty()) {
      if (levels_.back().array) {
        ++levels_.back().index;
      } else {
        levels_.back().hasKey = false;
      }
    }
    return true;
  }
  bool End() {
    levels_.pop_back();
    return Value();
  }

  std::vector<Level> levels_;
  size_t position_ = 0;
  std::string token_;
  std::string what_;
  bool overflow_ = false;
};

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, ReadContext& context) {
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_discarded()) {
    out = std::move(doc);
    return true;
  }
  // Parse again, only to say where and why.
  WhereItBroke where;
  Json::sax_parse(text.begin(), text.end(), &where);
  std::string base = context.path() == "/" ? "" : context.path();
  ReadContext::At at(context, base + where.Path().to_string());
  context.Fail(where.Reason(text));
  return false;
}

}  // namespace engine
