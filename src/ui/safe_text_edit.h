#pragma once

#include <QPlainTextEdit>
#include <optional>

class QMimeData;

// The multi-line box. Every paste and drop (Ctrl+V, Shift+Insert, the middle
// button, the context menu's Paste, dropped text) comes through
// insertFromMimeData, which here inserts only plain text that the clipboard
// or selection really offers. Qt 6.4's own path takes the first of the
// offer's formats without checking that there is one, and crashes when
// nothing owns the X selection (the offer then has no formats at all).
//
// A move that claims the left button while it is up (the scroll-while-
// selecting timer's, after the release went elsewhere) ends the selection
// instead: over a selection it would start a drag that no button ends, and
// the window would take no more keys.
//
// Its document's layout also sees an edit within one line as a change of
// that line alone (see ReplaceChangedLines).
class SafeTextEdit : public QPlainTextEdit {
 public:
  explicit SafeTextEdit(QWidget* parent = nullptr);
  explicit SafeTextEdit(const QString& text, QWidget* parent = nullptr);

  // A longer paste is refused whole: laying out a few hundred thousand
  // characters freezes the window for seconds, and the longest listing the
  // program shows is 1024 lines of at most 18 characters.
  static constexpr qsizetype kMaxPasteLength = 65536;
  // A region of more parts than this is painted as one rectangle: a few
  // separate lines are worth painting apart, a ragged region is not. Each
  // part draws only the lines that have pixels in it.
  static constexpr int kMaxPaintParts = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

// The text a paste of `source` inserts, or nothing: no offer at all, no
// formats (nobody owns the selection), no plain text, an owner that went
// away before handing its text over (empty text), or more than `maxLength`
// characters.
std::optional<QString> PastableText(const QMimeData* source, qsizetype maxLength = SafeTextEdit::kMaxPasteLength);

// Sets the whole text of `box` as setPlainText does (undo history cleared,
// not modified, the cursor at the start, scrolled to it), but when the text
// has as many lines as the box, it replaces only the differing part of each
// line that differs, in one edit, so only those lines are laid out, shaped
// and repainted again.
void ReplaceChangedLines(SafeTextEdit& box, const QString& text);
