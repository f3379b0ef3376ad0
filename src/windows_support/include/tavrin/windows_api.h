#pragma once

// <windows.h> as every Windows source of ours wants it: without the min and
// max macros, which break std::min and std::max, and without the rarely used
// parts of the API.
#ifndef NOMINMAX  // the C++ library may have set it already
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
