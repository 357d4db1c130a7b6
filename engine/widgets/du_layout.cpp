// duLayout: arranging children, reacting to their show/hide and re-placement, always-hot tracking;
// and the registration of the layout family's tags.
#include "widgets/du_layout.h"

#include "window/du_control_factory.h"
#include "paint/du_dpi.h"
#include "widgets/du_grid_layout.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <climits>
#include <vector>

void duRegisterLayoutControls()
{
    duRegisterControl(L"layout", []() -> duPlugin* { return new duLayout; });
    duRegisterControl(L"gridlayout", []() -> duPlugin* { return new duGridLayout; });
}

namespace {

// Skin values are any 32-bit numbers: sums are formed wide and saturated.
int Saturate(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// One axis of a child's placement attributes and rectangle, so that the stacking code is written
// once for both directions.
struct Axis {
    bool horizontal;

    int Lead(const RECT& r) const { return horizontal ? r.left : r.top; }
    int Trail(const RECT& r) const { return horizontal ? r.right : r.bottom; }
    int LeadAttribute(duPlugin* p) const { return horizontal ? p->GetPosLeft() : p->GetPosTop(); }
    void SetLead(duPlugin* p, int value) const
    {
        horizontal ? p->SetPosHorzAnchor(0) : p->SetPosVertAnchor(0);
        horizontal ? p->SetPosLeft(value) : p->SetPosTop(value);
    }
    void SetSize(duPlugin* p, int value) const { horizontal ? p->SetPosWidth(value) : p->SetPosHeight(value); }
};

RECT RectOf(duPlugin* plugin)
{
    RECT rect;
    plugin->GetRect(&rect);
    return rect;
}

}  // namespace

void duLayout::Resize(const RECT* parent)
{
    PlaceSelf(parent);
    if (type_ >= DU_LAYOUT_LEFT_TO_RIGHT && type_ <= DU_LAYOUT_WRAP) {
        // A child placed may notify: nothing removed is freed while the children are walked.
        duLiveGuard guard(this);
        Arrange();
        return;
    }
    ResizeChildren();
}

void duLayout::Arrange()
{
    switch (type_) {
    case DU_LAYOUT_LEFT_TO_RIGHT:
        StackForward(true, false);
        break;
    case DU_LAYOUT_RIGHT_TO_LEFT:
        StackBackward(true);
        break;
    case DU_LAYOUT_TOP_TO_BOTTOM:
        StackForward(false, false);
        break;
    case DU_LAYOUT_BOTTOM_TO_TOP:
        StackBackward(false);
        break;
    case DU_LAYOUT_EQUAL_WIDTHS:
        StackForward(true, true);
        break;
    case DU_LAYOUT_EQUAL_HEIGHTS:
        StackForward(false, true);
        break;
    case DU_LAYOUT_WRAP:
        Wrap();
        break;
    default:
        break;
    }
}

int duLayout::Dpi()
{
    duWindowHost* host = GetHost();
    return host ? host->GetDpi() : DU_DEFAULT_DPI;
}

// Children's placement attributes are skin pixels: a distance measured on the screen goes back
// through the scale before it is stored.
void duLayout::StackForward(bool horizontal, bool equalSizes)
{
    const Axis axis{horizontal};
    const RECT area = rect_;
    const int start = horizontal ? startX_ : startY_;
    const int space = horizontal ? xSpace_ : ySpace_;
    const int dpi = Dpi();

    std::vector<duPlugin*> shown;
    for (duPlugin* child = firstChild_; child; child = child->GetNextSibling()) {
        if (child->IsVisible())
            shown.push_back(child);
    }
    long long size = 0;
    long long extra = 0;
    if (equalSizes) {
        if (shown.empty())
            return;
        const long long n = static_cast<long long>(shown.size());
        const long long available =
            duUnscaleEdge(static_cast<long long>(axis.Trail(area)) - axis.Lead(area), dpi) - (n - 1) * space - start;
        size = available / n;
        extra = available % n;  // the first `extra` children are one pixel larger
    }
    duPlugin* previous = nullptr;
    long long index = 0;
    for (duPlugin* child : shown) {
        const int lead =
            previous ? Saturate(duUnscaleEdge(static_cast<long long>(axis.Trail(RectOf(previous))) - axis.Lead(area), dpi) +
                                space)
                     : start;
        axis.SetLead(child, lead);
        if (equalSizes)
            axis.SetSize(child, Saturate(size + (index < extra ? 1 : 0)));
        child->Resize(&area);
        previous = child;
        ++index;
    }
}

void duLayout::StackBackward(bool horizontal)
{
    const Axis axis{horizontal};
    const RECT area = rect_;
    const int start = horizontal ? startX_ : startY_;
    const int space = horizontal ? xSpace_ : ySpace_;
    const int dpi = Dpi();
    duPlugin* next = nullptr;
    for (duPlugin* child = lastChild_; child; child = child->GetPreSibling()) {
        if (!child->IsVisible())
            continue;
        const RECT rect = RectOf(child);
        const long long size = duUnscaleEdge(static_cast<long long>(axis.Trail(rect)) - axis.Lead(rect), dpi);
        // Negative: counted from the layout's trailing edge.
        const long long lead = next ? static_cast<long long>(axis.LeadAttribute(next)) - space - size
                                    : -static_cast<long long>(start) - size;
        axis.SetLead(child, Saturate(lead));
        child->Resize(&area);
        next = child;
    }
}

void duLayout::Wrap()
{
    const RECT area = rect_;
    const int dpi = Dpi();
    long long rowBottom = static_cast<long long>(area.top) + duScaleEdge(startY_, dpi);
    duPlugin* previous = nullptr;
    for (duPlugin* child = firstChild_; child; child = child->GetNextSibling()) {
        if (!child->IsVisible())
            continue;
        // First beside the previous child, keeping the child's own anchors.
        if (previous) {
            const RECT prev = RectOf(previous);
            child->SetPosTop(Saturate(duUnscaleEdge(static_cast<long long>(prev.top) - area.top, dpi)));
            child->SetPosLeft(Saturate(duUnscaleEdge(static_cast<long long>(prev.right) - area.left, dpi) + xSpace_));
        } else {
            child->SetPosTop(startY_);
            child->SetPosLeft(startX_);
        }
        child->Resize(&area);
        if (RectOf(child).right > area.right) {
            // Too wide for this row: the start of a new one.
            child->SetPosHorzAnchor(0);
            child->SetPosVertAnchor(0);
            child->SetPosLeft(startX_);
            const long long top = duUnscaleEdge(rowBottom - area.top, dpi) + (child == firstChild_ ? 0 : ySpace_);
            child->SetPosTop(Saturate(top));
            child->Resize(&area);
        }
        rowBottom = std::max<long long>(rowBottom, RectOf(child).bottom);
        previous = child;
    }
}

bool duLayout::IsLiveChild(duPlugin* child)
{
    return IsValidPlugin(child) && child->GetParent() == this;
}

void duLayout::OnChildShow(duPlugin* child, BOOL)
{
    // The caller of ShowPlugin repaints.
    if (IsLiveChild(child))
        Arrange();
}

void duLayout::OnChildResize(duPlugin* child)
{
    if (!IsLiveChild(child))
        return;
    Arrange();
    Redraw(this, TRUE);
}

int duLayout::OnWndMessage(HWND, UINT message, WPARAM, LPARAM lParam)
{
    // The hit test gives the over state to the child under the mouse, never to this layout: it
    // follows the mouse itself to show its over style while the mouse is over any child.
    if (!alwaysHot_ || message != WM_MOUSEMOVE || !IsShown())
        return 0;
    const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const bool inside = ::PtInRect(&rect_, pt) != FALSE;
    const UINT state = GetState();
    if (inside && state == DU_STATE_NORMAL) {
        SetState(DU_STATE_OVER);
        Redraw(this, TRUE);
    } else if (!inside && state == DU_STATE_OVER) {
        SetState(DU_STATE_NORMAL);
        Redraw(this, TRUE);
    }
    return 0;
}

void duLayout::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"type", &type_);
    AddProperty(DU_PROP_INT, L"startx", &startX_);
    AddProperty(DU_PROP_INT, L"starty", &startY_);
    AddProperty(DU_PROP_INT, L"xspace", &xSpace_);
    AddProperty(DU_PROP_INT, L"yspace", &ySpace_);
    AddProperty(DU_PROP_BOOL, L"alwayshot", &alwaysHot_);
}

void duLayout::OnCreate()
{
    Arrange();
    if (alwaysHot_)
        RegisterMessageHook(this);
}

void duLayout::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}

int duLayout::GetLayoutType() { return type_; }
void duLayout::SetLayoutType(int type) { type_ = type; }
int duLayout::GetStartX() { return startX_; }
void duLayout::SetStartX(int value) { startX_ = value; }
int duLayout::GetStartY() { return startY_; }
void duLayout::SetStartY(int value) { startY_ = value; }
int duLayout::GetXSpace() { return xSpace_; }
void duLayout::SetXSpace(int value) { xSpace_ = value; }
int duLayout::GetYSpace() { return ySpace_; }
void duLayout::SetYSpace(int value) { ySpace_ = value; }
BOOL duLayout::IsAlwaysHot() { return alwaysHot_; }

void duLayout::SetAlwaysHot(BOOL alwaysHot)
{
    const BOOL value = alwaysHot ? TRUE : FALSE;
    if (value == (alwaysHot_ ? TRUE : FALSE))
        return;
    if (alwaysHot_)
        UnregisterMessageHook(this);
    else
        RegisterMessageHook(this);
    alwaysHot_ = value;
}
