// Shared pieces of the control library's families.
#include "du_control_parts.h"

#include "window/du_plugin_registry.h"
#include "resources/du_font.h"
#include "resources/du_image.h"
#include "resources/du_res_manager.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"
#include "scoped_handle.h"

#include <algorithm>

#include <cwchar>

duStyleGroup* duFindStyleGroup(duPlugin* plugin, LPCWSTR name)
{
    if (!plugin || !name || !*name)
        return nullptr;
    duResManager* resources = plugin->GetResManager();
    if (!resources)
        return nullptr;
    return static_cast<duStyleGroup*>(resources->GetResObj(name, DU_RES_STYLEGROUP));
}

void duDrawNamedStyle(duPlugin* plugin, HDC dc, LPCWSTR style, const RECT& rect, UINT state, LPCWSTR text, int alpha)
{
    // The empty-rectangle test comes first, so a part with no area, such as a zero-width piece
    // {10, 0, 10, 20}, costs no style lookup.
    if (::IsRectEmpty(&rect))
        return;
    // A null control, an empty name, a control without a resource manager and an unknown style all
    // end here with nothing drawn.
    if (duStyleGroup* group = duFindStyleGroup(plugin, style))
        group->Draw(dc, &rect, state, text, alpha);
}

POINT duToLocal(duPlugin* plugin, POINT pt)
{
    // Subtracts the control's top-left corner: with the control at (40, 30), the client point (45,
    // 50) becomes (5, 20).
    const RECT rect = duRectOf(plugin);
    return POINT{pt.x - rect.left, pt.y - rect.top};
}

RECT duRectOf(duPlugin* plugin)
{
    // Zeroed so that a null control gives {0, 0, 0, 0}; otherwise GetRect fills it.
    RECT rect = {};
    if (plugin)
        plugin->GetRect(&rect);
    return rect;
}

bool duIsLiveClass(duPlugin* plugin, LPCWSTR cls)
{
    // IsValidPlugin short-circuits before GetClass is called; the class comparison is exact and
    // case-sensitive.
    return IsValidPlugin(plugin) && std::wcscmp(plugin->GetClass(), cls) == 0;
}

duPlugin* duFindControlOfClass(duPlugin* plugin, LPCWSTR name, LPCWSTR cls)
{
    if (!IsValidPlugin(plugin) || !name || !*name)
        return nullptr;
    // The control found by name must pass the same live-and-class test, so a control with that
    // name but another class gives null.
    duPlugin* found = plugin->GetPluginByName(name);
    return duIsLiveClass(found, cls) ? found : nullptr;
}

void duShowIfChanged(duPlugin* plugin, BOOL show)
{
    // Both flags are reduced to true or false before comparing, so BOOL values such as 1 and -1
    // count as the same state and ShowPlugin is not called again.
    if (IsValidPlugin(plugin) && (plugin->IsVisible() != FALSE) != (show != FALSE))
        ShowPlugin(plugin, show);
}

duImage* duFindImage(duPlugin* plugin, LPCWSTR name)
{
    if (!plugin || !name || !*name)
        return nullptr;
    duResManager* resources = plugin->GetResManager();
    return resources ? static_cast<duImage*>(resources->GetResObj(name, DU_RES_IMAGE)) : nullptr;
}

void duBlendBitmap(HDC dc, HBITMAP bitmap, int dx, int dy, int sx, int sy, int width, int height, int alpha)
{
    if (!dc || !bitmap || width <= 0 || height <= 0)
        return;
    // The memory DC is compatible with the target and is released by its scoped owner on every
    // return path.
    ScopedMemoryDC memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    HGDIOBJ previous = ::SelectObject(memory.get(), bitmap);
    // The clamp comes before the byte cast, so 300 becomes 255 rather than wrapping to 44;
    // AC_SRC_ALPHA makes AlphaBlend also use the bitmap's per-pixel alpha.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)), AC_SRC_ALPHA};
    ::AlphaBlend(dc, dx, dy, width, height, memory.get(), sx, sy, width, height, blend);
    ::SelectObject(memory.get(), previous);
}

duFont* duFindFont(duPlugin* plugin, LPCWSTR name)
{
    if (!plugin || !name || !*name)
        return nullptr;
    duResManager* resources = plugin->GetResManager();
    return resources ? static_cast<duFont*>(resources->GetResObj(name, DU_RES_FONT)) : nullptr;
}

HFONT duFontOrDefault(duPlugin* plugin, LPCWSTR name)
{
    duFont* font = duFindFont(plugin, name);
    HFONT handle = font ? font->GetHFont() : nullptr;
    // The fallback covers both a missing resource and one without a GDI handle; the stock font
    // needs no release.
    return handle ? handle : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

SIZE duMeasureLine(HFONT font, LPCWSTR text, int length)
{
    // A non-positive length returns here, so -1 is never passed on to DrawTextW as "up to the
    // terminator".
    if (!text || length <= 0)
        return SIZE{0, 0};
    ScopedWindowDC screen(nullptr);
    if (!screen)
        return SIZE{0, 0};
    // The selection is undone when `select` is destroyed, which happens before `screen` releases
    // the DC because of reverse destruction order.
    ScopedSelectObject select(screen.get(), font);
    // With DT_CALCRECT, DrawTextW draws nothing and only widens this zero-origin rectangle to the
    // text's extent, so right and bottom are the width and height.
    RECT rect = {0, 0, 0, 0};
    ::DrawTextW(screen.get(), text, length, &rect, DT_CALCRECT | DT_SINGLELINE);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}
