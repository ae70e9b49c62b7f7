/*
 * Turns tab-separated texts into a map from relation types to definitions, keyed by the spelling
 * in the caller's type list, and picks the most used of those types. The path of a definition runs
 * from a file through readInto, which parses it and lays its entries over those already in the
 * map, so the file read last wins. Of the installed files one is used; the project's file is then
 * laid over it. Exceptions from reading end in the two small file helpers, as no entries or as no
 * file.
 */
#include "core/relations/relationdefinitions.h"

#include <algorithm>
#include <optional>

#include "core/relations/relations.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

// The result is a view into the argument's bytes and lives no longer than they do.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameButAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The list's spelling of a name: the same, else the same but for ASCII letter case.
const std::string* listedType(std::string_view name, const std::vector<std::string>& types) {
  // The exact pass has to come first: with both "Summary" and "summary" in the list, the name
  // "summary" must find the second, which a single pass ignoring case would miss.
  for (const std::string& type : types)
    if (type == name) return &type;
  for (const std::string& type : types)
    if (sameButAsciiCase(type, name)) return &type;
  return nullptr;
}

void readInto(RelationDefinitions& definitions, const std::string& path, const std::vector<std::string>& types) {
  std::optional<std::string> bytes;
  try {
    bytes = readFileIfThere(path);
  } catch (const std::exception&) {
    return;  // a file that cannot be read defines nothing
  }
  if (!bytes) return;
  // The loop's reference to a member keeps the whole returned object alive, so its definitions can
  // be moved out. Numbers of malformed lines are dropped here.
  for (auto& [type, definition] : parseRelationDefinitions(*bytes, types).definitions)
    definitions[type] = std::move(definition);
}

bool exists(const std::string& path) {
  try {
    return readFileIfThere(path).has_value();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

DefinitionsText parseRelationDefinitions(std::string_view text, const std::vector<std::string>& types) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would become part of the first line's name, or hide the "#" of a
  // comment there.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  DefinitionsText result;
  for (const TextLine& line : splitTextLines(text)) {
    const std::string_view content = trimmed(line.text);
    if (content.empty() || content.front() == '#') continue;
    const std::size_t tab = content.find('\t');
    const std::string_view name = tab == std::string_view::npos ? content : trimmed(content.substr(0, tab));
    const std::string_view definition =
        tab == std::string_view::npos ? std::string_view{} : trimmed(content.substr(tab));
    // A line "Summary" followed by a lone tab lost that tab when it was trimmed, so it arrives
    // here like a line without one: the whole line is the name and the definition is empty.
    if (name.empty() || definition.empty()) {
      result.malformedLines.push_back(line.number);
      continue;
    }
    if (const std::string* type = listedType(name, types)) result.definitions[*type] = std::string(definition);
  }
  return result;
}

std::string relationDefinitionsFileName(std::string_view language) {
  return language.empty() ? "relation-definitions.txt" : "relation-definitions." + std::string(language) + ".txt";
}

RelationDefinitions readRelationDefinitions(const std::string& folder, std::string_view language,
                                            const std::string& projectFile, const std::vector<std::string>& types) {
  std::vector<std::string> names;
  if (!language.empty()) {
    names.push_back(relationDefinitionsFileName(language));
    // The cut is at the first separator: "pt_BR" adds "pt", and a name of three parts still adds
    // just its first.
    if (const std::size_t cut = language.find_first_of("_-"); cut != std::string_view::npos)
      names.push_back(relationDefinitionsFileName(language.substr(0, cut)));
  }
  names.push_back(relationDefinitionsFileName({}));
  RelationDefinitions definitions;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (!exists(path)) continue;
    readInto(definitions, path, types);
    // The first file found is the only installed one used, even if it defines few of the types;
    // the more general files do not fill its gaps.
    break;
  }
  if (!projectFile.empty()) readInto(definitions, projectFile, types);
  return definitions;
}

std::vector<std::string> typesByUse(const std::vector<std::string>& types, const std::map<std::string, int>& uses) {
  std::vector<std::pair<int, std::size_t>> ranked;  // (uses, place in the list)
  for (std::size_t k = 0; k < types.size(); ++k) {
    const auto found = uses.find(types[k]);
    ranked.emplace_back(found == uses.end() ? 0 : found->second, k);
  }
  // The comparison looks at uses alone, so the stable sort is what keeps list order among ties:
  // uses 2, 5, 2 give places 1, 0, 2.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> chosen;
  // The limit counts the types chosen, not the entries looked at, so a repeated type does not cost
  // a key.
  for (std::size_t k = 0; k < ranked.size() && chosen.size() < 9; ++k) {
    const std::string& type = types[ranked[k].second];
    // A type listed twice has one key.
    if (std::find(chosen.begin(), chosen.end(), type) == chosen.end()) chosen.push_back(type);
  }
  return chosen;
}

}  // namespace velnor
