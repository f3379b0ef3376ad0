#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/modal_box.h"
#include "dialog/peak_list_window.h"

namespace tavrin {

class Canvas;

struct SliderSetup {
  std::int32_t minimum;
  std::int32_t maximum;
  std::int32_t lineSize;  // one arrow key
  std::int32_t pageSize;  // Page Up, Page Down, a click on the track
  std::int32_t position;
};

struct DeviceSize {
  std::int32_t width;
  std::int32_t height;
  bool operator==(const DeviceSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const DeviceSize& o) const { return !(*this == o); }
};

// What the dialogs' behaviour asks of the window it runs in. A toolkit's
// view implements it over the controls it built from the dialog template,
// naming them by their IDC_ identifiers; it owns the pixels, the keys and
// the platform's dialogs, and decides nothing itself.
class DialogView {
 public:
  virtual ~DialogView() = default;

  // Every text handed to a view ends its lines in CR LF.

  // Replaces the whole text of a text or edit control.
  virtual void SetText(int id, std::u16string_view text) = 0;
  // The same, for a text that mostly repeats what the control shows (a few
  // lines differ): a view may redo only the lines that changed.
  virtual void RewriteText(int id, std::u16string_view text) { SetText(id, text); }
  virtual bool IsChecked(int id) const = 0;
  // Sets a check box's mark; no click is reported for it.
  virtual void SetCheck(int id, bool checked) = 0;
  // Range, steps and position of a slider.
  virtual void SetUpSlider(int id, const SliderSetup& setup) = 0;
  virtual std::int32_t SliderPosition(int id) const = 0;
  // Moves a slider as a key would (within its range), and it repaints.
  virtual void SetSliderPosition(int id, std::int32_t position) = 0;
  // Appends a separator and then the item to the window menu; choosing the
  // item reports `command` to OnSysCommand.
  virtual void AppendSystemMenuItem(unsigned command, std::u16string_view text) = 0;

  // A modal box with the text, one OK button, the exclamation icon and the
  // application's name as caption.
  virtual void ShowMessage(std::u16string_view text) = 0;
  // The file dialog for a file to read, with its filters, the first in force;
  // a typed name of a file that does not exist is returned as it is. Nothing
  // when cancelled.
  virtual std::optional<std::u16string> AskPathToOpen(const FileFilters& filters) = 0;
  // The file dialog for a file to write, proposing `proposed` (folder and
  // name); a name typed without an extension gets the filter's. Nothing when
  // cancelled.
  virtual std::optional<std::u16string> AskPathToSave(const FileFilter& filter, std::u16string_view proposed) = 0;
  // Runs the About box modally; the main window takes no input meanwhile.
  virtual void RunAboutBox() = 0;
  // Runs a small box (Set Cursors, Energy Calibration) modally over the
  // window, built from its template, its OK and Cancel reported to it: the
  // result its EndDialog gave.
  virtual int RunModalBox(ModalBox& box) = 0;
  // Ends the modal run of the window with this result.
  virtual void EndDialog(int result) = 0;

  // The graph frame's size in device pixels: the size its picture must have.
  virtual DeviceSize GraphDeviceSize() const = 0;
  // Shows the picture in the graph frame, whole, at the next paint. The
  // canvas stays the caller's; a view may paint straight from its pixels:
  // until the next ShowPicture (which follows at once whenever the layer
  // draws anew) they stay where they are and change only in the columns
  // that ShowColumns names.
  virtual void ShowPicture(const Canvas& picture) = 0;
  // Repaints these columns of the picture at the next paint.
  virtual void ShowColumns(const std::int32_t* x, int count) = 0;

  // The Region Report window (RegionReportDialogTemplate), a tool window of
  // this one, made when first shown; its text goes through SetText and
  // RewriteText as IDC_REGION_REPORT_TEXT. Its close box and Esc hide it.
  virtual void ShowReportWindow(bool shown) = 0;
  virtual bool IsReportWindowShown() const = 0;

  // The Peak List window (PeakListDialogTemplate), a tool window of this
  // one, made when first shown, as the Region Report window. Its close box
  // and Esc hide it, and the view then tells MainDialog::OnPeakListHidden.
  // Choosing a row (Enter, a double click) goes to OnPeakChosen, a change
  // of the rows selected to OnPeakSelectionChanged, its button to OnCommand.
  virtual void ShowPeakListWindow(bool shown) = 0;
  virtual bool IsPeakListWindowShown() const = 0;
  // Replaces the list's columns and rows; no row is selected then.
  virtual void SetPeakList(const PeakListTable& table) = 0;
  // Selects this row alone and scrolls it into sight.
  virtual void SelectPeakRow(int row) = 0;
  // The rows selected, ascending.
  virtual std::vector<int> SelectedPeakRows() const = 0;
  // Greys a control of the Peak List window, or makes it usable again.
  virtual void EnablePeakListControl(int id, bool enabled) = 0;
  // The platform's own tip beside the pointer, where the pointer is now,
  // with this text (lines ended by CR LF); an empty text takes it away.
  virtual void ShowPointerTip(std::u16string_view text) = 0;

  // Puts a copy of the picture, or of the text, on the clipboard.
  virtual void PutPictureOnClipboard(const Canvas& picture) = 0;
  virtual void PutTextOnClipboard(std::u16string_view text) = 0;
};

}  // namespace tavrin
