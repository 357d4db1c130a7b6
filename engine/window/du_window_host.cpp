// The window host: attaching a skin window to a system window, full and per-control painting
// (plain and layered, shown or presented), sizing and region, the border hit test, teardown.
#include "window/du_window_host.h"

#include "window/du_control_factory.h"
#include "window/du_engine.h"
#include "paint/du_dpi.h"
#include "window/du_keyboard.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "resources/du_rgn.h"
#include "window/du_routing.h"
#include "paint/du_surface.h"
#include "core/du_trace.h"
#include "window/du_window.h"
#include "window/du_window_manager.h"
#include "skin/du_xml.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <vector>

namespace {

const wchar_t kHostProperty[] = L"SYSPLUGIN";

// The hosts of the attached windows, beside their "SYSPLUGIN" property: every paint and every
// routed message looks its host up, and reading a window property costs a round trip to the
// window server on some systems. Entries live exactly as long as the property.
std::map<HWND, duWindowHost*>& HostTable()
{
    static std::map<HWND, duWindowHost*> hosts;
    return hosts;
}

void SetHost(HWND hwnd, duWindowHost* host)
{
    ::SetPropW(hwnd, kHostProperty, host);
    HostTable()[hwnd] = host;
}

void RemoveHost(HWND hwnd)
{
    ::RemovePropW(hwnd, kHostProperty);
    HostTable().erase(hwnd);
}

// Window style changes of attaching: no frame, clip children and siblings.
const LONG kStyleKeep = static_cast<LONG>(0xF93BFFFF);
const LONG kStyleAdd = 0x06000000;
const LONG kExStyleKeep = static_cast<LONG>(0xFFFDFCFE);

BLENDFUNCTION PerPixelBlend()
{
    return BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
}

// The union of two rectangles, either of which may be empty.
RECT Joined(const RECT& a, const RECT& b)
{
    RECT joined = {};
    ::UnionRect(&joined, &a, &b);
    return joined;
}

RECT WorkArea()
{
    RECT area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

}  // namespace

duWindowHost* duGetWindowHost(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    const auto& hosts = HostTable();
    auto found = hosts.find(hwnd);
    return found == hosts.end() ? nullptr : found->second;
}

int GetSkinWindowDpi(HWND window)
{
    duWindowHost* host = duGetWindowHost(window);
    return host ? host->GetDpi() : DU_DEFAULT_DPI;
}

int ScaleForSkinWindow(HWND window, int value)
{
    return duScaleValue(value, GetSkinWindowDpi(window));
}

// ---- Painting one control ----

namespace {

// Sets the clip and the viewport of one control's paint, runs it, and puts both back.
template <typename Paint>
void PaintClipped(const RECT& clip, HDC dc, duPlugin* plugin, POINT origin, const Paint& paint)
{
    if (!dc || !plugin || ::IsRectEmpty(&clip))
        return;
    ScopedRegion saved(::CreateRectRgn(0, 0, 0, 0));
    const bool hadClip = saved && ::GetClipRgn(dc, saved.get()) == 1;
    ScopedRegion region(::CreateRectRgn(clip.left - origin.x, clip.top - origin.y, clip.right - origin.x,
                                        clip.bottom - origin.y));
    ::SelectClipRgn(dc, region.get());
    RECT rect;
    plugin->GetRect(&rect);
    POINT previous;
    ::SetViewportOrgEx(dc, rect.left - origin.x, rect.top - origin.y, &previous);
    paint(dc);
    ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    ::SelectClipRgn(dc, hadClip ? saved.get() : nullptr);
}

// Marks the back buffer's DC and the scratch surface as in use by one repaint, and puts the
// previous mark back: a repaint started from inside a control's painting must not reuse them.
class ScratchBusyScope {
public:
    explicit ScratchBusyScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~ScratchBusyScope() { flag_ = previous_; }
    ScratchBusyScope(const ScratchBusyScope&) = delete;
    ScratchBusyScope& operator=(const ScratchBusyScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace

void duPaintPlugin(const RECT& clip, HDC dc, duPlugin* plugin, POINT origin)
{
    PaintClipped(clip, dc, plugin, origin, [plugin](HDC dc) {
        plugin->DrawObject(dc);
        duPaintFocusCue(dc, plugin);
    });
}

void duPaintPluginWith(const RECT& clip, HDC dc, duPlugin* plugin, const std::function<void(HDC)>& paint)
{
    if (paint)
        PaintClipped(clip, dc, plugin, POINT{0, 0}, paint);
}

// ---- duWindowHost ----

duWindowHost::duWindowHost(duWindowManager* manager) : windowManager_(manager), caret_(duTakeTimerId()) {}

duWindowHost::~duWindowHost() = default;

duWindow* duWindowHost::GetRoot() const
{
    return zorderList_ ? static_cast<duWindow*>(zorderList_->GetRoot()) : nullptr;
}

bool duWindowHost::IsLayered() const
{
    return hwnd_ && (::GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

void duWindowHost::RegisterNames()
{
    if (!zorderList_)
        return;
    for (duPlugin* plugin : zorderList_->TopDownOrder()) {
        if (!IsValidPlugin(plugin))
            continue;
        if (!registries_.AddName(plugin->GetName(), plugin))
            DuTrace(L"error: [%ls] is repeated\n", plugin->GetName());
    }
}

int duWindowHost::Attach(HWND window, const TiXmlElement* templ)
{
    if (!window || !::IsWindow(window) || !templ || zorderList_)
        return 0;
    // A second host on the same window would subclass the engine's own procedure.
    if (::GetPropW(window, kHostProperty))
        return 0;

    duPlugin* created = duCreateControl(duXmlTag(templ).c_str());
    if (!created)
        return 0;
    // Only a duwindow can be the root; refuse anything else before the window is touched.
    auto* root = dynamic_cast<duWindow*>(created);
    if (!root) {
        created->Destroy();
        return 0;
    }
    SetHost(window, this);
    hwnd_ = window;
    dpi_ = duReadWindowDpi(window);
    duDpiScope scaled(dpi_);
    root->SetZorder(0);
    if (!root->Load(templ, this)) {
        RemoveHost(window);
        root->Destroy();
        hwnd_ = nullptr;
        return 0;
    }

    duRoutingScope scope;
    zorderList_.reset(new duZorderList);
    zorderList_->Build(root);
    RegisterNames();
    for (duPlugin* plugin : zorderList_->TopDownOrder()) {
        if (IsValidPlugin(plugin))
            plugin->OnCreate();
    }

    ::SetClassLongPtrW(window, GCL_STYLE, ::GetClassLongPtrW(window, GCL_STYLE) | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    ::SetWindowLongW(window, GWL_STYLE, (::GetWindowLongW(window, GWL_STYLE) & kStyleKeep) | kStyleAdd);
    ::SetWindowLongW(window, GWL_EXSTYLE, ::GetWindowLongW(window, GWL_EXSTYLE) & kExStyleKeep);
    oldWndProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&duWindowProc)));
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);

    const int width = duScaleValue(root->GetPosWidth(), dpi_);
    const int height = duScaleValue(root->GetPosHeight(), dpi_);
    if (width > 0 && height > 0) {
        const RECT area = WorkArea();
        const int x = root->GetPosX() == -1 ? (area.right - area.left - width) / 2 : duScaleValue(root->GetPosX(), dpi_);
        const int y = root->GetPosY() == -1 ? (area.bottom - area.top - height) / 2 : duScaleValue(root->GetPosY(), dpi_);
        ::SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    if (tornDown_)
        return 0;  // a handler destroyed the window while it was being placed
    // A layered window is painted at once, unless its placement just painted it whole.
    if (IsLayered() && !backBuffer_) {
        ScopedWindowDC dc(window);
        FullPaint(dc.get());
    }

    return 1;
}

HWND duWindowHost::EnsureTooltipWindow()
{
    if (tooltipWnd_ || tornDown_ || !hwnd_)
        return tooltipWnd_;
    duLoadCommonControls();
    tooltipWnd_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP, 0, 0, 0, 0, hwnd_, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (tooltipWnd_)
        ::SetWindowPos(tooltipWnd_, HWND_TOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return tooltipWnd_;
}

std::vector<duWindowHost::Painted> duWindowHost::CollectPainted(const RECT& clip, const duPlugin* except) const
{
    std::vector<Painted> painted;
    duPlugin* root = GetRoot();
    if (!zorderList_ || !root)
        return painted;
    // The control tree, depth first: a hidden control's subtree and a subtree outside the clip
    // (a child's visible rectangle lies inside its parent's) are never entered, and only the
    // visible children are visited, so a list of thousands of hidden rows costs nothing here.
    struct Visit {
        duPlugin* plugin;
        RECT parentVisible;
    };
    std::vector<Visit> stack{{root, RECT{LONG_MIN / 2, LONG_MIN / 2, LONG_MAX / 2, LONG_MAX / 2}}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        duPlugin* plugin = visit.plugin;
        if (!plugin->IsVisible())
            continue;
        RECT rect, visible, shown;
        plugin->GetRect(&rect);
        if (!::IntersectRect(&visible, &rect, &visit.parentVisible) || !::IntersectRect(&shown, &visible, &clip))
            continue;
        duZorderList::PaintKey key;
        if (plugin != except && zorderList_->FindPaintKey(plugin, &key))
            painted.push_back(Painted{key, plugin, shown});
        if (const std::vector<duPlugin*>* shown = plugin->GetVisibleChildren()) {
            for (duPlugin* child : *shown)
                stack.push_back(Visit{child, visible});
        } else {
            for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling())
                stack.push_back(Visit{child, visible});
        }
    }
    std::sort(painted.begin(), painted.end(), [](const Painted& a, const Painted& b) { return a.key < b.key; });
    return painted;
}

duZorderList::PaintKey duWindowHost::PaintKeyOf(duPlugin* target) const
{
    // A control in no layer sorts after every control of its zorder's layer and before the higher
    // ones.
    duZorderList::PaintKey key;
    if (!zorderList_->FindPaintKey(target, &key)) {
        key.layer = static_cast<unsigned>(target->GetZorder());
        key.sequence = UINT64_MAX;
    }
    return key;
}

void duWindowHost::ControlsAround(duPlugin* target, const RECT& area, std::vector<PaintedPart>* below,
                                  std::vector<PaintedPart>* above) const
{
    if (!zorderList_ || !target)
        return;
    const duZorderList::PaintKey targetKey = PaintKeyOf(target);
    for (const Painted& each : CollectPainted(area, target)) {
        std::vector<PaintedPart>* side = each.key < targetKey ? below : above;
        if (side)
            side->push_back(PaintedPart{each.plugin, each.clip});
    }
}

void duWindowHost::NoteWrite(const RECT& area, duPlugin* target)
{
    ++writeSerial_;
    writes_[writeSerial_ % kWriteLog] = BufferWrite{writeSerial_, area, target};
}

bool duWindowHost::WritesSince(uint64_t serial, std::vector<BufferWrite>* writes) const
{
    if (serial > writeSerial_ || writeSerial_ - serial > kWriteLog)
        return false;
    for (uint64_t each = serial + 1; each <= writeSerial_; ++each)
        writes->push_back(writes_[each % kWriteLog]);
    return true;
}

duPlugin* duWindowHost::ControlAt(POINT pt) const
{
    const RECT spot = {pt.x, pt.y, pt.x + 1, pt.y + 1};
    const std::vector<Painted> candidates = CollectPainted(spot, nullptr);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (IsValidPlugin(it->plugin))
            return it->plugin;
    }
    return nullptr;
}

duWindowHost::PaintedIterator duWindowHost::FirstAbove(const std::vector<Painted>& painted,
                                                      const duZorderList::PaintKey& key)
{
    return std::lower_bound(painted.begin(), painted.end(), key,
                            [](const Painted& each, const duZorderList::PaintKey& k) { return each.key < k; });
}

void duWindowHost::PaintCollected(HDC dc, PaintedIterator first, PaintedIterator last, POINT origin)
{
    for (; first != last; ++first) {
        // A control's painting may delete others: only what is still live is painted.
        if (IsValidPlugin(first->plugin))
            duPaintPlugin(first->clip, dc, first->plugin, origin);
    }
}

void duWindowHost::PaintLayers(HDC dc, const RECT& clip)
{
    const std::vector<Painted> painted = CollectPainted(clip, nullptr);
    PaintCollected(dc, painted.begin(), painted.end(), POINT{0, 0});
}

void duWindowHost::UpdateLayered(HDC source, const RECT* dirty)
{
    ++screenUpdates_;
    POINT origin = {0, 0};
    BLENDFUNCTION blend = PerPixelBlend();
    if (dirty) {
        // Only the changed part reaches the screen, and the window is not moved again. The call
        // is missing before Vista; the whole update below does the same there.
        using Indirect = decltype(&::UpdateLayeredWindowIndirect);
        static const auto indirect = reinterpret_cast<Indirect>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "UpdateLayeredWindowIndirect")));
        if (indirect) {
            UPDATELAYEREDWINDOWINFO info = {sizeof(info), nullptr, nullptr, nullptr, source, &origin, 0, &blend,
                                            ULW_ALPHA, dirty};
            if (indirect(hwnd_, &info))
                return;
        }
    }
    RECT window;
    ::GetWindowRect(hwnd_, &window);
    POINT position = {window.left, window.top};
    SIZE size = {backBuffer_.width(), backBuffer_.height()};
    ::UpdateLayeredWindow(hwnd_, nullptr, &position, &size, source, &origin, 0, &blend, ULW_ALPHA);
}

bool duWindowHost::Present(const RECT& area)
{
    if (!presenter_)
        return false;
    presenter_->Present(backBuffer_, area);
    return true;
}

void duWindowHost::FullPaint(HDC target)
{
    if (!hwnd_ || !zorderList_)
        return;
    duDpiScope scaled(dpi_);
    RECT client;
    ::GetClientRect(hwnd_, &client);
    if (!backBuffer_.Prepare(client.right, client.bottom))
        return;
    PaintLayers(backBuffer_.dc(), client);
    ::GdiFlush();
    NoteWrite(client, nullptr);
    if (Present(client))
        return;
    if (IsLayered()) {
        // The caret's blink would show a stale picture during the update.
        ::KillTimer(hwnd_, caret_.TimerId());
        caret_.SetDrawn(false);
        UpdateLayered(backBuffer_.dc());
        if (caret_.Exists())
            ::SetTimer(hwnd_, caret_.TimerId(), ::GetCaretBlinkTime(), nullptr);
    } else if (target) {
        ::BitBlt(target, 0, 0, backBuffer_.width(), backBuffer_.height(), backBuffer_.dc(), 0, 0, SRCCOPY);
    }
}

int duWindowHost::RepaintPlugin(duPlugin* target, const RECT* part)
{
    if (!IsValidPlugin(target) || !zorderList_ || tornDown_)
        return 0;
    RECT area = target->GetVisibleRect();
    if (part && !::IntersectRect(&area, &area, part))
        return 0;
    if (::IsRectEmpty(&area))
        return 0;
    const bool layered = IsLayered();
    if (layered && !backBuffer_)
        return 0;  // nothing to update partially before the first full paint
    // A hidden ordinary window is painted whole when it is shown; painting it now is lost work
    // that a skin of thousands of overlapping controls turns into minutes at load.
    if (!layered && !::IsWindowVisible(hwnd_))
        return 1;
    duDpiScope scaled(dpi_);
    RECT shown;
    const RECT buffer = backBuffer_.Bounds();
    // A layered window's repaint goes straight into the kept back buffer, its area cleared first.
    // A plain window's (which bypasses the back buffer) and one started from inside a control's
    // painting use a scratch buffer that holds just the area: nothing outside it is painted or
    // shown.
    const bool direct = layered && !scratchBusy_;
    if (direct && !::IntersectRect(&shown, &area, &buffer))
        return 1;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    duSurface local;
    duSurface& scratch = scratchBusy_ ? local : scratch_;
    if (direct) {
        ::GdiFlush();
        for (int y = shown.top; y < shown.bottom; ++y)
            std::fill_n(backBuffer_.bits() + static_cast<size_t>(y) * backBuffer_.width() + shown.left,
                        shown.right - shown.left, 0u);
    } else if (scratch.width() == areaWidth && scratch.height() == areaHeight) {
        scratch.Fill(0);
    } else if (!scratch.Create(areaWidth, areaHeight)) {
        return 0;
    }
    ScratchBusyScope busy(scratchBusy_);
    HDC dc = direct ? backBuffer_.dc() : scratch.dc();
    const POINT origin = direct ? POINT{0, 0} : POINT{area.left, area.top};
    // What lies below the control in painting order, the control, what lies above it.
    const std::vector<Painted> painted = CollectPainted(area, target);
    const PaintedIterator above = FirstAbove(painted, PaintKeyOf(target));
    PaintCollected(dc, painted.begin(), above, origin);
    if (target->IsShown())
        duPaintPlugin(area, dc, target, origin);
    PaintCollected(dc, above, painted.end(), origin);
    ::GdiFlush();

    if (layered) {
        if (!direct && !::IntersectRect(&shown, &area, &buffer))
            return 1;
        // The area is cleared to transparent and the new pixels blended over it, which is a copy.
        for (int y = shown.top; y < shown.bottom && !direct; ++y)
            std::memcpy(backBuffer_.bits() + static_cast<size_t>(y) * backBuffer_.width() + shown.left,
                        scratch.bits() + static_cast<size_t>(y - area.top) * scratch.width() + (shown.left - area.left),
                        static_cast<size_t>(shown.right - shown.left) * sizeof(uint32_t));
        NoteWrite(shown, target);
        if (Present(shown))
            return 1;
        // A caret placed for this repaint shows with it, in the same update (not from inside a
        // control's painting, whose DC state the caret's drawing would meet).
        if (direct && duShowAreaWithPendingCaret(this, shown))
            return 1;
        // A drawn caret is gone from the screen wherever the area covers it; its whole column is
        // updated too, so that no half caret stays.
        const RECT dirty = caret_.IsDrawn() ? Joined(shown, caret_.Column(backBuffer_)) : shown;
        UpdateLayered(backBuffer_.dc(), &dirty);
        caret_.SetDrawn(false);
    } else if (ShowsOnScreen()) {
        HideHostCaret(this);
        {
            ScopedWindowDC dc(hwnd_);
            ::BitBlt(dc.get(), area.left, area.top, area.right - area.left, area.bottom - area.top, scratch.dc(), 0, 0,
                     SRCCOPY);
        }
        ShowHostCaret(this);
    }
    return 1;
}

int duWindowHost::RepaintPluginOver(duPlugin* target, const RECT& part, const uint32_t* under, int underStride,
                                    const std::function<void(HDC)>& content)
{
    if (!IsValidPlugin(target) || !zorderList_ || tornDown_ || !under || !backBuffer_ || scratchBusy_ || !IsLayered())
        return 0;
    RECT area = target->GetVisibleRect();
    const RECT buffer = backBuffer_.Bounds();
    if (!::IntersectRect(&area, &area, &part) || !::IntersectRect(&area, &area, &buffer) || !::EqualRect(&area, &part))
        return 0;
    duDpiScope scaled(dpi_);
    ::GdiFlush();
    const size_t bytes = static_cast<size_t>(area.right - area.left) * sizeof(uint32_t);
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(backBuffer_.bits() + static_cast<size_t>(y) * backBuffer_.width() + area.left,
                    under + static_cast<size_t>(y - area.top) * underStride, bytes);
    ScratchBusyScope busy(scratchBusy_);
    HDC dc = backBuffer_.dc();
    if (target->IsShown())
        duPaintPluginWith(area, dc, target, content);
    const std::vector<Painted> painted = CollectPainted(area, target);
    PaintCollected(dc, FirstAbove(painted, PaintKeyOf(target)), painted.end(), POINT{0, 0});
    ::GdiFlush();
    NoteWrite(area, target);
    return 1;
}

void duWindowHost::OnSized(int width, int height)
{
    duWindow* root = GetRoot();
    if (!IsValidPlugin(root))
        return;
    duDpiScope scaled(dpi_);
    const RECT rect = {0, 0, width, height};
    root->SetRect(&rect);
    root->Resize(nullptr);
    if (tornDown_)
        return;
    if (IsLayered()) {
        ScopedWindowDC dc(hwnd_);
        FullPaint(dc.get());
        return;
    }
    duResManager* resources = windowManager_ ? windowManager_->GetResManager() : nullptr;
    auto* region = resources ? static_cast<duRgn*>(resources->GetResObj(root->GetRgnName(), DU_RES_RGN)) : nullptr;
    if (!region)
        return;
    RECT current;
    root->GetRect(&current);
    HRGN shape = region->CreateRegion(current.right - current.left, current.bottom - current.top);
    if (shape && !::SetWindowRgn(hwnd_, shape, TRUE))
        ::DeleteObject(shape);  // the system owns it only when it was set
}

int duWindowHost::ApplyDpi(int newDpi, const RECT* suggested)
{
    if (!hwnd_ || tornDown_ || newDpi <= 0 || !IsValidPlugin(GetRoot()))
        return 0;
    const int previous = dpi_;
    dpi_ = duClampDpi(newDpi);
    RECT target;
    if (suggested) {
        target = *suggested;
    } else {
        // Keeps whatever size the window was given (the host may have resized it), at the new scale.
        ::GetWindowRect(hwnd_, &target);
        target.right = target.left + ::MulDiv(target.right - target.left, dpi_, previous);
        target.bottom = target.top + ::MulDiv(target.bottom - target.top, dpi_, previous);
    }
    if (dpi_ == previous && !suggested)
        return 0;
    ::SetWindowPos(hwnd_, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (tornDown_)
        return 1;
    // The size may be unchanged (a suggested rectangle equal to the current one): lay out anyway.
    RECT client;
    ::GetClientRect(hwnd_, &client);
    OnSized(client.right, client.bottom);
    if (!tornDown_ && !IsLayered())
        ::InvalidateRect(hwnd_, nullptr, FALSE);
    return 1;
}

void duWindowHost::Teardown()
{
    if (tornDown_)
        return;
    tornDown_ = true;
    RemoveHost(hwnd_);
    if (windowManager_)
        windowManager_->RemoveWindow(hwnd_);
    windowManager_ = nullptr;
    backBuffer_.Reset();
    scratch_.Reset();
    caret_.Destroy();
    if (tooltipWnd_ && ::IsWindow(tooltipWnd_))
        ::DestroyWindow(tooltipWnd_);
    tooltipWnd_ = nullptr;

    std::vector<duPlugin*> plugins;
    if (zorderList_) {
        for (duPlugin* plugin : zorderList_->TopDownOrder()) {
            if (IsValidPlugin(plugin))
                plugins.push_back(plugin);
        }
    }
    zorderList_.reset();
    registries_.Clear();
    input_.ForgetControls();
    for (duPlugin* plugin : plugins)
        duDestroyPlugin(plugin);
}

// ---- Border hit test ----

int duBorderHitCode(int x, int y, int width, int height, int border)
{
    if (border <= 0)
        return HTCLIENT;
    auto in = [](int v, int from, int to) { return v >= from && v < to; };
    const int b = border;
    struct Row {
        bool hit;
        int code;
    };
    const Row rows[] = {
        {in(y, 0, b) && in(x, 0, b), HTTOPLEFT},
        {in(y, 0, b) && in(x, width - b, width), HTTOPRIGHT},
        {in(y, height - b, height) && in(x, 0, b), HTBOTTOMLEFT},
        {in(y, height - b, height) && in(x, width - b, width), HTBOTTOMRIGHT},
        {in(y, 0, b) && in(x, 0, width), HTTOP},
        {in(y, 0, height) && in(x, 0, b), HTLEFT},
        {in(x, width - b, width) && in(y, 0, height), HTRIGHT},
        {in(y, height - b, height) && in(x, 0, width), HTBOTTOM},
    };
    for (const Row& row : rows) {
        if (row.hit)
            return row.code;
    }
    return HTCLIENT;
}

int duBorderHitTest(HWND window, POINT screen)
{
    duWindowHost* host = duGetWindowHost(window);
    duWindow* root = host ? host->GetRoot() : nullptr;
    if (!IsValidPlugin(root))
        return HTCLIENT;
    POINT pt = screen;
    ::ScreenToClient(window, &pt);
    RECT client;
    ::GetClientRect(window, &client);
    const int border = duScaleValue(root->GetBorderSize(), host->GetDpi());
    int code = duBorderHitCode(pt.x, pt.y, client.right, client.bottom, border);
    root->SetLastHitTest(code);
    return code;
}
