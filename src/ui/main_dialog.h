#pragma once

#include <QDialog>
#include <QIcon>
#include <QMargins>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <unordered_map>

#include "dialog/dialog_template.h"
#include "dialog/dialog_view.h"
#include "dialog/main_dialog.h"
#include "ui/dialog_builder.h"

class CPeakListWnd;
class CRegionReportWnd;
class QMenu;
class QSlider;
class SafeTextEdit;
class GraphFrame;

// The main window on Qt: one fixed-size dialog built from the main dialog
// template, and the Qt view of the dialog layer's MainDialog, which decides
// everything it does. This class turns the widgets' signals and events into
// the layer's calls and carries out what the layer asks of a view.
class CTavrindataprocessorDlg : public QDialog, private tavrin::DialogView {
 public:
  CTavrindataprocessorDlg();
  ~CTavrindataprocessorDlg() override;

  // Runs the window modally: IDOK, IDCANCEL or -1 (Exit).
  int DoModal() { return exec(); }

  // The window's behaviour.
  tavrin::MainDialog& Dialog() { return m_dialog; }

  // The window menu's commands, as the platform numbers them.
  static constexpr unsigned SC_MINIMIZE = 0xF020;
  static constexpr unsigned SC_CLOSE = 0xF060;

  // Seams for tests: the file dialogs (a path, or nothing when cancelled)
  // and the message box. Unset, the real ones.
  using FileDialogFn = std::function<std::optional<QString>()>;
  using SaveDialogFn = std::function<std::optional<QString>(const QString& proposed)>;
  using MessageBoxFn = std::function<void(const QString& text)>;
  void SetFileDialog(FileDialogFn fileDialog) { m_fileDialog = std::move(fileDialog); }
  void SetSaveDialog(SaveDialogFn saveDialog) { m_saveDialog = std::move(saveDialog); }
  void SetMessageBox(MessageBoxFn messageBox) { m_messageBox = std::move(messageBox); }

  // The window menu: the platform's items, then what the dialog adds.
  QMenu* SystemMenu() const { return m_systemMenu; }
  // The Region Report window, once it was first shown; nullptr before.
  QDialog* ReportWindow() const;
  // The Peak List window, once it was first shown; nullptr before.
  CPeakListWnd* PeakListWindow() const { return m_peakListWindow; }

  // Enter and Esc, the close box: the dialog's IDOK and IDCANCEL.
  void accept() override;
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // tavrin::DialogView
  void SetText(int id, std::u16string_view text) override;
  void RewriteText(int id, std::u16string_view text) override;
  bool IsChecked(int id) const override;
  void SetCheck(int id, bool checked) override;
  void SetUpSlider(int id, const tavrin::SliderSetup& setup) override;
  std::int32_t SliderPosition(int id) const override;
  void SetSliderPosition(int id, std::int32_t position) override;
  void AppendSystemMenuItem(unsigned command, std::u16string_view text) override;
  void ShowMessage(std::u16string_view text) override;
  std::optional<std::u16string> AskPathToOpen(const tavrin::FileFilters& filters) override;
  std::optional<std::u16string> AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) override;
  void RunAboutBox() override;
  int RunModalBox(tavrin::ModalBox& box) override;
  void EndDialog(int result) override;
  tavrin::DeviceSize GraphDeviceSize() const override;
  void ShowPicture(const tavrin::Canvas& picture) override;
  void ShowColumns(const std::int32_t* x, int count) override;
  void ShowReportWindow(bool shown) override;
  void ShowPointerTip(std::u16string_view text) override;
  bool IsReportWindowShown() const override;
  void ShowPeakListWindow(bool shown) override;
  bool IsPeakListWindowShown() const override;
  void SetPeakList(const tavrin::PeakListTable& table) override;
  void SelectPeakRow(int row) override;
  std::vector<int> SelectedPeakRows() const override;
  void EnablePeakListControl(int id, bool enabled) override;
  void PutPictureOnClipboard(const tavrin::Canvas& picture) override;
  void PutTextOnClipboard(std::u16string_view text) override;

  // Connects each control's signal to the dialog's message map.
  void ConnectControls(const std::vector<BuiltControl>& controls);
  void FillGraphMenu();
  // A window-menu command: the dialog's, or the platform's when the dialog
  // leaves it.
  void OnSysCommand(unsigned code);
  // Only a focused push button shows the default-button frame: the window
  // has no default button of its own.
  void OnFocusChanged(QWidget* now);
  // Centres the window, frame included, on its screen's free area.
  void CentreOnScreen();
  void CheckFrame();
  // The Menu key and Shift+F10, from any control: the graph's menu, at the
  // pointer while it rests on the graph, else at the graph's top left corner.
  void OpenGraphMenuFromKeyboard();
  QWidget* Widget(int id) const;

  QIcon m_icon;
  // Every control with an identifier, and how it was made.
  struct Bound {
    tavrin::ControlKind kind;
    QWidget* widget;
  };
  std::unordered_map<int, Bound> m_controls;
  QSlider* m_cursorA = nullptr;
  QSlider* m_cursorB = nullptr;
  GraphFrame* m_graphFrame = nullptr;
  CRegionReportWnd* m_reportWindow = nullptr;  // a child: goes with this window
  CPeakListWnd* m_peakListWindow = nullptr;    // the same

  QMenu* m_systemMenu = nullptr;
  // Where the pointer tip was last placed, on the screen.
  QPoint m_tipAt;
  // Where the window was last centred, and with which frame.
  QPoint m_centredAt;
  QMargins m_centredFrame;
  QTimer m_frameWatch;
  QMetaObject::Connection m_focusWatch;
  int m_frameChecks = 0;
  FileDialogFn m_fileDialog;
  SaveDialogFn m_saveDialog;
  MessageBoxFn m_messageBox;

  tavrin::MainDialog m_dialog{*this};
};
