#include "dialog/energy_calibration_dialog.h"

#include <new>
#include <string>
#include <vector>

#include "dialog/resource.h"
#include "tavrin/calibration_file.h"
#include "tavrin/file.h"
#include "tavrin/messages.h"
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
    // The file buttons on a row of their own, OK and Cancel staying the
    // last row as in every box.
    PushButton(IDC_CALIBRATION_LOAD, u"&Load...", {7, 93, 50, 14}, kTabStop),
    PushButton(IDC_CALIBRATION_SAVE, u"&Save...", {60, 93, 50, 14}, kTabStop),
    PushButton(IDOK, u"OK", {7, 113, 50, 14}, kTabStop | kDefaultButton),
    PushButton(IDCANCEL, u"Cancel", {60, 113, 50, 14}, kTabStop),
};

constexpr DialogTemplate kCalibration = DialogOf(u"Energy Calibration", 150, 134, kCalibrationControls);

constexpr FileFilter kCalibrationFilters[] = {
    {u"Calibration File(*.calib)", u"*.calib"},
    {u"All Files(*.*)", u"*.*"},
};
constexpr FileFilters kCalibrationFileFilters{kCalibrationFilters, 2};

constexpr int kBoxes[3] = {IDC_CALIBRATION_A0, IDC_CALIBRATION_A1, IDC_CALIBRATION_A2};

std::u16string BoxName(int index) { return u"a" + std::u16string(1, static_cast<char16_t>(u'0' + index)); }

void Refuse(BoxView& view, int index, std::u16string_view why) {
  view.ShowMessage(BoxName(index) + u": " + std::u16string(why));
  view.FocusBox(kBoxes[index]);
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The text an edit put into `now` where `before` was: what lies between
// the two texts' common start and common end.
std::u16string_view Inserted(std::u16string_view before, std::u16string_view now) {
  std::size_t start = 0;
  while (start < before.size() && start < now.size() && before[start] == now[start]) ++start;
  std::size_t end = 0;
  while (end < before.size() - start && end < now.size() - start &&
         before[before.size() - 1 - end] == now[now.size() - 1 - end]) {
    ++end;
  }
  return now.substr(start, now.size() - start - end);
}

// The three coefficients' texts of a pasted "A0,A1,A2" or "A0 A1 A2", or
// fewer than three when it is not one.
std::vector<std::u16string_view> PastedFields(std::u16string_view text) {
  // A line end copied with the line is no part of it.
  while (!text.empty() && (IsBlank(text.back()) || text.back() == u'\r' || text.back() == u'\n')) text.remove_suffix(1);
  text = Trimmed(text);
  std::vector<std::u16string_view> fields;
  if (text.find(u',') != std::u16string_view::npos) {
    for (;;) {
      const std::size_t comma = text.find(u',');
      fields.push_back(Trimmed(text.substr(0, comma)));
      if (comma == std::u16string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
  } else {
    while (!text.empty()) {
      std::size_t end = 0;
      while (end < text.size() && !IsBlank(text[end])) ++end;
      fields.push_back(text.substr(0, end));
      text = Trimmed(text.substr(end));
    }
  }
  if (fields.size() != 3) return {};
  for (const std::u16string_view field : fields) {
    if (!ParseTypedNumber(field)) return {};
  }
  return fields;
}

}  // namespace

const DialogTemplate& EnergyCalibrationDialogTemplate() { return kCalibration; }

const FileFilters& CalibrationFileFilters() { return kCalibrationFileFilters; }

bool EnergyCalibrationDialog::OnInitDialog(BoxView& view) {
  if (m_calibration) {
    Show(view, *m_calibration);
  } else {
    for (int i = 0; i < 3; ++i) SetBox(view, i, u"");
  }
  return true;
}

void EnergyCalibrationDialog::Show(BoxView& view, const Calibration& calibration) {
  // FormatCalibration's "A0,A1,A2": the numbers hold no comma.
  std::u16string fields[3];
  int field = 0;
  for (const char c : FormatCalibration(calibration)) {
    if (c == ',') {
      ++field;
    } else {
      fields[field].push_back(static_cast<char16_t>(c));
    }
  }
  for (int i = 0; i < 3; ++i) SetBox(view, i, fields[i]);
}

void EnergyCalibrationDialog::SetBox(BoxView& view, int index, const std::u16string& text) {
  // Known before the view reports the change, which then finds nothing new.
  m_shown[index] = text;
  view.SetText(kBoxes[index], text);
}

void EnergyCalibrationDialog::OnEditChange(BoxView& view, int id) {
  for (int i = 0; i < 3; ++i) {
    if (id != kBoxes[i]) continue;
    const std::u16string now = view.Text(id);
    const std::u16string before = m_shown[i];
    m_shown[i] = now;
    // A paste puts in more than a key does: three numbers typed one key at
    // a time into one box stay as typed, to be refused by OK.
    if (Inserted(before, now).size() < 2) return;
    const std::vector<std::u16string_view> fields = PastedFields(now);
    if (fields.size() != 3) return;
    const std::u16string texts[3] = {std::u16string(fields[0]), std::u16string(fields[1]), std::u16string(fields[2])};
    for (int k = 0; k < 3; ++k) SetBox(view, k, texts[k]);
    return;
  }
}

bool EnergyCalibrationDialog::ReadBoxes(BoxView& view, std::optional<Calibration>& read) const {
  std::u16string texts[3];
  bool allEmpty = true;
  for (int i = 0; i < 3; ++i) {
    texts[i] = std::u16string(Trimmed(view.Text(kBoxes[i])));
    allEmpty = allEmpty && texts[i].empty();
  }
  if (allEmpty) {
    read.reset();
    return true;
  }
  double values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (texts[i].empty()) {
      if (i == 2) continue;  // no curvature
      Refuse(view, i, u"type a number (only a2 may be left empty).");
      return false;
    }
    const Result<double> value = ParseTypedNumber(texts[i]);
    if (!value) {
      // Built by appending: MinGW's GCC takes a quote + string&& for an overlapping copy.
      std::u16string why = u"\"";
      why += EchoedText(texts[i]);
      why += value.Why() == kNotAFiniteNumber ? u"\" is not a finite number."
             : value.Why() == kOutOfRange     ? u"\" is out of range."
                                              : u"\" is not a number (write it as 0.2913 or -1.5e-7).";
      Refuse(view, i, why);
      return false;
    }
    values[i] = *value;
  }
  const Calibration typed{values[0], values[1], values[2]};
  if (const Result<Ok> check = CheckCalibration(typed); !check) {
    const std::string& why = check.Why();
    Refuse(view, check.Fault().part, std::u16string(why.begin(), why.end()) + u".");  // ASCII
    return false;
  }
  read = typed;
  return true;
}

void EnergyCalibrationDialog::OnOK(BoxView& view) {
  std::optional<Calibration> read;
  if (!ReadBoxes(view, read)) return;
  m_calibration = read;
  view.EndDialog(IDOK);
}

void EnergyCalibrationDialog::OnCommand(BoxView& view, int id) {
  // The box runs inside a command of the window, which reports what a
  // command cannot get; a file's errors are the box's own to tell.
  try {
    if (id == IDC_CALIBRATION_LOAD) OnLoad(view);
    if (id == IDC_CALIBRATION_SAVE) OnSave(view);
  } catch (const FileException& e) {
    view.ShowMessage(messages::FileError(e.FileName(), e.Cause()));
  } catch (const std::bad_alloc&) {
    view.ShowMessage(messages::kNotEnoughMemory);
  }
}

void EnergyCalibrationDialog::OnLoad(BoxView& view) {
  const std::optional<std::u16string> chosen = view.AskPathToOpen(CalibrationFileFilters());
  if (!chosen) return;
  const Result<Calibration> read = ReadCalibrationFile(*chosen);
  if (!read) {
    view.ShowMessage(messages::UnusableCalibrationFile(*chosen, read.Why()));
    return;
  }
  // Into the boxes only: OK takes it, Cancel leaves the calibration as it was.
  Show(view, *read);
  m_file = *chosen;
  view.FocusBox(kBoxes[0]);
}

void EnergyCalibrationDialog::OnSave(BoxView& view) {
  std::optional<Calibration> typed;
  if (!ReadBoxes(view, typed)) return;
  if (!typed) {
    view.ShowMessage(u"Type a calibration to save: a0 and a1 at least.");
    view.FocusBox(kBoxes[0]);
    return;
  }
  const FileFilter& filter = CalibrationFileFilters().items[0];
  const std::u16string proposed =
      m_file.empty() ? u"calibration." + std::u16string(kCalibrationFileExtension) : m_file;
  const std::optional<std::u16string> chosen = view.AskPathToSave(filter, proposed);
  if (!chosen) return;
  WriteCalibrationFile(*typed, *chosen);
  m_file = *chosen;
}

}  // namespace tavrin
