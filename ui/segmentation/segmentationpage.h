// The "Text Segmentation" page: a plain text handed to the sentence segmenter, and a box in
// which a text is segmented by hand (one sentence per line) and saved.
#pragma once

#include <QWidget>
#include <memory>

class QPlainTextEdit;

#include "core/text/encoding.h"
#include "ui/textboxes/boxencoding.h"
#include "ui/widgets/filedialog.h"

namespace Ui {
class SegmentationPage;
}

class QLabel;
class QLineEdit;
class QPushButton;

namespace velnor {

class CaptionNote;
class WindowServices;

class SegmentationPage : public QWidget {
  Q_OBJECT
 public:
  explicit SegmentationPage(WindowServices& window, QWidget* parent = nullptr);
  ~SegmentationPage() override;

  // The box for segmenting by hand, and what its recovery file needs to know of it.
  QPlainTextEdit* box() const;
  // Whether the box's text differs from the file it was opened from or saved to last (an
  // empty text when there is none).
  bool isModified() const;
  QString filePath() const { return m_filePath; }
  TextEncoding encoding() const { return m_encoding->current(); }
  // Offers to save the box's changed text before the window closes or another file replaces
  // it: true when the judge saved it or let it go, false when the judge kept it.
  bool offerToSaveChanges();
  // Gives the box the text of the file it stands for (empty when it could not be read), then
  // the recovered text as an edit of it, which undo takes back.
  void restore(const QString& path, const QString& fileText, TextEncoding fileEncoding, const QString& recovered,
               TextEncoding recoveredEncoding);

 signals:
  // The box now stands for another file, or for its file as saved just now.
  void fileChanged();

 private:
  void chooseFileToSegment();
  void segmentFile();
  void openTextToSegment();
  void saveSegmentedText();
  void clearTextToSegment();
  void switchWrapping();
  bool saveTo(const QString& path);
  // The box now holds the text of the file: what counts as unmodified.
  void standsForFile(const QString& path);

  // The form's controls, under what they are; their object names (in quotes) stay for the tests.
  QLineEdit* fileField() const;           // "Edit1"
  QPushButton* chooseFileButton() const;  // "Button1"
  QPushButton* segmentButton() const;     // "Button2"
  QLabel* textLabel() const;              // "Label4"
  QPlainTextEdit* textBox() const;        // "Memo3"
  QPushButton* openTextButton() const;    // "Button7"
  QPushButton* saveTextButton() const;    // "Button8"
  QPushButton* clearTextButton() const;   // "Button9"
  QPushButton* wrapButton() const;        // "Button10"

  std::unique_ptr<Ui::SegmentationPage> m_ui;
  WindowServices& m_window;
  FileDialog m_openDialog;  // shared by "Open" and "Open text"
  FileDialog m_saveDialog;
  bool m_linesUnwrapped = false;
  BoxEncoding* m_encoding;   // of the box's text, which a save keeps
  QString m_filePath;        // opened or saved last
  CaptionNote* m_fileLabel;  // names that file
  // The text of that file as the box held it, by size and hash: the box is modified while its
  // text differs.
  qsizetype m_fileTextSize = 0;
  std::size_t m_fileTextHash = 0;
};

}  // namespace velnor
