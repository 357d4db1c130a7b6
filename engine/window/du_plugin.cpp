// The control base: fields and accessors, loading from a skin element, placement, state, cursor,
// and the engine routines GetPluginByName, Redraw, ResizePlugin.
#include "window/du_plugin.h"

#include "window/du_accessible.h"
#include "window/du_control_factory.h"
#include "resources/du_cursor.h"
#include "paint/du_dpi.h"
#include "window/du_plugin_registry.h"
#include "window/du_property_group.h"
#include "resources/du_res_manager.h"
#include "resources/du_style_group.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "skin/du_xml.h"

#include <climits>
#include <utility>
#include <vector>

namespace {

// Shared by every window of the engine; duTakeTimerId returns the current value and then advances
// it, so the first id is 0xF00 and each call gets the next.
UINT g_nextTimerId = 0xF00;

// Placement attributes: left and top may be "center".
int ReadPosition(const TiXmlElement* element, const char* name)
{
    // The text is parsed as a number first; only a result of 0 is compared with "center", so "0"
    // or a missing attribute stays 0 and only that word yields DU_POS_CENTER.
    std::wstring text = duXmlAttribute(element, name);
    LONG value = duParseInt(text.c_str());
    if (value == 0 && duEqualsNoCase(text.c_str(), L"center"))
        return DU_POS_CENTER;
    return value;
}

int ReadInt(const TiXmlElement* element, const char* name)
{
    return duParseInt(duXmlAttribute(element, name).c_str());
}

void ReadBool(const TiXmlElement* element, const char* name, BOOL* field)
{
    duParseBool(duXmlAttribute(element, name).c_str(), true, field);
}

void ReadString(const TiXmlElement* element, const char* name, wchar_t (&field)[DU_NAME_CAPACITY])
{
    // A missing attribute leaves the field untouched, so a value set before Load survives, while a
    // present attribute always overwrites it.
    if (duXmlHasAttribute(element, name))
        duCopyString(field, duXmlAttribute(element, name).c_str());
}

}  // namespace

// ---- duPlugin ----

duPlugin::duPlugin() = default;

duPlugin::~duPlugin()
{
    // The property group is owned by the control; Load also deletes the previous one before making
    // a new one.
    delete propertyGroup_;
    if (duPluginRegistry* registry = duPluginRegistry::Instance())
        registry->Remove(this);
}

LPCWSTR duPlugin::GetType() { return type_; }
LPCWSTR duPlugin::GetName() { return name_; }
LPCWSTR duPlugin::GetStyle() { return style_; }
int duPlugin::GetTextLength() { return static_cast<int>(text_.size()); }
LPCWSTR duPlugin::GetText() { return text_.c_str(); }
LPCWSTR duPlugin::GetCursor() { return cursor_; }
BOOL duPlugin::IsVisible() { return visible_; }
BOOL duPlugin::IsFocus() { return focus_; }
BOOL duPlugin::IsDisable() { return disable_; }
BOOL duPlugin::IsCached() { return cached_; }
BOOL duPlugin::IsOpaque() { return opaque_; }
HWND duPlugin::GetHwnd() { return hwnd_; }

UINT duPlugin::GetState()
{
    // Any bit in 0xFF00 counts as checked, so a disabled control with such a bit reports
    // DU_STATE_CHECKEDDISABLE, otherwise DU_STATE_DISABLE; disable wins over focus.
    if (disable_)
        return (state_ & 0xFF00) ? DU_STATE_CHECKEDDISABLE : DU_STATE_DISABLE;
    // Focus remaps only NORMAL and CHECKED; any other stored state passes through unchanged even
    // while focused.
    if (focus_) {
        if (state_ == DU_STATE_NORMAL)
            return DU_STATE_FOCUS;
        if (state_ == DU_STATE_CHECKED)
            return DU_STATE_CHECKEDFOCUS;
    }
    return state_;
}

int duPlugin::GetZorder() { return zorder_; }

void duPlugin::GetRect(RECT* rect)
{
    if (rect)
        *rect = rect_;
}

int duPlugin::GetPosTop() { return top_; }
int duPlugin::GetPosLeft() { return left_; }
int duPlugin::GetPosRight() { return right_; }
int duPlugin::GetPosBottom() { return bottom_; }
int duPlugin::GetPosHorzAnchor() { return horzAnchor_; }
int duPlugin::GetPosVertAnchor() { return vertAnchor_; }
int duPlugin::GetPosWidth() { return width_; }
int duPlugin::GetPosHeight() { return height_; }
int duPlugin::GetAlpha() { return alpha_; }
duPlugin* duPlugin::GetParent() { return parent_; }
duPlugin* duPlugin::GetFirstChild() { return firstChild_; }
duPlugin* duPlugin::GetLastChild() { return lastChild_; }
duPlugin* duPlugin::GetPreSibling() { return preSibling_; }
duPlugin* duPlugin::GetNextSibling() { return nextSibling_; }
int duPlugin::GetParam() { return param_; }
HGDIOBJ duPlugin::GetGdiHandle() { return gdiHandle_.get(); }

void duPlugin::SetName(LPCWSTR name) { duCopyString(name_, name); }
void duPlugin::SetStyle(LPCWSTR style) { duCopyString(style_, style); }
void duPlugin::SetText(LPCWSTR text)
{
    // Null compares and stores as the empty text, and an unchanged text returns early, so the
    // accessibility notification fires only on a real change.
    if (text_ == (text ? text : L""))
        return;
    text_ = text ? text : L"";
    duAccessibleTextChanged(this);
}
void duPlugin::SetCursor(LPCWSTR cursor) { duCopyString(cursor_, cursor); }
void duPlugin::SetVisible(BOOL visible)
{
    // Both sides are negated to compare truth values, so replacing TRUE by another nonzero BOOL is
    // no change and raises no show or hide event.
    const bool changed = !visible_ != !visible;
    visible_ = visible;
    IndexVisibility();
    if (changed)
        duAccessibleEvent(this, visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
}
void duPlugin::SetFocus(BOOL focus) { focus_ = focus; }
void duPlugin::SetDisable(BOOL disable)
{
    const bool changed = !disable_ != !disable;
    disable_ = disable;
    if (changed)
        duAccessibleEvent(this, EVENT_OBJECT_STATECHANGE);
}
void duPlugin::SetCached(BOOL cached) { cached_ = cached; }
void duPlugin::SetOpaque(BOOL opaque) { opaque_ = opaque; }
void duPlugin::SetHwnd(HWND hwnd) { hwnd_ = hwnd; }
void duPlugin::SetState(UINT state)
{
    // Only a flip of "some bit in 0xFF00 set" counts: 0x0001 to 0x0100 raises the check-changed
    // event, 0x0100 to 0x0200 does not.
    const bool checkedChanged = ((state_ & 0xFF00) != 0) != ((state & 0xFF00) != 0);
    state_ = state;
    if (checkedChanged)
        duAccessibleCheckChanged(this);
}
void duPlugin::SetZorder(int zorder) { zorder_ = zorder; }

void duPlugin::SetRect(const RECT* rect)
{
    if (rect)
        rect_ = *rect;
}

void duPlugin::SetPosTop(int value) { top_ = value; }
void duPlugin::SetPosLeft(int value) { left_ = value; }
void duPlugin::SetPosRight(int value) { right_ = value; }
void duPlugin::SetPosBottom(int value) { bottom_ = value; }
void duPlugin::SetPosHorzAnchor(int value) { horzAnchor_ = value; }
void duPlugin::SetPosVertAnchor(int value) { vertAnchor_ = value; }
void duPlugin::SetPosWidth(int value) { width_ = value; }
void duPlugin::SetPosHeight(int value) { height_ = value; }
void duPlugin::SetAlpha(int alpha) { alpha_ = alpha; }
void duPlugin::SetParent(duPlugin* plugin) { parent_ = plugin; }
// The raw link setters may make the children differ from the visible-children index: the parent
// whose links they touch is walked by its links from then on.
void duPlugin::SetFirstChild(duPlugin* plugin)
{
    firstChild_ = plugin;
    // The visible-children index is not rebuilt for raw links, so it is marked untrusted; nothing
    // in this file sets it back, so GetVisibleChildren returns null for this control afterwards.
    childIndexTrusted_ = false;
}
void duPlugin::SetLastChild(duPlugin* plugin)
{
    lastChild_ = plugin;
    childIndexTrusted_ = false;
}
void duPlugin::SetPreSibling(duPlugin* plugin)
{
    preSibling_ = plugin;
    // Both parent_ and the parent that linked the control are marked, since SetParent can make
    // them differ and either one's child list may now be out of step with its index.
    for (duPlugin* parent : {parent_, linkedParent_})
        if (parent)
            parent->childIndexTrusted_ = false;
}
void duPlugin::SetNextSibling(duPlugin* plugin)
{
    nextSibling_ = plugin;
    for (duPlugin* parent : {parent_, linkedParent_})
        if (parent)
            parent->childIndexTrusted_ = false;
}
void duPlugin::SetParam(int param) { param_ = param; }

void duPlugin::SetGdiHandle(HGDIOBJ handle)
{
    // Resetting to the handle already held would delete an object still in use, so passing the
    // same handle does nothing.
    if (handle != gdiHandle_.get())
        gdiHandle_.reset(handle);
}

void duPlugin::Resize(const RECT* parent)
{
    PlaceSelf(parent);
    ResizeChildren();
}

void duPlugin::ResizeChildren()
{
    if (!firstChild_)
        return;
    // A child's Resize may notify (the scroll container does), and a handler may delete
    // children or this control: the children are walked from a copy, and a control that was live
    // and is no longer is left alone (one not registered yet, while loading, is placed as usual).
    duLiveGuard guard(this);
    // Whether this control was registered when the walk began; during Load it is not yet, so its
    // absence from the registry then means nothing.
    const bool live = guard.Alive();
    std::vector<std::pair<duPlugin*, bool>> children;
    for (duPlugin* child = firstChild_; child; child = child->nextSibling_)
        children.emplace_back(child, IsValidPlugin(child));
    for (const auto& [child, wasLive] : children) {
        // This control was live and a handler destroyed it, so no more of its children are
        // touched.
        if (live && !guard.Alive())
            return;
        if (!wasLive || IsValidPlugin(child))
            child->Resize(nullptr);
    }
}

void duPlugin::PlaceSelf(const RECT* parent)
{
    if (!parent_) {
        RECT client;
        // With no window, or when GetClientRect fails, the root keeps its previous rect.
        if (hwnd_ && ::GetClientRect(hwnd_, &client))
            rect_ = client;
    } else {
        // An explicit rect wins over the parent's stored rect, so a caller can place a child
        // against an area other than the saved one.
        const RECT p = parent ? *parent : parent_->rect_;
        duWindowHost* host = GetHost();
        // Without an attached host DU_DEFAULT_DPI is used for scaling.
        const int dpi = host ? host->GetDpi() : DU_DEFAULT_DPI;
        duPlaceAxis(horzAnchor_, left_, right_, width_, p.left, p.right, &rect_.left, &rect_.right, dpi);
        duPlaceAxis(vertAnchor_, top_, bottom_, height_, p.top, p.bottom, &rect_.top, &rect_.bottom, dpi);
    }
}

duPlugin* duPlugin::GetPluginByName(LPCWSTR name)
{
    return ::GetPluginByName(hwnd_, name);
}

void duPlugin::OnMouseIn(POINT) {}
void duPlugin::OnMouseLeave(POINT) {}
void duPlugin::OnMouseLDown(POINT) {}
void duPlugin::OnMouseLUp(POINT) {}
void duPlugin::OnMouseRDown(POINT) {}
void duPlugin::OnMouseRUp(POINT) {}
void duPlugin::OnMouseHover(POINT) {}
void duPlugin::OnMouseMove(POINT) {}
void duPlugin::OnMouseDbClick(POINT) {}
void duPlugin::OnMouseWheel(int, int, int, int) {}
void duPlugin::OnCaptureChanged(duPlugin*) {}
int duPlugin::OnKillFocus(duPlugin*) { return 0; }
int duPlugin::OnSetFocus(duPlugin*) { return 0; }
void duPlugin::OnKeyDown(UINT, UINT, UINT) {}
void duPlugin::OnKeyUp(UINT, UINT, UINT) {}
void duPlugin::OnTimer(UINT) {}
void duPlugin::OnChildShow(duPlugin*, BOOL) {}
void duPlugin::OnChildResize(duPlugin*) {}
void duPlugin::OnRedraw() {}
void duPlugin::OnVScroll(int, int) {}
void duPlugin::OnHScroll(int, int) {}
int duPlugin::OnWndMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

int duPlugin::OnSetCursor()
{
    HCURSOR cursor = nullptr;
    if (duResManager* resources = GetResManager()) {
        // The cursor attribute names a cursor resource of the skin; no resource manager, no such
        // resource or a null handle all fall back to the standard arrow.
        if (auto* resource = static_cast<duCursor*>(resources->GetResObj(cursor_, DU_RES_CURSOR)))
            cursor = resource->GetHCursor();
    }
    ::SetCursor(cursor ? cursor : ::LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

void duPlugin::OnChildDelete(duPlugin*) {}

// ---- Loading and the tree ----

int duPlugin::Load(const TiXmlElement* element, duWindowHost* host)
{
    if (!element || !host)
        return 0;
    // The window handle is set first because GetHost, and so placement and resource lookups later
    // in Load, go through it.
    hwnd_ = host->GetHwnd();
    duCopyString(type_, duXmlTag(element).c_str());
    ReadString(element, "name", name_);
    ReadString(element, "style", style_);
    ReadString(element, "cursor", cursor_);
    text_ = duXmlAttribute(element, "text");
    ReadBool(element, "visible", &visible_);
    // Right after the visible flag is read, so a control declared hidden leaves the visible
    // children its parent's AppendChild indexed it into.
    IndexVisibility();
    ReadBool(element, "cached", &cached_);
    ReadBool(element, "opaque", &opaque_);
    zorder_ = ReadInt(element, "zorder");
    left_ = ReadPosition(element, "left");
    // Written only for a non-empty attribute, so the default 255 stays otherwise.
    if (!duXmlAttribute(element, "alpha").empty())
        alpha_ = ReadInt(element, "alpha");
    top_ = ReadPosition(element, "top");
    right_ = ReadInt(element, "right");
    bottom_ = ReadInt(element, "bottom");
    horzAnchor_ = ReadInt(element, "horzanchor");
    vertAnchor_ = ReadInt(element, "vertanchor");
    // With anchor 1 the size is a percentage ("50%" or "50"); both read as the leading number.
    width_ = ReadInt(element, "width");
    height_ = ReadInt(element, "height");
    taborder_ = ReadInt(element, "taborder");

    delete propertyGroup_;
    propertyGroup_ = new duPropertyGroup(element);
    // The class binds its fields before LoadProperties reads the element, so the attribute values
    // land in the fields registered just now.
    RegisterControlProperty();
    propertyGroup_->LoadProperties();

    // A child is placed against its parent's rect at once; the parent has already been loaded and
    // placed, so that rect is set.
    if (parent_) {
        Resize(nullptr);
        if (zorder_ == 0)
            zorder_ = parent_->zorder_ < INT_MAX ? parent_->zorder_ + 1 : INT_MAX;
    } else {
        // The window's own size, at the DPI it is being attached at (the window may already have it).
        rect_ = RECT{0, 0, duScaleCurrent(width_), duScaleCurrent(height_)};
    }
    // Registered after placement and before any child loads, so each child's Load runs while this
    // control is live.
    if (duPluginRegistry* registry = duPluginRegistry::Instance())
        registry->Add(this);

    for (const TiXmlElement* child = duXmlFirstChild(element); child; child = duXmlNextSibling(child)) {
        duPlugin* plugin = duCreateControl(duXmlTag(child).c_str());
        if (!plugin)
            continue;  // unknown tag: the whole subtree is skipped
        // Linked before Load so the child's parent_ is set when its Load places it against this
        // control.
        AppendChild(plugin);
        plugin->Load(child, host);
    }
    return 1;
}

void duPlugin::RegisterPropertiesInto(duPropertyGroup* group)
{
    if (!group)
        return;
    // RegisterControlProperty binds through propertyGroup_ via AddProperty, so the target group is
    // swapped in for the call and the control's own group restored afterwards.
    duPropertyGroup* own = propertyGroup_;
    propertyGroup_ = group;
    RegisterControlProperty();
    propertyGroup_ = own;
}

void duPlugin::AppendChild(duPlugin* child)
{
    if (!child)
        return;
    child->parent_ = this;
    child->nextSibling_ = nullptr;
    child->preSibling_ = lastChild_;
    // With no last child the list is empty, so the new child becomes both first and last.
    if (lastChild_)
        lastChild_->nextSibling_ = child;
    else
        firstChild_ = child;
    lastChild_ = child;
    // IndexVisibility indexes into linkedParent_, so setting it before that call puts a visible
    // child into this control's visible children.
    child->linkedParent_ = this;
    child->IndexVisibility();
}

void duPlugin::PrependChild(duPlugin* child)
{
    if (!child)
        return;
    child->parent_ = this;
    child->preSibling_ = nullptr;
    child->nextSibling_ = firstChild_;
    if (firstChild_)
        firstChild_->preSibling_ = child;
    else
        lastChild_ = child;
    firstChild_ = child;
    child->linkedParent_ = this;
    child->IndexVisibility();
}

void duPlugin::Unlink()
{
    // The parent's first and last links are repaired only when they point at this control, so a
    // parent_ set by SetParent without linking leaves that parent's list alone.
    if (preSibling_)
        preSibling_->nextSibling_ = nextSibling_;
    else if (parent_ && parent_->firstChild_ == this)
        parent_->firstChild_ = nextSibling_;
    if (nextSibling_)
        nextSibling_->preSibling_ = preSibling_;
    else if (parent_ && parent_->lastChild_ == this)
        parent_->lastChild_ = preSibling_;
    parent_ = nullptr;
    preSibling_ = nullptr;
    nextSibling_ = nullptr;
    linkedParent_ = nullptr;
    // With linkedParent_ cleared the wanted parent is null, so the control leaves any
    // visible-children index it was in.
    IndexVisibility();
}

void duPlugin::IndexVisibility()
{
    // The wanted index is the linked parent when visible and none when hidden or unlinked; nothing
    // happens when it already matches.
    duPlugin* wanted = visible_ ? linkedParent_ : nullptr;
    if (indexedIn_ == wanted)
        return;
    if (indexedIn_) {
        // Removal moves the last entry into this control's slot and pops: with [A, B, C] and A at
        // slot 0, C moves to slot 0 and its indexSlot_ becomes 0, in constant time; if this
        // control is last it overwrites itself. Entry order is not kept.
        std::vector<duPlugin*>& siblings = indexedIn_->visibleChildren_;
        duPlugin* last = siblings.back();
        siblings[indexSlot_] = last;
        last->indexSlot_ = indexSlot_;
        siblings.pop_back();
        indexedIn_ = nullptr;
    }
    if (wanted) {
        indexSlot_ = wanted->visibleChildren_.size();
        wanted->visibleChildren_.push_back(this);
        indexedIn_ = wanted;
    }
}

const TiXmlElement* duPlugin::GetElement() const
{
    return propertyGroup_ ? propertyGroup_->GetElement() : nullptr;
}

duWindowHost* duPlugin::GetHost()
{
    return duGetWindowHost(hwnd_);
}

duResManager* duPlugin::GetResManager()
{
    duWindowHost* host = GetHost();
    return host && host->GetWindowManager() ? host->GetWindowManager()->GetResManager() : nullptr;
}

duStyleGroup* duPlugin::GetStyleGroup()
{
    duResManager* resources = GetResManager();
    return resources ? static_cast<duStyleGroup*>(resources->GetResObj(style_, DU_RES_STYLEGROUP)) : nullptr;
}

RECT duPlugin::GetVisibleRect()
{
    RECT visible = rect_;
    for (duPlugin* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        // Each ancestor clips the rect in turn; IntersectRect returns false for an empty result,
        // which gives the zero rect at once.
        if (!::IntersectRect(&visible, &visible, &ancestor->rect_))
            return RECT{0, 0, 0, 0};
    }
    // Catches an empty rect of its own when the control has no ancestors to clip it.
    if (::IsRectEmpty(&visible))
        return RECT{0, 0, 0, 0};
    return visible;
}

bool duPlugin::IsShown()
{
    for (duPlugin* plugin = this; plugin; plugin = plugin->parent_) {
        if (!plugin->visible_)
            return false;
    }
    return true;
}

int duPlugin::AddProperty(WORD type, LPCWSTR name, void* field, size_t capacity)
{
    return propertyGroup_ ? propertyGroup_->AddProperty(type, name, field, capacity) : 0;
}

// ---- Placement ----

void duPlaceAxis(int anchor, int first, int second, int size, int parentFirst, int parentSecond, LONG* outFirst,
                 LONG* outSecond, int dpi)
{
    // Widened to 64 bits so sums of offsets, sizes and parent edges cannot overflow before
    // duClampCoord brings each edge back to LONG.
    const long long pf = parentFirst;
    const long long ps = parentSecond;
    const long long pw = ps - pf;
    const bool center = first == DU_POS_CENTER;
    // Edges, not sizes, are scaled: the far edge of a control is the scaled offset of first + size,
    // so that a neighbour whose offset is that sum starts exactly there.
    auto edge = [dpi](long long offset) -> long long { return duScaleEdge(offset, dpi); };
    // A negative first offset counts from the parent's far edge; the control's far edge too.
    const long long origin = first < 0 ? ps : pf;
    long long a = 0;
    long long b = 0;
    switch (anchor) {
    case 0:
        if (center) {
            // Centering splits the leftover space evenly: parent width 200 and a scaled size of 50
            // give a = pf + 75 and b = a + 50.
            const long long scaled = edge(size);
            a = pf + (pw - scaled) / 2;
            b = a + scaled;
        } else {
            a = origin + edge(first);
            b = origin + edge(static_cast<long long>(first) + size);
        }
        break;
    case 1: {
        // The percentage applies to the parent's device width and is not scaled: width 200 and
        // size 50 give w = 100, and centered a = pf + 50.
        long long w = pw * size / 100;
        a = center ? pf + (pw - w) / 2 : origin + edge(first);
        b = a + w;
        break;
    }
    case 2:
        // Stretch uses both edges: a non-negative second is measured in from the parent's far
        // edge, a negative one from its leading edge; when centered the leading edge uses second
        // as well.
        a = center ? pf + edge(second) : origin + edge(first);
        b = second >= 0 ? ps - edge(second) : pf - edge(second);
        break;
    case 3:
        // Measured from the leading edge whatever the sign of first, with no check for
        // DU_POS_CENTER.
        a = pf + edge(first);
        b = pf + edge(static_cast<long long>(first) + size);
        break;
    default:
        // Unknown modes return before writing, leaving both outputs as they were.
        return;
    }
    *outFirst = duClampCoord(a);
    *outSecond = duClampCoord(b);
}

// ---- Engine routines ----

duPlugin* GetPluginByName(HWND hwnd, LPCWSTR name)
{
    duWindowHost* host = duGetWindowHost(hwnd);
    if (!host || !name)
        return nullptr;
    // The match is checked again with IsValidPlugin, so a removed control that is still allocated
    // under a routing scope is not returned.
    duPlugin* found = host->Registries().FindName(name);
    return IsValidPlugin(found) ? found : nullptr;
}

LPCWSTR GetPluginName(duPlugin* plugin)
{
    return IsValidPlugin(plugin) ? plugin->GetName() : nullptr;
}

int SetPluginText(duPlugin* plugin, LPCWSTR text)
{
    if (!IsValidPlugin(plugin))
        return 0;
    plugin->SetText(text);
    return 1;
}

int SetPluginVisible(duPlugin* plugin, BOOL visible)
{
    if (!IsValidPlugin(plugin))
        return 0;
    plugin->SetVisible(visible);
    return 1;
}

int Redraw(duPlugin* plugin, BOOL flag)
{
    if (!IsValidPlugin(plugin) || !plugin->GetHost())
        return 0;
    // The routing scope keeps a control that OnRedraw deletes allocated until it ends, so the
    // pointer can still be passed to IsValidPlugin below.
    duRoutingScope scope;
    if (flag) {
        plugin->OnRedraw();
        // OnRedraw may delete the control; then nothing is repainted and 0 is returned.
        if (!IsValidPlugin(plugin))
            return 0;
    }
    duWindowHost* host = plugin->GetHost();
    return host ? host->RepaintPlugin(plugin) : 0;
}

void ResizePlugin(duPlugin* plugin)
{
    if (!IsValidPlugin(plugin) || !plugin->GetHost())
        return;
    duRoutingScope scope;
    RECT before;
    plugin->GetRect(&before);
    // The host's DPI is put in scope for the Resize, which places the control and every
    // descendant.
    duDpiScope scaled(plugin->GetHost()->GetDpi());
    plugin->Resize(nullptr);
    RECT after;
    plugin->GetRect(&after);
    duPlugin* parent = plugin->GetParent();
    // The parent hears of it only when the rect actually changed and it is still live after any
    // notifications sent during the Resize.
    if (!::EqualRect(&before, &after) && IsValidPlugin(parent))
        parent->OnChildResize(plugin);
}

UINT duTakeTimerId()
{
    // Post-increment: the current value is returned, then the counter moves on.
    return g_nextTimerId++;
}

void duDrawPluginStyle(duPlugin* plugin, HDC dc)
{
    if (!plugin || !dc)
        return;
    duStyleGroup* style = plugin->GetStyleGroup();
    if (!style)
        return;
    RECT rect;
    plugin->GetRect(&rect);
    // Styles draw in the control's own coordinates, so the rect is moved to the origin keeping its
    // size: (10, 20, 110, 60) becomes (0, 0, 100, 40).
    RECT local = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    style->Draw(dc, &local, plugin->GetState(), plugin->GetText(), plugin->GetAlpha());
}
