// The learned model of a project in the window, when the project turns its suggestions on and
// has a model file: the likelihood of some relation of every candidate of the open pair and the
// order by it (made on the pool), and the type and direction it suggests for one pair. Without
// a model, or with suggestions off, it stands for nothing and everything asked of it is empty.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/learn/suggestions.h"
#include "platform/backgroundwork.h"

namespace velnor {

class AnnotationSession;
class Platform;
struct PassLexicon;

class ModelSuggestions : public QObject {
  Q_OBJECT
 public:
  ModelSuggestions(const AnnotationSession& session, Platform& platform, QObject* parent = nullptr);
  ~ModelSuggestions() override;

  // What the pool made for one list of candidates.
  struct Likelihoods {
    std::shared_ptr<const CandidateList> candidates;  // the list they are of
    std::vector<float> anyRelation;                   // by list index
    std::vector<std::uint32_t> order;                 // list indexes, likeliest first
    std::vector<std::uint32_t> rowOf;                 // by list index: its place in order
    std::vector<SentenceSide> text1, text2;           // the pair's sentences as the features read them
  };

  // A pair of this project opens: its model is read when the project turns suggestions on (the
  // project's IDF once per project, on the pool). A project without them has none.
  void setProject(const std::string& folder, const Project& project);
  // The texts are no project pair's: no suggestions.
  void clearProject();
  // The candidates listed now (null: none), of the session's texts as they stand.
  void setCandidates(std::shared_ptr<const CandidateList> candidates);

  // A model stands for the texts shown.
  bool active() const { return m_predictor != nullptr; }
  // The likelihoods of the candidates listed now; null until they came, or without a model.
  const std::shared_ptr<const Likelihoods>& likelihoods() const { return m_likelihoods; }
  // The model's class for a pair of the texts; nothing until the likelihoods came.
  std::optional<Suggestion> suggestionFor(int i, int j) const;
  // Why the model could not be read, or the IDF made; empty when nothing failed.
  const QString& problem() const { return m_problem; }

 signals:
  // The likelihoods came, or went.
  void changed();

 private:
  void requestLikelihoods();
  void drop();

  const AnnotationSession& m_session;
  Platform& m_platform;
  std::shared_ptr<PassLexicon> m_lexicon;
  std::string m_folder;  // the project whose model stands
  std::shared_ptr<const UnitPredictor> m_predictor;
  std::shared_ptr<const IdfTable> m_idf;  // null until the pool made it
  bool m_counting = false;                // the pool is making it
  std::shared_ptr<const CandidateList> m_candidates;
  std::shared_ptr<const Likelihoods> m_likelihoods;
  std::uint64_t m_asked = 0;  // the generation of the latest likelihoods asked for
  QString m_problem;
  BackgroundWork m_work;  // last, so that it goes first
};

}  // namespace velnor
