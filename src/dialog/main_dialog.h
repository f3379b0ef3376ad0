#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_view.h"
#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/canvas.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/open_spectrum.h"
#include "tavrin/reference_lines.h"
#include "tavrin/peak_search.h"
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
  // The channel under device column x of the graph's picture, as the
  // picture shows channels now (the cursor a press there would take it to).
  std::int32_t ChannelAtColumn(std::int32_t column) const;
  // The wheel over the graph at device column x: each notch forward shows
  // half as many channels, each one back twice as many, around the channel
  // under the pointer (ZoomAround). Nothing before a picture.
  void OnGraphWheel(std::int32_t column, std::int32_t notches);
  // A pan over a zoomed graph (the middle button, or Ctrl with the left):
  // pressed at device column x, moved while held, let go. The channel first
  // under the pointer stays under it as far as the ends allow.
  void OnGraphPanStart(std::int32_t column);
  void OnGraphPanDrag(std::int32_t column);
  void OnGraphPanEnd();
  // The Peak List window: a row chosen (Enter, a double click) puts cursor A
  // on its peak's left channel and B on its right, as keys would; a change
  // of the rows selected greys or enables "Calibrate from Peaks..."; the
  // window hidden by its close box or Esc takes the peaks' marks off the graph.
  void OnPeakChosen(int row);
  void OnPeakSelectionChanged();
  void OnPeakListHidden();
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
  // The nuclides whose library lines "Reference Lines..." set, kept until
  // the program ends; drawn while a calibration is set.
  const std::vector<const Nuclide*>& ReferenceNuclides() const { return m_referenceNuclides; }

  // The peaks of the loaded spectrum as the graph shows it (of the
  // difference while a background is subtracted), by ascending centroid:
  // searched for when first asked after the spectrum or the background
  // changed, whether the Peak List is shown or not. None without a spectrum.
  const std::vector<Peak>& Peaks() const;
  // The centroids of the peaks whose rows are selected in the Peak List.
  std::vector<double> SelectedPeakCentroids() const;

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
  // "Calibrate from Peaks...": the box that asks an energy for each of the
  // peaks at these centroids (two to nine), and on its OK the calibration
  // it fitted, set as the Energy Calibration box sets one; a message, and
  // no box, for fewer or more peaks.
  void CalibrateFromPeaks(const std::vector<double>& centroids);
  void OnReferenceLines();
  void OnZoomToCursors();
  void OnFullSpectrum();

  // The channels the graph shows: 1..1024 at start and after Full Spectrum.
  const ChannelRange& ShownChannels() const { return m_range; }
  void OnPeakList();
  void OnNextPeak();
  void OnPreviousPeak();
  void OnCalibrateFromPeaks();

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
  // The Peak List's rows, while it is shown, for the peaks and the
  // calibration as they stand; written only when they changed.
  void UpdatePeakList();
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
  // The reference lines' nuclides: the picture.
  void SetReferenceNuclides(const std::vector<const Nuclide*>& nuclides);
  // Places their lines through the calibration as it stands.
  void PlaceReferenceLinesNow();
  // The lines the picture shows: none without nuclides or a calibration.
  const ReferenceLines* ShownReferenceLines() const;
  // The channels shown: the picture, "Upper edge" and the texts under the graph.
  void SetShownRange(const ChannelRange& range);
  // A cursor moved to `position` (it was at `before`) whose line does not
  // show while zoomed: the view moves the least that shows it.
  void FollowCursor(std::int32_t position, std::int32_t before);
  // "Upper edge" and the three texts under the graph, for the channels
  // shown and the calibration; each written only when it changes.
  void UpdateAxisTexts();

  // The peaks are to be searched for again: the spectrum or what is
  // subtracted from it changed.
  void ForgetPeaks();
  // Cursor A to the peak's left channel, B to its right.
  void SurroundPeak(std::size_t index);
  // The peak Next Peak (or Previous Peak) goes to: after (before) the one
  // the cursors were last put around while they still stand there, else
  // the first whose centroid is right of the left cursor (the last left of
  // the right cursor). None past the ends.
  std::optional<std::size_t> NeighbourPeak(bool next) const;

  void ShowPosition(int slider, int box, std::int32_t& shown);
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
  // The graph menu's reference lines: none at start, never kept; their
  // lines placed through m_calibration (none without it).
  std::vector<const Nuclide*> m_referenceNuclides;
  ReferenceLines m_referenceLines;
  // The Region Report window shows the report for these cursors, the
  // spectrum and calibration as they were, while m_reportCurrent holds
  // (cleared by an open, a calibration and every opening of the window);
  // m_reportText is its text, so that only a change is written.
  std::int32_t m_reportA = 0;
  std::int32_t m_reportB = 0;
  bool m_reportCurrent = false;
  std::u16string m_reportText;
  // The peaks of the spectrum shown, valid while m_peaksCurrent holds.
  mutable std::vector<Peak> m_peaks;
  mutable bool m_peaksCurrent = false;
  // The picture holds the peaks' marks (drawn while the Peak List is shown).
  bool m_graphMarked = false;
  // What the Peak List shows, while m_listCurrent holds (cleared by every
  // opening of the window).
  PeakListTable m_listShown;
  bool m_listCurrent = false;
  // The peak the cursors were last put around by the list or Next/Previous.
  std::optional<std::size_t> m_surroundedPeak;
  // The slider the pointer drags on the graph, 0 while none.
  int m_draggedCursor = 0;

  // The channels shown, never kept. A pan moves the range it started from
  // by the channels between where it started and where the pointer is.
  ChannelRange m_range;
  bool m_panning = false;
  ChannelRange m_panFrom;
  std::int32_t m_panChannel = 0;
  // What "Upper edge" and the texts under the graph show, so that only a
  // change is written: the upper edge written (none before a spectrum), and
  // the three texts, empty while they show the template's own.
  std::optional<std::int32_t> m_upperEdgeShown;
  std::u16string m_axisShown[3];
  // What the pointer tip shows; empty while it is hidden.
  std::u16string m_pointerTip;
};

}  // namespace tavrin
