// The names of the files the program reads from its start directory and writes beside the texts.
#pragma once

namespace velnor {

inline constexpr const char* kRelationTypesFile = "relations.txt";
inline constexpr const char* kStopListFile = "stoplist.txt";
inline constexpr const char* kLemmaFile = "lemmas.txt";
inline constexpr const char* kAnalysisReportName = "analysis-Velnor.txt";
// The version every program reports, set once in the build.
inline constexpr const char* kVersion = VELNOR_VERSION;

// The sentence segmenter, started from the start directory. The build names its program by
// the same definition.
inline constexpr const char* kSegmenterName = VELNOR_SEGMENTER_NAME;

}  // namespace velnor
