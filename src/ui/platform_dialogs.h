#pragma once

#include <QString>
#include <optional>

class QWidget;

// The platform dialogs the window needs, kept apart so that tests can
// put their own in their place.

// Asks for the spectrum file to open, with the filters "Dat File(*.dat)"
// (any letter case) and "All Files(*.*)" (every name). A typed name of a
// file that does not exist is returned as it is. Nothing when cancelled.
std::optional<QString> AskForSpectrumFile(QWidget* owner);

// Asks where to save a picture, as a PNG file, proposing `proposed` (its
// folder and name). A name typed without an extension gets ".png". Nothing
// when cancelled.
std::optional<QString> AskForPictureFile(QWidget* owner, const QString& proposed);

// A modal box with the text, one OK button, the warning icon and the
// application's name as caption.
void ShowMessageBox(QWidget* owner, const QString& text);
