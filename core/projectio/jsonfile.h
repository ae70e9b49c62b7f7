// The one reader of a project's JSON files (the project file, progress files, the curator's
// notes, the journal of a change under way): nesting deeper than a project ever writes, a key
// given twice and a number beyond a double's range are refused before any value is built, so a
// hostile or broken file fails with its name instead of exhausting the stack.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velnor {

// Deeper than any file of a project nests (the project file nests four levels).
inline constexpr int kMaxJsonDepth = 64;

// Parses a JSON text. Fails (Failure) with "what: ..." for text that is not JSON, nests deeper
// than kMaxJsonDepth, names a key twice in one object or holds a number out of range; `what`
// says which file it is ("not a progress file"). Keys keep their order.
[[nodiscard]] nlohmann::ordered_json parseJsonText(std::string_view text, const std::string& what);

}  // namespace velnor
