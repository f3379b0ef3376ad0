#include "ui/safe_text_edit.h"

#include <QMimeData>
#include <QStringList>
#include <QTextCursor>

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
