/*
 * Runs two background jobs in sequence for a project's model: counting the IDF table, then rating
 * the listed candidates with it. The predictor itself is read at once in setProject. The candidate
 * list may arrive before or after the table, so both paths end in requestLikelihoods, which does
 * nothing until predictor, table, candidates and both texts are there. Both jobs share one work
 * handle, and changed() tells listeners when ratings appear or vanish.
 */
#include "ui/structuring/modelsuggestions.h"

#include "core/common/failure.h"
#include "core/pass/annotationsession.h"
#include "platform/platform.h"
#include "ui/project/passlexicon.h"

namespace velnor {

ModelSuggestions::ModelSuggestions(const AnnotationSession& session, Platform& platform, QObject* parent)
    : QObject(parent), m_session(session), m_platform(platform) {}

ModelSuggestions::~ModelSuggestions() = default;

// The candidates and the lexicon survive, so a project set later can rate the current list without
// being handed it again. The signal comes last, when listeners already find everything empty.
void ModelSuggestions::drop() {
  m_work.supersede();
  const bool had = m_likelihoods || m_predictor;  // the review window's column goes with the model
  m_counting = false;
  m_predictor.reset();
  m_idf.reset();
  m_likelihoods.reset();
  m_folder.clear();
  if (had) emit changed();
}

void ModelSuggestions::clearProject() { drop(); }

void ModelSuggestions::setProject(const std::string& folder, const Project& project) {
  std::shared_ptr<const UnitPredictor> predictor;
  m_problem.clear();
  try {
    if (std::optional<UnitPredictor> read = projectPredictor(folder, project))
      predictor = std::make_shared<const UnitPredictor>(std::move(*read));
  } catch (const Failure& failure) {
    m_problem = QString::fromStdString(failure.what());
  }
  // The message of a failed read stays in m_problem, which drop() leaves alone.
  if (!predictor) {
    drop();
    return;
  }
  // Counting under way is enough to return here: its end calls requestLikelihoods, which takes
  // whichever predictor stands by then.
  if (folder == m_folder && (m_idf || m_counting)) {  // the project's sentences are counted once
    m_predictor = std::move(predictor);
    return;
  }
  drop();
  m_predictor = std::move(predictor);
  m_folder = folder;
  m_counting = true;
  if (!m_lexicon) m_lexicon = std::make_shared<PassLexicon>(m_session);
  auto idf = std::make_shared<std::optional<IdfTable>>();
  m_platform.startInBackground(
      m_work,
      [idf, folder, project, lexicon = m_lexicon](const std::atomic<bool>& cancel) {
        lexicon->read();
        *idf = projectIdf(folder, project, lexicon->stopList, lexicon->lemmas, cancel);
      },
      [this, idf](std::exception_ptr failure) {
        m_counting = false;
        if (failure) {
          try {
            std::rethrow_exception(failure);
          } catch (const std::exception& error) {
            m_problem = QString::fromStdString(error.what());
          }
          // With no table and m_counting false, setting the same folder again starts a new count.
          m_predictor.reset();
          return;
        }
        if (!*idf) return;
        m_idf = std::make_shared<const IdfTable>(std::move(**idf));
        requestLikelihoods();
      });
}

void ModelSuggestions::setCandidates(std::shared_ptr<const CandidateList> candidates) {
  m_candidates = std::move(candidates);
  const bool had = m_likelihoods != nullptr;
  m_likelihoods.reset();
  // Sent before the new request, so that listeners let go of ratings indexed by the old list.
  if (had) emit changed();
  requestLikelihoods();
}

void ModelSuggestions::requestLikelihoods() {
  if (!m_predictor || !m_idf || !m_candidates || !m_session.bothTextsLoaded()) return;
  // Copies of what the pool reads: the texts may change meanwhile.
  auto work = [predictor = m_predictor, idf = m_idf, lexicon = m_lexicon, candidates = m_candidates,
               text1 = m_session.text(1).segments, text2 = m_session.text(2).segments](
                  const std::atomic<bool>& cancel) -> std::shared_ptr<const Likelihoods> {
    lexicon->read();
    auto out = std::make_shared<Likelihoods>();
    out->candidates = candidates;
    out->text1 = describeText(text1, lexicon->stopList, lexicon->lemmas);
    out->text2 = describeText(text2, lexicon->stopList, lexicon->lemmas);
    std::optional<std::vector<float>> any =
        candidateLikelihoods(*predictor, *idf, out->text1, out->text2, *candidates, cancel);
    if (!any) return nullptr;
    out->anyRelation = std::move(*any);
    out->order = likelihoodOrder(out->anyRelation);
    // The inverse of order: for order {2, 0, 1}, rowOf becomes {1, 2, 0}.
    out->rowOf.resize(out->order.size());
    for (std::size_t row = 0; row < out->order.size(); ++row)
      out->rowOf[out->order[row]] = static_cast<std::uint32_t>(row);
    return out;
  };
  auto result = std::make_shared<std::shared_ptr<const Likelihoods>>();
  const std::uint64_t generation = ++m_asked;
  m_work.supersede();  // a list that came later makes the one asked before of no use
  m_platform.startInBackground(
      m_work, [work, result](const std::atomic<bool>& cancel) { *result = work(cancel); },
      [this, result, generation](std::exception_ptr failure) {
        if (failure || !*result || generation != m_asked) return;
        // A list set while some input was missing returns early and leaves m_asked as it was, so
        // the generation alone would not show that the list was replaced.
        if ((*result)->candidates != m_candidates) return;
        m_likelihoods = *result;
        emit changed();
      });
}

// Sentence numbers count from 1. Number 0 would wrap to a huge index, and the range check turns it
// away before any access.
std::optional<Suggestion> ModelSuggestions::suggestionFor(int i, int j) const {
  if (!m_predictor || !m_idf || !m_likelihoods) return std::nullopt;
  const std::size_t a = static_cast<std::size_t>(i) - 1, b = static_cast<std::size_t>(j) - 1;
  if (i < 1 || j < 1 || a >= m_likelihoods->text1.size() || b >= m_likelihoods->text2.size()) return std::nullopt;
  return m_predictor->suggest(unitFeatures(m_likelihoods->text1[a], m_likelihoods->text2[b], *m_idf));
}

}  // namespace velnor
