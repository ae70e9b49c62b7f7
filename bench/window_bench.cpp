// Measures the window on the largest inputs: two texts of 10000 real Portuguese sentences
// (bench/realsentences.h) with the shipped stop list and lemma file, at threshold 0 (10^8
// candidates), the pair list's drop-down and the review window's table over them, opening a
// text while the other is open, a text of one 10 MB line, and a 200 MB text on the
// segmentation page. Runs offscreen; prints for each step its seconds, the resident memory it
// added (held) and the most it added at any moment (peak, from VmHWM reset before the step),
// and the goals beside the steps that have one; velnor-pairs on the same texts is timed for
// the goal of opening text 2.
// Usage: velnor_window_bench [WORK_FOLDER]   (a tmpfs keeps the disk out of the figures)
// VELNOR_BENCH_INCLUDE_ONLY=1 runs the Include in a project alone (=plain or =wide: one of its two).
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/common/sha256.h"
#include "core/project/project.h"
#include "core/relations/relations.h"
#include "fakeplatform.h"
#include "procstatus.h"
#include "realsentences.h"
#include "ui/mainwindow.h"
#include "ui/project/projectnavigator.h"
#include "ui/review/pairreviewwindow.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/structuringpage.h"
#include "ui/textboxes/recoverykeeper.h"
#include "ui/widgets/uniformrowview.h"

namespace {

using velnor::testing::FakePlatform;

// The highest of the kernel's high-water marks before they were started again.
long g_highest = 0;

// The peak resident memory from now on: the kernel's high-water mark starts again at the
// memory held now (its earlier value kept in g_highest).
void resetPeak() {
  // Taken before the kernel's mark is cleared: after the write below, the peak of the step just
  // finished can no longer be read.
  g_highest = std::max(g_highest, ProcStatusKb("VmHWM:"));
  std::ofstream clear("/proc/self/clear_refs");
  // Writing 5 sets VmHWM back to the present VmRSS. The text leaves the stream's buffer when the
  // stream closes at the end of the function, so a figure read right after the call already counts
  // from here.
  clear << "5";
}

// Returns the bytes unchanged, or an empty string when the file cannot be opened.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Seconds of velnor-pairs on the texts (the median of three runs), as the goal of the window's
// pass is put against it.
double pairsSeconds(const std::string& resources, const std::string& one, const std::string& two,
                    const std::string& output) {
  std::vector<double> times;
  for (int k = 0; k < 3; ++k) {
    // Text still in stdout's buffer would be copied into the child by fork and printed a second
    // time when the child reopens its stdout.
    std::fflush(stdout);
    // The time runs from before the fork until the child has been waited for, so it includes the
    // start of the program and its reading of the resources, not the comparison alone.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      // The child's output is thrown away, so that it does not mix with the figures printed here.
      if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
      ::execl(VELNOR_PAIRS, "velnor-pairs", "--threshold", "0", "--resources", resources.c_str(), "--output",
              output.c_str(), one.c_str(), two.c_str(), static_cast<char*>(nullptr));
      // Reached when execl fails. _exit leaves without running the exit handlers and flushing the
      // buffers that the child inherited from the benchmark.
      _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // After sorting, the middle one of the three is the median: runs of 4.1, 3.9 and 5.0 s become
  // 3.9, 4.1, 5.0 and give 4.1, so one slow run does not move the figure.
  std::sort(times.begin(), times.end());
  std::filesystem::remove(output);
  return times[1];
}

template <typename T>
T* child(QWidget& root, const char* name) {
  // Searches the whole tree below root and gives null when no widget has both this name and this
  // type. Callers use the result directly, so the names passed in must follow the object names set
  // in the window.
  return root.findChild<T*>(name);
}

// The longest the event loop was held: the widest gap between the ticks of a 1 ms timer.
class LoopWatch {
 public:
  // The lambda keeps this, so the watch must stay where it was built; the connection ends with the
  // timer, which is a member.
  LoopWatch() {
    m_tick.setInterval(1);
    // A coarse timer's own lateness would count as time the loop was held.
    m_tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
  }
  // The clock restarts together with m_last at 0, so the first gap is measured from this call and
  // not from an earlier round.
  void start() {
    m_longest = 0;
    m_clock.start();
    m_last = 0;
    m_tick.start();
  }
  // Milliseconds.
  double longest() {
    // Counts the stretch since the last tick too: with the last tick at 5 ms and this call at 30
    // ms, a gap of 25 ms is taken in although the timer had no chance to fire.
    tick();
    return m_longest / 1e6;
  }
  void stop() { m_tick.stop(); }

 private:
  void tick() {
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
  }
  QTimer m_tick;
  QElapsedTimer m_clock;
  qint64 m_last = 0, m_longest = 0;
};

// A file that is missing or cannot be read counts as 0 bytes instead of throwing, as the Include
// loop polls the size while the window is saving.
std::uintmax_t sizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Measures one step from its construction to report(). Each new Timer restarts the kernel's
// high-water mark, so a step has to be reported before the next Timer is made, or its peak would
// leave out what came before.
struct Timer {
  QElapsedTimer clock;
  // Initialised before the constructor's body runs, so the memory held is read first, then the
  // mark is reset, and the clock starts last and does not time those reads.
  long rssBefore = ProcStatusKb();
  Timer() {
    resetPeak();
    clock.start();
  }
  // Prints the step's figures and returns its seconds; `goal` says what the step should keep to.
  double report(const char* what, const std::string& goal = "") const {
    // Read before anything else, to keep the reading of /proc and the printing out of the seconds.
    // The clock is not stopped: a second report() on the same Timer gives the total since the
    // start.
    const double elapsed = clock.nsecsElapsed() / 1e9;
    std::printf("%-62s %8.3f s  held %+6.0f MB  peak %+6.0f MB%s%s\n", what, elapsed,
                (ProcStatusKb() - rssBefore) / 1024.0, (ProcStatusKb("VmHWM:") - rssBefore) / 1024.0,
                goal.empty() ? "" : "   goal: ", goal.c_str());
    // Shows each figure as soon as it is known, also when a later step takes long or ends the
    // program.
    std::fflush(stdout);
    return elapsed;
  }
};

}  // namespace

// The steps share one window and one platform and build on each other: texts opened early are
// still open later, and what the relations box holds decides which questions come up at the next
// opening. Moving a step means checking the answers queued for those after it. Returns 1 when a
// project or its first pair does not open.
int main(int argc, char* argv[]) {
  // Has to be set before the QApplication is built, which is when Qt picks its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string work = argc > 1 ? argv[1] : "/dev/shm";
  const std::string folder = work + "/velnor-window-bench";
  // Clears what an interrupted run left, the platform's state folder included, so that each run
  // starts from the same files.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of its statement, so the file is complete before its
  // path is returned and handed to the window or to velnor-pairs.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    return QString::fromStdString(folder + "/" + name);
  };
  // The two relation types that the generated records below use.
  write("relations.txt", "Elaboration\r\nFollow-up\r\n");
  // The folder serves both as the --resources of velnor-pairs and as the platform's directory, so
  // both are given the same stop list and lemma files.
  for (const char* name : {"stoplist.txt", "lemmas.txt", "lemmas.txt.bin"})
    write(name, readFile(std::string(VELNOR_BUILD_RESOURCES) + "/" + name));
  const RealSentences sentences;
  // Different seeds give two different texts, each the same from run to run; 10000 by 10000
  // segments make the 10^8 candidates.
  const QString one = write("one.seg", sentences.segmented(10000, 1)),
                two = write("two.seg", sentences.segmented(10000, 2));
  // Any value counts here, even an empty one; the value itself is looked at further down, where
  // the Include rounds are chosen.
  const bool includeOnly = qEnvironmentVariableIsSet("VELNOR_BENCH_INCLUDE_ONLY");
  const double pairs =
      includeOnly ? 0 : pairsSeconds(folder, one.toStdString(), two.toStdString(), folder + "/pairs-report.txt");
  std::printf("velnor-pairs on the same two texts at threshold 0: %.3f s (median of 3)\n", pairs);

  FakePlatform platform;
  platform.directory = QString::fromStdString(folder);
  platform.state = QString::fromStdString(folder + "/state");
  // The decimal comma, which is why the threshold is later typed as "0,12".
  platform.separator = ',';
  // Taken before the window is built but after the texts were made, so what is measured against it
  // includes the window itself and leaves out the benchmark's own data.
  const long emptyWindow = [&] { return ProcStatusKb(); }();
  resetPeak();
  // Zeroed after resetPeak() and not before it, since that call has just put the peak of preparing
  // the inputs into g_highest.
  g_highest = 0;
  // The highest peak since the window was empty, over the steps' own peaks.
  auto peakSinceEmpty = [&] { return std::max(g_highest, ProcStatusKb("VmHWM:")); };
  velnor::MainWindow window(platform, "Velnor");
  window.show();
  QApplication::processEvents();
  // The press and release are delivered before the call returns, so the button's handler runs
  // inside it. Answers to the dialogs it opens must be queued beforehand.
  auto click = [&](const char* name) { QTest::mouseClick(child<QWidget>(window, name), Qt::LeftButton); };
  // More than one round, because events handled in one can post others that the next has to
  // deliver.
  auto settle = [] {
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
  };
  std::printf("empty window: %ld MB resident\n", ProcStatusKb() / 1024);

  if (!includeOnly) {
    child<QLineEdit>(window, "Edit6")->setText("0");
    // Setting the text from code does not move the focus. The event stands for the user leaving
    // the field with Tab, which is when the new threshold is to be taken in.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(child<QWidget>(window, "Edit6"), &out);
    platform.answerDialog(one);
    click("Button3");
    // Started after text 1 is open, so that only the opening of text 2 and the pass over the pairs
    // are timed.
    Timer t;
    platform.answerDialog(two);
    click("Button4");
    settle();
    char goal[64];
    // With a median of 2.5 s for velnor-pairs the goal reads "at most 3.00 s".
    std::snprintf(goal, sizeof goal, "at most %.2f s (1.2 x velnor-pairs)", 1.2 * pairs);
    t.report("open text 2 at threshold 0 (pass of 10^8 pairs, report)", goal);
  }
  if (!includeOnly) {
    // Hides, within this block, the seconds of velnor-pairs that bear the same name.
    auto* pairs = child<QComboBox>(window, "ComboBox1");
    Timer t;
    pairs->showPopup();
    settle();
    t.report("open the pair list's drop-down (10^8 items)");
    Timer u;
    pairs->view()->scrollToBottom();
    settle();
    u.report("scroll the drop-down to its end");
    pairs->hidePopup();
  }
  if (!includeOnly) {
    Timer t;
    QTest::keyClick(child<QWidget>(window, "Memo1"), Qt::Key_F2);
    settle();
    t.report("open the review window (10^8 rows)");
    // The review window is found as a child of the main window, so it must have been created by
    // the F2 above.
    auto* table = child<velnor::UniformRowView>(*window.findChild<velnor::PairReviewWindow*>(), "candidatesTable");
    Timer u;
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    // repaint() draws before it returns. An update() would merely ask for it, and the drawing of
    // the rows could fall outside the figure.
    table->viewport()->repaint();
    u.report("scroll the candidates table to its middle");
    Timer v;
    table->sortByColumn(1, Qt::DescendingOrder);
    settle();
    v.report("sort the candidates table by score", "under 1 s, peak under +100 MB");
    Timer w;
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    table->viewport()->repaint();
    w.report("scroll the sorted table to its end");
    // Each Timer has restarted the kernel's mark, so the last VmHWM covers just the last step. If
    // earlier steps peaked at 300 MB and this one at 250, g_highest still holds the 300.
    std::printf(
        "window with 10^8 candidates sorted: %+.0f MB held above the empty window, peak %+.0f MB since it was "
        "empty (goal: peak under +150 MB)\n",
        (ProcStatusKb() - emptyWindow) / 1024.0, (peakSinceEmpty() - emptyWindow) / 1024.0);
    // Closed here so that the next openings are not timed with the table of 10^8 rows on show.
    window.findChild<velnor::PairReviewWindow*>()->close();
  }
  if (!includeOnly) {
    child<QLineEdit>(window, "Edit6")->setText("0,12");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(child<QWidget>(window, "Edit6"), &out);
    // What the new threshold sets going is finished before the timer starts.
    settle();
    Timer t;
    platform.answerDialog(one);
    click("Button3");
    settle();
    t.report("open a 10000-segment text while the other is open (0,12)");
  }
  if (!includeOnly) {
    std::string line(10 * 1024 * 1024, 'a');
    // A space at positions 7, 15, 23 and so on cuts the line into words of seven letters, 1310720
    // of them in the 10485760 bytes.
    for (std::size_t k = 7; k < line.size(); k += 8) line[k] = ' ';
    const QString longLine = write("line.seg", line + "\r\n");
    Timer t;
    platform.answerDialog(longLine);
    click("Button4");
    settle();
    t.report("open a text of one 10 MB line");
  }
  if (!includeOnly) {
    // A relations text of 100000 records (about 11 MB): Include, a key typed by hand, undo,
    // the recovery file and a save.
    std::string records;
    // No segment pair comes twice: k = 0 gives 1 and 1, k = 10 gives 11 and 2, and when the first
    // number is back at 1, at k = 10000, the second has moved on to 1001.
    for (int k = 0; k < 100000; ++k)
      records += "<R SDID=\"one.seg\" SSENT=\"" + std::to_string(k % 10000 + 1) + "\" TDID=\"two.seg\" TSENT=\"" +
                 std::to_string(k / 10 + 1) + "\">\r\n<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>\r\n";
    const QString file = write("big.qor", records);
    auto* memo = child<QPlainTextEdit>(window, "Memo4");
    auto* editor = window.findChild<velnor::RelationsEditor*>();
    Timer t;
    platform.answerDialog(file);
    click("Button14");
    settle();
    t.report("open a relations file of 100000 records (11 MB)");
    // The fields the Include is made from are filled in before its timer starts.
    child<QComboBox>(window, "ComboBox1")->setEditText("1 - 1");
    child<QComboBox>(window, "ComboBox3")->setCurrentIndex(0);
    child<QLineEdit>(window, "Edit3")->setText("Rui");
    Timer u;
    click("BitBtn1");
    settle();
    u.report("include a relation into it");
    // Puts the typed key after the last record, so that no record is broken by it.
    memo->moveCursor(QTextCursor::End);
    Timer v;
    QTest::keyClick(memo, Qt::Key_X);
    editor->flush();  // taken in now rather than after the pause in typing
    v.report("type a key into it, taken into the document");
    Timer w;
    // The first undo is for the typed x, the second for the Include. The size check after the save
    // depends on both having taken back exactly that.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    settle();
    w.report("undo the key and the Include");
    // Typed without Ctrl, so this is a letter and not a redo. It makes the text differ from the
    // loaded file by one character, which gives the recovery file and the save something to write.
    QTest::keyClick(memo, Qt::Key_Y);
    editor->flush();
    auto* keeper = window.findChild<velnor::RecoveryKeeper*>("relationsRecovery");
    // Reported twice: first the time keepNow() itself keeps the window, then the total until the
    // writing thread is done.
    Timer x;
    keeper->keepNow();
    x.report("keep its recovery file: the window's part");
    if (!keeper->waitUntilWritten()) std::fprintf(stderr, "the recovery file could not be written\n");
    x.report("keep its recovery file: written, on a thread of its own");
    Timer y;
    platform.answerDialog(QString::fromStdString(folder + "/saved.qor"));
    platform.questionAnswers.push_back(velnor::Answer::Yes);  // the typed "y" is no record
    click("Button12");
    settle();
    y.report("save it");
    // The saved file must be the loaded records plus the one typed "y". Any other size means that
    // an undo left something behind or took too much, and a message from the window counts as a
    // failure too.
    if (!platform.messages.empty() || !std::filesystem::exists(folder + "/saved.qor") ||
        std::filesystem::file_size(folder + "/saved.qor") != records.size() + 1)
      std::printf("the relations steps went wrong: %s\n", platform.messages.empty()
                                                              ? "saved.qor differs"
                                                              : platform.messages.back().text.toStdString().c_str());
  }
  if (!includeOnly) {
    // Below the length up to which every key is taken in at once.
    auto* memo = child<QPlainTextEdit>(window, "Memo4");
    std::string records;
    // Whole records are added, so the text goes past 480000 by less than one record.
    while (records.size() < 480000)
      records +=
          "<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"2\">\r\n<RELATION TYPE=\"Elaboration\" "
          "JUDGE=\"Ana\"/>\r\n</R>\r\n";
    platform.answerDialog(write("mid.qor", records));
    click("Button14");
    settle();
    memo->moveCursor(QTextCursor::End);
    // The 100 keys are timed together; a hundredth of the figure is the cost of one.
    Timer t;
    for (int k = 0; k < 100; ++k) QTest::keyClick(memo, Qt::Key_X);
    t.report("type 100 keys into a relations text of 480000 characters");
  }
  if (!includeOnly) {
    // A corpus project of 3000 clusters (10000 documents of 40 sentences, three judges' files in
    // every cluster): the navigator opens, then counts the candidates of every pair a slice at a
    // time.
    const std::string corpus = folder + "/corpus";
    velnor::Project project;
    project.name = "bench";
    // One generator supplies the seeds of the documents, the segment numbers and the finished
    // pairs, so adding or moving a draw changes the whole corpus after it.
    std::mt19937 random(7);
    int documents = 0;
    for (int c = 0; c < 3000; ++c) {
      const int size = c < 1000 ? 4 : 3;  // 1000 x 4 + 2000 x 3 = 10000 documents
      velnor::ProjectCluster cluster{"cluster" + std::to_string(c), {}};
      std::filesystem::create_directories(corpus + "/" + cluster.name);
      for (int d = 0; d < size; ++d) {
        const std::string bytes = sentences.segmented(40, static_cast<unsigned>(random()));
        const std::string name = "doc" + std::to_string(d) + ".seg";
        std::ofstream(corpus + "/" + cluster.name + "/" + name, std::ios::binary) << bytes;
        // The hash is taken from the same bytes that were written, so the project file describes
        // the documents as they are on the disk.
        cluster.documents.push_back({name, velnor::sha256Hex(bytes)});
        ++documents;
      }
      // Three judges' relations and progress files, as a team's corpus has them: three records
      // a document pair each, three pairs in four finished.
      std::filesystem::create_directories(corpus + "/" + cluster.name + "/relations");
      for (const std::string judge : {"ana", "eva", "rui"}) {
        std::string text;
        velnor::JudgeProgress progress;
        // Each pair of documents once, the lower number first: 6 pairs for a cluster of 4 and 3
        // for one of 3, so 1000 x 6 + 2000 x 3 = 12000 in the project.
        for (int a = 0; a < size; ++a)
          for (int b = a + 1; b < size; ++b) {
            // The random numbers are drawn inside braces, which C++ evaluates from left to right;
            // as plain function arguments their order could change with the compiler.
            for (int k = 0; k < 3; ++k)
              text += velnor::RelationRecord({cluster.documents[a].name, std::to_string(random() % 40 + 1),
                                              cluster.documents[b].name, std::to_string(random() % 40 + 1)},
                                             k % 2 ? "Elaboration" : "Follow-up", judge) +
                      "\r\n";
            if (random() % 4) progress.finished.insert({cluster.documents[a].name, cluster.documents[b].name});
          }
        const std::string relations = corpus + "/" + cluster.name + "/relations/" + judge;
        std::ofstream(relations + ".qor", std::ios::binary) << text;
        progress.revision = 1;
        std::ofstream(relations + ".progress.json", std::ios::binary) << velnor::progressFileText(progress);
      }
      // Moved only now, as the judges' files above still needed the names of its documents.
      project.clusters.push_back(std::move(cluster));
    }
    std::ofstream(corpus + "/velnor-project.json", std::ios::binary) << velnor::projectFileText(project);
    auto* page = window.findChild<velnor::StructuringPage*>();
    platform.answerDialog(QString::fromStdString(corpus + "/velnor-project.json"));
    // The judge's name, for the question asked when a project is opened.
    platform.textAnswers.push_back(QString("ana"));
    platform.questionAnswers.push_back(velnor::Answer::No);  // the relations typed into above are let go
    window.findChild<QTabWidget*>()->setCurrentIndex(1);
    // The key below is a shortcut, which Qt matches for the active window, and offscreen there is
    // no window manager to activate it.
    QApplication::setActiveWindow(&window);
    child<QWidget>(window, "Memo1")->setFocus();
    Timer t;
    QTest::keyClick(child<QWidget>(window, "Memo1"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // A single round of events, because further ones would already do some of the counting that
    // the next figure times.
    QApplication::processEvents();
    t.report("open a project of 3000 clusters, 3 judges (navigator)");
    if (!page->navigator()) {
      std::printf("the navigator did not open\n");
      return 1;
    }
    auto* pairs = page->navigator()->findChild<QAbstractItemView*>("projectPairs");
    const int rows = pairs->model()->rowCount();
    // The wait ends when the last row no longer shows "...", which takes the rows to be counted
    // from the top down.
    Timer u;
    while (pairs->model()->index(rows - 1, 3).data().toString() == "...") QApplication::processEvents();
    u.report("count the candidates of its 12000 pairs, in slices");
    (void)documents;
  }
  {
    // Include in a project. A cluster's documents of real sentences, its judges' relations files
    // and progress files, the navigator opened as ana, the cluster's
    // first pair opened; then Includes one after the other, each waited for on the disk.
    struct Corpus {
      const char* what;
      // Sentences are those of each document and records those of each judge. Among the judges
      // there must be "ana", as whom the project is opened and whose file the Includes go to.
      int documents, sentences, records;
      std::vector<std::string> judges;
    };
    const std::vector<Corpus> corpora = {
        {"a judge's file of 100000 records (11 MB), two documents", 2, 400, 100000, {"ana"}},
        {"a cluster of 300 documents, 10000 records of each of 3 judges", 300, 40, 10000, {"ana", "bia", "caio"}},
    };
    int round = 0;
    const QString only = qEnvironmentVariable("VELNOR_BENCH_INCLUDE_ONLY");
    for (const Corpus& corpus : corpora) {
      const std::string root = folder + "/project" + std::to_string(++round);
      // The number has gone up before the skip, so "wide" is still round 2 when round 1 is left
      // out. Any other value runs both.
      if ((only == "plain" && round != 1) || (only == "wide" && round != 2)) continue;
      velnor::Project project;
      project.name = "bench";
      velnor::ProjectCluster cluster{"c1", {}};
      std::filesystem::create_directories(root + "/c1/relations");
      for (int d = 0; d < corpus.documents; ++d) {
        const std::string bytes = sentences.segmented(corpus.sentences, static_cast<unsigned>(1000 + d));
        char name[16];
        // Three digits make the order of the names that of the numbers, up to the 300 documents
        // used here.
        std::snprintf(name, sizeof name, "d%03d.seg", d);
        std::ofstream(root + "/c1/" + name, std::ios::binary) << bytes;
        cluster.documents.push_back({name, velnor::sha256Hex(bytes)});
      }
      std::mt19937 random(11);
      for (const std::string& judge : corpus.judges) {
        std::string text;
        velnor::JudgeProgress progress;
        for (int k = 0; k < corpus.records; ++k) {
          int a = 0, b = 1, i = 0, j = 0;
          if (corpus.documents == 2) {
            // Every record on another segment pair of the two documents.
            i = k % corpus.sentences + 1;
            // Goes up by one each time the first number has run through the 400 sentences: k = 0
            // gives 1 and 1, k = 401 gives 2 and 2, and the last, k = 99999, gives 400 and 250.
            j = k / corpus.sentences + 1;
          } else {
            a = static_cast<int>(random() % static_cast<unsigned>(corpus.documents));
            do b = static_cast<int>(random() % static_cast<unsigned>(corpus.documents));
            while (b == a);
            // The lower document comes first, as in the pairs marked finished below: a draw of 17
            // and 4 is recorded as 4 and 17.
            if (a > b) std::swap(a, b);
            i = static_cast<int>(random() % 40) + 1;
            j = static_cast<int>(random() % 40) + 1;
          }
          text += velnor::RelationRecord(
                      {cluster.documents[a].name, std::to_string(i), cluster.documents[b].name, std::to_string(j)},
                      k % 3 ? "Elaboration" : "Follow-up", judge) +
                  "\r\n";
          // Every fiftieth record marks its document pair as finished: 200 marks in 10000 records,
          // for at most 200 pairs, since a pair can be drawn again.
          if (k % 50 == 0) progress.finished.insert({cluster.documents[a].name, cluster.documents[b].name});
        }
        std::ofstream(root + "/c1/relations/" + judge + ".qor", std::ios::binary) << text;
        progress.revision = 1;
        std::ofstream(root + "/c1/relations/" + judge + ".progress.json", std::ios::binary)
            << velnor::progressFileText(progress);
      }
      project.clusters.push_back(std::move(cluster));
      std::ofstream(root + "/velnor-project.json", std::ios::binary) << velnor::projectFileText(project);
      const std::string file = root + "/c1/relations/ana.qor";

      auto* page = window.findChild<velnor::StructuringPage*>();
      // What is printed if this opening fails must come from this project and not from an earlier
      // step.
      platform.messages.clear();
      platform.answerDialog(QString::fromStdString(root + "/velnor-project.json"));
      platform.textAnswers.push_back(QString("ana"));
      // Assigned rather than added, so that answers left over from earlier steps are not used up
      // first.
      platform.questionAnswers = {velnor::Answer::No, velnor::Answer::No};  // what the box held is let go
      window.findChild<QTabWidget*>()->setCurrentIndex(1);
      QApplication::setActiveWindow(&window);
      child<QWidget>(window, "Memo1")->setFocus();
      Timer t;
      QTest::keyClick(child<QWidget>(window, "Memo1"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
      auto* pairs = page->navigator() ? page->navigator()->findChild<QAbstractItemView*>("projectPairs") : nullptr;
      // The navigator of the previous project may still be there, so its folder is checked and not
      // just its presence.
      if (!pairs || page->navigator()->folder() != QString::fromStdString(root)) {
        std::printf("the navigator of %s did not open\n", corpus.what);
        return 1;
      }
      pairs->setCurrentIndex(pairs->model()->index(0, 0));
      QTest::keyClick(pairs, Qt::Key_Return);
      settle();
      std::printf("%s:\n", corpus.what);
      t.report("  open the project and its first pair");
      // An answer left unused would otherwise reply to a question that comes up during the
      // Includes.
      platform.questionAnswers.clear();
      // The Includes are recognised by this file growing. If the box stood for another one, each
      // wait below would run to its limit of 60 s.
      if (page->relations().filePath() != QString::fromStdString(file)) {
        std::printf("  the pair did not open (%s; the box stands for %s)\n",
                    platform.messages.empty() ? "no message" : platform.messages.back().text.toStdString().c_str(),
                    page->relations().filePath().toStdString().c_str());
        return 1;
      }
      LoopWatch watch;
      std::vector<double> toDisk, held, windowPart;
      for (int k = 0; k < 6; ++k) {
        // Six different pairs, each with the last sentence of the second document. In the large
        // file the second numbers end at 250, so "1 - 400" to "6 - 400" are new to it.
        child<QComboBox>(window, "ComboBox1")->setEditText(QString("%1 - %2").arg(k + 1).arg(corpus.sentences));
        child<QComboBox>(window, "ComboBox3")->setCurrentIndex(0);
        // Read before the click, as a fast save could otherwise be over before the old size is
        // known.
        const std::uintmax_t before = sizeOf(file);
        watch.start();
        QElapsedTimer clock;
        clock.start();
        click("BitBtn1");
        windowPart.push_back(clock.nsecsElapsed() / 1e6);
        while (sizeOf(file) == before && clock.elapsed() < 60000) QTest::qWait(1);
        // Found by polling about every millisecond while the events run. A save that does not come
        // shows as some 60000 ms.
        toDisk.push_back(clock.nsecsElapsed() / 1e6);
        while (clock.elapsed() < 1500) QTest::qWait(1);
        // Read once 1.5 s have passed since the click, so that work done after the save counts as
        // well.
        held.push_back(watch.longest());
        watch.stop();
        if (qEnvironmentVariableIsSet("VELNOR_BENCH_EACH"))
          std::printf("    %d: %.1f ms to disk, held %.1f ms\n", k, toDisk.back(), held.back());
      }
      if (!platform.messages.empty()) std::printf("  said: %s\n", platform.messages.back().text.toStdString().c_str());
      // The first Include's figures apart: it is the first save of the file opened.
      auto figures = [](std::vector<double> values) {
        char text[96];
        const double first = values.front();
        // Works on its own copy, which needs at least two values. 300, 210, 190, 230, 205, 200
        // gives 300 as the first, and of the sorted rest 190, 200, 205, 210, 230 the median 205
        // and the most 230.
        values.erase(values.begin());
        std::sort(values.begin(), values.end());
        std::snprintf(text, sizeof text, "first %7.1f ms, then median %7.1f ms, most %7.1f ms", first,
                      values[values.size() / 2], values.back());
        return std::string(text);
      };
      std::printf("  %-44s %s\n", "Include: the click's handler", figures(windowPart).c_str());
      std::printf("  %-44s %s   goal: 200 ms pause + 50 ms\n", "Include: the record on the disk",
                  figures(toDisk).c_str());
      std::printf("  %-44s %s   goal: at most 16 ms\n", "Include: the event loop held, to 1.5 s after",
                  figures(held).c_str());
      std::fflush(stdout);
    }
  }
  if (qEnvironmentVariableIsSet("VELNOR_BENCH_BIG")) {
    std::string big;
    const std::string chunk = sentences.segmented(2000, 3);
    // The variable's value is the size in megabytes; std::stoul throws when it does not begin with
    // a number.
    const std::size_t megabytes = std::stoul(qEnvironmentVariable("VELNOR_BENCH_BIG").toStdString());
    while (big.size() < megabytes * 1024 * 1024) big += chunk;
    const QString bigText = write("big.txt", big);
    window.findChild<QTabWidget*>()->setCurrentIndex(0);
    // The text built above stays in memory and is part of the starting figure, so the step shows
    // what the page adds to it.
    Timer t;
    platform.answerDialog(bigText);
    click("Button7");
    settle();
    t.report("segmentation page: open the big text");
    Timer u;
    platform.answerDialog(QString::fromStdString(folder + "/big-copy.txt"));
    click("Button8");
    settle();
    u.report("segmentation page: save it back");
  }
  std::printf("peak resident memory: %ld MB\n", ProcStatusKb("VmHWM:") / 1024);
  std::filesystem::remove_all(folder);
  platform.questionAnswers.push_back(velnor::Answer::No);
  return 0;
}
