#include "ui/report_view.h"

#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPaintEvent>
#include <QPainter>
#include <QStringView>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Where a text box puts its text: this far inside its frame.
constexpr qreal kMargin = 4;
// A glyph's ink may reach a little past its advance on either side.
constexpr qreal kInkPad = 2;

}  // namespace

ReportView::ReportView(QWidget* parent)
    : QFrame(parent), m_font(QRawFont::fromFont(font())), m_ascent(QFontMetricsF(font()).ascent()) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

QString ReportView::Text() const { return m_text; }

void ReportView::SetTabStop(int pixels) {
  m_tabStop = std::max(1, pixels);
  RelayOutAll();
}

// Inside the frame, a pixel clear of it: at a fractional density the
// frame's line reaches into its contents' edge, and a band that ends short
// of it repaints no part of the frame.
QRect ReportView::TextArea() const { return contentsRect().adjusted(1, 1, -1, -1); }

QPointF ReportView::Origin() const { return QPointF(contentsRect().topLeft()) + QPointF(kMargin, kMargin); }

void ReportView::Place(Line& line, std::size_t from) const {
  // A tab goes to the next stop past the end of the cell before it.
  const auto nextStop = [this](const Cell& before) {
    return (std::floor((before.x + before.width) / m_tabStop) + 1) * m_tabStop;
  };
  qreal x = from > 0 ? nextStop(line[from - 1]) : 0;
  for (std::size_t i = from; i < line.size(); ++i) {
    Cell& cell = line[i];
    LayOut(cell);
    cell.x = x;
    x = nextStop(cell);
  }
}

void ReportView::LayOut(Cell& cell) const {
  QList<quint32> indexes = m_font.glyphIndexesForString(cell.text);
  cell.shaped = std::any_of(cell.text.begin(), cell.text.end(), [](QChar c) { return c.unicode() >= 0x2b0; }) ||
                std::find(indexes.begin(), indexes.end(), 0u) != indexes.end();
  if (cell.shaped) {
    cell.laidOut.setText(cell.text);
    cell.laidOut.prepare(QTransform(), font());
    cell.width = cell.laidOut.size().width();
    const QRectF ink = QFontMetricsF(font()).boundingRect(cell.text);
    cell.inkTop = m_ascent + ink.top();
    cell.inkBottom = m_ascent + ink.bottom();
    return;
  }
  const QList<QPointF> advances = m_font.advancesForGlyphIndexes(indexes, QRawFont::KernedAdvances);
  QList<QPointF> places;
  places.reserve(advances.size());
  QPointF at(0, m_ascent);  // the baseline, where the text engine puts it
  cell.inkTop = cell.inkBottom = m_ascent;
  for (qsizetype i = 0; i < advances.size(); ++i) {
    places.push_back(at);
    const QRectF ink = m_font.boundingRect(indexes[i]).translated(at);
    cell.inkTop = std::min(cell.inkTop, ink.top());
    cell.inkBottom = std::max(cell.inkBottom, ink.bottom());
    at += advances[i];
  }
  cell.glyphs.setRawFont(m_font);
  cell.glyphs.setGlyphIndexes(indexes);
  cell.glyphs.setPositions(places);
  cell.width = at.x();
}

std::pair<qreal, qreal> ReportView::Rows(const Line& line) const {
  std::pair<qreal, qreal> rows(0, fontMetrics().lineSpacing());
  for (const Cell& cell : line) {
    rows.first = std::min(rows.first, cell.inkTop);
    rows.second = std::max(rows.second, cell.inkBottom);
  }
  return rows;
}

QRect ReportView::Band(std::size_t line, qreal x, qreal end, std::pair<qreal, qreal> rows) const {
  const QPointF origin = Origin();
  const qreal top = origin.y() + static_cast<qreal>(line) * fontMetrics().lineSpacing();
  const int left = static_cast<int>(std::floor(origin.x() + x - kInkPad));
  const int right = std::min(TextArea().right() + 1, static_cast<int>(std::ceil(origin.x() + end + kInkPad)));
  const int from = static_cast<int>(std::floor(top + rows.first));
  const int to = static_cast<int>(std::ceil(top + rows.second));
  return QRect(left, from, right - left, to - from);
}

namespace {

// Where two laid-out texts at the same place first differ, from their left:
// the glyphs before it are the same glyphs at the same places.
qreal FirstDifference(const QString& oldText, const QGlyphRun& oldGlyphs, qreal oldWidth, const QString& newText,
                      const QGlyphRun& newGlyphs, qreal newWidth) {
  qsizetype same = 0;
  while (same < oldText.size() && same < newText.size() && oldText[same] == newText[same]) ++same;
  const auto at = [same](const QGlyphRun& glyphs, qreal width) {
    const QList<QPointF> places = glyphs.positions();
    return same < places.size() ? places[same].x() : width;
  };
  return std::min(at(oldGlyphs, oldWidth), at(newGlyphs, newWidth));
}

}  // namespace

void ReportView::SetText(const QString& text) {
  if (text == m_text) return;
  const QString previous = std::exchange(m_text, text);
  const QList<QStringView> rows = QStringView(m_text).split(u'\n');
  if (static_cast<std::size_t>(rows.size()) != m_lines.size()) {
    m_lines.assign(static_cast<std::size_t>(rows.size()), {});
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
      for (QStringView part : rows[static_cast<qsizetype>(i)].split(u'\t')) {
        m_lines[i].emplace_back();
        m_lines[i].back().text = part.toString();
      }
    }
    RelayOutAll();
    return;
  }
  const QList<QStringView> was = QStringView(previous).split(u'\n');
  const auto endOf = [](const Line& cells) { return cells.empty() ? 0 : cells.back().x + cells.back().width; };
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const QStringView row = rows[static_cast<qsizetype>(i)];
    if (row == was[static_cast<qsizetype>(i)]) continue;
    Line& line = m_lines[i];
    const QList<QStringView> parts = row.split(u'\t');
    const std::size_t count = static_cast<std::size_t>(parts.size());
    std::size_t first = 0;
    while (first < line.size() && first < count && line[first].text == parts[static_cast<qsizetype>(first)]) ++first;
    // The cells before the first change keep their glyphs and places.
    const qreal oldEnd = endOf(line);
    const std::pair<qreal, qreal> before = Rows(line);
    std::optional<Cell> old;
    if (first < line.size()) old = std::move(line[first]);
    line.resize(first);
    for (std::size_t c = first; c < count; ++c) {
      line.emplace_back();
      line.back().text = parts[static_cast<qsizetype>(c)].toString();
    }
    Place(line, first);
    qreal from = first < line.size() ? line[first].x : (old ? old->x : oldEnd);
    if (old && first < line.size() && !old->shaped && !line[first].shaped) {
      from +=
          FirstDifference(old->text, old->glyphs, old->width, line[first].text, line[first].glyphs, line[first].width);
    }
    const std::pair<qreal, qreal> after = Rows(line);
    // To the end of the longer of the old and the new line: past it, both
    // are background.
    update(Band(i, from, std::max(oldEnd, endOf(line)),
                {std::min(before.first, after.first), std::max(before.second, after.second)}));
  }
}

void ReportView::RelayOutAll() {
  m_font = QRawFont::fromFont(font());
  m_ascent = QFontMetricsF(font()).ascent();
  for (Line& line : m_lines) Place(line, 0);
  update();
}

void ReportView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect text = TextArea();
  if (!text.contains(event->rect())) drawFrame(&painter);
  painter.setClipRect(text, Qt::IntersectClip);
  painter.setPen(palette().color(QPalette::Text));
  painter.setFont(font());
  const QPointF origin = Origin();
  const int pitch = fontMetrics().lineSpacing();
  const QRegion& region = event->region();
  const QRect bounds = region.boundingRect();
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const qreal top = origin.y() + static_cast<qreal>(i) * pitch;
    const std::pair<qreal, qreal> rows = Rows(m_lines[i]);
    if (top + rows.first > bounds.bottom() + 1 || top + rows.second < bounds.top()) continue;
    // The part of the line to draw: a step's band leaves out the glyphs
    // before the first one that changed.
    const int firstRow = static_cast<int>(std::floor(top + rows.first));
    const int rowCount = static_cast<int>(std::ceil(top + rows.second)) - firstRow + 1;
    const QRect part = region.intersected(QRect(text.left(), firstRow, text.width(), rowCount)).boundingRect();
    if (part.isEmpty()) continue;
    const qreal left = part.left() - origin.x() - kInkPad;
    const qreal right = part.right() + 1 - origin.x() + kInkPad;
    for (const Cell& cell : m_lines[i]) {
      if (cell.x + cell.width < left || cell.x > right) continue;
      const QPointF at(origin.x() + cell.x, top);
      if (cell.shaped) {
        painter.drawStaticText(at, cell.laidOut);
        continue;
      }
      const QList<QPointF> places = cell.glyphs.positions();
      const qsizetype count = places.size();
      qsizetype from = 0;
      while (from < count && cell.x + (from + 1 < count ? places[from + 1].x() : cell.width) < left) ++from;
      qsizetype to = count;
      while (to > from && cell.x + places[to - 1].x() > right) --to;
      if (from == 0 && to == count) {
        painter.drawGlyphRun(at, cell.glyphs);
      } else if (from < to) {
        QGlyphRun some;
        some.setRawFont(m_font);
        some.setGlyphIndexes(cell.glyphs.glyphIndexes().mid(from, to - from));
        some.setPositions(places.mid(from, to - from));
        painter.drawGlyphRun(at, some);
      }
    }
  }
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(m_text);
    return;
  }
  QFrame::keyPressEvent(event);
}

void ReportView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) RelayOutAll();
  QFrame::changeEvent(event);
}
