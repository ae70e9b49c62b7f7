// The sentence segmenter: writes the sentences of a plain text file, one per line, beside it
// as ".seg".
#include <cstdio>
#include <string>

#include "core/failure.h"
#include "core/resources.h"
#include "core/textfile.h"
#include "core/texts.h"
#include "segmenter.h"

namespace {

int fail(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", velnor::kSegmenterName, file.c_str(), message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\nWrites the sentences of FILE, one per line, to FILE with the extension .seg.\n",
                 velnor::kSegmenterName);
    return 2;
  }
  const std::string input = argv[1];
  velnor::FileBytes file;
  try {
    file = velnor::readWholeFile(input);
    file.end.throwIfFailed();
  } catch (const velnor::Failure& error) {
    return fail(input, error.what());
  }
  velnor::SegmentedText text = velnor::SegmentText(file.bytes);
  for (const std::string& warning : text.warnings)
    std::fprintf(stderr, "%s: %s: %s\n", velnor::kSegmenterName, input.c_str(), warning.c_str());
  const std::string output = velnor::SegmentedPath(input);
  if (velnor::WriteResult result = velnor::writeFileReplacing(output, text.bytes); !result)
    return fail(output, velnor::fileErrorMessage(result.osError));
  return 0;
}
