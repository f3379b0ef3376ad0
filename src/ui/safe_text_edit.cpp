#include "ui/safe_text_edit.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QRegion>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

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
  // The base paints every line that meets the bounding rectangle of the
  // region: two changed lines far apart would repaint all between them.
  // Each part of the region is painted on its own instead.
  const QRegion region = event->region();
  if (region.rectCount() <= 1 || region.rectCount() > kMaxPaintParts) {
    QPlainTextEdit::paintEvent(event);
    return;
  }
  for (const QRect& part : region) {
    QPaintEvent partEvent(part);
    QPlainTextEdit::paintEvent(&partEvent);
  }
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

// Replaces the text of `block` by `line` in edits that the plain text layout
// sees as changes of this one line. It lays out and repaints a single line
// only when the characters removed are at most one more than those left
// after the edit in the line; any larger edit makes it lay out the lines
// below too and repaint the whole box. So the differing middle is replaced
// when that allows, else the new middle goes in after the old one, which is
// then removed in pieces that each keep the rule.
void ReplaceLine(QTextCursor& edit, const QTextBlock& block, const QString& line) {
  const QString old = block.text();
  qsizetype prefix = 0;
  while (prefix < old.size() && prefix < line.size() && old[prefix] == line[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < old.size() - prefix && suffix < line.size() - prefix &&
         old[old.size() - 1 - suffix] == line[line.size() - 1 - suffix]) {
    ++suffix;
  }
  const int start = block.position() + static_cast<int>(prefix);
  int removed = static_cast<int>(old.size() - prefix - suffix);
  const QString added = line.mid(prefix, line.size() - prefix - suffix);
  const int after = static_cast<int>(suffix);
  if (removed <= after + 1) {
    edit.setPosition(start);
    edit.setPosition(start + removed, QTextCursor::KeepAnchor);
    edit.insertText(added);
    return;
  }
  edit.setPosition(start + removed);
  edit.insertText(added);
  while (removed > 0) {
    const int piece = std::min(removed, (removed + static_cast<int>(added.size()) + after + 1) / 2);
    edit.setPosition(start);
    edit.setPosition(start + piece, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    removed -= piece;
  }
}

}  // namespace

void ReplaceChangedLines(QPlainTextEdit& box, const QString& text) {
  QTextDocument* document = box.document();
  const QStringList lines = text.split(u'\n');
  if (document->blockCount() != lines.size()) {
    box.setPlainText(text);
  } else {
    // Edits that cannot be undone, like setPlainText's: disabling undo drops
    // the history.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor edit(document);
    QTextBlock block = document->firstBlock();
    for (const QString& line : lines) {
      // One edit per line, not one block around all of them: each edit lays
      // out only its own line again.
      if (block.text() != line) ReplaceLine(edit, block, line);
      block = block.next();
    }
    document->setUndoRedoEnabled(undo);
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
