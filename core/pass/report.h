// The analysis report that every candidate pair pass writes.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "core/common/resources.h"
#include "core/pass/candidates.h"
#include "core/text/textfile.h"

namespace velnor {

struct ReportContent {
  std::string_view path1;  // text of the text-1 path field
  std::string_view view1;  // bytes of the text-1 view
  std::string_view path2;
  std::string_view view2;
  std::string_view caption;
  const CandidateList* candidates = nullptr;
  const std::atomic<bool>* cancel = nullptr;  // when set while the lines are written, the write stops
};

// Raised by WriteAnalysisReport when its cancel flag was set; the file stays as it was.
struct ReportCancelled {};

// Writes the report to the file, replacing it whole once it is complete. A failure is raised
// with the file error message of the operating system's error.
void WriteAnalysisReport(const std::string& osPath, const ReportContent& content);
// The same without syncing the file (see writeFileReplacingUnsynced), for a run of many reports
// synced once at its end.
void writeAnalysisReportUnsynced(const std::string& osPath, const ReportContent& content, PendingSyncs& syncs);

}  // namespace velnor
