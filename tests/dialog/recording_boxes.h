#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/modal_box.h"
#include "tavrin/text.h"

// A small modal box's boxes without any toolkit: their texts, and what the
// box did with them (messages, focus moves, how it ended); its file dialogs
// answer from queues (empty: cancelled) and note what they were asked.
class RecordingBoxes : public tavrin::BoxView {
 public:
  void SetText(int id, std::u16string_view text) override { boxes[id] = std::u16string(text); }
  std::u16string Text(int id) const override { return boxes.at(id); }
  void ShowMessage(std::u16string_view text) override { messages.push_back(tavrin::ToUtf8(text)); }
  void FocusBox(int id) override { focused.push_back(id); }
  void EndDialog(int result) override { ended.push_back(result); }
  std::optional<std::u16string> AskPathToOpen(const tavrin::FileFilters& filters) override {
    openFilters.clear();
    for (std::size_t i = 0; i < filters.count; ++i) openFilters.push_back(Filter(filters.items[i]));
    return Answer(openAnswers);
  }
  std::optional<std::u16string> AskPathToSave(const tavrin::FileFilter& filter, std::u16string_view proposed) override {
    saveRequests.push_back(tavrin::ToUtf8(proposed) + " " + Filter(filter));
    return Answer(saveAnswers);
  }

  std::string Shown(int id) const { return tavrin::ToUtf8(boxes.at(id)); }

  std::map<int, std::u16string> boxes;
  std::vector<std::string> messages;
  std::vector<int> focused;
  std::vector<int> ended;
  std::deque<std::optional<std::string>> openAnswers;
  std::vector<std::string> openFilters;  // of the last open dialog, "description|pattern"
  std::deque<std::optional<std::string>> saveAnswers;
  std::vector<std::string> saveRequests;  // "proposed description|pattern"

 private:
  static std::string Filter(const tavrin::FileFilter& filter) {
    return tavrin::ToUtf8(filter.description) + "|" + tavrin::ToUtf8(filter.pattern);
  }
  static std::optional<std::u16string> Answer(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    const std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer) return std::nullopt;
    return tavrin::PathFromNative(*answer);
  }
};
