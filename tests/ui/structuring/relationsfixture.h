// The window with the relations panel: a record's fields filled in and two small texts open.
#pragma once

#include <QString>
#include <string>

#include "windowfixture.h"

namespace velnor::testing {
inline const char* const kPrompt =
    "It looks that you changed your QOR analysis and did not save it. Do you want to save the changes?";
inline const std::string kRecord =
    "<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>";

class RelationsTest : public WindowTest {
 protected:
  void SetUp() override {
    testing::Resources resources;
    resources.relations += "T\r\n";  // the type most cases record
    start(resources);
    window->show();
  }
  void fill(const QString& pair, int direction, const QString& type = "T", const QString& judge = "J") {
    list("ComboBox1")->setEditText(pair);
    list("ComboBox3")->setEditText(type);
    list("ComboBox4")->setCurrentIndex(direction);
    edit("Edit3")->setText(judge);
  }
  void openTexts() {
    openWith("Button3", QString::fromStdString(folder.write("one.seg", "a\r\nb\r\nc\r\nd\r\ne\r\n")));
    openWith("Button4", QString::fromStdString(folder.write("two.seg", "1\n2\n3\n4\n5\n6\n7\n8\n9\n")));
  }
};

}  // namespace velnor::testing
