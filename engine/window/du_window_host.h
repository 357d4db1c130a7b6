// duWindowHost: the record of a system window that carries a skin window, kept as the window's
// property "SYSPLUGIN". Attaching, painting (full and per control, layered or not), sizing, the
// border hit test and the teardown at WM_NCDESTROY live here; the message routing is
// du_routing.h, the control services du_services.h. Its state is split by concern into small
// objects: the back buffer and its presenter (du_presenter.h), the emulated caret
// (du_host_caret.h), the input state (du_input_state.h) and the services' registries
// (du_host_registries.h). The host owns them, the tooltip window, the z-order list and (through
// it) every control of the window.
#pragma once

#include "paint/du_surface.h"
#include "window/du_host_caret.h"
#include "window/du_host_registries.h"
#include "window/du_input_state.h"
#include "window/du_presenter.h"
#include "window/du_zorder_list.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    // Repaints `part` (window client coordinates) of a layered window's control whose picture of
    // what lies under its content (the controls below it and its own paint under the content) is
    // known: the part gets those pixels from `under` (rows `underStride` pixels apart, the first
    // pixel at the part's top-left corner), then the control's `content` (in its own coordinates)
    // and whatever is painted after the control are painted over them, clipped to the part. Nothing
    // is shown. 0 when it cannot (no kept back buffer, or a paint in progress): repaint instead.
    int RepaintPluginOver(duPlugin* plugin, const RECT& part, const uint32_t* under, int underStride,
                          const std::function<void(HDC)>& content);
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

    duWindowManager* GetWindowManager() const { return windowManager_; }
    void SetWindowManager(duWindowManager* manager) { windowManager_ = manager; }
    HWND GetHwnd() const { return hwnd_; }
    // The window procedure that attaching replaced (null before).
    WNDPROC GetOldWndProc() const { return oldWndProc_; }
    // The tooltip window; null until a tooltip first shows.
    HWND GetTooltipWindow() const { return tooltipWnd_; }
    // Creates the tooltip window (and loads the common controls) the first time a tooltip shows:
    // most windows never show one, and the first window of a process would pay for it on screen.
    HWND EnsureTooltipWindow();
    // The window's controls in z-order layers; null before attaching and after the teardown.
    duZorderList* GetZorderList() const { return zorderList_.get(); }
    // The DPI of the window's monitor: every skin value is scaled by dpi / 96 (du_dpi.h).
    int GetDpi() const { return dpi_; }
    // Set by Teardown: the window is gone, routing that is still on the stack stops.
    bool IsTornDown() const { return tornDown_; }
    // Between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE (the caret does not blink).
    bool IsInSizeMove() const { return inSizeMove_; }
    void SetInSizeMove(bool inSizeMove) { inSizeMove_ = inSizeMove; }

    duInputState& Input() { return input_; }
    const duInputState& Input() const { return input_; }
    duHostRegistries& Registries() { return registries_; }
    const duHostRegistries& Registries() const { return registries_; }
    duHostCaret& Caret() { return caret_; }

    // The picture of the last full paint, kept up to date by the control repaints of a layered
    // window; empty before the first full paint.
    const duBackBuffer& GetBackBuffer() const { return backBuffer_; }
    duBackBuffer& BackBuffer() { return backBuffer_; }
    // Where the pictures go from now on: null (the default) for the screen. The presenter must
    // outlive its use; set null again before it goes.
    void SetPresenter(duPresenter* presenter) { presenter_ = presenter; }
    duPresenter* GetPresenter() const { return presenter_; }
    bool ShowsOnScreen() const { return presenter_ == nullptr; }

    // A write into the back buffer: a full paint (no target), a control repaint of a part, or
    // pixels moved by a scroll (the scrolled control).
    struct BufferWrite {
        uint64_t serial = 0;
        RECT area = {};
        duPlugin* target = nullptr;  // may be gone: check it with IsValidPlugin
    };
    // Counts the writes into the back buffer; the next one gets serial + 1.
    uint64_t GetWriteSerial() const { return writeSerial_; }
    void NoteWrite(const RECT& area, duPlugin* target);
    // The writes after `serial`, oldest first; false when they are no longer all known.
    bool WritesSince(uint64_t serial, std::vector<BufferWrite>* writes) const;

    // A shown control whose visible rectangle meets an area, and the part of it inside the area.
    struct PaintedPart {
        duPlugin* plugin;
        RECT clip;
    };
    // The shown controls that a repaint of `target` limited to `area` paints, target excepted, in
    // painting order: those before it and those after it. Either list may be null.
    void ControlsAround(duPlugin* target, const RECT& area, std::vector<PaintedPart>* below,
                        std::vector<PaintedPart>* above) const;

    // The control a point (client coordinates) hits: of the shown controls whose visible rectangle
    // holds it, the one painted last (the highest layer, in it the last inserted); null for none.
    // Like the paint, it walks only the subtrees that hold the point.
    duPlugin* ControlAt(POINT pt) const;

    // Registers every live control's name (first registration wins, duplicates traced).
    void RegisterNames();
    // Shows the layered window from a memory DC holding a window-size bitmap (the back buffer,
    // or the back buffer with the caret drawn). With `dirty`, only that part changed since the
    // last update and the window has not moved or been resized meanwhile.
    void UpdateLayered(HDC source, const RECT* dirty = nullptr);
    // How many times UpdateLayered has shown the window.
    uint64_t GetScreenUpdateCount() const { return screenUpdates_; }

private:
    // A control to paint, where it comes in painting order and the part of it inside the clip.
    struct Painted {
        duZorderList::PaintKey key;
        duPlugin* plugin;
        RECT clip;
    };
    // The shown controls (themselves and every ancestor visible) of the z-order list whose
    // visible rectangle meets `clip`, in painting order, without `except`.
    std::vector<Painted> CollectPainted(const RECT& clip, const duPlugin* except) const;
    // Where the control comes in painting order (the z-order list must exist).
    duZorderList::PaintKey PaintKeyOf(duPlugin* target) const;
    using PaintedIterator = std::vector<Painted>::const_iterator;
    // The first of `painted` (in painting order) that comes after the key.
    static PaintedIterator FirstAbove(const std::vector<Painted>& painted, const duZorderList::PaintKey& key);
    void PaintCollected(HDC dc, PaintedIterator first, PaintedIterator last, POINT origin);
    void PaintLayers(HDC dc, const RECT& clip);
    // Hands a new picture of the area to the presenter; false when there is none (the screen).
    bool Present(const RECT& area);

    HWND tooltipWnd_ = nullptr;
    std::unique_ptr<duZorderList> zorderList_;
    duWindowManager* windowManager_ = nullptr;
    HWND hwnd_ = nullptr;
    WNDPROC oldWndProc_ = nullptr;
    duBackBuffer backBuffer_;
    duPresenter* presenter_ = nullptr;
    duHostCaret caret_;
    duInputState input_;
    duHostRegistries registries_;
    bool inSizeMove_ = false;
    int dpi_ = 96;
    bool tornDown_ = false;
    duSurface scratch_;  // reused by control repaints
    bool scratchBusy_ = false;
    uint64_t screenUpdates_ = 0;
    // The last writes into the back buffer, a ring indexed by serial.
    static const size_t kWriteLog = 32;
    BufferWrite writes_[kWriteLog];
    uint64_t writeSerial_ = 0;
};

// Paints one control: clip rectangle in window coordinates, viewport moved to the control's
// top-left corner, DrawObject, everything restored. `origin` is the window point that the DC's
// (0, 0) stands for (a buffer that holds only part of the window).
void duPaintPlugin(const RECT& clip, HDC dc, duPlugin* plugin, POINT origin = POINT{0, 0});
// The same with `paint` (in the control's coordinates) in place of the control's DrawObject.
void duPaintPluginWith(const RECT& clip, HDC dc, duPlugin* plugin, const std::function<void(HDC)>& paint);

// The border hit test of the window's duWindow (bordersize), for a point in screen coordinates.
// HTCLIENT for a window without host or with bordersize 0.
int duBorderHitTest(HWND window, POINT screen);
// The hit code for a client point in a W x H client area with border b (the table above).
int duBorderHitCode(int x, int y, int width, int height, int border);
