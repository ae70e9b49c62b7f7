// The segmented texts: loading a file into its segment table and the bytes of its view.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text/encoding.h"
#include "core/text/segmenttable.h"

namespace velnor {

// What segment n adds to its view: "<n> ", the segment and LF CR LF CR.
std::string ViewEntry(int n, std::string_view segment);

// What appending a line to a multi-line text adds: after CR LF (or to an empty text) the line
// and CR LF, otherwise CR LF and the line.
std::string appendedLine(std::string_view text, std::string_view line);
void AppendLine(std::string& text, std::string_view line);

// The whole text of a view for the table's segments.
std::string viewText(const SegmentTable& table);

// The encoding of a text loaded line by line (see detectEncoding), given whether the file began
// with a byte-order mark.
TextEncoding textEncodingOf(const SegmentTable& lines, bool byteOrderMark);

// The segmented text the segmenter writes for a plain text: the same name with the extension
// ".seg" in place of the last one, never the input itself ("a.txt" gives "a.seg", ".notes"
// gives ".notes.seg", "a.seg" gives "a.seg.seg").
std::string segmentedPath(const std::string& inputPath);

// Empties the table and fills it with the lines of the file, read only as far as the table
// holds them and the first line left out begins. A file that cannot be opened fails with its
// file error, leaving the table empty.
SegmentLoad loadSegments(SegmentTable& table, const std::string& osPath);

}  // namespace velnor
