// The agreement of a project's judges, document pair by document pair: each judge who finished
// a pair rates its units by the set of types recorded there, and the ratings of pairs, clusters
// and the corpus give Krippendorff's alpha, Cohen's kappa of every two judges, each judge's
// coverage and alpha per type.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/agreement/agreement.h"
#include "core/agreement/kappasums.h"
#include "core/pass/candidates.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/relations/pairrecords.h"

namespace velnor {

// One judge's rating of a unit: the judge (an index in ProjectRatings::judges()) and the set of
// types the judge recorded there (an index among the sets of types, the empty set 0).
struct Rating {
  std::size_t judge = 0;
  std::size_t category = 0;
};

// The ratings of some units: per unit, those of the judges who rated it; a judge who did not
// is left out.
// The direction figure of velnor-agree is counted beside: per document pair among the judges who
// finished it, the units on which each of them recorded the same single type, and of those the
// units on which each recorded it in the same directions; a scope adds up its pairs' counts.
struct [[nodiscard]] Ratings {
  std::vector<std::vector<Rating>> units;
  std::size_t judgesRating = 0;
  std::size_t directionUnits = 0, directionAgreeing = 0;

  void add(const Ratings& other) {
    units.insert(units.end(), other.units.begin(), other.units.end());
    directionUnits += other.directionUnits;
    directionAgreeing += other.directionAgreeing;
  }
};

// What the figures of some units are worked out from, without the units: the sums of alpha over
// the sets of types and per type, of each two judges' kappa, each judge's coverage and the
// direction counts. The sums of a scope are those of its parts added up, and give exactly the
// figures its units give, so that a corpus need not hold its units.
class RatingSums {
 public:
  std::size_t units() const { return m_units; }
  void add(const RatingSums& other);

 private:
  friend class ProjectRatings;
  // Krippendorff's alpha: per number of ratings of a unit (2 or more), the sum over its units
  // and categories of n(n-1); per category its values; the values.
  struct AlphaSums {
    std::map<std::size_t, kappa::Wide> within;
    std::vector<kappa::Wide> totals;
    kappa::Wide values = 0;
  };
  struct Coverage {
    std::size_t units = 0, recorded = 0;
  };
  // Two judges on the units both rated: those units, those on which they agree, and each one's
  // units per category.
  struct PairSums {
    std::size_t units = 0, agreeing = 0;
    std::vector<std::size_t> first, second;
  };
  // A type against the units as if none of them held it: per number of ratings what its units
  // add to the sum of n(n-1), and the values that hold it.
  struct TypeSums {
    std::map<std::size_t, kappa::Wide> within;
    kappa::Wide holding = 0;
  };

  std::size_t m_units = 0;
  std::size_t m_directionUnits = 0, m_directionAgreeing = 0;
  AlphaSums m_sets;
  std::map<std::size_t, std::size_t> m_unitsByRatings;              // units per number of ratings, 2 or more
  std::map<std::size_t, Coverage> m_judges;                         // by judge
  std::map<std::pair<std::size_t, std::size_t>, PairSums> m_pairs;  // the judge whose name sorts first first
  std::map<std::size_t, TypeSums> m_types;                          // by type number, each type recorded
};

// Cohen's kappa of two judges over the units both rated, the categories being the sets of types.
struct JudgePairKappa {
  std::size_t first = 0, second = 0;  // judges, the first by name
  std::size_t units = 0;
  Agreement cohen;
};

// The units a judge rated, those on which the judge recorded some type, and their share.
struct JudgeUnitShare {
  std::size_t judge = 0;
  std::size_t units = 0, recorded = 0;
  std::optional<double> share;
};

// What a document pair, a cluster or the corpus gives beside its alpha: every two of the judges
// who rated some of its units, each of those judges' coverage, and alpha per type recorded there.
struct [[nodiscard]] ScopeFigures {
  std::vector<JudgePairKappa> pairs;                                 // by the first judge's name, then the second's
  std::vector<JudgeUnitShare> coverage;                              // by the judge's name
  std::vector<std::pair<std::string, std::optional<double>>> types;  // by type
  DirectionAgreement direction;                                      // as velnor-agree's, see Ratings
};

// Whether some judge of the cluster marked the pair of documents finished.
[[nodiscard]] bool someJudgeFinished(const ClusterFiles& files, const std::string& first, const std::string& second);

// The ratings of a project's document pairs, gathered pair by pair; the judges and the sets of
// types are numbered as they come.
class ProjectRatings {
 public:
  // The ratings of the pair of documents `first` and `second` (indexes in the cluster, in name
  // order), read whole in `files`. Its units are the candidates and every pair of segments
  // within the two texts that some judge recorded a relation on; each judge who finished the
  // pair rates each unit with the set of types recorded there. No units when no judge finished it.
  // The direction counts are those of a JudgeComparison of the finishing judges' records on the
  // pair, as velnor-agree compares their files; none with fewer than two of them.
  [[nodiscard]] Ratings ratePair(const ProjectCluster& cluster, const ClusterFiles& files, std::size_t first,
                                 std::size_t second, const CandidateList& candidates);
  // The same with each judge's records (those of files.judges, in their order) grouped by
  // document pair once for the cluster (see recordsByPair): only the pair's records are read.
  [[nodiscard]] Ratings ratePair(const ProjectCluster& cluster, const ClusterFiles& files,
                                 const std::vector<DocumentPairRecords>& records, std::size_t first, std::size_t second,
                                 const CandidateList& candidates);
  // Each judge's records of files.judges grouped by document pair of the cluster.
  [[nodiscard]] static std::vector<DocumentPairRecords> recordsByPair(const ProjectCluster& cluster,
                                                                      const ClusterFiles& files);

  // The sums of the ratings' units; their figures, as those of the ratings.
  [[nodiscard]] RatingSums sums(const Ratings& ratings) const;
  [[nodiscard]] std::optional<double> alpha(const RatingSums& sums) const;
  [[nodiscard]] ScopeFigures figures(const RatingSums& sums) const;

  // Krippendorff's alpha over the sets of types.
  [[nodiscard]] std::optional<double> alpha(const Ratings& ratings) const;
  [[nodiscard]] ScopeFigures figures(const Ratings& ratings) const;
  // The judges who rated some unit, in the order they came.
  [[nodiscard]] const std::vector<std::string>& judges() const { return m_judges; }

 private:
  std::map<std::set<std::string>, std::size_t> m_sets{{{}, 0}};  // each set of types, the empty set first
  std::vector<std::vector<std::size_t>> m_setTypes{{}};          // by set: its types' numbers
  std::map<std::string, std::size_t> m_typeIndex;                // each type of some set, in m_types
  std::vector<std::string> m_types;
  std::map<std::string, std::size_t> m_judgeIndex;  // each judge who rated a unit, in m_judges
  std::vector<std::string> m_judges;
};

}  // namespace velnor
