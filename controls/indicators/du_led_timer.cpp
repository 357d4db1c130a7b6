// duLEDTimer: each character is one cell of the strip, blended with the image's own alpha.
#include "indicators/du_led_timer.h"

#include "du_control_parts.h"
#include "resources/du_image.h"
#include "window/du_services.h"

#include <cwchar>

namespace {

// The strip's glyphs in cell order.
const wchar_t kGlyphs[] = L"1234567890:-";
const int kCells = 12;

}  // namespace

int duLEDTimer::CellOf(wchar_t ch)
{
    // wcschr also matches the terminating null, which would give index 12, one past the last cell,
    // so a null character goes to cell 0 before the search.
    if (ch == 0)
        return 0;
    const wchar_t* found = std::wcschr(kGlyphs, ch);
    return found ? static_cast<int>(found - kGlyphs) : 0;
}

std::wstring duLEDTimer::ClockText(const SYSTEMTIME& time)
{
    wchar_t text[16] = {};
    // Each field is taken modulo 100 so it prints in at most two digits, keeping the text at eight
    // characters inside the 16-character buffer.
    std::swprintf(text, 16, L"%02u:%02u:%02u", time.wHour % 100u, time.wMinute % 100u, time.wSecond % 100u);
    return text;
}

void duLEDTimer::ShowTime()
{
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    SetText(ClockText(now).c_str());
}

void duLEDTimer::OnTimer(UINT id)
{
    // Ticks from other timers, from a stopped clock and from a hidden control are ignored, so a
    // hidden control's text updates again at the first tick after it is shown.
    if (id != timerId_ || !clock_ || !IsShown())
        return;
    ShowTime();
    Redraw(this, TRUE);
}

int duLEDTimer::StartClock()
{
    // A running clock reports success without setting a second timer.
    if (clock_)
        return 1;
    if (!SetPluginTimer(this, timerId_, DU_LED_CLOCK_PERIOD))
        return 0;
    clock_ = TRUE;
    ShowTime();
    Redraw(this, TRUE);
    return 1;
}

void duLEDTimer::StopClock()
{
    KillPluginTimer(this, timerId_);
    clock_ = FALSE;
}

BOOL duLEDTimer::IsClockRunning() { return clock_; }

void duLEDTimer::RegisterControlProperty()
{
    AddProperty(DU_PROP_IMAGE, L"imagefont", imageFont_);
}

// StartClock uses this id, so OnCreate has to run before the clock starts.
void duLEDTimer::OnCreate() { timerId_ = duTakeTimerId(); }

void duLEDTimer::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
    duImage* strip = duFindImage(this, imageFont_);
    if (!strip)
        return;
    // Example: a 240-pixel strip gives 20-pixel cells, so ':' (cell 10) is cut from x 200. A strip
    // narrower than 12 pixels gives cell 0, and the loop draws nothing.
    const int cell = strip->GetWidth() / kCells;
    const std::wstring& text = text_;
    for (size_t i = 0; i < text.size() && cell > 0; ++i) {
        const int x = static_cast<int>(i) * cell;
        if (x >= rect_.right - rect_.left)
            break;
        duBlendBitmap(dc, strip->GetHBitmap(), x, 0, CellOf(text[i]) * cell, 0, cell, strip->GetHeight(),
                      GetAlpha());
    }
}

LPCWSTR duLEDTimer::GetImageFont() { return imageFont_; }
void duLEDTimer::SetImageFont(LPCWSTR image) { duCopyString(imageFont_, image); }
