#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/region_summary.h"
#include "tavrin/spectrum.h"

namespace tavrin {

// Every figure of a region's report, computed here and nowhere else: the
// table's row, the window's text and the clipboard only format them.
//
// What a physicist writes down for a peak between the cursors, as the
// region report of analyser software gives it without fitting: a straight
// background through the means of up to four channels at each edge, the net
// area above it with its statistical uncertainty, and where the peak sits
// and how wide it is at half its height.
//
// With L and R the left and right cursor and W = R - L + 1 channels: the
// left edge is channels max(1, L-3)..L, the right edge R..min(1024, R+3);
// bL and bR are the means of their counts.
//
// With a background spectrum every figure but the region summary (the
// cursors' counts, the Area and its rate, which stay the gross counts) is
// the difference spectrum's: d_i = c_i - k b_i in place of the counts, and
// the variances c_i + k^2 b_i in place of the counts where a variance is
// meant. Without one each count is its own variance.
struct RegionReport {
  RegionSummary region;  // L and R, their counts, and the exact Area
  double background;     // W * (bL + bR) / 2
  double netArea;        // the counts of L..R less the background
  // sqrt(V + (W/2)^2 * (VL/nL^2 + VR/nR^2)), V the summed variances of L..R
  // (the Area without a background), VL and VR the edges' (their sums SL
  // and SR) and nL and nR their channel counts; none when the root's
  // argument is negative (the counts are not counts then).
  std::optional<double> netAreaSigma;
  // The mean channel over the whole region weighted by the net counts,
  // sum(i * n_i) / sum(n_i) for i = L..R; none when that sum (the net area)
  // is not positive, or when the mean falls outside L..R: net counts below
  // the line are negative weights (beside a steep edge, say) and can pull it
  // anywhere, where it says nothing true. Over the whole region it has no
  // bias from where a peak's centre falls between channels.
  std::optional<double> centroid;
  // The width at half the highest net count, each edge interpolated between
  // channels; none when the peak is not inside the region (no positive net
  // count, or the net counts do not fall below half of it on both sides).
  std::optional<double> fwhm;
  // Per second of the measurement (the duration, word 0), for the trend of a
  // peak over runs of unequal length: none without a positive duration, and
  // the sigma none without netAreaSigma.
  std::optional<double> areaPerSecond;
  std::optional<double> netAreaPerSecond;
  std::optional<double> netAreaPerSecondSigma;
  // Currie's limits (1968) for a region that held no peak: its net area
  // would have the variance s0^2 = background + (W/2)^2 * (VL/nL^2 +
  // VR/nR^2), plus (k + k^2) * (the background spectrum's counts over L..R)
  // with one. The critical level K s0 (K the standard normal's 95 %
  // quantile): a net area above it is a detection at 95 %. The detection
  // limit K^2 + 2 K s0: the smallest net area found with 95 % probability;
  // and that per second of the duration. None when s0^2 is negative; the
  // rate none without a positive duration.
  std::optional<double> criticalLevel;
  std::optional<double> detectionLimit;
  std::optional<double> detectionLimitPerSecond;
  // With a background spectrum: its counts over L..R scaled to the
  // spectrum's time, k * sum(b_i), and k. None without one.
  std::optional<double> backgroundSpectrumArea;
  std::optional<double> backgroundSpectrumScale;
  // With a calibration, in keV: E(L), E(R), E(centroid), and the width
  // E(c + f/2) - E(c - f/2) taken as f * (a1 + 2 a2 c), which it is exactly,
  // so that a large a0 cancels instead of taking the width's last digits
  // with it. None without a calibration, where the figure in channels is
  // none, or where the energy would not be finite.
  std::optional<double> leftEnergy;
  std::optional<double> rightEnergy;
  std::optional<double> centroidEnergy;
  std::optional<double> fwhmEnergy;
};

// The report for cursors at channels a and b, in either order, clamped to
// 1..1024 as the sliders give them, on `words` laid out as a spectrum file
// has them (word 0 the duration in seconds, word n the count of channel n):
// a loaded spectrum's, a sum's, or counts from anywhere else. The keV
// figures need a calibration that CheckCalibration accepts; the background,
// one that ScaleBackground gave for these words.
RegionReport ReportRegion(std::int32_t cursorA, std::int32_t cursorB, const std::int32_t (&words)[kWordCount],
                          const Calibration* calibration = nullptr, const ScaledBackground* background = nullptr);
RegionReport ReportRegion(std::int32_t cursorA, std::int32_t cursorB, const SpectrumRecord& spectrum,
                          const Calibration* calibration = nullptr, const ScaledBackground* background = nullptr);

// Currie's K for 95 %: the standard normal quantile Phi^-1(0.95), with which
// a region without a peak reads above K s0 in 5 % of measurements, and one
// with a peak of K^2 + 2 K s0 reads below K s0 in 5 % (L. A. Currie, Limits
// for qualitative detection and quantitative determination, Analytical
// Chemistry 40 (1968) 586; the familiar L_D = 2.71 + 4.65 s0). The digits
// are SciPy's scipy.stats.norm.ppf(0.95), the value analysers quote; the
// quantile itself is 1.644853626951472714..., two units of the last place
// above, far below anything a count can tell.
constexpr double kDetectionQuantile = 1.6448536269514722;

// The columns of a spectrum's row in a table: those of the spectrum alone
// (file, duration_s, upper_edge), or those and the region's after them
// (the summary's positions, counts, area and area_per_s, then the report's,
// the net area per second with its uncertainty, the file's mtime, and the
// detection limits: critical_level, detection_limit and
// detection_limit_per_s). With a background spectrum background_spectrum_area
// and background_spectrum_scale follow; with a calibration the region's
// columns end with the same in keV: left_keV, right_keV, centroid_keV and
// fwhm_keV.
enum class ReportColumns { SpectrumOnly, WithRegion };

// The header row: the column names joined by `separator`, no line end. A
// background and a calibration add their columns to WithRegion and nothing
// to SpectrumOnly.
std::string ReportHeader(ReportColumns columns, char separator, const Calibration* calibration = nullptr,
                         bool withBackground = false);

// Appends the row's fields after the file's, each preceded by `separator`:
// the spectrum's, and the figures of ReportRegion. Integers in decimal;
// area_per_s as C's "%.6g", the report's numbers as the shortest decimal
// that reads back as the same double; a point whatever the locale, and an
// empty field where there is no value. `modified`, the file's modification
// time in seconds since 1970 UTC, is written "YYYY-MM-DDTHH:MM:SSZ" (empty
// if none). With a background (one ScaleBackground gave for this spectrum)
// its fields follow the limits, with a calibration (one CheckCalibration
// accepts) the keV fields end the row.
void AppendReportFields(std::string& row, ReportColumns columns, char separator, std::int32_t cursorA,
                        std::int32_t cursorB, const SpectrumRecord& spectrum,
                        std::optional<std::int64_t> modified = std::nullopt,
                        const Calibration* calibration = nullptr, const ScaledBackground* background = nullptr);

// A text field of such a table as RFC 4180 quotes it: in double quotes, with
// the quotes inside doubled, when it holds the separator, a double quote, CR
// or LF; unchanged otherwise.
std::string QuoteField(std::string_view text, char separator);
// The same for a UTF-16 text, whose units are kept as they are.
std::u16string QuoteField(std::u16string_view text, char16_t separator);

}  // namespace tavrin
