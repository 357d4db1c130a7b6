// duProgress, and the registration of the indicator family's tags.
#include "indicators/du_progress.h"

#include "window/du_accessible.h"
#include "indicators/du_animation.h"
#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "indicators/du_gif_ctrl.h"
#include "indicators/du_led_timer.h"
#include "indicators/du_pie.h"
#include "indicators/du_slider.h"
#include "indicators/du_splitter.h"

#include <cmath>

void duRegisterIndicatorControls()
{
    // Each tag maps to a factory that returns a new instance on every call.
    duRegisterControl(L"gifctrl", []() -> duPlugin* { return new duGifCtrl; });
    duRegisterControl(L"ledtimer", []() -> duPlugin* { return new duLEDTimer; });
    duRegisterControl(L"progress", []() -> duPlugin* { return new duProgress; });
    duRegisterControl(L"slider", []() -> duPlugin* { return new duSlider; });
    duRegisterControl(L"splitter", []() -> duPlugin* { return new duSplitter; });
    duRegisterControl(L"animation", []() -> duPlugin* { return new duAnimation; });
    duRegisterControl(L"pie", []() -> duPlugin* { return new duPie; });
}

RECT duProgress::BarRect() const
{
    // The sizes are long long so that subtracting LONG edges and int borders below stays exact.
    const long long width = rect_.right - rect_.left;
    const long long height = rect_.bottom - rect_.top;
    // Not a number (a script's 0/0) draws no bar, like a negative position.
    if (std::isnan(pos_) || pos_ < 0.0f)
        return RECT{};
    RECT bar = {leftBorder_, topBorder_, static_cast<LONG>(width - rightBorder_),
                static_cast<LONG>(height - bottomBorder_)};
    // Any position above 100 fills the whole rectangle inside the borders.
    if (pos_ > 100.0f)
        return bar;
    const double inner = static_cast<double>(width - rightBorder_ - leftBorder_);
    // Example: width 100, borders 2 and 2, position 50: inner is 96, so right = trunc(48) + 2 =
    // 50. Position 0.5 gives trunc(0.48) = 0, so right stays at 2, and the next step widens the
    // bar to 3.
    bar.right = static_cast<LONG>(std::trunc(inner * pos_ / 100.0)) + leftBorder_;
    // Any progress at all shows at least one pixel.
    if (pos_ > 0.0f && bar.right == bar.left)
        bar.right = bar.left + 1;
    return bar;
}

void duProgress::RegisterControlProperty()
{
    AddProperty(DU_PROP_FLOAT, L"progresspos", &pos_);
    AddProperty(DU_PROP_INT, L"leftborder", &leftBorder_);
    AddProperty(DU_PROP_INT, L"rightborder", &rightBorder_);
    AddProperty(DU_PROP_INT, L"topborder", &topBorder_);
    AddProperty(DU_PROP_INT, L"bottomborder", &bottomBorder_);
    AddProperty(DU_PROP_STYLE, L"progressstyle", progressStyle_);
}

void duProgress::OnCreate() {}

void duProgress::DrawObject(HDC dc)
{
    const RECT whole = {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    const int alpha = GetAlpha();
    // The background style and the text cover the whole control first. The bar style is then
    // painted over BarRect, which is empty when there is no progress.
    duDrawNamedStyle(this, dc, style_, whole, DU_STATE_NORMAL, GetText(), alpha);
    duDrawNamedStyle(this, dc, progressStyle_, BarRect(), DU_STATE_NORMAL, nullptr, alpha);
}

int duProgress::GetPos()
{
    if (std::isnan(pos_))
        return 0;
    const float limit = 2147483520.0f;  // the largest float below 2^31
    // The value is clamped into the int range before the cast, which truncates toward zero, so
    // 99.9 reads as 99 and -0.5 as 0.
    return static_cast<int>(std::fmax(-limit, std::fmin(limit, pos_)));
}

// Integers above 2^24 in magnitude are rounded to the nearest float.
void duProgress::SetPos(int pos) { SetPosF(static_cast<float>(pos)); }
float duProgress::GetPosF() { return pos_; }
void duProgress::SetPosF(float pos)
{
    // An unchanged value raises no accessibility event. NaN never compares equal to itself, so
    // setting NaN always raises one.
    if (pos_ == pos)
        return;
    pos_ = pos;
    duAccessibleValueChanged(this);
}
int duProgress::GetLeftBorder() { return leftBorder_; }
void duProgress::SetLeftBorder(int value) { leftBorder_ = value; }
int duProgress::GetRightBorder() { return rightBorder_; }
void duProgress::SetRightBorder(int value) { rightBorder_ = value; }
int duProgress::GetTopBorder() { return topBorder_; }
void duProgress::SetTopBorder(int value) { topBorder_ = value; }
int duProgress::GetBottomBorder() { return bottomBorder_; }
void duProgress::SetBottomBorder(int value) { bottomBorder_ = value; }
LPCWSTR duProgress::GetProgressStyle() { return progressStyle_; }
void duProgress::SetProgressStyle(LPCWSTR style) { duCopyString(progressStyle_, style); }
