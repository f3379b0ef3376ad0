#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialog/dialog_view.h"
#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/canvas.h"
#include "tavrin/open_spectrum.h"
#include "tavrin/render_graph.h"

namespace tavrin {

// The main window's behaviour, for any view: what each command does, which
// text goes into which control, what a cursor move redraws. The view reports
// its controls' events here; every value shown lives in the view's controls
// and is asked of them when needed. Kept here besides: the graph's picture,
// so that a cursor step rewrites only the columns it changes; the files the
// spectrum and the picture came from; and what Result and the position boxes
// were last given, so that a paint without a change writes nothing.
class MainDialog {
 public:
  explicit MainDialog(DialogView& view) : m_view(view) {}
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  // Once the controls exist, before the window is first shown: the window
  // menu's About item, the check boxes' marks, the sliders and their position
  // boxes. True: the view puts the focus on the first tab stop.
  bool OnInitDialog();

  // The message map: a click of a push button or check box, a menu command,
  // or IDOK (Enter off a push button) and IDCANCEL (Esc, the close box), by
  // identifier. A file error that leaves a command ends it with
  // a box naming the file and the cause; a lack of memory with its own box.
  void OnCommand(int id);
  // A slider is about to paint itself (and so its position may have changed).
  void OnNotifyCustomDraw(int id);
  // A command of the window menu. False when it is the platform's to carry out.
  bool OnSysCommand(unsigned code);
  // The text of an edit box changed, by the user or by the program.
  void OnEditChange(int id);
  // The left button on the graph: pressed at device column x of its
  // picture, moved while held, let go. The press takes the cursor whose line
  // is nearer to x (A when both are as near) to the channel whose line is
  // nearest; a drag keeps moving that cursor. Each move goes as a key's does.
  // With Shift held the press sets both cursors instead: A to the channel
  // under the pointer, and B, which the drag then moves, with it.
  void OnGraphPress(std::int32_t column, bool bothCursors = false);
  void OnGraphDrag(std::int32_t column);
  void OnGraphRelease();
  // The pointer over the graph at device column x, a button held or not: the
  // view's pointer tip shows the channel under it (PointerReadout), moved
  // with the pointer. Gone from the graph: the tip goes.
  void OnGraphHover(std::int32_t column);
  void OnGraphLeave();
  // A key pressed anywhere in the window, before its control sees it: true
  // when it is a graph command's key (GraphMenuTemplate), which is then
  // carried out unless greyed; false leaves it to the control.
  bool OnGraphMenuKey(KeyChord chord);
  // Whether a menu command can be chosen now (greyed otherwise).
  bool IsCommandEnabled(int id) const;
  // A menu command that carries a check mark: whether it is checked now.
  // Nothing for a plain command.
  std::optional<bool> CommandCheck(int id) const;

  // The energy calibration the user set, kept until the program ends;
  // nothing while none is set.
  const std::optional<Calibration>& EnergyCalibration() const { return m_calibration; }
  // The background spectrum loaded by "Load Background...", kept until
  // "Remove Background" or the end of the program; nothing while none is.
  const std::optional<SpectrumRecord>& BackgroundSpectrum() const { return m_background; }
  // The background scaled to the loaded spectrum's time, as the graph draws
  // it: none without a background or a spectrum, or for a spectrum whose
  // duration is not positive.
  std::optional<ScaledBackground> ScaledBackgroundNow() const;
  // The same while "Subtract Background" is on: what the report subtracts.
  std::optional<ScaledBackground> SubtractedBackground() const;

  // Seam for tests: how Open opens a spectrum file (unset, the file layer's).
  void SetSpectrumOpener(SpectrumOpener open) { m_openSpectrum = std::move(open); }

  // The handlers.
  void OnOK();
  void OnCancel();
  void OnBnClickedAbout();
  void OnBnClickedExit();
  void OnBnClickedOpen();
  void OnGraphOptionClicked();
  void OnCustomDrawCursorA();
  void OnCustomDrawCursorB();
  void OnCopyGraph();
  void OnSaveGraphAs();
  void OnCopyRegionReport();
  void OnLogarithmicScale();
  void OnSetCursors();
  void OnEnergyCalibration();
  void OnRegionReportWindow();
  void OnLoadBackground();
  void OnRemoveBackground();
  void OnSubtractBackground();

  // Draws the whole picture anew for the loaded spectrum and the controls as
  // they stand, then updates Result. Nothing before a spectrum is loaded.
  void DrawGraph();
  // After a cursor moved: rewrites only the columns of the picture that
  // changed, or draws it whole when anything else changed too.
  void MoveGraphCursors();
  // Result's text for the loaded spectrum and the cursors as they stand.
  void UpdateRegionSummary();
  // The Region Report window's text, while it is shown, for the spectrum,
  // the cursors and the calibration as they stand.
  void UpdateReportWindow();
  // The picture's options as the check boxes and sliders stand now.
  GraphOptions CurrentGraphOptions() const;

 private:
  // Each state a command changes has one setter, which the command calls:
  // it keeps the state and brings up to date everything that shows it.
  // The graph's scale: the picture and Result.
  void SetLogarithmicScale(bool logarithmic);
  // The calibration: the Region Report window, at once.
  void SetEnergyCalibration(const std::optional<Calibration>& calibration);
  // The background and whether it is subtracted: the picture, the Region
  // Report window and Copy Region Report.
  void SetBackground(const std::optional<SpectrumRecord>& background, bool subtract);

  void ShowPosition(int slider, int box, std::int32_t& shown);
  // The channel under the pointer at a device column of the graph: the one
  // rule for every use of the pointer.
  std::int32_t ChannelAtPointer(std::int32_t column) const;
  // Moves a cursor's slider, then answers its paint as for a key.
  void MoveCursorTo(int slider, std::int32_t position);

  DialogView& m_view;
  SpectrumOpener m_openSpectrum;

  // The graph and its picture, valid for the loaded spectrum only while
  // m_graphCurrent holds. m_hasPicture: the view shows m_picture.
  CursorGraph m_graph;
  Canvas m_picture{0, 0};
  bool m_hasPicture = false;
  bool m_graphCurrent = false;
  // The file of the loaded spectrum, and the one the picture was drawn
  // from: they differ after an open whose text file could not be written,
  // until the next drawing. "Save Graph As..." proposes the picture's name
  // followed by ".png", beside it; the region report names the spectrum's.
  std::u16string m_spectrumSource;
  std::u16string m_pictureSource;
  // The spectrum file's modification time when it was read, for the report.
  std::optional<std::int64_t> m_spectrumModified;

  // Result shows the summary of the loaded spectrum for these cursors, as
  // written, while m_summaryCurrent holds: a slider's paint after its move
  // then has nothing to compare. Any edit of Result, and every open, clear it.
  std::int32_t m_summaryA = 0;
  std::int32_t m_summaryB = 0;
  bool m_summaryCurrent = false;
  // The positions the two boxes show: a box is set (and so repainted) only
  // when its number changes. 0 is no position.
  std::int32_t m_shownA = 0;
  std::int32_t m_shownB = 0;

  // The graph menu's "Logarithmic Scale": off at start, never kept.
  bool m_logScale = false;
  // The graph menu's "Energy Calibration": none at start, never kept.
  std::optional<Calibration> m_calibration;
  // The graph menu's background spectrum and "Subtract Background" (on
  // with each background loaded): none at start, never kept.
  std::optional<SpectrumRecord> m_background;
  bool m_subtractBackground = false;
  // The Region Report window shows the report for these cursors, the
  // spectrum and calibration as they were, while m_reportCurrent holds
  // (cleared by an open, a calibration and every opening of the window);
  // m_reportText is its text, so that only a change is written.
  std::int32_t m_reportA = 0;
  std::int32_t m_reportB = 0;
  bool m_reportCurrent = false;
  std::u16string m_reportText;
  // The slider the pointer drags on the graph, 0 while none.
  int m_draggedCursor = 0;
  // What the pointer tip shows; empty while it is hidden.
  std::u16string m_pointerTip;
};

}  // namespace tavrin
