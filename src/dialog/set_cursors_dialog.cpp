#include "dialog/set_cursors_dialog.h"

#include <cmath>

#include "dialog/resource.h"
#include "tavrin/parse.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using namespace controls;

constexpr ControlTemplate kSetCursorsControls[] = {
    Text(IDC_STATIC, u"Cursor A:", {7, 9, 40, 8}),
    Edit(IDC_SET_CURSOR_A, {50, 7, 60, 12}, kBorder | kTabStop),
    Text(IDC_STATIC, u"Cursor B:", {7, 25, 40, 8}),
    Edit(IDC_SET_CURSOR_B, {50, 23, 60, 12}, kBorder | kTabStop),
    PushButton(IDOK, u"OK", {7, 44, 50, 14}, kTabStop | kDefaultButton),
    PushButton(IDCANCEL, u"Cancel", {60, 44, 50, 14}, kTabStop),
};

constexpr DialogTemplate kSetCursors = DialogOf(u"Set Cursors", 117, 65, kSetCursorsControls);

std::u16string Refusal(int box, const CursorInput& input, bool calibrated) {
  std::u16string text(box == IDC_SET_CURSOR_A ? u"Cursor A" : u"Cursor B");
  if (input.needsCalibration) {
    return text + u": an energy in keV needs an energy calibration (Energy Calibration... in the graph menu).";
  }
  if (calibrated) return text + u": type a channel from 1 to 1024, or an energy such as 661.7 keV.";
  return text + u": type a channel from 1 to 1024.";
}

// "keV" at the end of `text`, in any case: the unit of an energy.
bool EndsInKeV(std::u16string_view text) {
  if (text.size() < 3) return false;
  const std::u16string_view unit = text.substr(text.size() - 3);
  return (unit[0] == u'k' || unit[0] == u'K') && (unit[1] == u'e' || unit[1] == u'E') &&
         (unit[2] == u'v' || unit[2] == u'V');
}

}  // namespace

const DialogTemplate& SetCursorsDialogTemplate() { return kSetCursors; }

CursorInput ParseCursorInput(std::u16string_view text, const std::optional<Calibration>& calibration) {
  text = Trimmed(text);
  if (!EndsInKeV(text)) {
    const Result<std::int32_t> channel = ParseWholeNumber(text, kChannelCount);
    return {channel ? std::optional<std::int32_t>(*channel) : std::nullopt};
  }
  CursorInput input;
  if (!calibration) {
    input.needsCalibration = true;
    return input;
  }
  const Result<double> energy = ParseTypedNumber(text.substr(0, text.size() - 3));
  if (energy) input.channel = NearestChannel(*calibration, *energy);
  return input;
}

std::int32_t NearestChannel(const Calibration& calibration, double energy) {
  // Beyond the calibrated range the nearest is its end: far out every
  // distance rounds to one value, and the tie would go to channel 1.
  if (energy <= Energy(calibration, 1)) return 1;
  if (energy >= Energy(calibration, kChannelCount)) return kChannelCount;
  // Every channel is looked at: the rounding of E on a calibration that
  // turns may not rise as the exact E does, and 1024 values cost nothing.
  std::int32_t best = 1;
  double bestDistance = std::fabs(Energy(calibration, 1) - energy);
  for (std::int32_t n = 2; n <= kChannelCount; ++n) {
    const double distance = std::fabs(Energy(calibration, n) - energy);
    if (distance < bestDistance) {
      best = n;
      bestDistance = distance;
    }
  }
  return best;
}

bool SetCursorsDialog::OnInitDialog(BoxView& view) {
  std::u16string a;
  std::u16string b;
  AppendDecimal(a, m_cursorA);
  AppendDecimal(b, m_cursorB);
  view.SetText(IDC_SET_CURSOR_A, a);
  view.SetText(IDC_SET_CURSOR_B, b);
  return true;
}

void SetCursorsDialog::OnOK(BoxView& view) {
  const CursorInput a = ParseCursorInput(view.Text(IDC_SET_CURSOR_A), m_calibration);
  const CursorInput b = ParseCursorInput(view.Text(IDC_SET_CURSOR_B), m_calibration);
  for (const auto& [box, input] : {std::pair{IDC_SET_CURSOR_A, a}, std::pair{IDC_SET_CURSOR_B, b}}) {
    if (!input.channel) {
      view.ShowMessage(Refusal(box, input, m_calibration.has_value()));
      view.FocusBox(box);
      return;
    }
  }
  m_cursorA = *a.channel;
  m_cursorB = *b.channel;
  view.EndDialog(IDOK);
}

}  // namespace tavrin
