#include "ui/platform_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>

#include "ui/dialog_builder.h"

std::optional<QString> AskForFileToOpen(QWidget* owner, const tavrin::FileFilters& filters) {
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // Qt's own dialog, the same everywhere
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a missing file is refused later, by the loader
  // Qt reads each filter's patterns from the parentheses of its description.
  QStringList names;
  QStringList everyName;
  for (std::size_t i = 0; i < filters.count; ++i) {
    names << FromView(filters.items[i].description);
    if (filters.items[i].pattern == u"*.*") everyName << names.back();
  }
  dialog.setNameFilters(names);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);  // "*.dat" matches ".DAT" too
  // To Qt "*.*" would hide names without a dot; it means every name.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, everyName](const QString& filter) {
    if (!everyName.contains(filter)) return;
    if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> AskForFileToSave(QWidget* owner, const tavrin::FileFilter& filter, const QString& proposed) {
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(FromView(filter.description));
  dialog.setDefaultSuffix(FromView(tavrin::Extension(filter)));
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void ShowMessageBox(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok, owner);
  box.exec();
}
