// duWindowHost: the record of a system window that carries a skin window, kept as the window's
// property "SYSPLUGIN". Attaching, painting (full and per control, layered or not), the emulated
// caret of layered windows, the border hit test and the teardown at WM_NCDESTROY live here; the
// message routing is du_routing.h, the control services du_services.h.
//
// The back buffer is a window-size 32-bit premultiplied top-down DIB section (du_surface.h) made
// by every full paint and kept until the next, so that layered windows can be updated partially
// and their caret can blink without repainting any control. The host owns it, the caret bitmap,
// the tooltip window, the z-order list and (through it) every control of the window.
#pragma once

#include "paint/du_surface.h"
#include "window/du_zorder_list.h"
#include "scoped_handle.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class TiXmlElement;
class duPlugin;
class duWindow;
class duWindowManager;

class duWindowHost {
public:
    explicit duWindowHost(duWindowManager* manager);
    ~duWindowHost();
    duWindowHost(const duWindowHost&) = delete;
    duWindowHost& operator=(const duWindowHost&) = delete;

    // Builds the control tree from the template, takes over the window (style, procedure,
    // position, first paint of a layered window, tooltip). 1 on success. On failure nothing stays
    // attached and the caller still owns the host, unless the window was destroyed meanwhile
    // (tornDown): its teardown has already handed the host to duDestroyWindowHost. Call it inside
    // a duRoutingScope so that the record outlives that check.
    int Attach(HWND window, const TiXmlElement* templ);
    // Paints every visible control into a new back buffer and shows it: UpdateLayeredWindow for a
    // layered window, one BitBlt into target otherwise.
    void FullPaint(HDC target);
    // Repaints the control's visible rectangle: what lies below it, the control, what lies above
    // it; then shows only that rectangle. With `part` (window client coordinates) only that part
    // of it. 0 when nothing was painted.
    int RepaintPlugin(duPlugin* plugin, const RECT* part = nullptr);
    // WM_WINDOWPOSCHANGED with a new size: places every control, then a full paint of a layered
    // window or the region of a plain one.
    void OnSized(int width, int height);
    // WM_DPICHANGED (or a preview at a chosen scale): takes the new DPI, moves the window to the
    // suggested rectangle (or scales the skin's window size in place) and lays out and paints
    // everything again. 0 when nothing changed.
    int ApplyDpi(int newDpi, const RECT* suggested);
    // WM_NCDESTROY, after the replaced procedure ran: forgets the window, destroys every control.
    // The record itself is freed by the caller (through duDestroyWindowHost).
    void Teardown();

    // The window's duWindow (the z-order list's root), or null.
    duWindow* GetRoot() const;
    bool IsLayered() const;

    duWindowManager* GetWindowManager() const { return windowManager; }
    void SetWindowManager(duWindowManager* manager) { windowManager = manager; }

    // Fields (the routing and the services work on them directly).
    HWND tooltipWnd = nullptr;
    duPlugin* focusPlugin = nullptr;
    duPlugin* hotPlugin = nullptr;
    duPlugin* capturePlugin = nullptr;
    std::unique_ptr<duZorderList> zorderList;
    duWindowManager* windowManager = nullptr;
    HWND hwnd = nullptr;
    WNDPROC oldWndProc = nullptr;
    ScopedBitmap backBuffer;
    uint32_t* backBits = nullptr;
    int backWidth = 0;
    int backHeight = 0;
    // A memory DC that holds the back buffer from one full paint to the next.
    ScopedMemoryDC backDC;
    ScopedBitmap caretBitmap;
    int caretHeight = 0;
    UINT caretTimerId = 0;
    int caretX = 0;
    int caretY = 0;
    BOOL caretDrawn = FALSE;
    std::map<UINT, duPlugin*> timers;
    std::set<duPlugin*> messageHooks;
    std::map<std::wstring, duPlugin*> names;
    BOOL inSizeMove = FALSE;
    // The DPI of the window's monitor: every skin value is scaled by dpi / 96 (du_dpi.h).
    int dpi = 96;
    // The last client mouse position seen by the routing (WM_MOUSELEAVE carries none).
    POINT lastMousePoint = {0, 0};
    // Set by Teardown: the window is gone, routing that is still on the stack stops.
    bool tornDown = false;
    // Set once the keyboard moved the focus or clicked: focus rectangles are shown from then on.
    bool keyboardCues = false;
    // Cleared, painting stops at the back buffer and nothing reaches the screen, the caret
    // included (the window benchmark times the engine's painting apart from the window
    // system's transfer).
    bool showOnScreen = true;

    // Registers every live control's name (first registration wins, duplicates traced).
    void RegisterNames();
    // Shows the layered window from a memory DC holding a window-size bitmap (the back buffer,
    // or the back buffer with the caret drawn). With `dirty`, only that part changed since the
    // last update and the window has not moved or been resized meanwhile.
    void UpdateLayered(HDC source, const RECT* dirty = nullptr);

private:
    void PaintLayers(HDC dc, const RECT& clip);
    void ReleaseBackBuffer();

    HGDIOBJ backDCBitmap_ = nullptr;  // what backDC held before the back buffer
    duSurface scratch_;               // reused by control repaints
    bool scratchBusy_ = false;
};

// Frees a host record at once, or when the outermost routing scope returns.
void duDestroyWindowHost(duWindowHost* host);

// Paints one control: clip rectangle in window coordinates, viewport moved to the control's
// top-left corner, DrawObject, everything restored. `origin` is the window point that the DC's
// (0, 0) stands for (a buffer that holds only part of the window).
void duPaintPlugin(const RECT& clip, HDC dc, duPlugin* plugin, POINT origin = POINT{0, 0});

// The border hit test of the window's duWindow (bordersize), for a point in screen coordinates.
// HTCLIENT for a window without host or with bordersize 0.
int duBorderHitTest(HWND window, POINT screen);
// The hit code for a client point in a W x H client area with border b (the table above).
int duBorderHitCode(int x, int y, int width, int height, int border);

// Carets that also show in layered windows (edit controls use them).
int CreateHostCaret(duWindowHost* host, int height);
int DestroyHostCaret(duWindowHost* host);
int ShowHostCaret(duWindowHost* host);
int HideHostCaret(duWindowHost* host);
int SetHostCaretPos(duWindowHost* host, int x, int y);
// One blink step (WM_TIMER of caretTimerId).
void duCaretBlink(duWindowHost* host);
