// The Set Cursors box's behaviour without any toolkit: what its boxes take,
// and what OK does with a good and a bad value.
#include "dialog/set_cursors_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialog/resource.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace {

class BoxView : public SetCursorsView {
 public:
  void SetText(int id, std::u16string_view text) override { boxes[id] = std::u16string(text); }
  std::u16string Text(int id) const override { return boxes.at(id); }
  void ShowMessage(std::u16string_view text) override { messages.push_back(ToUtf8(text)); }
  void FocusBox(int id) override { focused.push_back(id); }
  void EndDialog(int result) override { ended.push_back(result); }

  std::map<int, std::u16string> boxes;
  std::vector<std::string> messages;
  std::vector<int> focused;
  std::vector<int> ended;
};

}  // namespace

TEST(SetCursorsBox, ABoxTakesAChannelFrom1To1024AndNothingElse) {
  const struct {
    const char16_t* text;
    std::int32_t channel;  // 0: refused
  } cases[] = {
      {u"1", 1}, {u"1024", 1024}, {u"662", 662}, {u"  17\t", 17}, {u"0512", 512}, {u"0000000000000000000009", 9},
      // Out of range, at both ends and far beyond.
      {u"0", 0}, {u"1025", 0}, {u"-1", 0}, {u"99999999999999999999", 0}, {u"2147483648", 0},
      // Junk.
      {u"", 0}, {u"   ", 0}, {u"+5", 0}, {u"5.0", 0}, {u"1e3", 0}, {u"12 34", 0}, {u"0x10", 0}, {u"abc", 0},
      {u"\u0663", 0},  // an Arabic-Indic three is no digit of ours
      // An energy: no calibration exists, so it is no position.
      {u"662 keV", 0}, {u"662keV", 0}, {u"keV", 0},
  };
  for (const auto& c : cases) {
    const CursorInput input = ParseCursorInput(c.text);
    if (c.channel == 0) {
      EXPECT_FALSE(input.channel.has_value()) << ToUtf8(c.text);
    } else {
      EXPECT_EQ(input.channel, std::optional<std::int32_t>(c.channel)) << ToUtf8(c.text);
    }
  }
}

TEST(SetCursorsBox, OkTakesBothBoxesOrNamesTheBadOneAndStaysOpen) {
  BoxView view;
  SetCursorsDialog box(view, 12, 1024);
  EXPECT_TRUE(box.OnInitDialog());
  EXPECT_EQ(ToUtf8(view.boxes[IDC_SET_CURSOR_A]), "12");
  EXPECT_EQ(ToUtf8(view.boxes[IDC_SET_CURSOR_B]), "1024");

  const struct {
    const char16_t* a;
    const char16_t* b;
    const char* message;  // empty: taken
    int focused;
  } attempts[] = {
      {u"x", u"5", "Cursor A: type a channel from 1 to 1024.", IDC_SET_CURSOR_A},
      {u"5", u"1025", "Cursor B: type a channel from 1 to 1024.", IDC_SET_CURSOR_B},
      {u"", u"", "Cursor A: type a channel from 1 to 1024.", IDC_SET_CURSOR_A},  // one box at a time
  };
  for (const auto& attempt : attempts) {
    view.boxes[IDC_SET_CURSOR_A] = attempt.a;
    view.boxes[IDC_SET_CURSOR_B] = attempt.b;
    view.messages.clear();
    view.focused.clear();
    box.OnOK();
    EXPECT_EQ(view.messages, std::vector<std::string>{attempt.message});
    EXPECT_EQ(view.focused, std::vector<int>{attempt.focused});
    EXPECT_TRUE(view.ended.empty()) << "the box stays open";
    EXPECT_EQ(box.CursorA(), 12);
    EXPECT_EQ(box.CursorB(), 1024);
  }
  view.boxes[IDC_SET_CURSOR_A] = u" 700 ";
  view.boxes[IDC_SET_CURSOR_B] = u"300";
  view.messages.clear();
  box.OnOK();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(view.ended, std::vector<int>{IDOK});
  EXPECT_EQ(box.CursorA(), 700);
  EXPECT_EQ(box.CursorB(), 300);

  BoxView other;
  SetCursorsDialog cancelled(other, 1, 2);
  cancelled.OnInitDialog();
  other.boxes[IDC_SET_CURSOR_A] = u"9";
  cancelled.OnCancel();
  EXPECT_EQ(other.ended, std::vector<int>{IDCANCEL});
  EXPECT_EQ(cancelled.CursorA(), 1);
}

TEST(SetCursorsBox, TheTemplateHasTwoBoxesAndOkAndCancelInTabOrder) {
  const DialogTemplate& t = SetCursorsDialogTemplate();
  EXPECT_TRUE(t.caption == u"Set Cursors");
  std::vector<int> stops;
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    if (t.controls[i].flags & kTabStop) stops.push_back(t.controls[i].id);
    EXPECT_LE(t.controls[i].x + t.controls[i].width, t.width) << i;
    EXPECT_LE(t.controls[i].y + t.controls[i].height, t.height) << i;
  }
  EXPECT_EQ(stops, (std::vector<int>{IDC_SET_CURSOR_A, IDC_SET_CURSOR_B, IDOK, IDCANCEL}));
}
