#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialog/dialog_view.h"
#include "dialog/main_dialog.h"
#include "tavrin/windows_api.h"

// What the Peak List window's procedure is given: the behaviour its list and
// button report to, and whether the program itself is changing the list
// (its own changes of the rows are no user's selection).
struct PeakListData {
  tavrin::MainDialog* behaviour = nullptr;
  bool filling = false;
};

// The Win32 view of a dialog: carries out what the dialog's behaviour asks,
// on the controls the platform built from the template. It decides nothing.
class Win32View final : public tavrin::DialogView {
 public:
  Win32View(HWND dialog, HINSTANCE instance) : m_dialog(dialog), m_instance(instance) {}

  // The dialog to work on, once the platform has made it.
  void Attach(HWND dialog) { m_dialog = dialog; }
  // The behaviour the Peak List window reports its rows and button to.
  void SetBehaviour(tavrin::MainDialog* behaviour) { m_peakListData.behaviour = behaviour; }

  void SetText(int id, std::u16string_view text) override;
  bool IsChecked(int id) const override;
  void SetCheck(int id, bool checked) override;
  void SetUpSlider(int id, const tavrin::SliderSetup& setup) override;
  std::int32_t SliderPosition(int id) const override;
  void SetSliderPosition(int id, std::int32_t position) override;
  void AppendSystemMenuItem(unsigned command, std::u16string_view text) override;
  void ShowMessage(std::u16string_view text) override;
  std::optional<std::u16string> AskPathToOpen(const tavrin::FileFilters& filters) override;
  std::optional<std::u16string> AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) override;
  void RunAboutBox() override;
  int RunModalBox(tavrin::ModalBox& box) override;
  void EndDialog(int result) override;
  tavrin::DeviceSize GraphDeviceSize() const override;
  void ShowPicture(const tavrin::Canvas& picture) override;
  void ShowColumns(const std::int32_t* x, int count) override;
  void ShowReportWindow(bool shown) override;
  void ShowPointerTip(std::u16string_view text) override;
  bool IsReportWindowShown() const override;
  void ShowPeakListWindow(bool shown) override;
  bool IsPeakListWindowShown() const override;
  void SetPeakList(const tavrin::PeakListTable& table) override;
  void SelectPeakRow(int row) override;
  std::vector<int> SelectedPeakRows() const override;
  void EnablePeakListControl(int id, bool enabled) override;
  void PutPictureOnClipboard(const tavrin::Canvas& picture) override;
  void PutTextOnClipboard(std::u16string_view text) override;

  // The graph frame's paint: the picture at the frame's top left. False when
  // there is no picture yet (the frame draws itself then).
  bool PaintGraph(HDC dc) const;
  // Where on the screen the pointer moved over the graph (the pointer tip
  // goes there), and that it left the graph.
  void NotePointer(POINT onScreen) {
    m_pointer = onScreen;
    m_pointerOnGraph = true;
  }
  void NotePointerGone() { m_pointerOnGraph = false; }
  // Where the pointer rests on the graph; nothing while it is elsewhere.
  std::optional<POINT> PointerOnGraph() const {
    return m_pointerOnGraph ? std::optional<POINT>(m_pointer) : std::nullopt;
  }

 private:
  HWND Control(int id) const { return GetDlgItem(m_dialog, id); }

  HWND m_dialog;
  HINSTANCE m_instance;
  const tavrin::Canvas* m_picture = nullptr;
  // The Region Report window, once first shown: owned by the dialog, which
  // takes it down with itself.
  HWND m_report = nullptr;
  // The Peak List window, the same way, and what its procedure is given.
  HWND m_peakList = nullptr;
  PeakListData m_peakListData;
  // The pointer tip, a tracking tooltip of the dialog's, once first shown;
  // and the text it shows (the tooltip reads it from here).
  HWND m_tip = nullptr;
  std::wstring m_tipText;
  POINT m_pointer{};
  bool m_pointerOnGraph = false;
};

// A text of the dialogs as the platform's functions take it.
inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// The application's message box over `owner`: the text, one OK button, the
// exclamation icon and the application's name as caption.
void ShowMessageBox(HWND owner, std::u16string_view text);

// The platform's file dialogs over `owner`, as DialogView's.
std::optional<std::u16string> AskPathToOpen(HWND owner, const tavrin::FileFilters& filters);
std::optional<std::u16string> AskPathToSave(HWND owner, const tavrin::FileFilter& filter,
                                            std::u16string_view proposed);

// Places a window that is opening: centred over its owner, within the
// owner's work area; on the primary work area when it has no owner, or the
// owner is minimised or hidden.
void CentreWindow(HWND window, HWND owner);
