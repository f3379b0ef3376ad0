#pragma once

#include <QFrame>
#include <QGlyphRun>
#include <QRawFont>
#include <QStaticText>
#include <QString>
#include <utility>
#include <vector>

// A read-only box of report lines, each a row of tab-separated cells that
// start at the next tab stop. It follows a cursor step by step: a changed
// line repaints from its first changed glyph to the end of its text (old or
// new) and nothing else, and every cell keeps its laid-out glyphs, so a
// repaint never shapes text again. A text box does the same work for the
// whole line, edits, layout and all, several times over.
// Ctrl+C copies the whole report; Esc and other keys go on to the window.
class ReportView : public QFrame {
 public:
  explicit ReportView(QWidget* parent = nullptr);

  // Lines separated by '\n'.
  void SetText(const QString& text);
  QString Text() const;
  void SetTabStop(int pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Cell {
    QString text;
    // The glyphs at their places, straight from the font's tables: the
    // report's texts are plain Latin, which needs no shaping. A text with a
    // character the font lacks is laid out by the text engine instead.
    QGlyphRun glyphs;
    QStaticText laidOut;
    bool shaped = false;
    qreal x = 0;  // from the left of the lines
    qreal width = 0;
    // The rows the glyphs' ink covers, from the top of the line: accents
    // reach above it, descenders below.
    qreal inkTop = 0;
    qreal inkBottom = 0;
  };
  using Line = std::vector<Cell>;

  // Lays out `line`'s cells from its cell `from` on: their glyphs and places.
  void Place(Line& line, std::size_t from) const;
  // The rows of a line and of its cells' ink, from the top of the line.
  std::pair<qreal, qreal> Rows(const Line& line) const;
  // The widget's rectangle of `line` from `x` to `end` (from the left of the
  // lines), over `rows`.
  QRect Band(std::size_t line, qreal x, qreal end, std::pair<qreal, qreal> rows) const;
  QRect TextArea() const;
  QPointF Origin() const;
  void RelayOutAll();
  void LayOut(Cell& cell) const;

  QRawFont m_font;
  qreal m_ascent = 0;
  std::vector<Line> m_lines;
  QString m_text;
  int m_tabStop = 80;
};
