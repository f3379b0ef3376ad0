/*
 * Drives the open, save and message boxes by their widgets and keys, then checks what they showed
 * and what the calls gave back. Each test hands WhenModalOpens a handler before it makes the call,
 * because the call does not return until the box is closed. The handler copies what it sees into
 * the test's locals and closes the box with Return or Escape; most checks follow once the call is
 * back. File dialog parts are found by the object names inside Qt's own dialog, so a native system
 * dialog would not answer these lookups.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <set>

#include "test_support.h"
#include "ui/platform_dialogs.h"
#include "ui_test_support.h"

using tavrin::PictureFileFilter;
using tavrin::SpectrumFileFilters;

namespace {

// Reads the rows under the view's root index, which is the folder on show. A set makes the
// comparison independent of the sort order, and a missing list or model gives an empty set, so a
// caller can go on polling.
std::set<std::string> Listed(QWidget* dialog) {
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  std::set<std::string> names;
  if (view == nullptr || view->model() == nullptr) return names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    names.insert(view->model()->index(row, 0, root).data().toString().toStdString());
  }
  return names;
}

}  // namespace

TEST(FileDialog, FiltersListDatInAnyCaseThenEveryNameAndATypedNameComesBack) {
  TempDir dir;
  for (const char* name : {"a.dat", "B.DAT", "c.Dat", "d.txt", "noext"}) WriteBytes(dir / name, "x");

  std::set<std::string> datListed, allListed;
  QString filterShown;
  WhenModalOpens([&](QWidget* dialog) {
    // The dialog opens where the last one was left; this one looks at the scratch folder.
    qobject_cast<QFileDialog*>(dialog)->setDirectory(QString::fromStdString(dir.Path()));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    filterShown = combo->currentText();
    const std::set<std::string> dat = {"a.dat", "B.DAT", "c.Dat"};
    // Qt fills the folder's list in the background, so the names are polled for; reading once
    // could catch a list still empty or half filled.
    EXPECT_TRUE(WaitFor([&] { return Listed(dialog) == dat; }));
    datListed = Listed(dialog);
    combo->setFocus();
    // Down steps the closed combo box to its next filter. The wait is for 5 because five files
    // were written above, two of them without a .dat ending.
    QTest::keyClick(combo, Qt::Key_Down);  // "All Files(*.*)"
    EXPECT_TRUE(WaitFor([&] { return Listed(dialog).size() == 5; }));
    allListed = Listed(dialog);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // This file was never written: the open dialog must hand back a typed name even when nothing
    // by that name exists.
    name->setText(QStringLiteral("typed-missing.dat"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  const std::optional<QString> chosen = AskForFileToOpen(nullptr, SpectrumFileFilters());

  EXPECT_EQ(filterShown, QStringLiteral("Dat File(*.dat)"));
  EXPECT_EQ(datListed, (std::set<std::string>{"a.dat", "B.DAT", "c.Dat"}));
  EXPECT_EQ(allListed, (std::set<std::string>{"a.dat", "B.DAT", "c.Dat", "d.txt", "noext"}));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->toStdString(), dir / "typed-missing.dat");
}

TEST(FileDialog, CancelGivesNothing) {
  WhenModalOpens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_FALSE(AskForFileToOpen(nullptr, SpectrumFileFilters()).has_value());
}

TEST(FileDialog, PictureDialogProposesTheNameAndAddsPngToATypedName) {
  TempDir dir;
  WriteBytes(dir / "co60.dat", "x");
  const QString proposed = QString::fromStdString(dir / "co60.dat.png");
  struct Seen {
    QString folder, name, filter;
  };
  // Accepts what is proposed, or types `typed` first.
  const auto answer = [](Seen& seen, const QString& typed) {
    // `typed` is captured by value because the handler runs after `answer` has returned; `seen`
    // may be a reference, as it belongs to the test and outlives the dialog.
    WhenModalOpens([&seen, typed](QWidget* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      ASSERT_NE(files, nullptr);
      ASSERT_NE(name, nullptr);
      ASSERT_NE(combo, nullptr);
      // Taken before any typing, so `seen.name` is the name proposed by the caller, not the typed
      // one.
      seen = {files->directory().absolutePath(), name->text(), combo->currentText()};
      if (!typed.isEmpty()) name->setText(typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
  };
  Seen seen;
  // An empty string means Return is pressed on the proposal as it stands; it already ends in .png
  // and must come back without a second one.
  answer(seen, QString());
  std::optional<QString> chosen = AskForFileToSave(nullptr, PictureFileFilter(), proposed);
  EXPECT_EQ(seen.folder.toStdString(), dir.Path());
  EXPECT_EQ(seen.name, QStringLiteral("co60.dat.png"));
  EXPECT_EQ(seen.filter, QStringLiteral("PNG Image(*.png)"));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, proposed);

  // No suffix is typed, so "graph" has to come back as graph.png, in the folder of the proposed
  // file.
  answer(seen, QStringLiteral("graph"));
  chosen = AskForFileToSave(nullptr, PictureFileFilter(), proposed);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->toStdString(), dir / "graph.png");

  // Escape gives no name, even though a proposal was standing in the box.
  WhenModalOpens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_FALSE(AskForFileToSave(nullptr, PictureFileFilter(), proposed).has_value());
}

TEST(MessageBox, WarningWithOneOkAndTheApplicationName) {
  QString title, text;
  bool warning = false;
  int buttons = 0;
  WhenModalOpens([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    warning = box->icon() == QMessageBox::Warning;
    buttons = static_cast<int>(box->buttons().size());
    // Return presses the box's default button, which closes it and lets ShowMessageBox below
    // return.
    QTest::keyClick(box, Qt::Key_Return);
  });
  ShowMessageBox(nullptr, QStringLiteral("Unable to open file!"));
  EXPECT_EQ(title, QStringLiteral("Tavrin data processor"));
  EXPECT_EQ(text, QStringLiteral("Unable to open file!"));
  EXPECT_TRUE(warning);
  EXPECT_EQ(buttons, 1);
}
