// The "Text Segmentation" page: a plain text handed to the sentence segmenter, and a box in
// which a text is segmented by hand (one sentence per line) and saved.
#pragma once

#include <QWidget>
#include <memory>

#include "core/encoding.h"
#include "ui/boxencoding.h"
#include "ui/filedialog.h"

namespace Ui {
class SegmentationPage;
}

namespace velnor {

class WindowServices;

class SegmentationPage : public QWidget {
  Q_OBJECT
 public:
  explicit SegmentationPage(WindowServices& window, QWidget* parent = nullptr);
  ~SegmentationPage() override;

 private:
  void chooseFileToSegment();
  void segmentFile();
  void openTextToSegment();
  void saveSegmentedText();
  void clearTextToSegment();
  void switchWrapping();

  std::unique_ptr<Ui::SegmentationPage> m_ui;
  WindowServices& m_window;
  FileDialog m_openDialog;  // shared by "Open" and "Open text"
  FileDialog m_saveDialog;
  bool m_linesUnwrapped = false;
  BoxEncoding* m_encoding;  // of the box's text, which a save keeps
};

}  // namespace velnor
