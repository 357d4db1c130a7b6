// duGifCtrl (tag "gifctrl"): an animated image played by a timer that waits each frame's own
// delay; a click on it sends DUM_GIFCLICK.
#pragma once

#include "window/du_plugin.h"

class duImage;

// The wait for a frame whose delay is 0 or missing, as browsers show such frames.
const int DU_GIF_DEFAULT_DELAY = 100;

class duGifCtrl : public duPlugin {
    DU_OBJECT_CLASS(duGifCtrl)

public:
    duGifCtrl() = default;

    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-101. Play starts again from frame 0 (an image of one frame is never timed); Stop
    // shows frame 0 and repaints. SetGif only stores the name: Play picks the new image up.
    virtual void STDMETHODCALLTYPE Play();
    virtual void STDMETHODCALLTYPE Stop();
    virtual LPCWSTR STDMETHODCALLTYPE GetGif();
    virtual void STDMETHODCALLTYPE SetGif(LPCWSTR image);

    // ---- Not virtual: the animation's state (tests) ----
    UINT GetTimerId() const { return timerId_; }
    int GetCurrentFrame() const { return frame_; }
    // The period the timer was last started with, 0 when it is not running.
    int GetTimerPeriod() const { return period_; }

protected:
    ~duGifCtrl() = default;

private:
    duImage* Image();
    int FrameCount();
    int DelayOf(int frame);
    void StartTimer();

    wchar_t gif_[DU_NAME_CAPACITY] = {};
    UINT timerId_ = 0;
    int frame_ = 0;
    int period_ = 0;
};
