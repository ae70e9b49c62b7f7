// What each relation type means, as the judge reads it while choosing one, and which types the
// judge's keys choose.
//
// A definitions file is UTF-8 text (a byte-order mark is skipped), one type a line: the type's
// name, a tab, its definition. Lines end at CR LF, CR or LF; blank lines and lines whose first
// non-blank character is "#" are left out. Blanks around the name and the definition do not
// count. A type named twice takes the later line's definition; a name that is no type of the
// list, a line without a tab and a line with an empty name or definition are left out (the
// last are counted as malformed).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// type (the list's spelling, UTF-8) -> definition (UTF-8)
using RelationDefinitions = std::map<std::string, std::string>;

struct [[nodiscard]] DefinitionsText {
  RelationDefinitions definitions;
  std::vector<std::size_t> malformedLines;  // 1-based, in text order
};

// The definitions of the listed types; a name matches a type spelled the same, or spelled the
// same but for the letter case of ASCII letters.
[[nodiscard]] DefinitionsText parseRelationDefinitions(std::string_view text, const std::vector<std::string>& types);

// The name of the installed definitions file of a language ("pt_BR"), or of the English one
// for an empty language: relation-definitions.pt_BR.txt, relation-definitions.txt.
[[nodiscard]] std::string relationDefinitionsFileName(std::string_view language);

// The definitions the window shows: the folder's file of the language ("pt_BR", then "pt"),
// else its English file; then, for the types it names, the project's file (an empty path: no
// project). A file that is missing or cannot be read gives nothing.
[[nodiscard]] RelationDefinitions readRelationDefinitions(const std::string& folder, std::string_view language,
                                                          const std::string& projectFile,
                                                          const std::vector<std::string>& types);

// The types the judge's nine keys choose: the list's types by how many records use each, most
// first, ties and unused types in list order; at most nine.
[[nodiscard]] std::vector<std::string> typesByUse(const std::vector<std::string>& types,
                                                  const std::map<std::string, int>& uses);

}  // namespace velnor
