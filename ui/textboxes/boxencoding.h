// A multi-line text box and the encoding of its file, which follows the box's undo history:
// opening a file sets it, clearing the box makes it Windows-1252 (a box begun afresh), and undo
// and redo bring back the encoding of the text they restore. Its file operations keep it.
#pragma once

#include <QObject>
#include <QString>
#include <map>

#include "core/text/encoding.h"

class QPlainTextEdit;
class QTextDocument;

namespace velnor {

class Platform;
class WindowServices;

class BoxEncoding : public QObject {
 public:
  explicit BoxEncoding(QPlainTextEdit* box);

  TextEncoding current() const;
  // Opens the file into the box in its own encoding (see LoadTextBox), and warns through the
  // window when bytes that are not UTF-8 show as U+FFFD; false when the judge cancelled it.
  bool open(const QString& path, WindowServices& window);
  // Saves the box's text in the current encoding (see SaveTextBox); false when cancelled.
  bool save(const QString& path, Platform& platform) const;
  // Empties the box as one edit that undo takes back; false when it was empty already.
  bool clear();
  // Replaces the box's whole text as one edit that undo takes back, the text in that encoding.
  void replace(const QString& text, TextEncoding encoding);

 private:
  // Records the encoding of the text as it stands after the edit just made.
  void set(TextEncoding encoding);

  QPlainTextEdit* m_box;
  QTextDocument* m_document;
  // By the number of undo steps behind the text: the encoding from that step on.
  std::map<int, TextEncoding> m_changes;
};

}  // namespace velnor
