// duPlugin: the base of every skin control, and the engine routines every control uses to reach
// its window (lookup by name, redraw, re-placement, timer ids).
//
// Design:
// - Virtual operations keep a fixed slot order (duObject's 0-8, then 9-97 below); derived classes
//   append theirs after slot 97. Every method is STDMETHODCALLTYPE, no virtual destructor (slot 7
//   is Destroy, given by DU_OBJECT_CLASS in every concrete class).
// - A control belongs to its window: the window host destroys the whole tree at WM_NCDESTROY, and
//   DeletePlugin destroys a subtree earlier. Pointers to controls are plain; every routine checks
//   IsValidPlugin before touching one, so handlers may delete controls while an event is routed.
//   While any routing or notification is on the stack, a removed control stays allocated (but not
//   live) until the outermost one returns, so code that is still running inside it is safe
//   (du_lifetime.h: routing scopes, the live guard, deferred destruction).
// - A control reaches its window through its hwnd: the window property "SYSPLUGIN" holds the
//   duWindowHost, which knows the window manager and through it the resource manager.
// - Name, style, cursor and type keep at most 127 characters (128 with the terminator).
#pragma once

#include "directui.h"
#include "core/du_object.h"
#include "window/du_lifetime.h"
#include "window/du_property_group.h"
#include "resources/du_style.h"
#include "core/du_values.h"
#include "scoped_handle.h"

#include <windows.h>

#include <string>
#include <vector>

class TiXmlElement;
class duPropertyGroup;
class duResManager;
class duStyleGroup;
class duWindowHost;

// The value of left or top that stands for "center".
const int DU_POS_CENTER = 0x0FFFFFFF;

class duPlugin : public duObject {
public:
    // Slots 9-39: reading.
    virtual LPCWSTR STDMETHODCALLTYPE GetType();
    virtual LPCWSTR STDMETHODCALLTYPE GetName();
    virtual LPCWSTR STDMETHODCALLTYPE GetStyle();
    virtual int STDMETHODCALLTYPE GetTextLength();
    virtual LPCWSTR STDMETHODCALLTYPE GetText();
    virtual LPCWSTR STDMETHODCALLTYPE GetCursor();
    // Own flag only; ancestors are not considered.
    virtual BOOL STDMETHODCALLTYPE IsVisible();
    virtual BOOL STDMETHODCALLTYPE IsFocus();
    virtual BOOL STDMETHODCALLTYPE IsDisable();
    virtual BOOL STDMETHODCALLTYPE IsCached();
    virtual BOOL STDMETHODCALLTYPE IsOpaque();
    virtual HWND STDMETHODCALLTYPE GetHwnd();
    // The effective state: disable and focus flags mapped over the stored state.
    virtual UINT STDMETHODCALLTYPE GetState();
    virtual int STDMETHODCALLTYPE GetZorder();
    virtual void STDMETHODCALLTYPE GetRect(RECT* rect);
    virtual int STDMETHODCALLTYPE GetPosTop();
    virtual int STDMETHODCALLTYPE GetPosLeft();
    virtual int STDMETHODCALLTYPE GetPosRight();
    virtual int STDMETHODCALLTYPE GetPosBottom();
    virtual int STDMETHODCALLTYPE GetPosHorzAnchor();
    virtual int STDMETHODCALLTYPE GetPosVertAnchor();
    virtual int STDMETHODCALLTYPE GetPosWidth();
    virtual int STDMETHODCALLTYPE GetPosHeight();
    virtual int STDMETHODCALLTYPE GetAlpha();
    virtual duPlugin* STDMETHODCALLTYPE GetParent();
    virtual duPlugin* STDMETHODCALLTYPE GetFirstChild();
    virtual duPlugin* STDMETHODCALLTYPE GetLastChild();
    virtual duPlugin* STDMETHODCALLTYPE GetPreSibling();
    virtual duPlugin* STDMETHODCALLTYPE GetNextSibling();
    virtual int STDMETHODCALLTYPE GetParam();
    virtual HGDIOBJ STDMETHODCALLTYPE GetGdiHandle();

    // Slots 40-68: writing. Setters store only: nothing is repainted or re-placed.
    // Name, style and cursor keep at most 127 characters; null clears.
    virtual void STDMETHODCALLTYPE SetName(LPCWSTR name);
    virtual void STDMETHODCALLTYPE SetStyle(LPCWSTR style);
    // Null sets the empty text.
    virtual void STDMETHODCALLTYPE SetText(LPCWSTR text);
    virtual void STDMETHODCALLTYPE SetCursor(LPCWSTR cursor);
    // The flag only; ShowPlugin is the show/hide with side effects.
    virtual void STDMETHODCALLTYPE SetVisible(BOOL visible);
    virtual void STDMETHODCALLTYPE SetFocus(BOOL focus);
    virtual void STDMETHODCALLTYPE SetDisable(BOOL disable);
    virtual void STDMETHODCALLTYPE SetCached(BOOL cached);
    virtual void STDMETHODCALLTYPE SetOpaque(BOOL opaque);
    virtual void STDMETHODCALLTYPE SetHwnd(HWND hwnd);
    virtual void STDMETHODCALLTYPE SetState(UINT state);
    virtual void STDMETHODCALLTYPE SetZorder(int zorder);
    // Null is ignored.
    virtual void STDMETHODCALLTYPE SetRect(const RECT* rect);
    // Placement attributes take effect at the next Resize.
    virtual void STDMETHODCALLTYPE SetPosTop(int value);
    virtual void STDMETHODCALLTYPE SetPosLeft(int value);
    virtual void STDMETHODCALLTYPE SetPosRight(int value);
    virtual void STDMETHODCALLTYPE SetPosBottom(int value);
    virtual void STDMETHODCALLTYPE SetPosHorzAnchor(int value);
    virtual void STDMETHODCALLTYPE SetPosVertAnchor(int value);
    virtual void STDMETHODCALLTYPE SetPosWidth(int value);
    virtual void STDMETHODCALLTYPE SetPosHeight(int value);
    virtual void STDMETHODCALLTYPE SetAlpha(int alpha);
    // Plain link setters.
    virtual void STDMETHODCALLTYPE SetParent(duPlugin* plugin);
    virtual void STDMETHODCALLTYPE SetFirstChild(duPlugin* plugin);
    virtual void STDMETHODCALLTYPE SetLastChild(duPlugin* plugin);
    virtual void STDMETHODCALLTYPE SetPreSibling(duPlugin* plugin);
    virtual void STDMETHODCALLTYPE SetNextSibling(duPlugin* plugin);
    virtual void STDMETHODCALLTYPE SetParam(int param);
    // Takes ownership; the previous object is deleted.
    virtual void STDMETHODCALLTYPE SetGdiHandle(HGDIOBJ handle);

    // Slot 69: placement against the parent's rectangle (or `parent` when given), then every
    // child's Resize(null). The root takes the host window's client rectangle.
    virtual void STDMETHODCALLTYPE Resize(const RECT* parent);
    // Slot 70: the control of that exact name in this control's window, or null.
    virtual duPlugin* STDMETHODCALLTYPE GetPluginByName(LPCWSTR name);

    // Slots 71-94: handlers called by the routing and the services; the base does nothing.
    // Points are client coordinates of the host window.
    virtual void STDMETHODCALLTYPE OnMouseIn(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseLeave(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseLDown(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseLUp(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseRDown(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseRUp(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseHover(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseMove(POINT pt);
    virtual void STDMETHODCALLTYPE OnMouseDbClick(POINT pt);
    // Each value sign-extended from 16 bits; x, y in screen coordinates as the system gives them.
    virtual void STDMETHODCALLTYPE OnMouseWheel(int keys, int delta, int x, int y);
    virtual void STDMETHODCALLTYPE OnCaptureChanged(duPlugin* newCapture);
    virtual int STDMETHODCALLTYPE OnKillFocus(duPlugin* newFocus);
    virtual int STDMETHODCALLTYPE OnSetFocus(duPlugin* oldFocus);
    // Virtual key, repeat count (low word of lParam), key flags (high word).
    virtual void STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void STDMETHODCALLTYPE OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void STDMETHODCALLTYPE OnTimer(UINT id);
    virtual void STDMETHODCALLTYPE OnChildShow(duPlugin* child, BOOL visible);
    virtual void STDMETHODCALLTYPE OnChildResize(duPlugin* child);
    // Called by Redraw when its flag is set, before the repaint.
    virtual void STDMETHODCALLTYPE OnRedraw();
    virtual void STDMETHODCALLTYPE OnVScroll(int code, int position);
    virtual void STDMETHODCALLTYPE OnHScroll(int code, int position);
    // Controls in the window's message-hook set see every window message here; result ignored.
    virtual int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Sets the cursor named by the cursor attribute, or the arrow; returns 1.
    virtual int STDMETHODCALLTYPE OnSetCursor();
    virtual void STDMETHODCALLTYPE OnChildDelete(duPlugin* child);

    // Slot 95: binds the class's own attributes to its fields (AddProperty below).
    virtual void STDMETHODCALLTYPE RegisterControlProperty() = 0;
    // Slot 96: runs once after the whole window is loaded.
    virtual void STDMETHODCALLTYPE OnCreate() = 0;
    // Slot 97: paints in the control's own coordinates ((0, 0) is its top-left corner).
    virtual void STDMETHODCALLTYPE DrawObject(HDC dc) = 0;

    // ---- Not virtual, not scriptable ----

    // Loads the control from its skin element: common attributes, the class's own attributes
    // through the property group, placement, the live registry, then every child element through
    // the factory (unknown tags are skipped with their subtree). The parent link, when any, is set
    // before. Returns 0 for a null element or host.
    int Load(const TiXmlElement* element, duWindowHost* host);
    // Runs the class's RegisterControlProperty into `group` (not kept) and leaves the control as it
    // was: the attributes a control of this class reads, for tools that check skins.
    void RegisterPropertiesInto(duPropertyGroup* group);
    // The placement of Resize for this control alone (children untouched): the rect from the
    // parent's rect (or `parent` when given), or the window's client rectangle for the root.
    void PlaceSelf(const RECT* parent);
    // Every child's Resize(null), safe against handlers that delete children or this control.
    void ResizeChildren();
    // Links child as the last (or first) child.
    void AppendChild(duPlugin* child);
    void PrependChild(duPlugin* child);
    // Unlinks from parent and siblings, repairing the parent's first and last child links.
    void Unlink();
    // The linked children whose own visible flag is set, in no particular order; null after the raw
    // link setters changed this control's children (walk the links then). The paint and the hit
    // test walk only these, so that a list's thousands of hidden rows cost nothing there.
    const std::vector<duPlugin*>* GetVisibleChildren() const
    {
        return childIndexTrusted_ ? &visibleChildren_ : nullptr;
    }

    // The skin element the control was loaded from (through its property group), or null.
    const TiXmlElement* GetElement() const;
    duPropertyGroup* GetPropertyGroup() const { return propertyGroup_; }
    // The host of this control's window, or null when the window is not attached.
    duWindowHost* GetHost();
    // The resource manager of this control's skin, or null.
    duResManager* GetResManager();
    // The style group named by the style attribute, or null.
    duStyleGroup* GetStyleGroup();
    // The rect intersected with every ancestor's rect (empty when outside an ancestor).
    RECT GetVisibleRect();
    // The visible flag of the control and of all its ancestors.
    bool IsShown();
    // The window handle of a hosted native window (hwndobj, flash), or null; ShowPlugin shows or
    // hides it with the control.
    HWND GetHostedWindow() const { return hostedWindow_; }
    void SetHostedWindow(HWND hwnd) { hostedWindow_ = hwnd; }

protected:
    duPlugin();
    // Releases the property group and the GDI handle and leaves the live registry.
    ~duPlugin();

    // For RegisterControlProperty: binds an attribute of this control's element to a field.
    int AddProperty(WORD type, LPCWSTR name, void* field, size_t capacity = DU_NAME_CAPACITY);

    wchar_t type_[DU_NAME_CAPACITY] = {};
    wchar_t name_[DU_NAME_CAPACITY] = {};
    wchar_t style_[DU_NAME_CAPACITY] = {};
    wchar_t cursor_[DU_NAME_CAPACITY] = {};
    std::wstring text_;
    BOOL visible_ = TRUE;
    BOOL focus_ = FALSE;
    BOOL disable_ = FALSE;
    BOOL cached_ = FALSE;
    BOOL opaque_ = FALSE;
    HWND hwnd_ = nullptr;
    int zorder_ = 0;
    UINT state_ = DU_STATE_NORMAL;
    int alpha_ = 255;
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    int horzAnchor_ = 0;
    int vertAnchor_ = 0;
    int width_ = 0;
    int height_ = 0;
    int param_ = 0;
    duPlugin* parent_ = nullptr;
    duPlugin* firstChild_ = nullptr;
    duPlugin* lastChild_ = nullptr;
    duPlugin* nextSibling_ = nullptr;
    duPlugin* preSibling_ = nullptr;
    duPropertyGroup* propertyGroup_ = nullptr;
    RECT rect_ = {};
    ScopedGdiObject<HGDIOBJ> gdiHandle_;
    int taborder_ = 0;
    HWND hostedWindow_ = nullptr;

private:
    // Puts the control into its linked parent's visible children, or takes it out, after its
    // visible flag or its link changed.
    void IndexVisibility();

    std::vector<duPlugin*> visibleChildren_;
    duPlugin* linkedParent_ = nullptr;  // set by AppendChild and PrependChild, cleared by Unlink
    duPlugin* indexedIn_ = nullptr;     // the parent whose visibleChildren_ holds this control
    size_t indexSlot_ = 0;
    bool childIndexTrusted_ = true;
};

// Placement of one axis (left/right or top/bottom) by an anchor mode: 0 fixed size, 1 percentage
// size, 2 stretch, 3 fixed from the leading edge; any other mode leaves *first and *second alone.
// `first` may be DU_POS_CENTER. Offsets and sizes are skin pixels scaled to `dpi` edge by edge
// (du_dpi.h); the parent's edges are device pixels. Exposed for the placement tests and the layouts.
void duPlaceAxis(int anchor, int first, int second, int size, int parentFirst, int parentSecond, LONG* outFirst,
                 LONG* outSecond, int dpi = 96);

// ---- Engine routines of the control base. Each checks its control with IsValidPlugin and finds
// the window host through the control's window; 0 / null when either fails. ----

// The host of an attached window (the "SYSPLUGIN" property), or null.
duWindowHost* duGetWindowHost(HWND hwnd);
// GetPluginByName, GetPluginName, SetPluginText, SetPluginVisible and Redraw: the public header.
// Recomputes the rectangle; the parent gets OnChildResize when it changed.
void ResizePlugin(duPlugin* plugin);
// The engine-wide timer-id counter: returns the next id (the first is 3840) and advances.
UINT duTakeTimerId();

// The shared painting of duWindow, duLayout and duStatic: the style group named by the style
// attribute, for GetState(), with GetText() and GetAlpha(), over (0, 0, width, height). A missing
// style paints nothing.
void duDrawPluginStyle(duPlugin* plugin, HDC dc);
