#include "dialog/main_dialog.h"

#include <new>

#include "dialog/dialog_template.h"
#include "dialog/region_report_text.h"
#include "dialog/region_report_window.h"
#include "dialog/resource.h"
#include "tavrin/file.h"
#include "tavrin/file_time.h"
#include "tavrin/messages.h"
#include "tavrin/open_spectrum.h"
#include "tavrin/png_writer.h"
#include "tavrin/region_summary.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

constexpr SliderSetup kCursorA{1, kChannelCount, 1, 10, 1};
constexpr SliderSetup kCursorB{1, kChannelCount, 1, 10, kChannelCount};

std::u16string Decimal(std::int32_t value) {
  std::u16string text;
  AppendDecimal(text, value);
  return text;
}

}  // namespace

bool MainDialog::OnInitDialog() {
  m_view.AppendSystemMenuItem(IDM_ABOUTBOX, AboutMenuItem().text);
  m_view.SetCheck(IDC_CONVERT_ON_OPEN, true);
  m_view.SetCheck(IDC_SHOW_LABEL, true);
  m_view.SetUpSlider(IDC_CURSOR_A, kCursorA);
  m_view.SetUpSlider(IDC_CURSOR_B, kCursorB);
  // The boxes show the positions read back from the sliders.
  ShowPosition(IDC_CURSOR_A, IDC_CURSOR_A_POS, m_shownA);
  ShowPosition(IDC_CURSOR_B, IDC_CURSOR_B_POS, m_shownB);
  return true;
}

void MainDialog::OnCommand(int id) {
  try {
    switch (id) {
      case IDOK:
        OnOK();
        break;
      case IDCANCEL:
        OnCancel();
        break;
      case IDC_ABOUT:
        OnBnClickedAbout();
        break;
      case IDC_EXIT:
        OnBnClickedExit();
        break;
      case IDC_OPEN:
        OnBnClickedOpen();
        break;
      case IDC_CONNECT_POINTS:
      case IDC_SHOW_GRID:
      case IDC_SHOW_LABEL:
        OnGraphOptionClicked();
        break;
      case ID_GRAPH_COPY:
        OnCopyGraph();
        break;
      case ID_GRAPH_SAVE_AS:
        OnSaveGraphAs();
        break;
      case ID_GRAPH_COPY_REPORT:
        OnCopyRegionReport();
        break;
      case ID_GRAPH_LOG_SCALE:
        OnLogarithmicScale();
        break;
      case ID_GRAPH_SET_CURSORS:
        OnSetCursors();
        break;
      case ID_GRAPH_ENERGY_CALIBRATION:
        OnEnergyCalibration();
        break;
      case ID_GRAPH_REPORT_WINDOW:
        OnRegionReportWindow();
        break;
      case ID_GRAPH_LOAD_BACKGROUND:
        OnLoadBackground();
        break;
      case ID_GRAPH_REMOVE_BACKGROUND:
        OnRemoveBackground();
        break;
      case ID_GRAPH_SUBTRACT_BACKGROUND:
        OnSubtractBackground();
        break;
      case ID_GRAPH_PEAK_LIST:
        OnPeakList();
        break;
      case ID_GRAPH_NEXT_PEAK:
        OnNextPeak();
        break;
      case ID_GRAPH_PREVIOUS_PEAK:
        OnPreviousPeak();
        break;
      case ID_PEAKS_CALIBRATE:
        OnCalibrateFromPeaks();
        break;
      case ID_GRAPH_REFERENCE_LINES:
        OnReferenceLines();
        break;
      case ID_GRAPH_ZOOM_TO_CURSORS:
        OnZoomToCursors();
        break;
      case ID_GRAPH_FULL_SPECTRUM:
        OnFullSpectrum();
        break;
      default:  // IDC_CONVERT_ON_OPEN only toggles its own mark
        break;
    }
  } catch (const FileException& e) {
    m_view.ShowMessage(messages::FileError(e.FileName(), e.Cause()));
  } catch (const std::bad_alloc&) {
    // The command ends; the window and what it shows stay as they were.
    m_view.ShowMessage(messages::kNotEnoughMemory);
  }
}

void MainDialog::OnNotifyCustomDraw(int id) {
  try {
    if (id == IDC_CURSOR_A) OnCustomDrawCursorA();
    if (id == IDC_CURSOR_B) OnCustomDrawCursorB();
  } catch (const std::bad_alloc&) {
    // No box in the middle of a paint: the frame keeps what it shows, and
    // the next paint tries again.
  }
}

bool MainDialog::OnSysCommand(unsigned code) {
  // The low four bits of a window-menu command are the platform's.
  if ((code & 0xFFF0u) != IDM_ABOUTBOX) return false;
  OnBnClickedAbout();
  return true;
}

void MainDialog::OnEditChange(int id) {
  // Text typed or pasted into Result is put back by the next update.
  if (id == IDC_RESULT) m_summaryCurrent = false;
}

bool MainDialog::IsCommandEnabled(int id) const {
  switch (id) {
    case ID_GRAPH_COPY:
    case ID_GRAPH_SAVE_AS:
    case ID_GRAPH_COPY_REPORT:
      return m_hasPicture;
    case ID_GRAPH_REMOVE_BACKGROUND:
    case ID_GRAPH_SUBTRACT_BACKGROUND:
      return m_background.has_value();
    case ID_GRAPH_ZOOM_TO_CURSORS:
      return m_hasPicture;
    case ID_GRAPH_FULL_SPECTRUM:
      return m_hasPicture && !m_range.IsFull();
    case ID_GRAPH_NEXT_PEAK:
    case ID_GRAPH_PREVIOUS_PEAK:
      return !Peaks().empty();
    case ID_PEAKS_CALIBRATE:
      return m_view.IsPeakListWindowShown() && m_view.SelectedPeakRows().size() >= 2;
    default:  // Energy Calibration too: it belongs to the detector, and may come before any spectrum
      return true;
  }
}

// Enter off a push button and Esc both end the window, as a dialog box does.
void MainDialog::OnOK() { m_view.EndDialog(IDOK); }

void MainDialog::OnCancel() { m_view.EndDialog(IDCANCEL); }

void MainDialog::OnBnClickedAbout() { m_view.RunAboutBox(); }

void MainDialog::OnBnClickedExit() { m_view.EndDialog(-1); }

void MainDialog::OnBnClickedOpen() {
  const std::optional<std::u16string> chosen = m_view.AskPathToOpen(SpectrumFileFilters());
  if (!chosen) return;
  const std::u16string& path = *chosen;
  // The path shows before the file is opened, so a refused file is named too.
  m_view.SetText(IDC_FILE_PATH, path);
  m_graphCurrent = false;  // the spectrum may change from here on
  m_summaryCurrent = false;
  m_reportCurrent = false;
  ForgetPeaks();

  const OpenResult opened =
      OpenSpectrumFile(path, Spectrum, {m_view.IsChecked(IDC_CONVERT_ON_OPEN), true},
                       [this, &path](const SpectrumRecord& record, const std::u16string& listing) {
                         // The new spectrum's texts show even when its text file cannot be written.
                         m_spectrumSource = path;
                         // Its time comes with the open's result below; until then
                         // (a text file failing part-way) it is unknown, never the
                         // previous file's.
                         m_spectrumModified = std::nullopt;
                         m_view.SetText(IDC_UPPER_EDGE, messages::UpperEdge(record.upperEdge));
                         m_upperEdgeShown = record.upperEdge;
                         m_view.SetText(IDC_DURATION, Decimal(record.words[0]));
                         m_view.SetText(IDC_RAW_DATA, listing);
                       },
                       m_openSpectrum);
  if (opened.outcome == OpenOutcome::Opened || opened.outcome == OpenOutcome::CannotWrite) {
    m_spectrumModified = opened.modified;  // from the look that read the file
  }
  if (opened.outcome != OpenOutcome::Opened) {
    UpdateReportWindow();  // the spectrum shown may be the earlier one, or none
    UpdatePeakList();
    m_view.ShowMessage(OpenMessage(opened.outcome));
    return;
  }
  DrawGraph();
  UpdateReportWindow();
  UpdatePeakList();
}

void MainDialog::OnGraphOptionClicked() { DrawGraph(); }

void MainDialog::ShowPosition(int slider, int box, std::int32_t& shown) {
  const std::int32_t position = m_view.SliderPosition(slider);
  if (position == shown) return;
  m_view.SetText(box, Decimal(position));
  shown = position;
}

void MainDialog::OnCustomDrawCursorA() {
  FollowCursor(m_view.SliderPosition(IDC_CURSOR_A), m_shownA);
  ShowPosition(IDC_CURSOR_A, IDC_CURSOR_A_POS, m_shownA);
  MoveGraphCursors();
  UpdateReportWindow();
}

void MainDialog::OnCustomDrawCursorB() {
  FollowCursor(m_view.SliderPosition(IDC_CURSOR_B), m_shownB);
  ShowPosition(IDC_CURSOR_B, IDC_CURSOR_B_POS, m_shownB);
  MoveGraphCursors();
  UpdateReportWindow();
}

void MainDialog::MoveGraphCursors() {
  if (!Spectrum.loaded) return;
  const GraphOptions options = CurrentGraphOptions();
  const GraphOptions& drawn = m_graph.Options();
  const DeviceSize size = m_view.GraphDeviceSize();
  if (!m_graphCurrent || options.grid != drawn.grid || options.ticks != drawn.ticks || options.joined != drawn.joined ||
      options.logarithmic != drawn.logarithmic || options.subtractBackground != drawn.subtractBackground ||
      options.range != drawn.range || size != DeviceSize{m_graph.Width(), m_graph.Height()} ||
      m_view.IsPeakListWindowShown() != m_graphMarked) {
    DrawGraph();
    return;
  }
  const CursorGraph::Columns changed = m_graph.MoveCursors(m_picture.Pixels(), options.cursorA, options.cursorB);
  if (changed.count > 0) m_view.ShowColumns(changed.x, changed.count);
  UpdateRegionSummary();
}

void MainDialog::DrawGraph() {
  if (!Spectrum.loaded) return;
  // The picture has the frame's size in device pixels.
  const DeviceSize size = m_view.GraphDeviceSize();
  if (size.width <= 0 || size.height <= 0) return;  // a frame with no area has nothing to show
  m_graphCurrent = false;
  const std::optional<ScaledBackground> background = ScaledBackgroundNow();
  // The peaks are marked while their list is shown.
  const bool marked = m_view.IsPeakListWindowShown();
  std::vector<double> marks;
  if (marked) {
    for (const Peak& peak : Peaks()) marks.push_back(peak.centroid);
  }
  m_graph.Render(Spectrum, CurrentGraphOptions(), size.width, size.height, background ? &*background : nullptr,
                 ShownReferenceLines(), marked ? &marks : nullptr);
  m_graphMarked = marked;
  // Without memory for either picture (std::bad_alloc) the frame keeps what it shows.
  if (m_picture.Width() != size.width || m_picture.Height() != size.height) m_picture = Canvas(size.width, size.height);
  m_graph.DrawPicture(m_picture.Pixels());
  m_hasPicture = true;
  m_pictureSource = m_spectrumSource;
  m_view.ShowPicture(m_picture);
  m_graphCurrent = true;
  UpdateAxisTexts();
  UpdateRegionSummary();
}

GraphOptions MainDialog::CurrentGraphOptions() const {
  GraphOptions options;
  options.grid = m_view.IsChecked(IDC_SHOW_GRID);
  options.ticks = m_view.IsChecked(IDC_SHOW_LABEL);
  options.joined = m_view.IsChecked(IDC_CONNECT_POINTS);
  options.cursorA = m_view.SliderPosition(IDC_CURSOR_A);
  options.cursorB = m_view.SliderPosition(IDC_CURSOR_B);
  options.logarithmic = m_logScale;
  options.subtractBackground = m_subtractBackground;
  options.range = m_range;
  return options;
}

void MainDialog::UpdateRegionSummary() {
  const std::int32_t a = m_view.SliderPosition(IDC_CURSOR_A);
  const std::int32_t b = m_view.SliderPosition(IDC_CURSOR_B);
  if (m_summaryCurrent && a == m_summaryA && b == m_summaryB) return;
  // A cursor step changes a few of its lines.
  m_view.RewriteText(IDC_RESULT, FormatRegionSummary(a, b, Spectrum));
  m_summaryA = a;
  m_summaryB = b;
  m_summaryCurrent = true;
}

void MainDialog::OnRegionReportWindow() {
  if (m_view.IsReportWindowShown()) {
    m_view.ShowReportWindow(false);
    return;
  }
  // Whatever it showed when it was hidden, it shows what is current now.
  m_reportCurrent = false;
  m_reportText.clear();
  m_view.ShowReportWindow(true);
  UpdateReportWindow();
}

void MainDialog::UpdateReportWindow() {
  if (!m_view.IsReportWindowShown()) return;
  const std::int32_t a = m_view.SliderPosition(IDC_CURSOR_A);
  const std::int32_t b = m_view.SliderPosition(IDC_CURSOR_B);
  if (m_reportCurrent && a == m_reportA && b == m_reportB) return;
  const std::optional<ScaledBackground> background = SubtractedBackground();
  std::u16string text =
      RegionReportWindowText(a, b, Spectrum.loaded ? &Spectrum : nullptr, m_calibration,
                             m_subtractBackground ? std::optional<const ScaledBackground*>(background ? &*background : nullptr)
                                                  : std::nullopt);
  m_reportA = a;
  m_reportB = b;
  m_reportCurrent = true;
  // A step often leaves the text as it was (the other cursor's side, or a
  // paint without a move): then nothing is repainted.
  if (text == m_reportText) return;
  // A step changes some of its lines.
  m_view.RewriteText(IDC_REGION_REPORT_TEXT, text);
  m_reportText = std::move(text);
}

void MainDialog::OnCopyGraph() {
  if (m_hasPicture) m_view.PutPictureOnClipboard(m_picture);
}

void MainDialog::OnSaveGraphAs() {
  if (!m_hasPicture) return;
  const FileFilter& filter = PictureFileFilter();
  std::u16string proposed = m_pictureSource;
  proposed.append(u".").append(Extension(filter));
  const std::optional<std::u16string> chosen = m_view.AskPathToSave(filter, proposed);
  if (!chosen) return;
  // The spectrum the picture shows is never lost to it, whatever name (or
  // link) the dialog was given for it: refused as the converter refuses a
  // picture over its input.
  for (const std::u16string* spectrum : {&m_spectrumSource, &m_pictureSource}) {
    if (!spectrum->empty() && IsSameExistingFile(*chosen, *spectrum)) {
      m_view.ShowMessage(messages::FileError(*chosen, messages::kPictureOverSpectrum));
      return;
    }
  }
  // The converter's writer: the file appears only when complete. A failure
  // is reported as every file error of a command is.
  WritePng(m_picture, *chosen);
}

void MainDialog::OnCopyRegionReport() {
  // The report of the loaded spectrum: its file, the cursors as they stand,
  // in keV too while a calibration is set, and of the difference while a
  // background is subtracted.
  if (!m_hasPicture) return;
  const std::optional<ScaledBackground> background = SubtractedBackground();
  m_view.PutTextOnClipboard(RegionReportClipboardText(m_spectrumSource, m_view.SliderPosition(IDC_CURSOR_A),
                                                      m_view.SliderPosition(IDC_CURSOR_B), Spectrum,
                                                      m_spectrumModified, m_calibration,
                                                      background ? &*background : nullptr));
}

}  // namespace tavrin
