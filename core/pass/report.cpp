/*
 * Writes both paths and views, the caption and then one "i - j" line per candidate pair. The two
 * entry points share one producer and differ in the routine that replaces the file; either way a
 * failed result is raised as a file error.
 */
#include "core/pass/report.h"

#include <charconv>

#include "core/common/failure.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

void produceReport(const ReportContent& content, ByteSink& sink) {
  sink.write(content.path1);
  sink.write("\r\n\r\n");
  sink.write(content.view1);
  sink.write("\r\n");
  sink.write(content.path2);
  sink.write("\r\n\r\n");
  sink.write(content.view2);
  sink.write("\r\n");
  sink.write(content.caption);
  sink.write("\r\n\r\n");
  if (!content.candidates) return;
  // Labels are formatted by hand: a pass at threshold 0 may list 10^8 pairs. An int takes
  // at most 11 characters, so "i - j\r\n" fits in 32.
  constexpr int kIntChars = 11;
  char line[32];
  int row = -1;
  std::size_t rowLength = 0;
  content.candidates->forEach([&](int i, int j) {
    // Once the sink has failed, the remaining pairs pass through without being formatted.
    if (sink.error()) return;
    if (i != row) {
      // The flag is read once per run of equal i rather than for each pair. The exception is what
      // ends the enumeration early.
      if (content.cancel && *content.cancel) throw ReportCancelled{};
      row = i;
      // The "i - " prefix stays in the buffer while i repeats, and only j is formatted anew. For
      // 12 and 7 the prefix takes 5 characters, so j goes to offset 5 and 8 bytes are written.
      char* end = std::to_chars(line, line + kIntChars, i).ptr;
      end[0] = ' ';
      end[1] = '-';
      end[2] = ' ';
      rowLength = static_cast<std::size_t>(end + 3 - line);
    }
    char* end = std::to_chars(line + rowLength, line + rowLength + kIntChars, j).ptr;
    end[0] = '\r';
    end[1] = '\n';
    sink.write(std::string_view(line, static_cast<std::size_t>(end + 2 - line)));
  });
}

}  // namespace

void WriteAnalysisReport(const std::string& osPath, const ReportContent& content) {
  const WriteResult result = writeFileReplacing(osPath, [&](ByteSink& sink) { produceReport(content, sink); });
  if (!result) throwFileError(result.osError, osPath);
}

void writeAnalysisReportUnsynced(const std::string& osPath, const ReportContent& content, PendingSyncs& syncs) {
  const WriteResult result = writeFileReplacingUnsynced(
      osPath, [&](ByteSink& sink) { produceReport(content, sink); }, syncs);
  if (!result) throwFileError(result.osError, osPath);
}

}  // namespace velnor
