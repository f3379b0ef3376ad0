#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <string_view>
#include <vector>

#include "dialog/dialog_template.h"

class QDialog;
class QIcon;
class QWidget;

// Pixels per dialog unit come from the dialog font: a horizontal unit is a
// quarter of the average letter width, a vertical unit an eighth of the height.
struct DialogUnits {
  int baseX;
  int baseY;

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
};

// The font every dialog of the program is laid out in.
QFont DialogFont();
DialogUnits DialogUnitsFor(const QFont& font);

// The window flags of a dialog of the template: title bar, window menu,
// close button, and the minimise button where the template has one.
Qt::WindowFlags DialogWindowFlags(const tavrin::DialogTemplate& dialogTemplate);

struct BuiltControl {
  const tavrin::ControlTemplate* control;
  QWidget* widget;
};

// Creates the template's controls as children of `dialog`, in template
// order, and gives the dialog its caption and fixed client size. Each control
// carries its identifier (property "controlId", object name "control<id>").
// Returns the controls in template order.
std::vector<BuiltControl> BuildDialog(QDialog& dialog, const tavrin::DialogTemplate& dialogTemplate,
                                      const QIcon& icon);

// A text of the dialogs (a template's, or the dialog layer's) as Qt's.
inline QString FromView(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The control with the identifier, or nullptr.
QWidget* FindControl(const QWidget& dialog, int id);

// The control with the identifier as the widget class it was made as, or
// nullptr when there is none of that class.
template <typename Widget>
Widget* Control(const QWidget& dialog, int id) {
  return dynamic_cast<Widget*>(FindControl(dialog, id));
}
