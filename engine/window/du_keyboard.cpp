// Tab order, keyboard activation and the focus rectangle.
#include "window/du_keyboard.h"

#include "window/du_accessible.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_routing.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"
#include "paint/du_surface.h"
#include "core/du_values.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "skin/du_xml.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// The tabindex attribute; 0 when the skin gives none or its description is gone.
int TabIndexOf(duWindowHost* host, duPlugin* plugin)
{
    // A released skin's description is not read (the window then has no manager).
    const TiXmlElement* element = host->GetWindowManager() ? plugin->GetElement() : nullptr;
    return element ? static_cast<int>(duParseInt(duXmlAttribute(element, "tabindex").c_str())) : 0;
}

void CollectInSkinOrder(duWindowHost* host, duPlugin* plugin, std::vector<std::pair<int, duPlugin*>>* out)
{
    for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!IsValidPlugin(child) || !child->IsVisible())
            continue;
        const int tabIndex = TabIndexOf(host, child);
        if (duGetAccessibleRole(child).focusable && !child->IsDisable() && tabIndex >= 0)
            out->emplace_back(tabIndex, child);
        CollectInSkinOrder(host, child, out);
    }
}

void MoveFocus(duWindowHost* host, bool backwards)
{
    const std::vector<duPlugin*> order = duTabOrder(host);
    if (order.empty())
        return;
    auto current = std::find(order.begin(), order.end(), host->Input().Focus());
    duPlugin* next;
    if (current == order.end())
        next = backwards ? order.back() : order.front();
    else if (backwards)
        next = current == order.begin() ? order.back() : *(current - 1);
    else
        next = current + 1 == order.end() ? order.front() : *(current + 1);
    SetFocusPlugin(host, next);
}

// Puts the focus rectangle's dots straight into the 32-bit DIB selected into the DC (GDI would
// leave their alpha at 0, invisible in a layered window), inside the clip box.
void DrawDots(HDC dc, const RECT& frame)
{
    DIBSECTION dib = {};
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || ::GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBitsPixel != 32 ||
        !dib.dsBm.bmBits)
        return;
    POINT origin = {};
    ::GetViewportOrgEx(dc, &origin);
    RECT clip = {};
    if (::GetClipBox(dc, &clip) == ERROR)
        return;
    // Every engine surface is a top-down DIB (du_surface.h).
    const int width = dib.dsBm.bmWidth, height = std::abs(dib.dsBm.bmHeight);
    ::GdiFlush();
    auto* bits = static_cast<uint32_t*>(dib.dsBm.bmBits);
    auto plot = [&](int x, int y) {
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
            return;
        const int bx = x + origin.x, by = y + origin.y;
        if (bx < 0 || by < 0 || bx >= width || by >= height)
            return;
        // Alternate black and white dots show on any background.
        bits[by * width + bx] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    };
    for (int x = frame.left; x < frame.right; x += 2) {
        plot(x, frame.top);
        plot(x, frame.bottom - 1);
    }
    for (int y = frame.top; y < frame.bottom; y += 2) {
        plot(frame.left, y);
        plot(frame.right - 1, y);
    }
}

// Whether the control's style paints its focused state differently from its unfocused one.
bool StyleShowsFocus(duPlugin* plugin, int width, int height)
{
    duStyleGroup* style = plugin->GetStyleGroup();
    if (!style || width <= 0 || height <= 0)
        return false;
    const bool checked = (plugin->GetState() & 0xFF00) != 0;
    const UINT plain = checked ? DU_STATE_CHECKED : DU_STATE_NORMAL;
    const UINT focused = checked ? DU_STATE_CHECKEDFOCUS : DU_STATE_FOCUS;
    duSurface a(width, height), b(width, height);
    if (!a || !b)
        return true;  // cannot tell: draw nothing over it
    const RECT local = {0, 0, width, height};
    style->Draw(a.dc(), &local, plain, plugin->GetText(), plugin->GetAlpha());
    style->Draw(b.dc(), &local, focused, plugin->GetText(), plugin->GetAlpha());
    ::GdiFlush();
    return std::memcmp(a.bits(), b.bits(), static_cast<size_t>(width) * height * sizeof(uint32_t)) != 0;
}

}  // namespace

std::vector<duPlugin*> duTabOrder(duWindowHost* host)
{
    std::vector<duPlugin*> order;
    duWindow* root = host ? host->GetRoot() : nullptr;
    if (!IsValidPlugin(root) || host->IsTornDown())
        return order;
    std::vector<std::pair<int, duPlugin*>> found;
    CollectInSkinOrder(host, root, &found);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // Positive indexes first, ascending; the rest (0) keep skin order after them.
        const bool aFirst = a.first > 0, bFirst = b.first > 0;
        if (aFirst != bFirst)
            return aFirst;
        return aFirst && a.first < b.first;
    });
    for (const auto& entry : found)
        order.push_back(entry.second);
    return order;
}

void duKeyboardKeyDown(duWindowHost* host, UINT key, UINT flags)
{
    if (!host || host->IsTornDown())
        return;
    if (key == VK_TAB) {
        duPlugin* focus = host->Input().Focus();
        if (IsValidPlugin(focus) && duGetAccessibleRole(focus).typesTab && ::GetKeyState(VK_CONTROL) >= 0)
            return;
        host->Input().ShowKeyboardCues();
        MoveFocus(host, ::GetKeyState(VK_SHIFT) < 0);
        return;
    }
    if ((key != VK_SPACE && key != VK_RETURN) || (flags & KF_REPEAT))
        return;
    duPlugin* focus = host->Input().Focus();
    if (!IsValidPlugin(focus) || focus == host->GetRoot() || !duGetAccessibleRole(focus).action)
        return;
    host->Input().ShowKeyboardCues();
    duClickPlugin(focus);
}

void duTakeFocusOnActivation(duWindowHost* host)
{
    if (!host || host->IsTornDown() || ::IsIconic(host->GetHwnd()))
        return;
    const HWND focus = ::GetFocus();
    if (focus == host->GetHwnd() || (focus && ::IsChild(host->GetHwnd(), focus)))
        return;
    wchar_t name[32] = {};
    ::GetClassNameW(host->GetHwnd(), name, 32);
    if (std::wcscmp(name, L"dulibMenuClass") != 0)
        ::SetFocus(host->GetHwnd());
}

void duPaintFocusCue(HDC dc, duPlugin* plugin)
{
    duWindowHost* host = plugin ? plugin->GetHost() : nullptr;
    // The focus flag, not the host's focus control: SetFocusPlugin repaints before it records it.
    if (!host || !host->Input().KeyboardCues() || !plugin->IsFocus() || plugin == host->GetRoot())
        return;
    RECT rect;
    plugin->GetRect(&rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width < 3 || height < 3 || StyleShowsFocus(plugin, width, height))
        return;
    DrawDots(dc, RECT{0, 0, width, height});
}
