// duAnimation: the worker's state lives in a block shared with the thread, so that a worker that
// does not end within the join limit still owns valid events and frame counter until it does.
#include "indicators/du_animation.h"

#include "du_control_parts.h"
#include "resources/du_image.h"
#include "window/du_notify.h"
#include "window/du_services.h"
#include "scoped_handle.h"

#include <process.h>

#include <algorithm>
#include <atomic>

namespace {
// Counts live Worker records in the process. It is atomic because the last reference may drop on
// the worker thread.
std::atomic<int> g_workerRecords{0};
}  // namespace

// A manual-reset event starts unsignaled; once set, every later wait returns at once, so the loop
// ends however late it checks.
HANDLE duCreateAnimationStopEvent() { return ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
duAnimationEventMaker duAnimationStopEventMaker = duCreateAnimationStopEvent;

struct duAnimation::Worker {
    Worker() { ++g_workerRecords; }
    ~Worker() { --g_workerRecords; }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    ScopedHandle stop;
    HWND hwnd = nullptr;
    WPARAM control = 0;  // only posted back, never used by the thread
    // Starts at 1 so that the modulo in RunWorker never divides by zero.
    int frames = 1;
    DWORD interval = 0;
    // Atomic because the worker writes it while GetCurrentFrame reads it on the window's thread.
    std::atomic<int> frame{0};
    ScopedHandle thread;
    std::shared_ptr<Worker> self;  // the thread's own reference, dropped by the thread at its end
};

namespace {

unsigned __stdcall RunWorker(void* argument)
{
    auto* raw = static_cast<duAnimation::Worker*>(argument);
    // Moving self out gives the thread the only extra reference, so the record outlives a control
    // that stopped waiting.
    std::shared_ptr<duAnimation::Worker> worker = std::move(raw->self);
    // Only a timeout advances the frame. A signaled or failed wait ends the loop.
    while (::WaitForSingleObject(worker->stop.get(), worker->interval) == WAIT_TIMEOUT) {
        // For example, with frames 4 the index runs 0, 1, 2, 3, 0.
        worker->frame = (worker->frame + 1) % worker->frames;
        ::PostMessageW(worker->hwnd, WM_DIRECTUI_ANIMATE, worker->control, 0);
    }
    return 0;
}

}  // namespace

duAnimation::~duAnimation()
{
    // The wait is bounded. Afterwards the control drops worker_, and a thread still running keeps
    // the record through its own reference.
    if (worker_) {
        ::SetEvent(worker_->stop.get());
        ::WaitForSingleObject(worker_->thread.get(), DU_ANIMATION_JOIN_LIMIT);
    }
}

int duAnimation::FrameInterval() const
{
    if (frameCount_ <= 0)
        return 0;
    // For example, time 1000 over 4 frames gives 250. Time 30 over 10 frames gives 3, which is
    // raised to 10. A count of 0 or less gives 0.
    return std::max(time_ / frameCount_, DU_ANIMATION_MIN_INTERVAL);
}

int duAnimation::WorkerRecords() { return g_workerRecords.load(); }

int duAnimation::GetCurrentFrame() const { return worker_ ? worker_->frame.load() : 0; }

void duAnimation::Play()
{
    if (!duFindImage(this, animation_) || frameCount_ < 1 || !::IsWindow(hwnd_))
        return;
    // Stopping first keeps at most one worker per control.
    Stop();
    auto worker = std::make_shared<Worker>();
    worker->stop.reset(duAnimationStopEventMaker());
    worker->hwnd = hwnd_;
    worker->control = reinterpret_cast<WPARAM>(this);
    worker->frames = frameCount_;
    worker->interval = static_cast<DWORD>(FrameInterval());
    // The thread's reference is taken only when a thread will drop it: a record without its
    // event would otherwise hold itself for ever.
    if (!worker->stop)
        return;
    worker->self = worker;
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, RunWorker, worker.get(), 0, nullptr);
    // Dropping self here keeps a failed start from leaving a record that holds itself.
    if (!thread) {
        worker->self.reset();
        return;
    }
    worker->thread.reset(reinterpret_cast<HANDLE>(thread));
    // worker_ is set only after the thread starts, so IsPlaying means a thread exists.
    worker_ = std::move(worker);
}

void duAnimation::Stop()
{
    if (worker_) {
        ::SetEvent(worker_->stop.get());
        ::WaitForSingleObject(worker_->thread.get(), DU_ANIMATION_JOIN_LIMIT);
        // The control's reference goes even when the join timed out.
        worker_.reset();
    }
    // With no worker GetCurrentFrame is 0, so the repaint shows the first frame.
    if (::IsWindow(hwnd_))
        ::InvalidateRect(hwnd_, nullptr, FALSE);
}

int duAnimation::OnWndMessage(HWND, UINT message, WPARAM wParam, LPARAM)
{
    // Comparing wParam with this ignores ticks of other animations on the same window. While
    // hidden, frames still advance but nothing is repainted.
    if (message == WM_DIRECTUI_ANIMATE && wParam == reinterpret_cast<WPARAM>(this) && IsShown())
        Redraw(this, TRUE);
    return 0;
}

void duAnimation::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"frame", &frameCount_);
    AddProperty(DU_PROP_IMAGE, L"animation", animation_);
    AddProperty(DU_PROP_INT, L"time", &time_);
}

// The hook lets OnWndMessage see WM_DIRECTUI_ANIMATE.
void duAnimation::OnCreate() { RegisterMessageHook(this); }

void duAnimation::DrawObject(HDC dc)
{
    duImage* image = duFindImage(this, animation_);
    if (!image || frameCount_ < 1)
        return;
    // Frames sit side by side. For example, a 400-wide image with 4 frames draws frame 2 from
    // x=200, 100 wide.
    const int width = image->GetWidth() / frameCount_;
    duBlendBitmap(dc, image->GetHBitmap(), 0, 0, (GetCurrentFrame() % frameCount_) * width, 0, width, image->GetHeight(), GetAlpha());
}

LPCWSTR duAnimation::GetAnimation() { return animation_; }
void duAnimation::SetAnimation(LPCWSTR image) { duCopyString(animation_, image); }
int duAnimation::GetUserValue() { return userValue_; }
void duAnimation::SetUserValue(int value) { userValue_ = value; }
int duAnimation::GetFrameCount() { return frameCount_; }
// A running worker keeps the count it copied at Play until Play runs again.
void duAnimation::SetFrameCount(int count) { frameCount_ = count; }
int duAnimation::GetTime() { return time_; }
void duAnimation::SetTime(int time) { time_ = time; }
