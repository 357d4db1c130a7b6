// duPie: the disc sits 3 pixels inside the control on every side.
#include "indicators/du_pie.h"

#include "paint/du_gdiplus.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t OpaqueArgb(COLORREF color)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

}  // namespace

void duPie::RegisterControlProperty()
{
    AddProperty(DU_PROP_FLOAT, L"percent", &percent_);
    AddProperty(DU_PROP_COLOR, L"colorall", &colorAll_);
    AddProperty(DU_PROP_COLOR, L"colorpercent", &colorPercent_);
}

void duPie::OnCreate() {}

void duPie::DrawObject(HDC dc)
{
    const float width = static_cast<float>(rect_.right - rect_.left - 6);
    const float height = static_cast<float>(rect_.bottom - rect_.top - 6);
    // Not a number draws the disc alone; a sweep of more than a turn is one turn.
    const float sweep = std::isnan(percent_) ? 0.0f : std::max(-360.0f, std::min(360.0f, percent_ * 3.6f));
    duFillPie(dc, 3.0f, 3.0f, width, height, OpaqueArgb(colorAll_), OpaqueArgb(colorPercent_), 270.0f, sweep);
}

float duPie::GetPercent() { return percent_; }
void duPie::SetPercent(float percent) { percent_ = percent; }
COLORREF duPie::GetColorAll() { return colorAll_; }
void duPie::SetColorAll(COLORREF color) { colorAll_ = color; }
COLORREF duPie::GetColorPercent() { return colorPercent_; }
void duPie::SetColorPercent(COLORREF color) { colorPercent_ = color; }
