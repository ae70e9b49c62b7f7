// KALDER_Por.exe: writes the sentences of a plain text file, one per line, beside it as ".seg".
#include <cstdio>
#include <string>

#include "core/cp1252.h"
#include "core/errors.h"
#include "core/textfile.h"
#include "segmenter.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: KALDER_Por.exe FILE\nWrites the sentences of FILE, one per line, to FILE with the extension .seg.\n");
    return 2;
  }
  const std::string input = argv[1];
  velnor::FileBytes file;
  try {
    file = velnor::readWholeFile(input);
  } catch (const velnor::Failure& error) {
    std::fprintf(stderr, "KALDER_Por.exe: %s: %s\n", input.c_str(), error.what());
    return 1;
  }
  if (file.readError) {
    std::fprintf(stderr, "KALDER_Por.exe: %s: %s\n", input.c_str(), velnor::fileErrorMessage(file.readError).c_str());
    return 1;
  }
  velnor::SegmentedText text = velnor::SegmentText(file.bytes);
  for (const std::string& warning : text.warnings) std::fprintf(stderr, "KALDER_Por.exe: %s: %s\n", input.c_str(), warning.c_str());
  const std::string output = velnor::SegmentedPath(input);
  if (velnor::WriteResult result = velnor::writeFileReplacing(output, text.bytes); !result) {
    std::fprintf(stderr, "KALDER_Por.exe: %s: %s\n", output.c_str(), velnor::fileErrorMessage(result.osError).c_str());
    return 1;
  }
  return 0;
}
