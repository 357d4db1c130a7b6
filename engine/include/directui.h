// The interface engine as an application sees it: start and stop, skins and the windows that carry
// them, finding and changing controls by name, the notification message with its codes, and the
// few helpers an application needs. It exposes no engine class: the control library and the
// tools, which extend the engine, include its internal headers through the extension target.
// Everything here runs on the user-interface thread.
#pragma once

#include <windows.h>

class duPlugin;         // a control of a skin window
class duWindowManager;  // one loaded skin

// ---- Start and stop ----

// Once before loading any skin: remembers the module, reads the module's own type library (none
// is fine), initialises the common controls, creates the live-control registry and starts GDI+.
// A second call before UninitDirectUI does nothing.
void InitDirectUI();
// Once after releasing the last skin: empties the control registry, releases the type information
// and shuts GDI+ down. Each step is skipped when its part does not exist.
void UninitDirectUI();

// ---- Skins and the windows that carry them ----

// COM on this thread, the menu window class "dulibMenuClass", a window manager over the archive
// bytes (which must outlive it) and the skin loaded from it. Null only for null data, size <= 0 or
// no memory; a manager whose archive or skin does not load attaches no window.
duWindowManager* LoadSkinFromMemory(const void* data, int size);
// The same over a skin folder on disk (tools and tests); null for a null or empty path.
duWindowManager* LoadSkinFromFolder(LPCWSTR folder);
// Builds the skin's window template `name` on the system window and takes the window over; 0 for
// a null manager or name, a handle that is not a window, or a template that does not attach.
int AttachSkinWindow(duWindowManager* manager, HWND hwnd, LPCWSTR name);
// Destroys the manager (when a script handler of it is running: as soon as the outermost one
// returns); 0 for null, else 1. Call it after destroying its windows.
int ReleaseSkin(duWindowManager* manager);

// The DPI the skin window attached to `window` is drawn at (96 for a window without skin).
int GetSkinWindowDpi(HWND window);
// Scales a skin value (a size or an offset in 96-DPI pixels) for that window.
int ScaleForSkinWindow(HWND window, int value);

// ---- Controls ----

// True exactly when the pointer is a live control (false before InitDirectUI and for null).
bool IsValidPlugin(duPlugin* plugin);
// The control registered under that exact name in the window, or null.
duPlugin* GetPluginByName(HWND hwnd, LPCWSTR name);
// The control's name; null for a control that is not live.
LPCWSTR GetPluginName(duPlugin* plugin);
// Store the text or the visible flag only (nothing is repainted: Redraw does that); null sets the
// empty text. 0 for a control that is not live.
int SetPluginText(duPlugin* plugin, LPCWSTR text);
int SetPluginVisible(duPlugin* plugin, BOOL visible);
// OnRedraw first when flag is set, then the control's visible rectangle is repainted at once.
// 0 when nothing was painted (empty visible rectangle, no back buffer yet in a layered window).
int Redraw(duPlugin* plugin, BOOL flag);

// ---- The notification message ----

// Sent (never posted) to the host window: wParam is the duPlugin, lParam a DuNotify* that lives
// only during the call.
const UINT WM_DIRECTUI_NOTIFY = WM_USER + 392;  // 1416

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

// ---- Helpers ----

// 1 when text matches pattern ("*" any run of characters, "?" at most one character,
// case-sensitive), else 0; 0 when either is null. For matching control names in a notification
// table.
int WildcardMatch(const wchar_t* pattern, const wchar_t* text);

// Gives one control another role for assistive technology (ROLE_SYSTEM_PROGRESSBAR turns a
// percentage text into a progress bar whose value is the percentage). 0 for a control that is not
// live.
int duSetAccessibleRole(duPlugin* plugin, LONG role);
// Asks screen readers to announce the window (EVENT_SYSTEM_ALERT), e.g. a pop-up that appeared
// without taking the focus.
void duAccessibleAlert(HWND hwnd);

// The engine's debug trace: formats the message (cut to 511 characters) and writes
// "[counter]message" with OutputDebugStringW; the process-wide counter counts every line. Formats
// use %ls for wide strings, which means the same with every C runtime.
void DuTrace(LPCWSTR format, ...);
