#include "dialog/set_cursors_dialog.h"

#include "dialog/resource.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"

namespace tavrin {

namespace {

using K = ControlKind;

constexpr ControlTemplate kSetCursorsControls[] = {
    {K::Text, IDC_STATIC, u"Cursor A:", 7, 9, 40, 8, 0},
    {K::Edit, IDC_SET_CURSOR_A, u"", 50, 7, 60, 12, kBorder | kTabStop},
    {K::Text, IDC_STATIC, u"Cursor B:", 7, 25, 40, 8, 0},
    {K::Edit, IDC_SET_CURSOR_B, u"", 50, 23, 60, 12, kBorder | kTabStop},
    {K::PushButton, IDOK, u"OK", 7, 44, 50, 14, kTabStop | kDefaultButton},
    {K::PushButton, IDCANCEL, u"Cancel", 60, 44, 50, 14, kTabStop},
};

constexpr DialogTemplate kSetCursors{u"Set Cursors",
                                     117,
                                     65,
                                     kSetCursorsControls,
                                     sizeof kSetCursorsControls / sizeof kSetCursorsControls[0],
                                     false,
                                     u"MS Shell Dlg",
                                     9};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Refusal(int box) {
  return std::u16string(box == IDC_SET_CURSOR_A ? u"Cursor A" : u"Cursor B") +
         u": type a channel from 1 to 1024.";
}

}  // namespace

const DialogTemplate& SetCursorsDialogTemplate() { return kSetCursors; }

CursorInput ParseCursorInput(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  if (begin == end) return {};
  std::int32_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return {};
    value = value * 10 + (text[i] - u'0');
    if (value > kChannelCount) return {};  // and so no digit string can overflow
  }
  if (value < 1) return {};
  return {value};
}

bool SetCursorsDialog::OnInitDialog() {
  std::u16string a;
  std::u16string b;
  AppendDecimal(a, m_cursorA);
  AppendDecimal(b, m_cursorB);
  m_view.SetText(IDC_SET_CURSOR_A, a);
  m_view.SetText(IDC_SET_CURSOR_B, b);
  return true;
}

void SetCursorsDialog::OnOK() {
  const CursorInput a = ParseCursorInput(m_view.Text(IDC_SET_CURSOR_A));
  const CursorInput b = ParseCursorInput(m_view.Text(IDC_SET_CURSOR_B));
  for (const auto& [box, input] : {std::pair{IDC_SET_CURSOR_A, a}, std::pair{IDC_SET_CURSOR_B, b}}) {
    if (!input.channel) {
      m_view.ShowMessage(Refusal(box));
      m_view.FocusBox(box);
      return;
    }
  }
  m_cursorA = *a.channel;
  m_cursorB = *b.channel;
  m_view.EndDialog(IDOK);
}

void SetCursorsDialog::OnCancel() { m_view.EndDialog(IDCANCEL); }

}  // namespace tavrin
