// compile-lemmas: writes the compiled form of a lemma file, which the programs map into memory
// at start instead of parsing the text. Run by the build; not installed.
#include <cstdio>
#include <string>

#include "core/common/failure.h"
#include "core/pass/lexicon.h"
#include "core/text/textfile.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: compile-lemmas LEMMA_FILE COMPILED_FILE\n", stderr);
    return 2;
  }
  try {
    const velnor::FileBytes file = velnor::readWholeFile(argv[1]);
    file.end.throwIfFailed();
    if (const velnor::WriteResult written = velnor::writeFileReplacing(argv[2], velnor::compileLemmas(file.bytes));
        !written) {
      std::fprintf(stderr, "compile-lemmas: %s: %s\n", argv[2], velnor::fileErrorMessage(written.osError).c_str());
      return 1;
    }
  } catch (const velnor::Failure& failure) {
    std::fprintf(stderr, "compile-lemmas: %s: %s\n", argv[1], failure.what());
    return 1;
  }
  return 0;
}
