#pragma once

#include <QGroupBox>

// Fusion loads the picture of a group's frame through QPixmap, whose reader,
// left to guess the format, loads every image format plugin installed (and
// libjpeg) in the middle of the window's first paint. Read ahead as PNG and
// left in QPixmap's cache under QPixmap's own key for the file, it is found
// there instead. False if it could not be read or cached.
bool PrimeStyleFramePixmap();
// Where that picture is, in the toolkit's resources.
inline constexpr char kFusionGroupFramePicture[] = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
// The key under which QPixmap caches what it loads from the file at path.
QString PixmapCacheKeyForFile(const QString& path);

// A group box in the classic dialog manner: the caption is set into the
// frame's top line, which runs through the caption's vertical middle. The
// template places the controls inside a group for exactly that frame.
class ClassicGroupBox : public QGroupBox {
 public:
  ClassicGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

  // Where the caption sits, in the box's own coordinates.
  QRect CaptionRect() const;
  // The y of the frame's top line.
  int FrameTop() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
