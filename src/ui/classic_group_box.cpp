#include "ui/classic_group_box.h"

#include <QImage>
#include <QPainter>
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

}  // namespace

QRect ClassicGroupBox::CaptionRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int textWidth = metrics.horizontalAdvance(title(), Qt::TextShowMnemonic);
  return {kCaptionIndent - kCaptionGap, 0, textWidth + 2 * kCaptionGap, metrics.height()};
}

int ClassicGroupBox::FrameTop() const { return fontMetrics().height() / 2; }

void ClassicGroupBox::paintEvent(QPaintEvent*) {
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
  frame.rect = rect().adjusted(0, FrameTop() - StyleFrameOffset(*style(), frame), 0, 0);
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
