// The host's caret: the system caret in plain windows, a blended column on a blink timer in
// layered windows.
#include "window/du_host_caret.h"

#include "paint/du_surface.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <utility>

namespace {

// The union of two rectangles, either of which may be empty.
RECT Joined(const RECT& a, const RECT& b)
{
    RECT joined = {};
    ::UnionRect(&joined, &a, &b);
    return joined;
}

// Whether a layered window's caret can be shown now.
bool CanShowCaret(duWindowHost* host)
{
    return host && host->GetHwnd() && host->IsLayered() && !host->IsInSizeMove() && host->BackBuffer() &&
           host->Caret().Exists() && host->ShowsOnScreen();
}

// Shows `area` with the caret: the caret is blended into the back buffer for the update and its
// column put back after, so that it costs one column rather than a copy of the window. Where the
// caret stood before a move is updated too.
void ShowWithCaret(duWindowHost* host, const RECT& area)
{
    duHostCaret& caret = host->Caret();
    duBackBuffer& buffer = host->BackBuffer();
    const std::vector<uint32_t> covered = caret.DrawInto(buffer);
    const RECT dirty = Joined(Joined(area, caret.TakeStale()), caret.Column(buffer));
    host->UpdateLayered(buffer.dc(), &dirty);
    caret.Restore(buffer, covered);
    caret.SetDrawn(true);
}

// One blink step. Only the caret's column (and where it stood before a move) reaches the screen.
void BlinkCaret(duWindowHost* host)
{
    if (!host || !host->GetHwnd())
        return;
    duHostCaret& caret = host->Caret();
    if (!host->IsLayered()) {
        ::KillTimer(host->GetHwnd(), caret.TimerId());
        return;
    }
    if (!CanShowCaret(host))
        return;
    if (caret.IsDrawn()) {
        const RECT dirty = caret.Column(host->BackBuffer());
        host->UpdateLayered(host->BackBuffer().dc(), &dirty);
        caret.SetDrawn(false);
        return;
    }
    ShowWithCaret(host, RECT{0, 0, 0, 0});
}

}  // namespace

// ---- duHostCaret ----

bool duHostCaret::Create(int height)
{
    uint32_t* bits = nullptr;
    ScopedBitmap bitmap(duCreateDib32(1, height, &bits));
    if (!bitmap)
        return false;
    std::fill(bits, bits + height, 0xFF000000u);
    bitmap_ = std::move(bitmap);
    height_ = height;
    return true;
}

void duHostCaret::Destroy()
{
    bitmap_.reset();
    height_ = 0;
    pending_ = false;
}

void duHostCaret::MoveTo(int x, int y, const duBackBuffer& buffer)
{
    if (drawn_)
        stale_ = Joined(stale_, Column(buffer));
    drawn_ = false;
    x_ = x;
    y_ = y;
}

void duHostCaret::SetDrawn(bool drawn)
{
    drawn_ = drawn;
    if (drawn)
        pending_ = false;  // shown: nothing waits any more
}

RECT duHostCaret::TakeStale()
{
    const RECT stale = stale_;
    stale_ = RECT{};
    return stale;
}

RECT duHostCaret::Column(const duBackBuffer& buffer) const
{
    RECT column = {x_, y_, x_ + 1, y_ + height_};
    const RECT bounds = buffer.Bounds();
    if (!::IntersectRect(&column, &column, &bounds))
        return RECT{0, 0, 0, 0};
    return column;
}

std::vector<uint32_t> duHostCaret::DrawInto(duBackBuffer& buffer) const
{
    const RECT column = Column(buffer);
    std::vector<uint32_t> covered;
    for (LONG y = column.top; y < column.bottom; ++y)
        covered.push_back(buffer.bits()[static_cast<size_t>(y) * buffer.width() + column.left]);
    ScopedMemoryDC caret(::CreateCompatibleDC(nullptr));
    ScopedSelectObject select(caret.get(), bitmap_.get());
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(buffer.dc(), x_, y_, 1, height_, caret.get(), 0, 0, 1, height_, blend);
    ::GdiFlush();
    return covered;
}

void duHostCaret::Restore(duBackBuffer& buffer, const std::vector<uint32_t>& covered) const
{
    const RECT column = Column(buffer);
    for (LONG y = column.top; y < column.bottom; ++y)
        buffer.bits()[static_cast<size_t>(y) * buffer.width() + column.left] = covered[y - column.top];
}

// ---- Caret routines ----

int CreateHostCaret(duWindowHost* host, int height)
{
    if (!host || !host->GetHwnd())
        return 0;
    if (!host->IsLayered())
        return ::CreateCaret(host->GetHwnd(), nullptr, 1, height) ? 1 : 0;
    return host->Caret().Create(height) ? 1 : 0;
}

int DestroyHostCaret(duWindowHost* host)
{
    if (!host)
        return 0;
    if (!host->IsLayered())
        return ::DestroyCaret() ? 1 : 0;
    host->Caret().Destroy();
    return 1;
}

int ShowHostCaret(duWindowHost* host)
{
    if (!host || !host->GetHwnd())
        return 0;
    if (!host->IsLayered())
        return ::ShowCaret(host->GetHwnd()) ? 1 : 0;
    // A caret placed for a repaint that showed nothing appears now.
    if (host->Caret().IsPending())
        BlinkCaret(host);
    return ::SetTimer(host->GetHwnd(), host->Caret().TimerId(), ::GetCaretBlinkTime(), nullptr) ? 1 : 0;
}

int HideHostCaret(duWindowHost* host)
{
    if (!host || !host->GetHwnd())
        return 0;
    if (!host->IsLayered())
        return ::HideCaret(host->GetHwnd()) ? 1 : 0;
    return ::KillTimer(host->GetHwnd(), host->Caret().TimerId()) ? 1 : 0;
}

namespace {

// Moves the caret of a layered window; false when it does not exist.
bool MoveLayeredCaret(duWindowHost* host, int x, int y)
{
    duHostCaret& caret = host->Caret();
    if (!caret.Exists())
        return false;
    caret.MoveTo(x, y, host->BackBuffer());
    return true;
}

// Moves the caret; a layered window's then appears at once, or with the window's next update.
int PlaceHostCaret(duWindowHost* host, int x, int y, bool withNextUpdate)
{
    if (!host || !host->GetHwnd())
        return 0;
    if (!host->IsLayered())
        return ::SetCaretPos(x, y) ? 1 : 0;
    if (!MoveLayeredCaret(host, x, y))
        return 0;
    if (withNextUpdate)
        host->Caret().SetPending();
    else
        BlinkCaret(host);
    return 1;
}

}  // namespace

int SetHostCaretPos(duWindowHost* host, int x, int y)
{
    return PlaceHostCaret(host, x, y, false);
}

int SetHostCaretPosWithNextUpdate(duWindowHost* host, int x, int y)
{
    return PlaceHostCaret(host, x, y, true);
}

bool duShowAreaWithPendingCaret(duWindowHost* host, const RECT& area)
{
    if (!host || !host->Caret().IsPending() || !CanShowCaret(host))
        return false;
    ShowWithCaret(host, area);
    return true;
}

void duCaretBlink(duWindowHost* host)
{
    BlinkCaret(host);
}
