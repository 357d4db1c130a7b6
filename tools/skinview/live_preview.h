// skinview's live preview: every requested template in a real window with the skin's script
// running, until the last window is closed. A folder skin is watched with a change notification;
// after a change it is loaded again and, when it loads, its windows are made anew where the old
// ones stood. A skin that no longer loads is reported and the old windows stay.
#pragma once

#include "skinview_options.h"

// Exit code: 0 after the last window closed, 1 when the skin or a window failed at the start.
int RunLivePreview(const SkinviewOptions& options);
