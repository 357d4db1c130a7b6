// duGridLayout: fixed-size cells for its children.
#include "widgets/du_grid_layout.h"

#include "paint/du_dpi.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <climits>

namespace {

int Saturate(long long value)
{
    // Clamps a wide sum into int range so a stored position never wraps. For example, 3000000000
    // becomes INT_MAX (2147483647), and -3000000000 becomes INT_MIN.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

}  // namespace

void duGridLayout::RegisterControlProperty()
{
    AddProperty(DU_PROP_BOOL, L"grid", &grid_);
    AddProperty(DU_PROP_INT, L"startx", &startX_);
    AddProperty(DU_PROP_INT, L"starty", &startY_);
    AddProperty(DU_PROP_INT, L"xspace", &xSpace_);
    AddProperty(DU_PROP_INT, L"yspace", &ySpace_);
    AddProperty(DU_PROP_INT, L"maxcount", &maxCount_);
    AddProperty(DU_PROP_INT, L"itemwidth", &itemWidth_);
    AddProperty(DU_PROP_INT, L"itemheight", &itemHeight_);
}

void duGridLayout::OnCreate()
{
    // Only a grid-flagged layout places its children at creation; otherwise each child keeps the
    // position it has.
    if (grid_)
        Arrange();
}

void duGridLayout::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}

void duGridLayout::Arrange()
{
    long long count = 0;
    for (duPlugin* child = firstChild_; child; child = child->GetNextSibling())
        ++count;
    // With more children than maxCount_ nothing is set and Resize is not called, so the children
    // keep their old places. With no children, count is 0 and the loop below does nothing before
    // Resize.
    if (count > maxCount_)
        return;
    // The cells the children do not fill are given to the first children as double-width cells,
    // each on a row of its own.
    const long long doubles = maxCount_ - count;
    // The cells are skin pixels; the grid's own width is measured on the screen.
    duWindowHost* host = GetHost();
    // The screen width is unscaled at the window's DPI (the default without a host) so that it
    // compares with itemWidth_ in the same skin pixels.
    const long long gridWidth =
        duUnscaleEdge(static_cast<long long>(rect_.right) - rect_.left, host ? host->GetDpi() : DU_DEFAULT_DPI);
    const long long rowStep = static_cast<long long>(itemHeight_) + ySpace_;
    long long x = startX_;
    long long y = startY_;
    long long index = 0;
    // Only left and top are set for every child; a width is set only for the double cells, so a
    // single cell keeps the child's own width.
    for (duPlugin* child = firstChild_; child; child = child->GetNextSibling(), ++index) {
        child->SetPosLeft(Saturate(x));
        child->SetPosTop(Saturate(y));
        // Example: maxCount_ 6 with 4 children gives doubles 2. Children 0 and 1 each take a
        // double-width row, and children 2 and 3 share the next row.
        if (index < doubles) {
            child->SetPosWidth(Saturate(static_cast<long long>(xSpace_) + 2LL * itemWidth_));
            y += rowStep;
            x = startX_;
            continue;
        }
        x += static_cast<long long>(itemWidth_) + xSpace_;
        // Example: startX_ 10, itemWidth_ 50, xSpace_ 5, gridWidth 170. Cells start at 10, 65 and
        // 120, since 120+50 = 170 is not over. Then x becomes 175, and 225 > 170 starts a new row.
        if (x + itemWidth_ > gridWidth) {
            y += rowStep;
            x = startX_;
        }
    }
    // The positions above are only stored attributes; this places the grid and applies them.
    Resize(nullptr);
}

BOOL duGridLayout::IsGrid() { return grid_; }
void duGridLayout::SetGrid(BOOL grid) { grid_ = grid; }
int duGridLayout::GetStartX() { return startX_; }
void duGridLayout::SetStartX(int value) { startX_ = value; }
int duGridLayout::GetStartY() { return startY_; }
void duGridLayout::SetStartY(int value) { startY_ = value; }
int duGridLayout::GetXSpace() { return xSpace_; }
void duGridLayout::SetXSpace(int value) { xSpace_ = value; }
int duGridLayout::GetYSpace() { return ySpace_; }
void duGridLayout::SetYSpace(int value) { ySpace_ = value; }
int duGridLayout::GetMaxCount() { return maxCount_; }
int duGridLayout::GetItemWidth() { return itemWidth_; }
void duGridLayout::SetItemWidth(int value) { itemWidth_ = value; }
int duGridLayout::GetItemHeight() { return itemHeight_; }
void duGridLayout::SetItemHeight(int value) { itemHeight_ = value; }
