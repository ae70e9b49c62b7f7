/*
 * Turns the threshold text and three resource files into the working state and a result for the
 * caller. The steps run in a fixed order inside one try block, so a Failure thrown by one skips
 * those after it, and its message lands in the result.
 */
#include "core/startup.h"

#include "core/errors.h"
#include "core/textfile.h"
#include "core/threshold.h"

namespace velnor {

std::string joinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

StartUpResult RunStartUp(WorkingState& state, std::string_view thresholdText, char decimalSeparator) {
  StartUpResult result;
  state.LinesUnwrapped = state.RelationsModified = state.Text1Loaded = state.Text2Loaded = 0;
  try {
    state.Threshold = ParseThreshold(thresholdText, decimalSeparator);

    {
      const std::string path = joinPath(state.StartDir, "relations.txt");
      FileBytes file = readWholeFile(path);
      LineReader reader(file.bytes);
      std::string_view line;
      while (reader.NextLine(line)) result.relationTypes.emplace_back(line);
      // Checked after the lines are in the list, so a failed read leaves a partial list with
      // relationTypesComplete still false.
      if (file.readError) throwFileError(file.readError);
      result.relationTypesComplete = true;
    }
    {
      const std::string path = joinPath(state.StartDir, "stoplist.txt");
      const SegmentLoad load = LoadStopList(state.StopList, path);
      // Noted before a read error can end the sequence, so the cut is reported either way.
      if (load.cutAtLine) result.cuts.push_back({path, *load.cutAtLine});
      if (load.readError) throwFileError(load.readError);
    }
    LoadLemmas(state.LemmaTable, joinPath(state.StartDir, "lemmas.txt"));
  } catch (const Failure& failure) {
    result.failure = failure.what();
  }
  return result;
}

}  // namespace velnor
