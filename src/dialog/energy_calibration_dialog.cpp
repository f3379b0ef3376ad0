#include "dialog/energy_calibration_dialog.h"

#include <string>

#include "dialog/resource.h"
#include "tavrin/parse.h"
#include "tavrin/text.h"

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
    texts[i] = std::u16string(Trimmed(view.Text(kBoxes[i])));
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
    const Result<double> value = ParseTypedNumber(texts[i]);
    if (!value) {
      Refuse(view, i,
             u"\"" + EchoedText(texts[i]) +
                 (value.Why() == kNotAFiniteNumber ? u"\" is not a finite number."
                  : value.Why() == kOutOfRange     ? u"\" is out of range."
                                                   : u"\" is not a number (write it as 0.2913 or -1.5e-7)."));
      return;
    }
    values[i] = *value;
  }
  const Calibration read{values[0], values[1], values[2]};
  if (const Result<Ok> check = CheckCalibration(read); !check) {
    const std::string& why = check.Why();
    Refuse(view, check.Fault().part, std::u16string(why.begin(), why.end()) + u".");  // ASCII
    return;
  }
  m_calibration = read;
  view.EndDialog(IDOK);
}

}  // namespace tavrin
