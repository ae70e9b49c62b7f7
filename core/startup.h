// The part of start-up that reads the threshold and the resource files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/segmenttable.h"
#include "core/workingstate.h"

namespace velnor {

struct StartUpResult {
  std::vector<std::string> relationTypes;  // items for the relation type list, in file order
  bool relationTypesComplete = false;      // the whole file was read: select the first item
  std::vector<TableCut> cuts;              // tables that filled up before their file ended
  std::optional<std::string> failure;      // message of the failure that ended start-up
};

// Joins a folder and a file name with the platform's separator.
std::string joinPath(const std::string& folder, const std::string& name);

// Sets the flags, converts the threshold text and reads "relations.txt", "stoplist.txt" and
// "lemmas.txt" from state.StartDir, in that order. The first failure ends the sequence;
// what was read before it stays.
StartUpResult RunStartUp(WorkingState& state, std::string_view thresholdText, char decimalSeparator);

}  // namespace velnor
