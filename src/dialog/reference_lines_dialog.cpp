// The graph menu's reference lines: the box that names the nuclides, and
// the window's command that keeps them.
#include "dialog/reference_lines_dialog.h"

#include <string>

#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "tavrin/reference_lines.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using namespace controls;

constexpr ControlTemplate kReferenceLinesControls[] = {
    Text(IDC_STATIC, u"Nuclides whose lines the graph shows,\nsuch as Cs-137, Co-60 (empty: none):",
         {7, 7, 150, 16}),
    Edit(IDC_REFERENCE_NUCLIDES, {7, 27, 150, 12}, kBorder | kTabStop),
    PushButton(IDOK, u"OK", {7, 46, 50, 14}, kTabStop | kDefaultButton),
    PushButton(IDCANCEL, u"Cancel", {60, 46, 50, 14}, kTabStop),
};

constexpr DialogTemplate kReferenceLines = DialogOf(u"Reference Lines", 164, 67, kReferenceLinesControls);

// ASCII names of the library, or UTF-8 of what was typed: both read back
// as the same characters.
std::u16string Widened(const std::string& utf8) { return PathFromNative(utf8); }

}  // namespace

const DialogTemplate& ReferenceLinesDialogTemplate() { return kReferenceLines; }

bool ReferenceLinesDialog::OnInitDialog(BoxView& view) {
  view.SetText(IDC_REFERENCE_NUCLIDES, Widened(JoinNuclideNames(m_nuclides)));
  return true;
}

void ReferenceLinesDialog::OnOK(BoxView& view) {
  const Result<std::vector<const Nuclide*>> found =
      FindNuclides(BuiltInNuclideLibrary(), ToUtf8(view.Text(IDC_REFERENCE_NUCLIDES)));
  if (!found) {
    const std::string unknown = found.Why().substr(kNotInLibrary.size());
    view.ShowMessage(u"Not in the nuclide library: " + EchoedText(Widened(unknown)) + u".");
    view.FocusBox(IDC_REFERENCE_NUCLIDES);
    return;
  }
  m_nuclides = *found;
  view.EndDialog(IDOK);
}

void MainDialog::OnReferenceLines() {
  // The lines stand at the energies of a calibration: without one they have no place.
  if (!m_calibration) {
    m_view.ShowMessage(
        u"Reference lines need an energy calibration (Energy Calibration... in the graph menu).");
    return;
  }
  ReferenceLinesDialog box(m_referenceNuclides);
  if (m_view.RunModalBox(box) != IDOK) return;
  SetReferenceNuclides(box.TakenNuclides());
}

void MainDialog::SetReferenceNuclides(const std::vector<const Nuclide*>& nuclides) {
  m_referenceNuclides = nuclides;
  PlaceReferenceLinesNow();
  DrawGraph();
}

void MainDialog::PlaceReferenceLinesNow() {
  m_referenceLines = m_calibration ? PlaceReferenceLines(m_referenceNuclides, *m_calibration) : ReferenceLines{};
}

const ReferenceLines* MainDialog::ShownReferenceLines() const {
  return m_referenceLines.empty() ? nullptr : &m_referenceLines;
}

}  // namespace tavrin
