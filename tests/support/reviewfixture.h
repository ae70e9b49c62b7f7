// The window fixture with what the pair review window's tests read: its tables' cells, the
// candidates view, the map, the filter, and relation records.
#pragma once

#include <QAbstractItemView>

#include "core/relations/relations.h"
#include "ui/review/pairreviewwindow.h"
#include "ui/review/similaritymap.h"
#include "ui/structuring/structuringpage.h"
#include "ui/widgets/uniformrowview.h"
#include "windowfixture.h"

namespace velnor::testing {

// A record as Include appends it, with its line break.
inline std::string record(const char* s, int ss, const char* t, int ts, const char* type, const char* judge = "Ana") {
  return RelationRecord({s, std::to_string(ss), t, std::to_string(ts)}, type, judge) + "\r\n";
}

class ReviewFixture : public WindowTest {
 protected:
  PairReviewWindow* review() const { return window->findChild<PairReviewWindow*>("PairReview"); }
  // Shows the review window with F2, as a judge opens it.
  void showReview() {
    QApplication::setActiveWindow(window.get());  // shortcuts go to the active window
    QTest::keyClick(memo("Memo1"), Qt::Key_F2);
    if (!review()) window->findChild<StructuringPage*>()->showReview();  // the page is not the current tab
    ASSERT_TRUE(review());
  }
  QAbstractItemView* table(const char* name) const { return control<QAbstractItemView>(name); }
  UniformRowView* candidates() const { return control<UniformRowView>("candidatesTable"); }
  SimilarityMap* map() const { return control<SimilarityMap>("similarityMap"); }
  QString cell(const char* name, int row, int column) const {
    return table(name)->model()->index(row, column).data().toString();
  }
  QStringList row(const char* name, int r) const {
    QStringList cells;
    for (int c = 0; c < table(name)->model()->columnCount(); ++c) cells << cell(name, r, c);
    return cells;
  }
  QStringList column(const char* name, int c) const {
    QStringList cells;
    for (int r = 0; r < table(name)->model()->rowCount(); ++r) cells << cell(name, r, c);
    return cells;
  }
  void chooseRow(const char* name, int r) {
    QAbstractItemView* view = table(name);
    view->setCurrentIndex(view->model()->index(r, 0));
  }
  // Chooses an item of "Show", as choosing it in the list does.
  void chooseFilter(int k) {
    QComboBox* filter = list("reviewFilter");
    filter->setCurrentIndex(k);
    emit filter->activated(k);
  }
};

}  // namespace velnor::testing
