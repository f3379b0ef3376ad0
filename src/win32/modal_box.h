#pragma once

#include "dialog/modal_box.h"
#include "tavrin/windows_api.h"

// A small modal box of the dialog layer (Set Cursors, Energy Calibration)
// on Windows: the platform's dialog from the box's template, its behaviour
// the layer's. The result the behaviour ended it with.
int RunModalBox(HINSTANCE instance, HWND owner, tavrin::ModalBox& box);
