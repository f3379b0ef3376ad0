#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/modal_box.h"
#include "tavrin/text.h"

// A small modal box's boxes without any toolkit: their texts, and what the
// box did with them (messages, focus moves, how it ended).
class RecordingBoxes : public tavrin::BoxView {
 public:
  void SetText(int id, std::u16string_view text) override { boxes[id] = std::u16string(text); }
  std::u16string Text(int id) const override { return boxes.at(id); }
  void ShowMessage(std::u16string_view text) override { messages.push_back(tavrin::ToUtf8(text)); }
  void FocusBox(int id) override { focused.push_back(id); }
  void EndDialog(int result) override { ended.push_back(result); }

  std::string Shown(int id) const { return tavrin::ToUtf8(boxes.at(id)); }

  std::map<int, std::u16string> boxes;
  std::vector<std::string> messages;
  std::vector<int> focused;
  std::vector<int> ended;
};
