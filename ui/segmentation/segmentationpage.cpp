#include "ui/segmentation/segmentationpage.h"

#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "core/common/resources.h"
#include "core/pass/annotationsession.h"
#include "core/text/segmenttable.h"
#include "core/text/texts.h"
#include "platform/textcodec.h"
#include "ui/textboxes/textboxfile.h"
#include "ui/widgets/captionnote.h"
#include "ui/windowservices.h"
#include "ui_segmentationpage.h"

namespace velnor {

SegmentationPage::SegmentationPage(WindowServices& window, QWidget* parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::SegmentationPage>()),
      m_window(window),
      m_openDialog({"OpenDialog1", FileDialogSettings::Mode::Open, {"*.txt", "*.seg", "*.*"}, {}, {}, 0}),
      m_saveDialog({"SaveDialog1", FileDialogSettings::Mode::Save, {"*.seg", "*.txt", "*.*"}, "seg", {}, 0}) {
  m_ui->setupUi(this);
  m_encoding = new BoxEncoding(textBox());
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  // The file the box stands for, on the line of the box's caption.
  m_fileLabel = new CaptionNote(*textLabel(), *textBox(), "segmentationFileLabel");
  standsForFile({});
  const std::pair<QPushButton*, void (SegmentationPage::*)()> clicks[] = {
      {chooseFileButton(), &SegmentationPage::chooseFileToSegment},  // Open
      {segmentButton(), &SegmentationPage::segmentFile},             // Segment file
      {openTextButton(), &SegmentationPage::openTextToSegment},      // Open text
      {saveTextButton(), &SegmentationPage::saveSegmentedText},      // Save segmented text
      {clearTextButton(), &SegmentationPage::clearTextToSegment},    // Clear
      {wrapButton(), &SegmentationPage::switchWrapping},             // Do not wrap lines / Wrap lines
  };
  for (const auto& [button, handler] : clicks)
    connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { m_window.runHandler([&] { (this->*handler)(); }); });
}

SegmentationPage::~SegmentationPage() = default;

void SegmentationPage::chooseFileToSegment() {
  if (std::optional<QString> path = m_openDialog.run(m_window.platform(), window())) fileField()->setText(*path);
}

void SegmentationPage::segmentFile() {
  const QString file = fileField()->text();
  if (file.isEmpty()) return;
  // The segmented text may hold corrections made by hand since it was written.
  const QFileInfo segmented(fromOsPath(segmentedPath(osPath(file))));
  if (segmented.exists() &&
      m_window.ask(tr("%1 exists and may hold corrections made by hand. Replace it?").arg(segmented.fileName()),
                   Answer::No) != Answer::Yes)
    return;
  const QString program = fromOsPath(joinPath(m_window.session().startDirectory(), kSegmenterName));
  const ProcessRun run = m_window.platform().runAndWait(window(), program, {file}, tr("Segmenting %1...").arg(file));
  if (!run.started) failWith(tr("The segmenter %1 could not be started: %2").arg(program, run.error));
  if (run.cancelled) return;
  if (run.crashed || run.exitCode != 0) {
    QString message = run.crashed ? tr("The segmenter %1 stopped abnormally").arg(program)
                                  : tr("The segmenter %1 failed with exit status %2").arg(program).arg(run.exitCode);
    if (!run.standardError.isEmpty()) message += ":\n" + run.standardError;
    failWith(message);
  }
  // Where the segmented text went and how many sentences the structuring page will show.
  QString done = tr("Done!");
  SegmentTable sentences;
  if (QFileInfo(segmented.filePath()).exists() && !loadSegments(sentences, osPath(segmented.filePath())).end.osError)
    done += tr("\nThe segmented text is in %1: %2 %3.")
                .arg(segmented.filePath())
                .arg(sentences.count())
                .arg(sentences.count() == 1 ? tr("sentence") : tr("sentences"));
  m_window.showMessage(done, MessageIcon::None);
  // What the segmenter left out or changed (a text cut at a byte 26, characters replaced)
  // must not pass unseen.
  if (!run.standardError.isEmpty())
    m_window.showMessage(tr("The segmenter reported:\n") + run.standardError, MessageIcon::Warning);
}

QPlainTextEdit* SegmentationPage::box() const { return textBox(); }

void SegmentationPage::standsForFile(const QString& path) {
  m_filePath = path;
  const QString text = textBox()->document()->toRawText();
  m_fileTextSize = text.size();
  m_fileTextHash = qHash(text);
  textBox()->document()->setModified(false);
  const QString name = path.isEmpty() ? QString() : tr("File: ") + path;
  m_fileLabel->say(name, Qt::ElideMiddle, path);
  emit fileChanged();
}

bool SegmentationPage::isModified() const {
  // The document's flag goes back to false when undo returns to the file's text; the text
  // itself tells when it was typed back by hand.
  QTextDocument* document = textBox()->document();
  if (!document->isModified()) return false;
  const QString text = document->toRawText();
  return text.size() != m_fileTextSize || qHash(text) != m_fileTextHash;
}

bool SegmentationPage::offerToSaveChanges() {
  if (!isModified()) return true;
  switch (m_window.platform().ask(window(), tr("Attention"),
                                  tr("The text in the segmentation box has changes that were not saved. Do you want "
                                     "to save them?"),
                                  Answer::Yes)) {
    case Answer::Yes: {
      std::optional<QString> path = m_saveDialog.run(m_window.platform(), window());
      return path && saveTo(*path);  // a cancelled save keeps the text
    }
    case Answer::No:
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

void SegmentationPage::openTextToSegment() {
  if (!offerToSaveChanges()) return;
  if (std::optional<QString> path = m_openDialog.run(m_window.platform(), window()))
    if (m_encoding->open(*path, m_window)) standsForFile(*path);
}

void SegmentationPage::saveSegmentedText() {
  if (std::optional<QString> path = m_saveDialog.run(m_window.platform(), window())) saveTo(*path);
}

bool SegmentationPage::saveTo(const QString& path) {
  if (!m_encoding->save(path, m_window.platform())) return false;
  standsForFile(path);
  return true;
}

void SegmentationPage::restore(const QString& path, const QString& fileText, TextEncoding fileEncoding,
                               const QString& recovered, TextEncoding recoveredEncoding) {
  m_encoding->replace(fileText, fileEncoding);
  standsForFile(path);
  m_encoding->replace(recovered, recoveredEncoding);
}

void SegmentationPage::clearTextToSegment() {
  m_encoding->clear();  // undo brings the text back
}

void SegmentationPage::switchWrapping() {
  m_linesUnwrapped = !m_linesUnwrapped;
  QPlainTextEdit* box = textBox();
  box->setLineWrapMode(m_linesUnwrapped ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  box->setHorizontalScrollBarPolicy(m_linesUnwrapped ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  wrapButton()->setText(m_linesUnwrapped ? tr("Wrap lines") : tr("Do not wrap lines"));
  wrapButton()->repaint();
  box->verticalScrollBar()->setValue(0);
  box->horizontalScrollBar()->setValue(0);
}

// The controls under the names the form gives them.
QLineEdit* SegmentationPage::fileField() const { return m_ui->Edit1; }
QPushButton* SegmentationPage::chooseFileButton() const { return m_ui->Button1; }
QPushButton* SegmentationPage::segmentButton() const { return m_ui->Button2; }
QLabel* SegmentationPage::textLabel() const { return m_ui->Label4; }
QPlainTextEdit* SegmentationPage::textBox() const { return m_ui->Memo3; }
QPushButton* SegmentationPage::openTextButton() const { return m_ui->Button7; }
QPushButton* SegmentationPage::saveTextButton() const { return m_ui->Button8; }
QPushButton* SegmentationPage::clearTextButton() const { return m_ui->Button9; }
QPushButton* SegmentationPage::wrapButton() const { return m_ui->Button10; }

}  // namespace velnor
