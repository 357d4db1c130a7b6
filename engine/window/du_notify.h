// The notification a control sends to its host window: WM_DIRECTUI_NOTIFY with a DuNotify record,
// the DUM_* codes, and the event table that names the script handler of each code.
#pragma once

#include <windows.h>
#include <oaidl.h>

// Sent (never posted) to the host window: wParam is the duPlugin, lParam a DuNotify* that lives
// only during the call.
const UINT WM_DIRECTUI_NOTIFY = WM_USER + 392;  // 1416

// Posted to the host window by a playing animation control's thread, wParam = the control, lParam =
// 0; the control repaints when its message hook sees it.
const UINT WM_DIRECTUI_ANIMATE = WM_USER + 393;  // 1417

struct DuNotify {
    INT_PTR code;
    INT_PTR param1;
    INT_PTR param2;
};

enum : UINT {
    DUM_ONSIZE = 1,  // never sent
    DUM_SHOWCONTROL = 2,
    DUM_MOUSEIN = 3,
    DUM_MOUSELEAVE = 4,
    DUM_MOUSELDOWN = 5,
    DUM_MOUSELUP = 6,
    DUM_MOUSERDOWN = 7,
    DUM_MOUSERUP = 8,
    DUM_MOUSEHOVER = 9,
    DUM_MOUSEDBCLICK = 10,
    DUM_KILLFOCUS = 11,
    DUM_SETFOCUS = 12,
    DUM_BTNCLICK = 13,
    DUM_BTNDBCLICK = 14,
    DUM_CKCLICK = 15,
    DUM_COMBOSELCHANGE = 16,
    DUM_IMPEXPAND = 17,
    DUM_LBSELCHANGED = 18,
    DUM_LBHOVER = 19,
    DUM_LBRBUTTONDOWN = 20,
    DUM_LBLBUTTONDBCLICK = 21,
    DUM_LBEXSELCHANGED = 22,
    DUM_LBEXDBCLICK = 23,
    DUM_LBEXHOVER = 24,
    DUM_LBEXCONTENTMENU = 25,
    DUM_MENUPOPUP = 26,
    DUM_RADIOCLICK = 27,
    DUM_VSCROLL = 28,
    DUM_HSCROLL = 29,
    DUM_TBBSELECTED = 30,
    // 31 is not used.
    DUM_SLIDERCHANGED = 32,
    DUM_LKCLICK = 33,
    DUM_GIFCLICK = 34,
    DUM_SPINCHANGE = 35,
    DUM_SPLITTERMOVED = 36,
    DUM_SCROLLCONTAINERSIZE = 37,
    DUM_EDITCHANGE = 38,
    DUM_XMLSTATICHREFCLICK = 39,
    DUM_TREEITEMCLICK = 40,
    DUM_TREEITEMDBCLICK = 41,
    DUM_TREEITEMRBTNCLICK = 42,
    DUM_TREEITEMHOVER = 43,
    DUM_PAGECHANGED = 44,
    DUM_HEADERSORT = 45,
    DUM_HEADERCKCLICK = 46,
    DUM_TREELISTITEMCHECKED = 47,
    DUM_MENUITEMINIT = 48,
    DUM_MENUCLICK = 49,
    DUM_MENUSIZE = 50,
    DUM_MENUINIT = 51,
    DUM_REMOTECTRL = 52,  // no script handler
};

// One row of the event table: the event part of the handler name "%s_%s_%s" (window, control,
// event) and the script types of param1 and param2 (VT_I4, VT_DISPATCH or VT_EMPTY for none).
struct duEventInfo {
    LPCWSTR name;  // empty: no handler is called for the code
    VARTYPE param1Type;
    VARTYPE param2Type;
};

// The row of a code; null for a code outside the table (0 .. DUM_REMOTECTRL).
const duEventInfo* duGetEventInfo(UINT code);
