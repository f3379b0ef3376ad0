#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_view.h"
#include "dialog/resource.h"
#include "dialog/modal_box.h"
#include "tavrin/canvas.h"
#include "tavrin/text.h"

// A view without any toolkit for the dialog layer's tests: it holds what a
// window would show (texts, marks, slider positions, the frame's pixels,
// the clipboard) and answers the file dialogs from queues. Texts are kept as
// UTF-8 for readable failures.
class RecordingView : public tavrin::DialogView {
 public:
  struct Slider {
    tavrin::SliderSetup setup{0, 0, 0, 0, 0};
    bool setUp = false;
  };
  struct SaveRequest {
    std::string proposed;
    std::string filter;
  };

  // --- what the window shows
  std::map<int, std::string> texts;
  std::vector<int> textWrites;  // the identifier of every SetText, in order
  std::vector<int> rewrites;    // of those, the ones asked as RewriteText
  std::map<int, bool> checks;
  std::map<int, Slider> sliders;
  std::vector<std::pair<int, std::int32_t>> sliderSets;  // every SetSliderPosition: slider, position
  std::vector<std::pair<unsigned, std::string>> systemMenu;
  tavrin::DeviceSize graphSize{270, 209};
  // The frame's pixels, as whole pictures and changed columns brought them.
  std::vector<tavrin::Color> shown;
  tavrin::DeviceSize shownSize{0, 0};
  int wholePictures = 0;
  std::vector<std::int32_t> columns;  // named since the last whole picture

  // --- the modal parts
  std::deque<std::optional<std::string>> openAnswers;  // empty: cancelled
  std::vector<std::string> openFilters;                // of the last open dialog
  std::function<void()> whileAsking;                   // runs while the open dialog is up
  std::deque<std::optional<std::string>> saveAnswers;
  std::vector<SaveRequest> saveRequests;
  std::vector<std::string> messages;
  int aboutRuns = 0;
  // The small modal boxes (Set Cursors, Energy Calibration), run with their
  // own behaviour. For each run, the attempts typed before each OK: the
  // boxes an attempt names get its texts, the others keep theirs; refused to
  // the end, the box is cancelled. Each run is recorded.
  using BoxTexts = std::map<int, std::string>;
  std::deque<std::vector<BoxTexts>> boxAnswers;
  struct BoxRun {
    std::string caption;
    BoxTexts shown;            // what the boxes showed when it opened
    std::vector<int> focused;  // the boxes it focused after a refusal
    int result = 0;
  };
  std::vector<BoxRun> boxRuns;
  std::optional<int> endedWith;
  // The Region Report window: shown or not (a test hides it as its close
  // box would), and how many times it was shown.
  bool reportShown = false;
  int reportShows = 0;
  // The Peak List window: shown or not, its list as last written (and how
  // many times), the rows selected (a test selects as the user would), and
  // which of its controls are greyed.
  bool peakListShown = false;
  int peakListShows = 0;
  tavrin::PeakListTable peakList;
  int peakListWrites = 0;
  std::vector<int> peakSelection;
  std::map<int, bool> peakListEnabled;

  // The pointer tip: every text it was given (empty: hidden), in order.
  std::vector<std::string> pointerTips;

  // --- the clipboard
  std::vector<tavrin::Color> clipboardPicture;
  std::string clipboardText;

  // Moves a slider as a user does (the position stays in its range); the
  // view's toolkit then reports the paint.
  void MoveSlider(int id, std::int32_t position) {
    tavrin::SliderSetup& s = sliders.at(id).setup;
    s.position = position < s.minimum ? s.minimum : position > s.maximum ? s.maximum : position;
  }

  void SetText(int id, std::u16string_view text) override {
    texts[id] = tavrin::ToUtf8(text);
    textWrites.push_back(id);
  }
  void RewriteText(int id, std::u16string_view text) override {
    SetText(id, text);
    rewrites.push_back(id);
  }
  bool IsChecked(int id) const override {
    const auto found = checks.find(id);
    return found != checks.end() && found->second;
  }
  void SetCheck(int id, bool checked) override { checks[id] = checked; }
  void SetUpSlider(int id, const tavrin::SliderSetup& setup) override {
    sliders[id] = {setup, true};
    MoveSlider(id, setup.position);
  }
  std::int32_t SliderPosition(int id) const override { return sliders.at(id).setup.position; }
  void SetSliderPosition(int id, std::int32_t position) override {
    MoveSlider(id, position);
    sliderSets.emplace_back(id, SliderPosition(id));
  }
  void AppendSystemMenuItem(unsigned command, std::u16string_view text) override {
    systemMenu.emplace_back(command, tavrin::ToUtf8(text));
  }
  void ShowPointerTip(std::u16string_view text) override { pointerTips.push_back(tavrin::ToUtf8(text)); }
  void ShowMessage(std::u16string_view text) override { messages.push_back(tavrin::ToUtf8(text)); }
  std::optional<std::u16string> AskPathToOpen(const tavrin::FileFilters& filters) override {
    openFilters.clear();
    for (std::size_t i = 0; i < filters.count; ++i) {
      openFilters.push_back(tavrin::ToUtf8(filters.items[i].description) + "|" +
                            tavrin::ToUtf8(filters.items[i].pattern));
    }
    if (whileAsking) whileAsking();
    return Answer(openAnswers);
  }
  std::optional<std::u16string> AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) override {
    saveRequests.push_back(
        {tavrin::ToUtf8(proposed), tavrin::ToUtf8(filter.description) + "|" + tavrin::ToUtf8(filter.pattern)});
    return Answer(saveAnswers);
  }
  void RunAboutBox() override { ++aboutRuns; }
  int RunModalBox(tavrin::ModalBox& dialog) override {
    struct Box : tavrin::BoxView {
      BoxTexts texts;
      RecordingView* owner = nullptr;
      std::vector<int> focused;
      std::optional<int> ended;
      void SetText(int id, std::u16string_view text) override { texts[id] = tavrin::ToUtf8(text); }
      std::u16string Text(int id) const override { return tavrin::PathFromNative(texts.at(id)); }
      void ShowMessage(std::u16string_view text) override { owner->messages.push_back(tavrin::ToUtf8(text)); }
      void FocusBox(int id) override { focused.push_back(id); }
      void EndDialog(int result) override { ended = result; }
    } box;
    box.owner = this;
    BoxRun run;
    run.caption = tavrin::ToUtf8(dialog.Template().caption);
    dialog.OnInitDialog(box);
    run.shown = box.texts;
    std::vector<BoxTexts> attempts;
    if (!boxAnswers.empty()) {
      attempts = boxAnswers.front();
      boxAnswers.pop_front();
    }
    for (const BoxTexts& attempt : attempts) {
      for (const auto& [id, text] : attempt) box.texts[id] = text;
      dialog.OnOK(box);
      if (box.ended) break;
    }
    if (!box.ended) dialog.OnCancel(box);
    run.focused = box.focused;
    run.result = box.ended.value_or(0);
    boxRuns.push_back(run);
    return run.result;
  }
  void EndDialog(int result) override { endedWith = result; }
  tavrin::DeviceSize GraphDeviceSize() const override { return graphSize; }
  void ShowPicture(const tavrin::Canvas& picture) override {
    m_picture = &picture;
    shown = Copy(picture);
    shownSize = {picture.Width(), picture.Height()};
    ++wholePictures;
    columns.clear();
  }
  void ShowColumns(const std::int32_t* x, int count) override {
    const std::size_t width = static_cast<std::size_t>(m_picture->Width());
    for (int i = 0; i < count; ++i) {
      columns.push_back(x[i]);
      for (std::size_t p = static_cast<std::size_t>(x[i]); p < shown.size(); p += width) {
        shown[p] = m_picture->Pixels()[p];
      }
    }
  }
  void ShowReportWindow(bool show) override {
    if (show && !reportShown) ++reportShows;
    reportShown = show;
  }
  bool IsReportWindowShown() const override { return reportShown; }
  void ShowPeakListWindow(bool show) override {
    if (show && !peakListShown) ++peakListShows;
    peakListShown = show;
  }
  bool IsPeakListWindowShown() const override { return peakListShown; }
  void SetPeakList(const tavrin::PeakListTable& table) override {
    peakList = table;
    ++peakListWrites;
    peakSelection.clear();
  }
  void SelectPeakRow(int row) override { peakSelection = {row}; }
  std::vector<int> SelectedPeakRows() const override { return peakSelection; }
  void EnablePeakListControl(int id, bool enabled) override { peakListEnabled[id] = enabled; }
  void PutPictureOnClipboard(const tavrin::Canvas& picture) override { clipboardPicture = Copy(picture); }
  void PutTextOnClipboard(std::u16string_view text) override { clipboardText = tavrin::ToUtf8(text); }

 private:
  static std::optional<std::u16string> Answer(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    const std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer) return std::nullopt;
    return tavrin::PathFromNative(*answer);
  }
  static std::vector<tavrin::Color> Copy(const tavrin::Canvas& picture) {
    const tavrin::Color* pixels = picture.Pixels();
    return {pixels, pixels + static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height())};
  }

  const tavrin::Canvas* m_picture = nullptr;
};
