// duSplitter: the ghost bar is inverted on the screen's device context, so drawing it twice
// removes it; the panes take their new sizes through their placement attributes.
#include "indicators/du_splitter.h"

#include "du_control_parts.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "scoped_handle.h"

#include <algorithm>

namespace {

// One axis of a control's placement: the leading edge, the trailing edge, the size.
struct Axis {
    // Member pointers let one code path serve both axes: kHorz uses the left, right and width
    // attributes, and kVert uses top, bottom and height.
    int (STDMETHODCALLTYPE duPlugin::*getAnchor)();
    void (STDMETHODCALLTYPE duPlugin::*setAnchor)(int);
    int (STDMETHODCALLTYPE duPlugin::*getFirst)();
    void (STDMETHODCALLTYPE duPlugin::*setFirst)(int);
    int (STDMETHODCALLTYPE duPlugin::*getSecond)();
    void (STDMETHODCALLTYPE duPlugin::*setSecond)(int);
    void (STDMETHODCALLTYPE duPlugin::*setSize)(int);
    LONG RECT::*lead;
    LONG RECT::*trail;
};

const Axis kHorz = {&duPlugin::GetPosHorzAnchor, &duPlugin::SetPosHorzAnchor, &duPlugin::GetPosLeft,
                    &duPlugin::SetPosLeft,       &duPlugin::GetPosRight,      &duPlugin::SetPosRight,
                    &duPlugin::SetPosWidth,      &RECT::left,                 &RECT::right};
const Axis kVert = {&duPlugin::GetPosVertAnchor, &duPlugin::SetPosVertAnchor, &duPlugin::GetPosTop,
                    &duPlugin::SetPosTop,        &duPlugin::GetPosBottom,     &duPlugin::SetPosBottom,
                    &duPlugin::SetPosHeight,     &RECT::top,                  &RECT::bottom};

// Applies a pane's new size by its anchor: the size itself (fixed), the share of its parent in
// percent, or the distance of its trailing edge from the parent's (stretch).
void ApplySize(duPlugin* pane, const Axis& axis, int size, const RECT& paneRect, const RECT& parentRect)
{
    const int anchor = (pane->*axis.getAnchor)();
    const int parentSize = parentRect.*axis.trail - parentRect.*axis.lead;
    switch (anchor) {
    case 1:
        (pane->*axis.setSize)(parentSize > 0 ? static_cast<int>(100LL * size / parentSize) : 0);
        break;
    case 2:
        (pane->*axis.setSecond)(parentRect.*axis.trail - (paneRect.*axis.lead + size));
        break;
    default:
        (pane->*axis.setSize)(size);
        break;
    }
}

// The leading position of a pane whose edge lands at `edge`, written as its own attribute does
// (a negative attribute counts from the parent's trailing edge).
void ApplyLead(duPlugin* pane, const Axis& axis, LONG edge, const RECT& parentRect)
{
    if ((pane->*axis.getFirst)() < 0)
        (pane->*axis.setFirst)(std::min<LONG>(edge - parentRect.*axis.trail, -1));
    else
        (pane->*axis.setFirst)(edge - parentRect.*axis.lead);
}

}  // namespace

duSplitter::~duSplitter()
{
    // A bar destroyed mid-drag still has its ghost on the screen. Inverting once more removes it.
    if (dragging_)
        InvertGhost();
}

duPlugin* duSplitter::FirstPane()
{
    // An empty name gives no pane, and a lookup result that IsValidPlugin rejects is treated the
    // same way.
    duPlugin* pane = firstName_[0] ? ::GetPluginByName(hwnd_, firstName_) : nullptr;
    return IsValidPlugin(pane) ? pane : nullptr;
}

duPlugin* duSplitter::SecondPane()
{
    duPlugin* pane = secondName_[0] ? ::GetPluginByName(hwnd_, secondName_) : nullptr;
    return IsValidPlugin(pane) ? pane : nullptr;
}

int duSplitter::ClampedTravel(POINT pt)
{
    duPlugin* first = FirstPane();
    duPlugin* second = SecondPane();
    if (!first || !second)
        return 0;
    const Axis& axis = vert_ ? kVert : kHorz;
    const RECT bar = duRectOf(this);
    const RECT firstRect = duRectOf(first);
    const RECT secondRect = duRectOf(second);
    const int travel = vert_ ? pt.y - startY_ : pt.x - startX_;
    // Example: first pane starting at 0, bar at 150..155, second pane ending at 400, minimums of
    // 50: lowest = 50 + 0 - 150 = -100 and highest = 400 - 155 - 50 = 195, so a travel of 300
    // becomes 195.
    const int lowest = firstMin_ + firstRect.*axis.lead - bar.*axis.lead;
    const int highest = secondRect.*axis.trail - bar.*axis.trail - secondMin_;
    // Panes too small for both minimums: the bar stays where it is.
    if (lowest > highest)
        return 0;
    return std::max(lowest, std::min(travel, highest));
}

void duSplitter::InvertGhost()
{
    // An empty ghost, as at the start of a drag or after EndDrag, makes the call do nothing.
    if (::IsRectEmpty(&ghost_) || !::IsWindow(hwnd_))
        return;
    // ghost_ is in client coordinates, so the client origin in screen coordinates is added because
    // drawing goes to the screen's device context.
    POINT origin = {0, 0};
    ::ClientToScreen(hwnd_, &origin);
    // Rows alternate 01010101 and 10101010, starting with 01010101.
    const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    ScopedBitmap pattern(::CreateBitmap(8, 8, 1, 1, rows));
    ScopedBrush brush(::CreatePatternBrush(pattern.get()));
    ScopedWindowDC screen(nullptr);
    if (!screen)
        return;
    ScopedSelectObject select(screen.get(), brush.get());
    ::PatBlt(screen.get(), origin.x + ghost_.left, origin.y + ghost_.top, ghost_.right - ghost_.left,
             ghost_.bottom - ghost_.top, PATINVERT);
}

void duSplitter::OnMouseIn(POINT)
{
    if (!FirstPane() || !SecondPane() || state_ != DU_STATE_NORMAL)
        return;
    state_ = DU_STATE_OVER;
    Redraw(this, TRUE);
}

void duSplitter::OnMouseLeave(POINT)
{
    if (dragging_ || !FirstPane() || !SecondPane())
        return;
    state_ = DU_STATE_NORMAL;
    Redraw(this, TRUE);
}

void duSplitter::OnMouseLDown(POINT pt)
{
    if (dragging_ || !FirstPane() || !SecondPane())
        return;
    const RECT rect = duRectOf(this);
    if (!::PtInRect(&rect, pt))
        return;
    startX_ = pt.x;
    startY_ = pt.y;
    // The ghost starts empty, so the first erase in OnMouseMove has nothing to invert.
    ghost_ = RECT{};
    dragging_ = TRUE;
    state_ = DU_STATE_PRESS;
    SetPluginCapture(this);
    Redraw(this, TRUE);
}

void duSplitter::OnMouseMove(POINT pt)
{
    if (!dragging_) {
        // A move without a drag acts as an entry when the bar is not already highlighted.
        if (state_ == DU_STATE_NORMAL)
            OnMouseIn(pt);
        return;
    }
    // The old ghost is erased before ghost_ is replaced; drawing the new one without this would
    // leave the old bar inverted on the screen.
    InvertGhost();
    ghost_ = duRectOf(this);
    const int travel = ClampedTravel(pt);
    ::OffsetRect(&ghost_, vert_ ? 0 : travel, vert_ ? travel : 0);
    InvertGhost();
}

void duSplitter::EndDrag()
{
    InvertGhost();
    ghost_ = RECT{};
    dragging_ = FALSE;
    state_ = DU_STATE_NORMAL;
}

void duSplitter::OnMouseLUp(POINT pt)
{
    if (!dragging_)
        return;
    // The travel is read while the drag state is intact, and its sign is flipped to the delta
    // convention. Example: travel 20 gives delta -20, so the first pane grows by 20.
    const int delta = -ClampedTravel(pt);
    EndDrag();
    ReleasePluginCapture(this);
    // If releasing the capture left this control invalid, nothing is moved.
    if (!IsValidPlugin(this))
        return;
    if (vert_)
        MoveVert(delta);
    else
        MoveHorz(delta);
    // Both panes and the bar moved, so the whole client area is invalidated.
    if (IsValidPlugin(this) && ::IsWindow(hwnd_))
        ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void duSplitter::OnCaptureChanged(duPlugin* newCapture)
{
    // Losing the capture to another control ends the drag without moving anything.
    if (dragging_ && newCapture && newCapture != this) {
        EndDrag();
        Redraw(this, TRUE);
    }
}

void duSplitter::MoveHorz(int delta) { Move(delta, false); }
void duSplitter::MoveVert(int delta) { Move(delta, true); }

void duSplitter::Move(int delta, bool vertical)
{
    duPlugin* first = FirstPane();
    duPlugin* second = SecondPane();
    duPlugin* parent = GetParent();
    if (!first || !second || !IsValidPlugin(parent))
        return;
    const Axis& axis = vertical ? kVert : kHorz;
    const RECT parentRect = duRectOf(parent);

    const RECT firstRect = duRectOf(first);
    // The first pane's new size is its old size minus delta along the axis, then applied by its
    // anchor.
    ApplySize(first, axis, firstRect.*axis.trail - firstRect.*axis.lead - delta, firstRect, parentRect);
    ResizePlugin(first);

    const RECT barRect = duRectOf(this);
    // The bar switches to a fixed anchor at its current size, so its leading attribute alone
    // places it right after the first pane's new edge.
    if ((this->*axis.getAnchor)() != 0) {
        (this->*axis.setAnchor)(0);
        (this->*axis.setSize)(barRect.*axis.trail - barRect.*axis.lead);
    }
    (this->*axis.setFirst)(duRectOf(first).*axis.trail - parentRect.*axis.lead);
    ResizePlugin(this);

    const RECT secondRect = duRectOf(second);
    const LONG barEnd = duRectOf(this).*axis.trail;
    // The second pane's trailing gap is read before ApplyLead changes its leading attribute.
    const int oldSecondGap = (second->*axis.getSecond)();
    ApplyLead(second, axis, barEnd, parentRect);
    // A stretched second pane gets its old trailing gap back. Other panes get a size reaching from
    // the bar's end to their old trailing edge, so their far edge stays put.
    if ((second->*axis.getAnchor)() == 2)
        (second->*axis.setSecond)(oldSecondGap);
    else
        ApplySize(second, axis, secondRect.*axis.trail - barEnd, RECT{barEnd, barEnd, barEnd, barEnd}, parentRect);
    ResizePlugin(second);

    // The host is notified only after all three controls have been resized.
    NotifyHost(this, DUM_SPLITTERMOVED, 0, 0);
}

void duSplitter::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"firstminpixel", &firstMin_);
    AddProperty(DU_PROP_INT, L"secondminpixel", &secondMin_);
    AddProperty(DU_PROP_STRING, L"firstpluginname", firstName_);
    AddProperty(DU_PROP_STRING, L"secondpluginname", secondName_);
    AddProperty(DU_PROP_BOOL, L"vert", &vert_);
    AddProperty(DU_PROP_BOOL, L"dockfirst", &dockFirst_);
}

void duSplitter::OnCreate()
{
    // A negative minimum would let a pane turn inside out.
    firstMin_ = std::max(firstMin_, 0);
    secondMin_ = std::max(secondMin_, 0);
}

void duSplitter::DrawObject(HDC dc) { duDrawPluginStyle(this, dc); }
