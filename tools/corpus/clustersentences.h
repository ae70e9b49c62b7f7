// The sentences of a cluster's documents as export writes them into its rows: each converted to
// UTF-8 and put in the output's form once, when a row first needs it, and let go with the cluster.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/agreement/agreementreport.h"
#include "core/project/projectfiles.h"
#include "core/text/jsontext.h"

namespace velnor::corpus {

class ClusterSentences {
 public:
  enum class Form { Json, Csv };  // a JSON string (see appendJsonText), a CSV field (see csvField)

  ClusterSentences(const ClusterFiles& files, Form form)
      : m_files(files), m_form(form), m_sentences(files.texts.size()) {}

  // Sentence n (1-based) of document d, which has it.
  const std::string& operator()(std::size_t d, int n) {
    std::vector<std::optional<std::string>>& sentences = m_sentences[d];
    if (sentences.empty()) sentences.resize(static_cast<std::size_t>(m_files.texts[d].lines().count()) + 1);
    std::optional<std::string>& sentence = sentences[static_cast<std::size_t>(n)];
    if (!sentence) {
      const std::string text = sentenceText(m_files.texts[d], n);
      sentence = m_form == Form::Json ? jsonText(text) : csvField(text);
    }
    return *sentence;
  }

 private:
  const ClusterFiles& m_files;
  Form m_form;
  std::vector<std::vector<std::optional<std::string>>> m_sentences;  // by document, then number
};

}  // namespace velnor::corpus
