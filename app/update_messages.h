// Private messages of the update window. WM_UPDATE_PROGRESS comes from the download's progress
// callback (client/download.h); the others are the tray callback and the worker's result.
#pragma once

#include "download.h"

constexpr UINT WM_UPDATE_TRAY = 5121;    // wParam: icon id, lParam: mouse message
constexpr UINT WM_UPDATE_DONE = 5122;    // the worker's download succeeded
constexpr UINT WM_UPDATE_FAILED = 5123;  // the worker's download failed

static_assert(WM_UPDATE_PROGRESS == 5120, "the progress message is shared with the client");
