// pairs: the candidate pass of every document pair of the project, its report in CLUSTER/pairs/.
// A pool of threads reads the clusters, each document once, and makes their passes; this thread
// writes the reports and tells of them in the project's order, so that what is written and
// printed is the same however the work was shared, also when a run stops at a failure. The
// reports are written without a sync each, and their file system is synced once at the end.
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/common/resources.h"
#include "core/pass/annotationsession.h"
#include "core/pass/report.h"
#include "core/project/listingorder.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/text/cp1252.h"
#include "core/text/texts.h"
#include "corpus.h"
#include "toolsupport.h"

namespace velnor::corpus {

namespace fs = std::filesystem;

namespace {

// Which file a path named when it was looked at.
struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino};
  }
  bool is(const struct stat& st) const { return known && st.st_dev == device && st.st_ino == inode; }
};

// A document as the reports of its pairs show it and their passes read it.
struct Document {
  std::exception_ptr failure;  // why it could not be read: the failure of each of its pairs
  AnnotationSession::Text text;
  std::string view;       // its view in its own encoding
  std::string utf8View;   // a Windows-1252 text's view in UTF-8, for a pair with a UTF-8 text
  std::size_t words = 0;  // its index among the cluster's tokenised texts
  FileIdentity identity;
};

struct PairPass {
  std::exception_ptr failure;
  PassResult pass;
};

// A cluster's documents, each read and tokenised once, and the passes of its pairs.
class ClusterPasses {
 public:
  ClusterPasses(const ProjectCluster& cluster, const ProjectLayout& files, const AnnotationSession& lexicon,
                double threshold)
      : m_pairs(listedDocumentPairs(cluster)), m_documents(cluster.documents.size()), m_threshold(threshold) {
    std::vector<bool> paired(cluster.documents.size(), false);
    for (const auto& [a, b] : m_pairs) paired[a] = paired[b] = true;
    for (std::size_t d = 0; d < m_documents.size(); ++d)
      if (paired[d])
        read(m_documents[d], tool::absolutePath(files.clusterFile(cluster.name, cluster.documents[d].name)));
    // Every text that could be read is tokenised once, with one table of words for them all.
    std::vector<const SegmentTable*> texts;
    for (std::size_t d = 0; d < m_documents.size(); ++d)
      if (paired[d] && !m_documents[d].failure) {
        m_documents[d].words = texts.size();
        texts.push_back(&m_documents[d].text.segments);
      }
    m_tokens.emplace(std::move(texts), lexicon.stopList(), lexicon.lemmas());
    // A Windows-1252 text beside a UTF-8 one is shown in UTF-8, so that nothing in the report is replaced.
    for (const auto& [a, b] : m_pairs)
      for (Document* document : {&m_documents[a], &m_documents[b]})
        if (!document->failure && document->utf8View.empty() && utf8Pair(a, b) && !isUtf8(document->text.encoding)) {
          SegmentTable converted;
          for (int n = 1; n <= document->text.segments.count(); ++n)
            converted.append(cp1252ToUtf8(document->text.segments[n]));
          document->utf8View = viewText(converted);
        }
    // Only the views, the paths and the words are needed from here on.
    for (Document& document : m_documents) {
      document.text.segments.clear();
      document.text.utf8Lines.clear();
    }
  }

  std::size_t pairCount() const { return m_pairs.size(); }
  std::pair<std::size_t, std::size_t> pair(std::size_t k) const { return m_pairs[k]; }
  const Document& document(std::size_t d) const { return m_documents[d]; }
  // Whether the report of the pair is written in UTF-8.
  bool utf8Pair(std::size_t a, std::size_t b) const {
    return isUtf8(m_documents[a].text.encoding) || isUtf8(m_documents[b].text.encoding);
  }

  PairPass pass(std::size_t k) const {
    const auto [a, b] = m_pairs[k];
    for (const std::size_t d : {a, b})
      if (m_documents[d].failure) return {m_documents[d].failure, {}};
    try {
      return {nullptr, m_tokens->run(m_documents[a].words, m_documents[b].words, m_threshold)};
    } catch (...) {
      return {std::current_exception(), {}};
    }
  }

 private:
  void read(Document& document, const std::string& path) {
    try {
      AnnotationSession::readText(document.text, path, path).end.throwIfFailed();
      document.identity = FileIdentity::of(path);
      document.view = viewText(document.text.lines());
    } catch (...) {
      document.failure = std::current_exception();
    }
  }

  std::vector<std::pair<std::size_t, std::size_t>> m_pairs;
  std::vector<Document> m_documents;
  std::optional<TextsPass> m_tokens;
  double m_threshold;
};

// Clusters read ahead of the one whose reports are being written, per worker, and the passes of
// a cluster a worker makes at a time: enough to keep every thread busy and to hand them over
// seldom, few enough that memory stays that of a few clusters.
constexpr std::size_t kClustersAheadPerWorker = 2;
constexpr std::size_t kPassesAtATime = 64;

// The clusters' passes made on a pool of threads and taken in order.
class PassPool {
 public:
  PassPool(const std::vector<const ProjectCluster*>& clusters, const ProjectLayout& files,
           const AnnotationSession& lexicon, double threshold)
      : m_clusters(clusters), m_files(files), m_lexicon(lexicon), m_threshold(threshold), m_slots(clusters.size()) {
    // A worker waits for the disk as often as it passes: on few cores, more of them than cores
    // keep the disk busy.
    const auto workers = std::min<std::size_t>(std::max(4u, std::thread::hardware_concurrency()),
                                               std::max<std::size_t>(1, clusters.size()));
    m_ahead = kClustersAheadPerWorker * workers;
    try {
      for (std::size_t t = 0; t < workers; ++t) m_threads.emplace_back([this] { work(); });
    } catch (...) {
      // No more threads to be had: the ones started share the clusters, or take() makes them.
    }
  }
  ~PassPool() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_forCluster.notify_all();
    m_forTaking.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }
  PassPool(const PassPool&) = delete;
  PassPool& operator=(const PassPool&) = delete;

  // Cluster c's documents, once a pass of it was taken, until done(c).
  const ClusterPasses& cluster(std::size_t c) const { return *m_slots[c].work; }

  // The pass of cluster c's pair k, once it is made; the pairs are taken in order, the clusters too.
  PairPass take(std::size_t c, std::size_t k) {
    Slot& slot = m_slots[c];
    if (m_threads.empty()) {
      if (!slot.work) slot.work = std::make_unique<ClusterPasses>(*m_clusters[c], m_files, m_lexicon, m_threshold);
      return slot.work->pass(k);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_forWriter.wait(lock, [&] { return slot.made > k; });
    PairPass pass = std::move(slot.passes[k]);
    slot.taken = k + 1;
    const bool wake = slot.workerWaits && slot.taken == slot.made;
    lock.unlock();
    if (wake) m_forTaking.notify_all();
    return pass;
  }

  // Cluster c's reports are written: its documents go, and a worker may read one more cluster.
  void done(std::size_t c) {
    std::unique_ptr<ClusterPasses> work;
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      work = std::move(m_slots[c].work);
      m_slots[c].passes = {};
      m_writing = c + 1;
    }
    m_forCluster.notify_one();
  }

 private:
  struct Slot {
    std::unique_ptr<ClusterPasses> work;
    std::vector<PairPass> passes;
    std::size_t made = 0, taken = 0;
    bool workerWaits = false;  // its worker waits for the passes made to be taken
  };

  void work() {
    // SIGINT and SIGTERM go to the thread that writes the reports, which holds them back while a
    // temporary file gets its name, so that their handler always knows the names to remove.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::vector<PairPass> batch;
    for (;;) {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_forCluster.wait(lock, [&] { return m_stop || m_next >= m_slots.size() || m_next < m_writing + m_ahead; });
      if (m_stop || m_next >= m_slots.size()) return;
      const std::size_t c = m_next++;
      Slot& slot = m_slots[c];
      // Another cluster may be taken at once by another worker.
      const bool more = m_next < m_slots.size() && m_next < m_writing + m_ahead;
      lock.unlock();
      if (more) m_forCluster.notify_one();
      // A cluster that cannot be read at all (no memory for it) fails at its first pair.
      std::unique_ptr<ClusterPasses> made;
      std::exception_ptr failure;
      std::vector<PairPass> passes;
      try {
        made = std::make_unique<ClusterPasses>(*m_clusters[c], m_files, m_lexicon, m_threshold);
        passes.resize(made->pairCount());
      } catch (...) {
        failure = std::current_exception();
        made.reset();
        passes.resize(1);
      }
      const std::size_t pairs = passes.size();
      const ClusterPasses* cluster = made.get();
      lock.lock();
      slot.work = std::move(made);
      slot.passes = std::move(passes);
      lock.unlock();
      for (std::size_t first = 0; first < pairs; first += kPassesAtATime) {
        const std::size_t last = std::min(pairs, first + kPassesAtATime);
        batch.clear();
        for (std::size_t k = first; k < last; ++k) batch.push_back(cluster ? cluster->pass(k) : PairPass{failure, {}});
        lock.lock();
        // The batch before this one taken first, so that no more than two wait at a time.
        slot.workerWaits = true;
        m_forTaking.wait(lock, [&] { return m_stop || slot.taken + kPassesAtATime >= slot.made; });
        slot.workerWaits = false;
        if (m_stop) return;
        for (std::size_t k = first; k < last; ++k) slot.passes[k] = std::move(batch[k - first]);
        slot.made = last;
        lock.unlock();
        m_forWriter.notify_one();
      }
    }
  }

  const std::vector<const ProjectCluster*>& m_clusters;
  const ProjectLayout& m_files;
  const AnnotationSession& m_lexicon;
  double m_threshold;
  std::vector<Slot> m_slots;
  std::vector<std::thread> m_threads;
  std::mutex m_mutex;
  std::condition_variable m_forWriter;   // this thread waits for a pass
  std::condition_variable m_forCluster;  // workers wait for a cluster to read
  std::condition_variable m_forTaking;   // a worker waits for the passes it made to be taken
  std::size_t m_next = 0;                // the next cluster a worker takes
  std::size_t m_writing = 0;             // the cluster whose reports are being written
  std::size_t m_ahead = 0;
  bool m_stop = false;
};

}  // namespace

int runPairs(const Arguments& arguments) {
  const ProjectLock lock = lockProject(arguments.folder, "pairs");
  const Project project = readProject(arguments.folder);
  AnnotationSession session;
  std::vector<TableCut> cuts;
  session.loadLexicon(arguments.resources, cuts);
  const ProjectLayout files(arguments.folder);
  // The resource files a report must not replace, looked at once.
  std::vector<std::pair<std::string, FileIdentity>> resources;
  for (const char* name : {kRelationTypesFile, kStopListFile, kLemmaFile}) {
    const std::string path = joinPath(arguments.resources, name);
    resources.emplace_back(path, FileIdentity::of(path));
  }
  std::size_t written = 0;
  // A pairs folder this run made is taken away again when the run fails before a report is in it.
  std::vector<std::string> made;
  struct RemoveEmpty {
    std::vector<std::string>& folders;
    ~RemoveEmpty() {
      for (const std::string& folder : folders) {
        std::error_code error;
        if (fs::is_empty(folder, error) && !error) fs::remove(folder, error);
      }
    }
  } removeEmpty{made};
  PendingSyncs syncs;
  std::vector<const ProjectCluster*> clusters;
  for (const std::size_t c : listedClusters(project)) clusters.push_back(&project.clusters[c]);
  PassPool pool(clusters, files, session, project.threshold);
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    const ProjectCluster& cluster = *clusters[c];
    bool folderThere = false;
    const std::size_t pairs = listedDocumentPairs(cluster).size();
    for (std::size_t k = 0; k < pairs; ++k) {
      PairPass pass = pool.take(c, k);
      if (pass.failure) std::rethrow_exception(pass.failure);
      const ClusterPasses& read = pool.cluster(c);
      const auto [a, b] = read.pair(k);
      const Document& text1 = read.document(a);
      const Document& text2 = read.document(b);
      const std::string& first = cluster.documents[a].name;
      const std::string& second = cluster.documents[b].name;
      if (!folderThere) {
        if (fs::create_directories(files.pairsFolder(cluster.name))) made.push_back(files.pairsFolder(cluster.name));
        folderThere = true;
      }
      const std::string report = files.pairReport(cluster.name, first, second);
      // Never in place of a text or a resource file, under any name.
      struct stat st {};
      if (::stat(report.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (text1.identity.is(st)) throw AnnotationSession::reportNotWritten("text 1", report);
        if (text2.identity.is(st)) throw AnnotationSession::reportNotWritten("text 2", report);
        for (const auto& [path, identity] : resources)
          if (identity.is(st)) throw AnnotationSession::reportNotWritten("the resource file " + path, report);
      }
      const bool utf8 = read.utf8Pair(a, b);
      auto pathOf = [&](const Document& text) { return utf8 ? text.text.path : utf8ToCp1252(text.text.path); };
      auto viewOf = [&](const Document& text) -> const std::string& {
        return !utf8 || isUtf8(text.text.encoding) ? text.view : text.utf8View;
      };
      const std::string path1 = pathOf(text1), path2 = pathOf(text2);
      writeAnalysisReportUnsynced(
          report, {path1, viewOf(text1), path2, viewOf(text2), pass.pass.caption, &pass.pass.candidates, nullptr},
          syncs);
      // Named within the project's folder.
      std::printf("%s: %s\n", ProjectLayout({}).pairReport(cluster.name, first, second).c_str(),
                  pass.pass.caption.c_str());
      ++written;
    }
    pool.done(c);
  }
  if (const int error = syncs.syncAll()) throwFileError(error, arguments.folder);
  std::printf("%zu reports written\n", written);
  return 0;
}

}  // namespace velnor::corpus
