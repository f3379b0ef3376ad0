#include "ui/platform_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>

namespace {

const QString kDatFilter = QStringLiteral("Dat File(*.dat)");
const QString kAllFilter = QStringLiteral("All Files(*.*)");

}  // namespace

std::optional<QString> AskForSpectrumFile(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // Qt's own dialog, the same everywhere
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a missing file is refused later, by the loader
  dialog.setNameFilters({kDatFilter, kAllFilter});
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);  // "*.dat" matches ".DAT" too
  // "*.*" would hide names without a dot; "All Files" means every name.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    if (filter != kAllFilter) return;
    if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> AskForPictureFile(QWidget* owner, const QString& proposed) {
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("PNG Image(*.png)"));
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void ShowMessageBox(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok, owner);
  box.exec();
}
