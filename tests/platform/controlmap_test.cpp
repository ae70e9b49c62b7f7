// The control map the end-to-end test reads: names, screen rectangles, tabs, hidden pages.
#include "platform/controlmap.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "tempfolder.h"

// Readable rectangles in test failures.
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << ' ' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace velnor {
namespace {

using testing::fileExists;
using testing::readBytes;
using testing::TempFolder;

// One line of the map, with its rectangle in screen coordinates.
struct MapLine {
  std::string name;
  QRect rect;
};

// Splits each line at white space into a name and four numbers. A line of the wrong form is
// reported but still added, so the checks that follow go on with whatever was read.
std::vector<MapLine> readMap(const std::string& path) {
  std::vector<MapLine> lines;
  std::istringstream in(readBytes(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    MapLine entry;
    int x = 0, y = 0, w = 0, h = 0;
    std::string rest;
    fields >> entry.name >> x >> y >> w >> h;
    // The five fields must have been read, and trying for a sixth must fail. A name with a blank
    // in it would break this, because its second part would be read as x.
    EXPECT_TRUE(fields && !(fields >> rest)) << "not five fields: " << line;
    entry.rect = QRect(x, y, w, h);
    lines.push_back(entry);
  }
  return lines;
}

std::vector<std::string> namesIn(const std::vector<MapLine>& map) {
  std::vector<std::string> names;
  for (const MapLine& line : map) names.push_back(line.name);
  return names;
}

// Returns the first line with this name. A missing name is reported as a failure that does not
// stop the test, and the null rectangle returned then fails the caller's comparison as well.
QRect rectIn(const std::vector<MapLine>& map, const std::string& name) {
  for (const MapLine& line : map)
    if (line.name == name) return line.rect;
  ADD_FAILURE() << name << " is not in the map";
  return {};
}

// A child's geometry() is relative to its parent, so the widget's own corner is mapped to the
// screen instead.
QRect globalRect(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

// A window away from the screen's corner, so local and global coordinates differ, with a tab
// widget whose second page is not on show.
class ControlMapTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, and later ones use earlier ones: the
  // path needs the folder, the controls need their pages. Keep this order when adding to them.
  TempFolder folder;
  std::string path = folder.file("controls.txt");
  // Owns the whole widget tree. The plain pointers below are to its descendants, which Qt deletes
  // together with it.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QTabWidget* tabs = new QTabWidget(window.get());
  // The pages start without a parent and get one when SetUp adds them to the tab widget.
  QWidget* firstPage = new QWidget;
  QWidget* secondPage = new QWidget;
  QPushButton* shownButton = new QPushButton("Open", firstPage);
  QPushButton* hiddenButton = new QPushButton("Save", secondPage);
  // Never given an object name, so the map has to skip the box yet still find the field inside it.
  QWidget* unnamedBox = new QWidget(firstPage);
  QLineEdit* nestedField = new QLineEdit(unnamedBox);
  QLabel* unnamedLabel = new QLabel("caption", firstPage);
  QLabel* internalLabel = new QLabel("internal", firstPage);

  void SetUp() override {
    window->setObjectName("Main");
    window->setFixedSize(400, 300);
    window->move(37, 53);
    tabs->setObjectName("Tabs");
    tabs->setGeometry(6, 9, 380, 280);
    tabs->addTab(firstPage, "First");
    tabs->addTab(secondPage, "Second");
    firstPage->setObjectName("FirstPage");
    secondPage->setObjectName("SecondPage");
    shownButton->setObjectName("ShownButton");
    shownButton->setGeometry(10, 20, 80, 25);
    hiddenButton->setObjectName("HiddenButton");
    hiddenButton->setGeometry(150, 120, 70, 22);
    unnamedBox->setGeometry(100, 60, 200, 50);
    // A name outside ASCII, to show how names are encoded in the file.
    nestedField->setObjectName(QString::fromUtf8("Campo\u00e7\u00e3o"));
    nestedField->setGeometry(5, 7, 120, 21);
    // Qt gives its own internal widgets names that start with "qt_"; this label stands among the
    // controls under such a name and must not be listed.
    internalLabel->setObjectName("qt_internal_label");
    tabs->setCurrentIndex(0);
    window->show();
    // Positions on the screen are settled only once the window system has shown the window, so no
    // test may measure before this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
};

TEST_F(ControlMapTest, ListsTheNamedWidgetsAndTabsDepthFirstAtTheirScreenRectangles) {
  writeControlMap(*window, QString::fromStdString(path));
  const std::vector<MapLine> map = readMap(path);
  const std::vector<std::string> names = namesIn(map);
  // Gives the position of a name in the map, or the number of names if it is missing.
  auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };

  // The window, then the tab widget followed by its tabs; each page followed by its own
  // controls, a named one inside an unnamed box included. (The stack keeps its pages in z-order,
  // so which page comes first is Qt's business.)
  ASSERT_GE(names.size(), 9u);
  // A tab is listed under the tab widget's name, a slash and its index from 0.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"Main", "Tabs", "Tabs/0", "Tabs/1"}));
  const std::string nestedName = "Campo\u00e7\u00e3o";
  EXPECT_EQ(at("ShownButton"), at("FirstPage") + 1);
  // The field follows the button directly: the box around it takes up no line.
  EXPECT_EQ(at(nestedName), at("FirstPage") + 2);
  EXPECT_EQ(at("HiddenButton"), at("SecondPage") + 1);
  for (const std::string& name : names) {
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(name.starts_with("qt_")) << name;  // the tab bar, the page stack, the internal label
  }

  for (const QWidget* widget :
       std::initializer_list<const QWidget*>{window.get(), tabs, firstPage, shownButton, nestedField})
    EXPECT_EQ(rectIn(map, widget->objectName().toStdString()), globalRect(widget))
        << widget->objectName().toStdString();
  EXPECT_EQ(rectIn(map, "Main"), window->geometry());  // the client area on the screen, inside any frame

  const QTabBar* bar = tabs->tabBar();
  for (int i = 0; i < 2; ++i) {
    // tabRect is relative to the tab bar, so it is moved by the bar's own corner on the screen.
    const QRect tab = bar->tabRect(i).translated(bar->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(rectIn(map, "Tabs/" + std::to_string(i)), tab) << i;
    // Two empty rectangles could agree without showing that the tab was placed.
    EXPECT_FALSE(tab.isEmpty());
  }
}

TEST_F(ControlMapTest, PlacesControlsOfThePageNotOnShowWhereTheyStandOnceShown) {
  // Guards the premise: if the second page were already on show, the test would prove nothing
  // about hidden ones.
  ASSERT_FALSE(secondPage->isVisible());
  writeControlMap(*window, QString::fromStdString(path));
  const std::vector<MapLine> map = readMap(path);
  EXPECT_EQ(rectIn(map, "HiddenButton"), globalRect(hiddenButton));

  tabs->setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hiddenButton->isVisible(); }, 5000));
  // The map is not written again. The rectangle noted while the page was hidden must match where
  // the button stands now that it is visible.
  EXPECT_EQ(rectIn(map, "HiddenButton"), globalRect(hiddenButton));
  EXPECT_EQ(rectIn(map, "SecondPage"), globalRect(secondPage));
  // Both pages fill the same area of the tab widget, one at a time.
  EXPECT_EQ(rectIn(map, "SecondPage"), rectIn(map, "FirstPage"));
}

TEST_F(ControlMapTest, WritesUtf8LinesEndedByLineFeedsAndReplacesAnOlderFileWhole) {
  // No name in the map contains an x and its lines have no CR, so any byte left from the older
  // file would be found below.
  folder.write("controls.txt", std::string(5000, 'x') + "\r\n");
  writeControlMap(*window, QString::fromStdString(path));
  const std::string bytes = readBytes(path);
  EXPECT_EQ(bytes.find('x'), std::string::npos);
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), '\n');
  // The line feed before and the blank after the name pin it as a whole first field. Each of the
  // two accented letters takes two bytes in UTF-8.
  EXPECT_NE(bytes.find("\nCampo\xc3\xa7\xc3\xa3o "), std::string::npos);
}

TEST_F(ControlMapTest, CaptionsGoBesideTheNamesOneLineEach) {
  window->setWindowTitle("Main window");
  // The line feed in a caption must come out as a backslash and an n, or it would split the line
  // in two. The ampersand that marks the shortcut key is kept.
  shownButton->setText("&Open\nfile");
  // Gets a name here because a caption is listed only for a named control.
  unnamedLabel->setObjectName("Label");
  unnamedLabel->setText(QString::fromUtf8("Rela\u00e7\u00e3o QOR"));
  writeCaptionMap(*window, QString::fromStdString(path));
  // Named controls with a caption only: no line for the pages, the unnamed box or the field. (The
  // order of the pages is the stack's.)
  std::istringstream in(readBytes(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The window's line stays first and the rest is sorted, which makes the comparison independent
  // of the order of the pages.
  std::sort(lines.begin() + 1, lines.end());
  // Name and caption are separated by a tab. The internal label has a caption as well, but its
  // "qt_" name keeps it out.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Main\tMain window", "HiddenButton\tSave", "Label\tRela\xc3\xa7\xc3\xa3o QOR",
                                      "ShownButton\t&Open\\nfile", "Tabs/0\tFirst", "Tabs/1\tSecond"}));
}

// The program's start: the map appears by itself once the window is on the screen.
class ControlMapWhenShownTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string path = folder.file("controls.txt");
  // The variable belongs to the whole process. It is removed here and not at the end of each test,
  // because a failed ASSERT leaves the test body early but TearDown still runs.
  void TearDown() override { qunsetenv("VELNOR_CONTROL_MAP"); }
};

TEST_F(ControlMapWhenShownTest, WritesTheMapOnceTheWindowIsExposed) {
  qputenv("VELNOR_CONTROL_MAP", QByteArray::fromStdString(path));
  QWidget window;
  window.setObjectName("Main");
  window.setFixedSize(200, 100);
  window.move(71, 29);
  // The window is the button's parent and deletes it on leaving the test.
  auto* button = new QPushButton("Go", &window);
  button->setObjectName("GoButton");
  button->setGeometry(20, 30, 60, 25);

  writeControlMapWhenShown(window);
  // Gives a write that was queued too early the chance to happen, so that the check below can
  // catch it.
  QCoreApplication::processEvents();
  EXPECT_FALSE(fileExists(path)) << "written before the window was shown";

  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fileExists(path); }, 5000)) << "no map once shown";
  const std::vector<MapLine> map = readMap(path);
  EXPECT_EQ(namesIn(map), (std::vector<std::string>{"Main", "GoButton"}));
  // A top-level widget's geometry is its client area on the screen, inside any frame.
  EXPECT_EQ(rectIn(map, "Main"), window.geometry());
  // The button is a direct child, so its place is the window's client corner plus its own offset:
  // with the window at 71, 29 it stands at 91, 59.
  EXPECT_EQ(rectIn(map, "GoButton"), QRect(window.geometry().topLeft() + QPoint(20, 30), QSize(60, 25)));
}

TEST_F(ControlMapWhenShownTest, AlsoWorksWhenCalledAfterTheWindowIsAlreadyExposed) {
  qputenv("VELNOR_CONTROL_MAP", QByteArray::fromStdString(path));
  QWidget window;
  window.setObjectName("Main");
  window.setFixedSize(120, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // The window is already on the screen, so the map must not depend on the window being shown
  // after this call.
  writeControlMapWhenShown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fileExists(path); }, 5000)) << "no map once shown";
  EXPECT_EQ(namesIn(readMap(path)), std::vector<std::string>{"Main"});
}

}  // namespace
}  // namespace velnor
