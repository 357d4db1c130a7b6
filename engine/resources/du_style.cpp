// Style item base: common attributes, state names, placement.
#include "resources/du_style.h"

#include "paint/du_dpi.h"
#include "skin/du_xml.h"

UINT duParseStateName(LPCWSTR name)
{
    static const struct {
        LPCWSTR name;
        UINT mask;
    } kStates[] = {
        {L"normal", DU_STATE_NORMAL},
        {L"over", DU_STATE_OVER},
        {L"press", DU_STATE_PRESS},
        {L"focus", DU_STATE_FOCUS},
        {L"disable", DU_STATE_DISABLE},
        {L"normalall", DU_STATE_NORMALALL},
        {L"checked", DU_STATE_CHECKED},
        {L"checkedover", DU_STATE_CHECKEDOVER},
        {L"checkedpress", DU_STATE_CHECKEDPRESS},
        {L"checkedfocus", DU_STATE_CHECKEDFOCUS},
        {L"checkeddisable", DU_STATE_CHECKEDDISABLE},
        {L"checkedall", DU_STATE_CHECKEDALL},
        {L"all", DU_STATE_ALL},
    };
    // The first name equal without case wins; with no match the mask is normal.
    for (const auto& state : kStates) {
        if (duEqualsNoCase(name, state.name))
            return state.mask;
    }
    return DU_STATE_NORMAL;
}

RECT duPlaceItem(const RECT& control, int left, int top, int right, int bottom, int width, int height, int dpi)
{
    // Coordinates are widened to 64 bits so that adding scaled offsets cannot overflow before
    // duClampCoord cuts the result to a LONG.
    const long long cl = control.left, ct = control.top, cr = control.right, cb = control.bottom;
    // Edges are scaled, not sizes: a fixed width ends at the scaled offset of left + width.
    auto edge = [dpi](long long value) { return duScaleEdge(value, dpi); };
    // A negative left or top anchors the item to the control's right or bottom edge instead of its
    // left or top.
    const long long lo = left >= 0 ? cl : cr, to = top >= 0 ? ct : cb;
    long long l = lo + edge(left);
    long long t = to + edge(top);
    long long r = cr + edge(right);
    long long b = cb + edge(bottom);
    // Example with edge() leaving values unchanged: control {0, 0, 200, 100}, left -30, width 20
    // give lo = 200, l = 170 and r = 200 + (-30 + 20) = 190.
    if (width != 0)
        r = lo + edge(static_cast<long long>(left) + width);
    if (height != 0)
        b = to + edge(static_cast<long long>(top) + height);
    // Only when both the width and the height come out zero is the whole control returned.
    if (r == l && b == t)
        return control;
    return RECT{duClampCoord(l), duClampCoord(t), duClampCoord(r), duClampCoord(b)};
}

int duDashStyle(LPCWSTR name)
{
    static const LPCWSTR kNames[] = {L"solid", L"dash", L"dot", L"dashdot", L"dashnotdot"};
    // The index in kNames is the returned code: 0 solid, 1 dash, 2 dot, 3 dashdot, 4 dashnotdot.
    for (int i = 0; i < 5; ++i) {
        if (duEqualsNoCase(name, kNames[i]))
            return i;
    }
    return 0;
}

COLORREF duGrayColor(COLORREF color)
{
    // The weights add up to 1024, so white stays 255; pure red gives 255 * 306 >> 10 = 76.
    UINT value = (GetRValue(color) * 306u + GetGValue(color) * 601u + GetBValue(color) * 117u) >> 10;
    return RGB(value, value, value);
}

int duStyleBase::LoadFromXml(const TiXmlElement* element)
{
    // Each placement attribute is read into the field it points to.
    const struct {
        const char* name;
        int* field;
    } placement[] = {{"left", &left_},   {"top", &top_},     {"right", &right_},
                     {"bottom", &bottom_}, {"width", &width_}, {"height", &height_}};
    for (const auto& value : placement)
        *value.field = duParseInt(duXmlAttribute(element, value.name).c_str());
    state_ = duParseStateName(duXmlAttribute(element, "state").c_str());
    return 1;
}

RECT duStyleBase::Place(const RECT& control) const
{
    return duPlaceItem(control, left_, top_, right_, bottom_, width_, height_, duCurrentDpi());
}

int duStyleBase::GetLeft() { return left_; }
void duStyleBase::SetLeft(int left) { left_ = left; }
int duStyleBase::GetTop() { return top_; }
void duStyleBase::SetTop(int top) { top_ = top; }
int duStyleBase::GetRight() { return right_; }
void duStyleBase::SetRight(int right) { right_ = right; }
int duStyleBase::GetBottom() { return bottom_; }
void duStyleBase::SetBottom(int bottom) { bottom_ = bottom; }
int duStyleBase::GetWidth() { return width_; }
void duStyleBase::SetWidth(int width) { width_ = width; }
int duStyleBase::GetHeight() { return height_; }
void duStyleBase::SetHeight(int height) { height_ = height; }
UINT duStyleBase::GetState() { return state_; }
void duStyleBase::SetState(UINT state) { state_ = state; }

// owner_ is not copied; duCloneStyleItem sets the owner through duCreateStyleItem.
void duStyleBase::CopyBaseFrom(const duStyleBase& other)
{
    left_ = other.left_;
    top_ = other.top_;
    right_ = other.right_;
    bottom_ = other.bottom_;
    width_ = other.width_;
    height_ = other.height_;
    state_ = other.state_;
}
