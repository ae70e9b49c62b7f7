// The encoding of a multi-line text box's file, following the box's undo history: opening a
// file sets it, clearing the box makes it Windows-1252 (a box begun afresh), and undo and redo
// bring back the encoding of the text they restore.
#pragma once

#include <QObject>
#include <map>

#include "core/encoding.h"

class QPlainTextEdit;
class QTextDocument;

namespace velnor {

class BoxEncoding : public QObject {
 public:
  explicit BoxEncoding(QPlainTextEdit* box);

  TextEncoding current() const;
  // Records the encoding of the text as it stands after the edit just made.
  void set(TextEncoding encoding);

 private:
  QTextDocument* m_document;
  // By the number of undo steps behind the text: the encoding from that step on.
  std::map<int, TextEncoding> m_changes;
};

}  // namespace velnor
