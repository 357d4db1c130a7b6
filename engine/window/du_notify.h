// The notification a control sends to its host window: WM_DIRECTUI_NOTIFY with a DuNotify record,
// the DUM_* codes, the event table that names the script handler of each code, and NotifyHost,
// which calls that handler and sends the message.
#pragma once

#include "directui.h"

#include <windows.h>
#include <oaidl.h>

// WM_DIRECTUI_NOTIFY, DuNotify and the DUM_* codes are the public header's.

// Posted to the host window by a playing animation control's thread, wParam = the control, lParam =
// 0; the control repaints when its message hook sees it.
const UINT WM_DIRECTUI_ANIMATE = WM_USER + 393;  // 1417

// One row of the event table: the event part of the handler name "%s_%s_%s" (window, control,
// event) and the script types of param1 and param2 (VT_I4, VT_DISPATCH or VT_EMPTY for none).
struct duEventInfo {
    LPCWSTR name;  // empty: no handler is called for the code
    VARTYPE param1Type;
    VARTYPE param2Type;
};

// The row of a code; null for a code outside the table (0 .. DUM_REMOTECTRL).
const duEventInfo* duGetEventInfo(UINT code);

class duPlugin;

// The skin script's handler "%s_%s_%s" (window, control, event) first, then WM_DIRECTUI_NOTIFY
// sent to the host window; the result of SendMessageW, or 0 when the control is not live.
LRESULT NotifyHost(duPlugin* plugin, UINT code, INT_PTR param1, INT_PTR param2);
