// "Calibrate from Peaks...": the box, and the window's command that runs it
// and sets what it fitted.
#include "dialog/calibrate_from_peaks.h"

#include <cmath>

#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "tavrin/parse.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using namespace controls;

// The rows start under the headings and follow each other every kRowStep
// dialog units.
constexpr int kFirstRow = 39;
constexpr int kRowStep = 16;
constexpr int kWidth = 245;

// Widens byte by byte, which is right for ASCII alone; what passes through here is formatted
// numbers and the core's reasons.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A centroid as the rows and the messages show it: "330.92".
std::u16string Channel(double centroid) {
  std::string text;
  AppendFixed(text, centroid, 2);
  return Ascii(text);
}

// A reason of the core, as a sentence.
std::u16string Sentence(const std::string& why) {
  std::u16string text = Ascii(why);
  // Raises a small ASCII letter and leaves any other start alone: "type two energies or more" is
  // shown as "Type two energies or more."
  if (!text.empty() && text[0] >= u'a' && text[0] <= u'z') text[0] = static_cast<char16_t>(text[0] - u'a' + u'A');
  return text + u".";
}

// Row and id are tied by addition, so the ids from IDC_PEAK_ENERGY_FIRST on must be consecutive
// for kMaxPeaks rows; the same holds for the residuals' ids.
int EnergyBox(std::size_t row) { return IDC_PEAK_ENERGY_FIRST + static_cast<int>(row); }
int ResidualText(std::size_t row) { return IDC_PEAK_RESIDUAL_FIRST + static_cast<int>(row); }

}  // namespace

CalibrateFromPeaksDialog::CalibrateFromPeaksDialog(const std::vector<double>& centroids) : m_centroids(centroids) {
  // A longer list is cut to its first kMaxPeaks, so that no row's id runs past the range the rows
  // may use.
  if (m_centroids.size() > static_cast<std::size_t>(kMaxPeaks)) m_centroids.resize(kMaxPeaks);
  const int rows = static_cast<int>(m_centroids.size());
  // Every label first: the controls point into the strings, which must not
  // move after.
  for (const double centroid : m_centroids) m_labels.push_back(u"Channel " + Channel(centroid) + u":");
  m_controls.push_back(Text(IDC_STATIC,
                            u"Type the energy of each peak in keV. A residual is the fitted\n"
                            u"energy less the one typed.",
                            {7, 7, kWidth - 14, 16}));
  m_controls.push_back(Text(IDC_STATIC, u"Peak", {7, 27, 80, 8}));
  m_controls.push_back(Text(IDC_STATIC, u"Energy", {90, 27, 56, 8}));
  m_controls.push_back(Text(IDC_STATIC, u"Residual", {168, 27, 70, 8}, kRightAligned));
  for (int i = 0; i < rows; ++i) {
    const int y = kFirstRow + kRowStep * i;
    const auto row = static_cast<std::size_t>(i);
    m_controls.push_back(Text(IDC_STATIC, m_labels[row], {7, y + 2, 80, 8}));
    m_controls.push_back(Edit(EnergyBox(row), {90, y, 56, 12}, kBorder | kTabStop));
    m_controls.push_back(Text(IDC_STATIC, u"keV", {149, y + 2, 16, 8}));
    m_controls.push_back(Text(ResidualText(row), u"", {168, y + 2, 70, 8}, kRightAligned));
  }
  // The box grows with its rows: for three of them the fit's line is at 39 + 16 * 3 + 4 = 91, the
  // buttons are at 113 and the height is 134.
  const int fitY = kFirstRow + kRowStep * rows + 4;
  m_controls.push_back(Text(IDC_PEAK_FIT, u"", {7, fitY, kWidth - 14, 16}));
  const int buttonsY = fitY + 22;
  m_controls.push_back(PushButton(IDOK, u"OK", {7, buttonsY, 50, 14}, kTabStop | kDefaultButton));
  m_controls.push_back(PushButton(IDCANCEL, u"Cancel", {60, buttonsY, 50, 14}, kTabStop));
  m_template.caption = u"Calibrate from Peaks";
  m_template.width = kWidth;
  m_template.height = buttonsY + 14 + 7;
  // Taken after the last push_back, since an earlier pointer could be left behind when the vector
  // grows.
  m_template.controls = m_controls.data();
  m_template.controlCount = m_controls.size();
}

bool CalibrateFromPeaksDialog::OnInitDialog(BoxView& view) {
  for (std::size_t row = 0; row < m_centroids.size(); ++row) view.SetText(EnergyBox(row), u"");
  ShowFit(view);
  return true;
}

void CalibrateFromPeaksDialog::OnEditChange(BoxView& view, int id) {
  // The upper bound is the id one past the last row. ShowFit writes to no energy box, so it does
  // not call itself back through here.
  if (id >= EnergyBox(0) && id < EnergyBox(m_centroids.size())) ShowFit(view);
}

void CalibrateFromPeaksDialog::ShowFit(BoxView& view) const {
  // The rows whose box holds a number, as points of the fit.
  std::vector<CalibrationPoint> points;
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < m_centroids.size(); ++row) {
    const Result<double> energy = ParseTypedNumber(Trimmed(view.Text(EnergyBox(row))));
    if (!energy) continue;
    points.push_back({m_centroids[row], *energy});
    // Rows without a number are missing from points, so this keeps the way back: with rows 0 and 2
    // typed, points[1] belongs to row 2.
    rows.push_back(row);
  }
  const Result<Calibration> fit =
      points.size() >= 2 ? FitCalibration(points) : Result<Calibration>(Failure{"type two energies or more"});
  // Starts empty for every row, so a row left out of the fit, or all of them when it fails, loses
  // the residual it showed before.
  std::vector<std::u16string> residuals(m_centroids.size());
  if (fit) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::string text;
      AppendFixed(text, Residual(*fit, points[i]), 3);
      residuals[rows[i]] = Ascii(text + " keV");
    }
  }
  for (std::size_t row = 0; row < m_centroids.size(); ++row) view.SetText(ResidualText(row), residuals[row]);
  view.SetText(IDC_PEAK_FIT, fit ? u"Fitted a0,a1,a2:\r\n" + Ascii(FormatCalibration(*fit)) : Sentence(fit.Why()));
}

// Reads the boxes again and skips none, unlike ShowFit: the first row from the top without a
// number ends the attempt with the box still open.
void CalibrateFromPeaksDialog::OnOK(BoxView& view) {
  std::vector<CalibrationPoint> points;
  for (std::size_t row = 0; row < m_centroids.size(); ++row) {
    const int box = EnergyBox(row);
    // A string of its own, because Trimmed gives a view and the text is still needed for the
    // message.
    const std::u16string typed(Trimmed(view.Text(box)));
    const std::u16string peak = u"The peak at channel " + Channel(m_centroids[row]);
    const Result<double> energy = ParseTypedNumber(typed);
    if (typed.empty() || !energy) {
      view.ShowMessage(typed.empty() ? peak + u": type its energy in keV."
                                     : peak + u": \"" + EchoedText(typed) + u"\" is not an energy in keV "
                                                                             u"(write it as 661.657).");
      view.FocusBox(box);
      return;
    }
    points.push_back({m_centroids[row], *energy});
  }
  const Result<Calibration> fit = FitCalibration(points);
  if (!fit) {
    view.ShowMessage(Sentence(fit.Why()));
    // A failed fit belongs to no single row, so the focus goes to the first.
    view.FocusBox(EnergyBox(0));
    return;
  }
  // Set before the box ends, so FittedCalibration holds a value once the run returns IDOK.
  m_fitted = *fit;
  view.EndDialog(IDOK);
}

void MainDialog::CalibrateFromPeaks(const std::vector<double>& centroids) {
  std::vector<double> peaks;
  for (const double centroid : centroids) {
    // Drops a centroid that is NaN or infinite before counting: three peaks with one such centroid
    // still open a box of two rows.
    if (std::isfinite(centroid)) peaks.push_back(centroid);
  }
  if (peaks.size() < 2) {
    m_view.ShowMessage(u"Select two peaks or more to calibrate from.");
    return;
  }
  // Refused here, before the constructor would silently cut the list. The message spells the limit
  // out, so it must change with kMaxPeaks.
  if (peaks.size() > static_cast<std::size_t>(CalibrateFromPeaksDialog::kMaxPeaks)) {
    m_view.ShowMessage(u"Select nine peaks or fewer to calibrate from.");
    return;
  }
  CalibrateFromPeaksDialog box(peaks);
  if (m_view.RunModalBox(box) != IDOK) return;
  // As the Energy Calibration box sets one.
  SetEnergyCalibration(box.FittedCalibration());
}

}  // namespace tavrin
