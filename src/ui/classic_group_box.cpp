#include "ui/classic_group_box.h"

#include <tuple>

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace {

// The caption starts this far in from the frame's left edge, with this much
// clear line on either side of its text.
constexpr int kCaptionIndent = 8;
constexpr int kCaptionGap = 2;

// How far below the top of its rectangle the style draws a group frame's top
// line (some styles leave room there for a caption above the frame): found
// by drawing one where it can be looked at.
int StyleFrameOffset(const QStyle& style, const QStyleOptionFrame& frame) {
  QImage probe(32, 96, QImage::Format_ARGB32_Premultiplied);
  probe.fill(Qt::transparent);
  QStyleOptionFrame option = frame;
  option.rect = probe.rect();
  {
    QPainter painter(&probe);
    style.drawPrimitive(QStyle::PE_FrameGroupBox, &option, &painter, nullptr);
  }
  for (int y = 0; y < probe.height(); ++y) {
    for (int x = 0; x < probe.width(); ++x) {
      if (qAlpha(probe.pixel(x, y)) != 0) return y;
    }
  }
  return 0;
}

// The probe draws a whole frame; the groups of a window share their style
// and font, so the last answer nearly always serves.
int CachedStyleFrameOffset(const QStyle& style, const QStyleOptionFrame& frame) {
  using Key = std::tuple<const QStyle*, const char*, int, int, int, int>;
  static Key last{};
  static int offset = 0;
  // The class name guards against a new style at a freed one's address.
  const Key key{&style, style.metaObject()->className(), frame.fontMetrics.height(), static_cast<int>(frame.features),
                frame.lineWidth, frame.midLineWidth};
  if (key != last) {
    offset = StyleFrameOffset(style, frame);
    last = key;
  }
  return offset;
}

}  // namespace

QString PixmapCacheKeyForFile(const QString& path) {
  const QFileInfo info(path);
  // Each number as the hex digits of its bytes in memory, low nibble first.
  const auto hex = [](auto value) {
    static const char digits[] = "0123456789abcdef";
    QString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) {
      text += QLatin1Char(digits[bytes[i] & 0xF]);
      text += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return text;
  };
  const auto seconds = static_cast<quint32>(info.lastModified().toSecsSinceEpoch());
  const auto size = static_cast<quint64>(info.size());
  const quint32 pixmapType = 0;  // a pixmap, not a bitmap
  return QStringLiteral("qt_pixmap") + info.absoluteFilePath() + hex(seconds) + hex(size) + hex(pixmapType);
}

bool PrimeStyleFramePixmap() {
  const QString path = QString::fromLatin1(kFusionGroupFramePicture);
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  const QImage image = reader.read();
  return !image.isNull() && QPixmapCache::insert(PixmapCacheKeyForFile(path), QPixmap::fromImage(image));
}

QRect ClassicGroupBox::CaptionRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int textWidth = metrics.horizontalAdvance(title(), Qt::TextShowMnemonic);
  return {kCaptionIndent - kCaptionGap, 0, textWidth + 2 * kCaptionGap, metrics.height()};
}

int ClassicGroupBox::FrameTop() const { return fontMetrics().height() / 2; }

void ClassicGroupBox::paintEvent(QPaintEvent*) {
  static bool primed = false;
  if (!primed && style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
    primed = true;
    PrimeStyleFramePixmap();
  }
  QStylePainter painter(this);
  QStyleOptionGroupBox box;
  initStyleOption(&box);

  // The style's own frame, its top line moved down to the caption's middle
  // and left out where the caption stands.
  QStyleOptionFrame frame;
  frame.QStyleOption::operator=(box);
  frame.features = box.features;
  frame.lineWidth = box.lineWidth;
  frame.midLineWidth = box.midLineWidth;
  frame.rect = rect().adjusted(0, FrameTop() - CachedStyleFrameOffset(*style(), frame), 0, 0);
  const QRect caption = CaptionRect();
  painter.save();
  painter.setClipRegion(QRegion(rect()).subtracted(caption));
  style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, nullptr);
  painter.restore();

  if (!caption.isNull()) {
    painter.drawItemText(caption.adjusted(kCaptionGap, 0, -kCaptionGap, 0), Qt::AlignLeft | Qt::TextShowMnemonic,
                         palette(), isEnabled(), title(), QPalette::WindowText);
  }
}
