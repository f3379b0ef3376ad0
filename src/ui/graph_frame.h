#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QMenu;

// The graph's frame: a thin black outline until it is given a picture, then
// exactly that picture, covering the outline too. Both are drawn in the
// display's own pixels: one picture pixel is one device pixel at any density.
// Its context menu copies the picture to the clipboard or saves it as a PNG
// file, pixel for pixel, or copies the region report of what it shows.
class GraphFrame : public QWidget {
 public:
  explicit GraphFrame(QWidget* parent);

  // The device pixels the frame covers in its window, which is the size its
  // picture must have.
  QSize DevicePictureSize() const;

  // Shows the picture, whole, at the next paint.
  void SetPicture(QImage picture);
  // The picture's pixels (RGB32, rows of exactly its width), to change in
  // place; a copy of the picture taken earlier keeps its own pixels. Each
  // changed column is then named through ColumnChanged.
  QRgb* PicturePixels() { return reinterpret_cast<QRgb*>(m_picture.bits()); }
  // Repaints one column of the picture at the next paint.
  void ColumnChanged(int x);
  const QImage& Picture() const { return m_picture; }

  // The spectrum file the picture belongs to: "Save Graph As..." proposes
  // its name followed by ".png", beside it.
  void SetSpectrumFile(QString path) { m_spectrumFile = std::move(path); }

  // Seams for tests: the save dialog (the proposed path in; the chosen path,
  // or nothing when cancelled, out) and the message box. By default the real ones.
  using SaveDialogFn = std::function<std::optional<QString>(const QString& proposed)>;
  using MessageBoxFn = std::function<void(const QString& text)>;
  void SetSaveDialog(SaveDialogFn saveDialog) { m_saveDialog = std::move(saveDialog); }
  void SetMessageBox(MessageBoxFn messageBox) { m_messageBox = std::move(messageBox); }
  // The text "Copy Region Report" puts on the clipboard for the spectrum
  // file shown, made by the window, which knows the cursors.
  using RegionReportFn = std::function<QString(const QString& spectrumFile)>;
  void SetRegionReport(RegionReportFn regionReport) { m_regionReport = std::move(regionReport); }

  // "&Copy Graph", "&Save Graph As..." and "Copy Region &Report", greyed
  // while there is no picture.
  QMenu* ContextMenu() const { return m_menu; }

  void OnCopyGraph();
  void OnSaveGraphAs();
  void OnCopyRegionReport();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QImage m_picture;
  QString m_spectrumFile;
  QMenu* m_menu = nullptr;
  QAction* m_copy = nullptr;
  QAction* m_save = nullptr;
  QAction* m_copyReport = nullptr;
  SaveDialogFn m_saveDialog;
  MessageBoxFn m_messageBox;
  RegionReportFn m_regionReport;
};

// Writes the picture's pixels, unchanged, as a PNG file. The file appears
// only when complete: on failure an existing file of that name is kept, and
// `cause` says why.
bool SavePicture(const QImage& picture, const QString& path, QString& cause);
