#include "ui/safe_text_edit.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

std::optional<QString> PastableText(const QMimeData* source, qsizetype maxLength) {
  if (source == nullptr) return std::nullopt;
  // The X clipboard offers no formats at all when nobody owns the selection:
  // the case the toolkit's own paste does not survive.
  if (source->formats().isEmpty() || !source->hasText()) return std::nullopt;
  // The text is read once: from another program it is fetched anew on every
  // read, and its owner may have gone in between (then it comes back empty).
  QString text = source->text();
  if (text.isEmpty() || text.size() > maxLength) return std::nullopt;
  return text;
}

void SafeTextEdit::paintEvent(QPaintEvent* event) {
  const QRegion region = event->region();
  if (region.rectCount() > kMaxPaintParts) {
    QPlainTextEdit::paintEvent(event);
    return;
  }
  // While the box shows nothing but its lines (no cursor, selection or
  // placeholder), each line with pixels in the region is drawn once, clipped
  // to the region. The base paints every line that meets the bounding
  // rectangle of the region, and every line whose edge touches it: a changed
  // line's update, a pixel larger on each side, draws its two neighbours too.
  if (hasFocus() || textCursor().hasSelection() || !extraSelections().isEmpty() || document()->isEmpty()) {
    for (const QRect& part : region) {
      QPaintEvent partEvent(part);
      QPlainTextEdit::paintEvent(&partEvent);
    }
    return;
  }
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  painter.setClipRegion(region);
  QPointF offset = contentOffset();
  const int width = viewport()->width();
  for (QTextBlock line = firstVisibleBlock(); line.isValid() && offset.y() < region.boundingRect().bottom() + 1;
       line = line.next()) {
    const QRectF box = blockBoundingRect(line).translated(offset);
    // The line's rows: offset.y() up to, not including, box.bottom().
    const int top = static_cast<int>(std::floor(box.top()));
    const int bottom = static_cast<int>(std::ceil(box.bottom()));
    if (line.isVisible() && region.intersects(QRect(0, top, width, bottom - top))) {
      line.layout()->draw(&painter, offset, {}, region.boundingRect());
    }
    offset.ry() += box.height();
  }
}

void SafeTextEdit::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->scenePosition(),
                        event->globalPosition(), Qt::LeftButton, Qt::NoButton, event->modifiers());
    mouseReleaseEvent(&release);
    return;
  }
  QPlainTextEdit::mouseMoveEvent(event);
}

bool SafeTextEdit::canInsertFromMimeData(const QMimeData* source) const {
  return !isReadOnly() && PastableText(source).has_value();
}

void SafeTextEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  const std::optional<QString> text = PastableText(source);
  if (!text) return;
  // As plain text, replacing the selection, as one step of undo.
  textCursor().insertText(*text);
  ensureCursorVisible();
}

namespace {

// Qt's plain-text layout looks for the end of a change in the document as
// it is after the change: when more characters went than stay after them in
// the line, it takes the edit for a change of several lines, lays out every
// line below again and repaints the whole box. An edit that leaves the
// number of lines as it was and whose new text lies within one line is a
// change of that line alone, and is reported to it as such.
class LineEditLayout : public QPlainTextDocumentLayout {
 public:
  explicit LineEditLayout(QTextDocument* document)
      : QPlainTextDocumentLayout(document), m_lines(document->blockCount()) {}

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override {
    const QTextDocument* doc = document();
    const int lines = doc->blockCount();
    // The same number of lines, and no line break in the new text (the
    // character after it is still on the first line): none went either.
    if (lines == m_lines && charsRemoved > 0 && doc->findBlock(from) == doc->findBlock(from + charsAdded)) {
      // The base takes from + removed + added - 1 as the change's end.
      charsRemoved = charsAdded == 0 ? 1 : 0;
    }
    m_lines = lines;
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
  }

 private:
  int m_lines;
};

// Replaces `old`, the line at `position`, by `line`: only the part between
// what both begin and end with, in one edit.
void ReplaceLine(QTextCursor& edit, int position, QStringView old, QStringView line) {
  qsizetype prefix = 0;
  while (prefix < old.size() && prefix < line.size() && old[prefix] == line[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < old.size() - prefix && suffix < line.size() - prefix &&
         old[old.size() - 1 - suffix] == line[line.size() - 1 - suffix]) {
    ++suffix;
  }
  const int start = position + static_cast<int>(prefix);
  edit.setPosition(start);
  edit.setPosition(start + static_cast<int>(old.size() - prefix - suffix), QTextCursor::KeepAnchor);
  edit.insertText(line.mid(prefix, line.size() - prefix - suffix).toString());
}

// Whether the document's raw text (lines ended by paragraph separators) is
// `text` (lines ended by '\n').
bool SameLines(const QString& raw, const QString& text) {
  if (raw.size() != text.size()) return false;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != text[i] && !(raw[i] == QChar::ParagraphSeparator && text[i] == u'\n')) return false;
  }
  return true;
}

// Sets the lines of `box`, whose raw text is `raw`, to those of `text`,
// editing only the lines that differ when the count matches; leaves no
// history. The lines are compared in place, as views of the two texts.
void EditChangedLines(SafeTextEdit& box, const QString& raw, const QString& text) {
  QTextDocument* document = box.document();
  const qsizetype lines = text.count(u'\n') + 1;
  if (document->blockCount() != lines || raw.count(QChar::ParagraphSeparator) + 1 != lines) {
    box.setPlainText(text);
    return;
  }
  // Edits that cannot be undone, like setPlainText's: disabling undo drops
  // the history.
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  QTextCursor edit(document);
  qsizetype oldAt = 0;
  qsizetype newAt = 0;
  int position = 0;  // of the line in the document as edited so far
  for (qsizetype i = 0; i < lines; ++i) {
    qsizetype oldEnd = raw.indexOf(QChar::ParagraphSeparator, oldAt);
    if (oldEnd < 0) oldEnd = raw.size();
    qsizetype newEnd = text.indexOf(u'\n', newAt);
    if (newEnd < 0) newEnd = text.size();
    const QStringView old = QStringView(raw).mid(oldAt, oldEnd - oldAt);
    const QStringView line = QStringView(text).mid(newAt, newEnd - newAt);
    // One edit per line, not one block around all of them: each edit lays
    // out only its own line again.
    if (old != line) ReplaceLine(edit, position, old, line);
    position += static_cast<int>(line.size()) + 1;
    oldAt = oldEnd + 1;
    newAt = newEnd + 1;
  }
  document->setUndoRedoEnabled(undo);
}

}  // namespace

SafeTextEdit::SafeTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  auto* lines = new QTextDocument(this);
  lines->setDocumentLayout(new LineEditLayout(lines));
  lines->setDefaultFont(font());
  setDocument(lines);
}

SafeTextEdit::SafeTextEdit(const QString& text, QWidget* parent) : SafeTextEdit(parent) { setPlainText(text); }

void ReplaceChangedLines(SafeTextEdit& box, const QString& text) {
  QTextDocument* document = box.document();
  // An update that changes nothing costs one comparison. With any history
  // left the lines are gone through, which clears it.
  const QString raw = document->toRawText();
  if (document->isUndoAvailable() || document->isRedoAvailable() || !SameLines(raw, text)) {
    EditChangedLines(box, raw, text);
  }
  // A line layout keeps its shaped glyphs only when asked to; otherwise
  // every paint shapes every line again, changed or not.
  for (QTextBlock line = document->firstBlock(); line.isValid(); line = line.next()) {
    if (QTextLayout* layout = line.layout()) layout->setCacheEnabled(true);
  }
  document->setModified(false);
  // Setting the cursor repaints where it was and where it goes: only when it
  // moves.
  const QTextCursor cursor = box.textCursor();
  if (cursor.position() != 0 || cursor.hasSelection()) {
    box.setTextCursor(QTextCursor(document));
  } else {
    box.ensureCursorVisible();
  }
}
