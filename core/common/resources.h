// The names of the files the program reads from its start directory and writes beside the texts.
#pragma once

#include <string>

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

// Where the package installs the resource files and the segmenter's link.
inline constexpr const char* kInstalledDataFolder = VELNOR_DATA_DIR;

// The installed data folder of this program: share/velnor beside the folder of the running
// executable when it holds the resource files (an installation moved elsewhere), else the
// folder the build names.
std::string InstalledDataFolder();

// The folder to read the resource files from: the start folder when it holds any of them
// (its own files win), else the installed folder when that holds them, else the start folder
// (whose missing files are then reported).
std::string resourceFolder(const std::string& startFolder, const std::string& installedFolder);

}  // namespace velnor
