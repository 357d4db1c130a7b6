// duGifCtrl: each tick restarts the timer with the current frame's delay, paints that frame, then
// advances, so a frame stays up for its own delay and the current frame is the next to be shown.
#include "indicators/du_gif_ctrl.h"

#include "du_control_parts.h"
#include "resources/du_image.h"
#include "window/du_notify.h"
#include "window/du_services.h"

duImage* duGifCtrl::Image() { return duFindImage(this, gif_); }

int duGifCtrl::FrameCount()
{
    duImage* image = Image();
    return image ? image->GetFrameCount() : 0;
}

int duGifCtrl::DelayOf(int frame)
{
    duImage* image = Image();
    const int delay = image ? image->GetFrameDelay(frame) : 0;
    // A frame without a delay waits the default: a zero-period timer would repaint the window as
    // fast as the system allows (an obvious fault).
    return delay > 0 ? delay : DU_GIF_DEFAULT_DELAY;
}

void duGifCtrl::StartTimer()
{
    period_ = DelayOf(frame_);
    if (!SetPluginTimer(this, timerId_, static_cast<UINT>(period_)))
        period_ = 0;
}

void duGifCtrl::Play()
{
    KillPluginTimer(this, timerId_);
    period_ = 0;
    if (FrameCount() < 2)
        return;
    frame_ = 0;
    StartTimer();
}

void duGifCtrl::Stop()
{
    KillPluginTimer(this, timerId_);
    period_ = 0;
    frame_ = 0;
    Redraw(this, TRUE);
}

void duGifCtrl::OnTimer(UINT id)
{
    if (id != timerId_ || !IsShown())
        return;
    KillPluginTimer(this, timerId_);
    period_ = 0;
    const int frames = FrameCount();
    // The image may have been replaced by one of fewer frames meanwhile.
    if (frames < 2) {
        frame_ = 0;
        return;
    }
    if (frame_ >= frames)
        frame_ = 0;
    StartTimer();
    duLiveGuard guard(this);
    Redraw(this, TRUE);
    if (guard.Alive())
        frame_ = (frame_ + 1) % frames;
}

void duGifCtrl::OnMouseLDown(POINT)
{
    SetState(DU_STATE_PRESS);
}

void duGifCtrl::OnMouseLUp(POINT)
{
    if (state_ != DU_STATE_PRESS)
        return;
    SetState(DU_STATE_NORMAL);
    NotifyHost(this, DUM_GIFCLICK, 0, 0);
}

void duGifCtrl::RegisterControlProperty()
{
    AddProperty(DU_PROP_IMAGE, L"gif", gif_);
}

void duGifCtrl::OnCreate()
{
    timerId_ = duTakeTimerId();
    Play();
}

void duGifCtrl::DrawObject(HDC dc)
{
    duImage* image = Image();
    if (!image)
        return;
    const int frames = image->GetFrameCount();
    HBITMAP bitmap = frames > 1 ? image->GetFrameBitmap(frame_ % frames) : image->GetHBitmap();
    duBlendBitmap(dc, bitmap, 0, 0, 0, 0, image->GetWidth(), image->GetHeight(), GetAlpha());
}

LPCWSTR duGifCtrl::GetGif() { return gif_; }
void duGifCtrl::SetGif(LPCWSTR image) { duCopyString(gif_, image); }
