#include "dialog/energy_calibration_dialog.h"

#include <cmath>
#include <string>

#include "dialog/resource.h"
#include "tavrin/spectrum.h"

namespace tavrin {

namespace {

using namespace controls;

constexpr ControlTemplate kCalibrationControls[] = {
    Text(IDC_STATIC, u"E(n) = a0 + a1\u00B7n + a2\u00B7n\u00B2 keV, n the channel", {7, 7, 136, 8}),
    Text(IDC_STATIC, u"a0:", {7, 23, 16, 8}),
    Edit(IDC_CALIBRATION_A0, {26, 21, 117, 12}, kBorder | kTabStop),
    Text(IDC_STATIC, u"a1:", {7, 39, 16, 8}),
    Edit(IDC_CALIBRATION_A1, {26, 37, 117, 12}, kBorder | kTabStop),
    Text(IDC_STATIC, u"a2:", {7, 55, 16, 8}),
    Edit(IDC_CALIBRATION_A2, {26, 53, 117, 12}, kBorder | kTabStop),
    Text(IDC_STATIC, u"An empty a2 is 0. With all three empty,\nno calibration is set.", {7, 71, 136, 16}),
    PushButton(IDOK, u"OK", {7, 93, 50, 14}, kTabStop | kDefaultButton),
    PushButton(IDCANCEL, u"Cancel", {60, 93, 50, 14}, kTabStop),
};

constexpr DialogTemplate kCalibration = DialogOf(u"Energy Calibration", 150, 114, kCalibrationControls);

constexpr int kBoxes[3] = {IDC_CALIBRATION_A0, IDC_CALIBRATION_A1, IDC_CALIBRATION_A2};

std::u16string BoxName(int index) { return u"a" + std::u16string(1, static_cast<char16_t>(u'0' + index)); }

void Refuse(BoxView& view, int index, std::u16string_view why) {
  view.ShowMessage(BoxName(index) + u": " + std::u16string(why));
  view.FocusBox(kBoxes[index]);
}

// The box a calibration's fault lies with. A falling energy: the slope a1
// when it is not positive or there is no curvature, the curvature a2
// otherwise. An energy out of range: the term that is largest at the last
// channel.
int FaultyBox(const Calibration& c) {
  const double rise = c.a1 + c.a2 * 3.0;
  const double lastRise = c.a1 + c.a2 * (2.0 * kChannelCount - 1);
  if (!(rise > 0) || !(lastRise > 0)) return c.a1 <= 0 || c.a2 == 0 ? 1 : 2;
  const double n = kChannelCount;
  const double terms[3] = {std::fabs(c.a0), std::fabs(c.a1 * n), std::fabs(c.a2 * n * n)};
  int largest = 0;
  for (int i = 1; i < 3; ++i) {
    if (!(terms[i] <= terms[largest])) largest = i;
  }
  return largest;
}

}  // namespace

const DialogTemplate& EnergyCalibrationDialogTemplate() { return kCalibration; }

bool EnergyCalibrationDialog::OnInitDialog(BoxView& view) {
  std::u16string fields[3];
  if (m_calibration) {
    // FormatCalibration's "A0,A1,A2": the numbers hold no comma.
    int field = 0;
    for (const char c : FormatCalibration(*m_calibration)) {
      if (c == ',') {
        ++field;
      } else {
        fields[field].push_back(static_cast<char16_t>(c));
      }
    }
  }
  for (int i = 0; i < 3; ++i) view.SetText(kBoxes[i], fields[i]);
  return true;
}

void EnergyCalibrationDialog::OnOK(BoxView& view) {
  std::u16string texts[3];
  bool allEmpty = true;
  for (int i = 0; i < 3; ++i) {
    texts[i] = std::u16string(TrimmedBox(view.Text(kBoxes[i])));
    allEmpty = allEmpty && texts[i].empty();
  }
  if (allEmpty) {
    m_calibration.reset();
    view.EndDialog(IDOK);
    return;
  }
  double values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (texts[i].empty()) {
      if (i == 2) continue;  // no curvature
      Refuse(view, i, u"type a number (only a2 may be left empty).");
      return;
    }
    std::string ascii;
    bool isAscii = true;
    for (const char16_t c : texts[i]) {
      isAscii = isAscii && c <= 0x7F;
      ascii.push_back(static_cast<char>(c));
    }
    const std::optional<double> value = isAscii ? ParseNumber(ascii) : std::nullopt;
    if (!value) {
      Refuse(view, i, u"\"" + texts[i] + u"\" is not a number (write it as 0.2913 or -1.5e-7).");
      return;
    }
    if (!std::isfinite(*value)) {
      Refuse(view, i, u"\"" + texts[i] + u"\" is not a finite number.");
      return;
    }
    values[i] = *value;
  }
  const Calibration read{values[0], values[1], values[2]};
  if (const std::optional<std::string> fault = CalibrationFault(read)) {
    Refuse(view, FaultyBox(read), std::u16string(fault->begin(), fault->end()) + u".");  // ASCII
    return;
  }
  m_calibration = read;
  view.EndDialog(IDOK);
}

}  // namespace tavrin
