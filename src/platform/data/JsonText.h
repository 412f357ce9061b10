#pragma once
// JSON text to a document. A text that does not parse (a syntax error, a number
// such as 1e999 that no double holds) is reported at the JSON path where it
// broke, with the line and column.
#include <string_view>

#include "platform/data/Codec.h"

namespace engine {

bool ParseJsonText(std::string_view text, Json& out, ReadContext& context);

}  // namespace engine
