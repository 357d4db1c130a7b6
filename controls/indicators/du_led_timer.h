// duLEDTimer (tag "ledtimer"): its text drawn in digit cells cut from a strip image of twelve
// glyphs ("1" .. "9", "0", ":", "-"). The text is set like any control's; the control shows the
// local time, refreshed every second, only once StartClock is called.
#pragma once

#include "window/du_plugin.h"

#include <string>

// The clock's refresh period.
const UINT DU_LED_CLOCK_PERIOD = 1000;

class duLEDTimer : public duPlugin {
    DU_OBJECT_CLASS(duLEDTimer)

public:
    duLEDTimer() = default;

    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-102.
    virtual LPCWSTR STDMETHODCALLTYPE GetImageFont();
    virtual void STDMETHODCALLTYPE SetImageFont(LPCWSTR image);
    // Shows the local time now and every second after; 0 when the control has no window yet.
    virtual int STDMETHODCALLTYPE StartClock();
    // Stops the refresh; the last time shown stays as the text.
    virtual void STDMETHODCALLTYPE StopClock();
    virtual BOOL STDMETHODCALLTYPE IsClockRunning();

    UINT GetTimerId() const { return timerId_; }
    // The strip cell of a character: "1" and every character not in the strip use cell 0.
    static int CellOf(wchar_t ch);
    // "hh:mm:ss" of a local time, 24-hour clock.
    static std::wstring ClockText(const SYSTEMTIME& time);

protected:
    ~duLEDTimer() = default;

private:
    void ShowTime();

    wchar_t imageFont_[DU_NAME_CAPACITY] = {};
    UINT timerId_ = 0;
    BOOL clock_ = FALSE;
};
