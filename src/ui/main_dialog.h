#pragma once

#include <QDialog>
#include <QIcon>
#include <QMargins>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "tavrin/render_graph.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class SafeTextEdit;
class QPushButton;
class QSlider;
class GraphFrame;

// The main window: one fixed-size dialog. Its controls come from the main
// dialog template; the members below are bound to them. Every value shown
// lives only in the controls.
class CTavrindataprocessorDlg : public QDialog {
 public:
  CTavrindataprocessorDlg();
  ~CTavrindataprocessorDlg() override;

  // Runs the window modally: IDOK, IDCANCEL or -1 (Exit).
  int DoModal() { return exec(); }

  // Handlers, reached through the message map.
  void OnSysCommand(unsigned code, long parameter);
  void OnBnClickedAbout();
  void OnBnClickedExit();
  void OnBnClickedOpen();
  void OnGraphOptionClicked();
  void OnCustomDrawCursorA();
  void OnCustomDrawCursorB();

  void DrawGraph();
  // After a cursor moved: rewrites only the columns of the picture that
  // changed, or draws it whole when anything else changed too.
  void MoveGraphCursors();
  void UpdateRegionSummary();
  // The picture's options as the check boxes and sliders stand now.
  tavrin::GraphOptions CurrentGraphOptions() const;

  // The window menu's commands, as the platform numbers them.
  static constexpr unsigned SC_MINIMIZE = 0xF020;
  static constexpr unsigned SC_CLOSE = 0xF060;

  // Seams for tests: the file dialog (a path, or nothing when cancelled) and
  // the message box. By default the real ones.
  using FileDialogFn = std::function<std::optional<QString>()>;
  using MessageBoxFn = std::function<void(const QString& text)>;
  void SetFileDialog(FileDialogFn fileDialog) { m_fileDialog = std::move(fileDialog); }
  void SetMessageBox(MessageBoxFn messageBox) { m_messageBox = std::move(messageBox); }

  // The window menu: the platform's items, then the About item.
  QMenu* SystemMenu() const { return m_systemMenu; }

  void accept() override;  // OnOK
  void reject() override;  // OnCancel

 protected:
  bool OnInitDialog();
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DoDataExchange();
  // Only a focused push button shows the default-button frame: the window
  // has no default button of its own.
  void OnFocusChanged(QWidget* now);
  // Centres the window, frame included, on its screen's free area.
  void CentreOnScreen();
  void CheckFrame();
  // The keyboard's way to a context menu: the focused control's own, or the
  // window menu where the control has none.
  void OpenContextMenuFromKeyboard();
  void ConnectMessageMap();
  // Runs a handler; a file error that leaves it ends the command with a box
  // that names the file and the cause.
  void Dispatch(void (CTavrindataprocessorDlg::*handler)());

  QIcon m_icon;
  QLineEdit* m_filePath = nullptr;
  QCheckBox* m_convertOnOpen = nullptr;
  QCheckBox* m_connectPoints = nullptr;
  QCheckBox* m_showGrid = nullptr;
  QLabel* m_upperEdgeLabel = nullptr;
  QPlainTextEdit* m_rawData = nullptr;
  QCheckBox* m_showLabel = nullptr;
  QLineEdit* m_duration = nullptr;
  GraphFrame* m_graphFrame = nullptr;
  QSlider* m_cursorA = nullptr;
  QSlider* m_cursorB = nullptr;
  QLineEdit* m_cursorAPos = nullptr;
  QLineEdit* m_cursorBPos = nullptr;
  SafeTextEdit* m_result = nullptr;

  // The graph the frame's picture shows; valid for the loaded spectrum only
  // while m_graphCurrent holds.
  tavrin::CursorGraph m_graph;
  bool m_graphCurrent = false;
  // Result shows the summary of the loaded spectrum for these cursors, as
  // written, while m_summaryCurrent holds: a slider's paint after its move
  // then has nothing to compare. Any edit of Result, and every open, clear it.
  int m_summaryA = 0;
  int m_summaryB = 0;
  bool m_summaryCurrent = false;

  QMenu* m_systemMenu = nullptr;
  // Where the window was last centred, and with which frame.
  QPoint m_centredAt;
  QMargins m_centredFrame;
  QTimer m_frameWatch;
  QMetaObject::Connection m_focusWatch;
  int m_frameChecks = 0;
  FileDialogFn m_fileDialog;
  MessageBoxFn m_messageBox;
};
