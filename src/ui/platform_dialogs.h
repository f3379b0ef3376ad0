#pragma once

#include <QString>
#include <optional>

#include "dialog/dialog_template.h"

class QWidget;

// The platform dialogs the window needs, kept apart so that tests can
// put their own in their place.

// Asks for a file to read, offering the filters, the first in force; the
// patterns match in any letter case, and "*.*" lists every name. A typed
// name of a file that does not exist is returned as it is. Nothing when
// cancelled.
std::optional<QString> AskForFileToOpen(QWidget* owner, const tavrin::FileFilters& filters);

// Asks where to write a file of the filter's kind, proposing `proposed` (its
// folder and name). A name typed without an extension gets the filter's.
// Nothing when cancelled.
std::optional<QString> AskForFileToSave(QWidget* owner, const tavrin::FileFilter& filter, const QString& proposed);

// A modal box with the text, one OK button, the warning icon and the
// application's name as caption.
void ShowMessageBox(QWidget* owner, const QString& text);
