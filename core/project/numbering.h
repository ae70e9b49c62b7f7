// Which segmentation a judge's records number. A judge's progress file names, per document of
// the cluster, the fingerprint of the segmentation the judge's records number; a document it does
// not name is numbered on the project's fingerprint of it as the file is read. Every writer of a
// progress file (the window's saves of the judge's relations and finished marks, remap) holds
// the project's lock and writes every document of the cluster, so that a file once written
// names them all.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/project.h"
#include "core/project/remap.h"
#include "core/text/encoding.h"

namespace velnor {

// Document name -> fingerprint (SHA-256, lower-case hex) of the segmentation records number.
using Numbering = std::map<std::string, std::string>;

// The segmentation a judge's records number on each document of the cluster: the fingerprint
// the progress file names, or the project's for a document it does not name. What it names for
// a document the cluster no longer has stays.
[[nodiscard]] Numbering numberingOf(const ProjectCluster& cluster, const Numbering& numberedOn);

// The documents of the cluster, in its order, on which a judge's records (by the progress
// file's numberedOn) number a segmentation that is not the project's: they name other sentences
// than the project's texts until remap moves them.
[[nodiscard]] std::vector<std::string> documentsNumberedOtherwise(const ProjectCluster& cluster,
                                                                  const Numbering& numberedOn);

// A judge of a cluster whose records number another segmentation of a document than the
// project's; the paths are relative to the project's folder.
struct OtherNumbering {
  std::string judge;
  std::string document;      // "c1/a.seg"
  std::string progressFile;  // "c1/relations/ana.progress.json"
  bool operator==(const OtherNumbering&) const = default;
};
// The message that refuses the judge's records, as the tools and the curator's queue give it:
// "c1/relations/ana.progress.json: the records of judge ana number another segmentation of
// c1/a.seg than the project's; CONSEQUENCE".
[[nodiscard]] std::string otherNumberingMessage(const OtherNumbering& other, const std::string& consequence);

// A progress file as its next writer writes it: every document of the cluster named (see
// numberingOf) and the revision one higher.
[[nodiscard]] JudgeProgress nextProgress(const ProjectCluster& cluster, JudgeProgress progress);

// Rewrites a judge's progress file in a cluster: read (none is nothing finished), `change`
// applied, then made nextProgress and replaced whole by writeFileReplacing. Hold the project's
// lock and give the cluster as the project file stands now. The progress as written; fails
// (Failure, naming the file, with the system's error) when it cannot be read or written.
JudgeProgress rewriteProgressFile(const std::string& folder, const ProjectCluster& cluster, const std::string& judge,
                                  const std::function<void(JudgeProgress&)>& change = {});

// The segments of a segmented text as UTF-8, whatever its encoding, for aligning two of them.
// Fails (Failure) for a file that cannot be read.
[[nodiscard]] std::vector<std::string> segmentsOfFile(const std::string& path);

// How the segments of the project's kept copy of one segmentation land in another's (see
// alignSegmentations). Fails (Failure, naming the copy) when the project keeps either no more.
[[nodiscard]] SegmentMap alignKeptSegmentations(const std::string& folder, const std::string& fromFingerprint,
                                                const std::string& toFingerprint);

// A relations text (bytes in its encoding, without byte-order mark) with the records on a
// document (named in UTF-8, as the project names it) moved by the map; see remapRecords.
[[nodiscard]] RemapResult remapRecordsOn(std::string_view relationsText, TextEncoding encoding,
                                         const std::string& document, const SegmentMap& map);

}  // namespace velnor
