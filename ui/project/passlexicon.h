// The pass's stop list and lemmas as a copy that work on the pool can read.
#pragma once

#include <mutex>
#include <string>

#include "core/pass/annotationsession.h"
#include "core/pass/lexicon.h"
#include "core/text/textfile.h"

namespace velnor {

// The session's stop list and lemmas as the counting on the pool reads them: a copy, since the
// session lets its lemmas go as the window closes, maybe while a cluster is being counted. The
// text is taken on the window's thread and read into the tables once, by the first count.
struct PassLexicon {
  explicit PassLexicon(const AnnotationSession& session) {
    // Lines as the stop list file's reader gives them back: no blank line, no leading blank.
    const SegmentTable& words = session.stopList().words();
    for (int w = 1; w <= words.count(); ++w) stopWords += words[w] + "\r\n";
    // Entries as the lemma file's reader takes them back, in file order (a later entry wins):
    // a word holds no comma and a lemma is a run of word characters.
    for (const LemmaEntry& entry : session.lemmas().entries()) {
      lemmaText += entry.word;
      lemmaText += ',';
      lemmaText += entry.lemma;
      lemmaText += '\n';
    }
  }
  void read() {
    std::call_once(m_read, [this] {
      LineReader reader(stopWords);
      static_cast<void>(stopList.load(reader));
      lemmas.adopt(std::move(lemmaText));
      stopWords = std::string();
    });
  }

  std::string stopWords, lemmaText;
  StopWordList stopList;
  LemmaDictionary lemmas;

 private:
  std::once_flag m_read;
};

}  // namespace velnor
