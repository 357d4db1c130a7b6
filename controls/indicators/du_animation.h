// duAnimation (tag "animation"): a strip of frames side by side, played by a worker thread that
// only advances the frame index and posts WM_DIRECTUI_ANIMATE to the host window; the control
// repaints from its message hook on the window's thread.
#pragma once

#include "window/du_plugin.h"

#include <memory>

// The shortest frame interval a worker waits, so that a tiny cycle cannot flood the window.
const int DU_ANIMATION_MIN_INTERVAL = 10;
// How long Stop and destruction wait for the worker before leaving it to end on its own.
const DWORD DU_ANIMATION_JOIN_LIMIT = 5000;

// Makes the worker's manual-reset stop event; tests replace it to make the creation fail.
using duAnimationEventMaker = HANDLE (*)();
HANDLE duCreateAnimationStopEvent();
extern duAnimationEventMaker duAnimationStopEventMaker;

class duAnimation : public duPlugin {
    DU_OBJECT_CLASS(duAnimation)

public:
    duAnimation() = default;

    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-107. Play starts a worker (after stopping the running one); it does nothing without
    // the image or with a frame count below 1. Stop ends the worker, shows frame 0 and invalidates
    // the host window.
    virtual void STDMETHODCALLTYPE Play();
    virtual void STDMETHODCALLTYPE Stop();
    virtual LPCWSTR STDMETHODCALLTYPE GetAnimation();
    virtual void STDMETHODCALLTYPE SetAnimation(LPCWSTR image);
    virtual int STDMETHODCALLTYPE GetUserValue();
    virtual void STDMETHODCALLTYPE SetUserValue(int value);
    virtual int STDMETHODCALLTYPE GetFrameCount();
    virtual void STDMETHODCALLTYPE SetFrameCount(int count);
    virtual int STDMETHODCALLTYPE GetTime();
    virtual void STDMETHODCALLTYPE SetTime(int time);

    // ---- Not virtual: the worker (tests) ----
    bool IsPlaying() const { return worker_ != nullptr; }
    int GetCurrentFrame() const;
    // The worker's wait between frames: the cycle time divided among the frames.
    int FrameInterval() const;
    // Worker records not yet freed, in every control: a record that keeps itself shows here.
    static int WorkerRecords();

    struct Worker;

protected:
    ~duAnimation();

private:
    wchar_t animation_[DU_NAME_CAPACITY] = {};
    int userValue_ = 0;
    int frameCount_ = 0;
    int time_ = 1000;
    std::shared_ptr<Worker> worker_;
};
