#pragma once

#include <QIcon>

// The application icon in all its sizes: its pictures are read once, at the
// first call, and every call hands out the same shared icon until the
// application object goes.
QIcon AppIcon();
