#pragma once

#include <cstdint>
#include <vector>

#include "dialog/dialog_template.h"
#include "tavrin/windows_api.h"
#include "win32/dialog_resource.h"

// The dialog procedure of an object made before its dialog and handed over
// as the creation parameter, as the classic samples do: WM_INITDIALOG keeps
// the object with the dialog and calls its OnInitDialog(dialog); every later
// message goes to its OnMessage(dialog, message, wParam, lParam), which
// answers as a dialog procedure does; after WM_DESTROY the dialog holds it
// no more. Nothing before WM_INITDIALOG (the font is set first) is the
// object's.
template <typename Handler>
INT_PTR CALLBACK ObjectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return reinterpret_cast<Handler*>(lParam)->OnInitDialog(dialog);
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (handler == nullptr) return FALSE;
  const INT_PTR answer = handler->OnMessage(dialog, message, wParam, lParam);
  if (message == WM_DESTROY) SetWindowLongPtrW(dialog, DWLP_USER, 0);
  return answer;
}

// Runs the template's dialog modally over `owner` (none: a window of its
// own), `handler` behind it; the result its EndDialog gave.
template <typename Handler>
INT_PTR RunDialog(HINSTANCE instance, const tavrin::DialogTemplate& dialog, HWND owner, Handler& handler) {
  const std::vector<std::uint16_t> resource = BuildDialogResource(dialog);
  return DialogBoxIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(resource.data()), owner,
                                 ObjectDialogProc<Handler>, reinterpret_cast<LPARAM>(&handler));
}
