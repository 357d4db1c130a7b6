// Engine start and stop, and the common controls loaded on demand.
#include "window/du_engine.h"

#include "paint/du_gdiplus.h"
#include "window/du_plugin_registry.h"
#include "core/du_type_info_cache.h"

#include <commctrl.h>

namespace {

HINSTANCE g_module = nullptr;
ULONG_PTR g_gdiplusToken = 0;
bool g_started = false;

}  // namespace

void InitDirectUI()
{
    if (g_started)
        return;
    g_started = true;
    g_module = ::GetModuleHandleW(nullptr);

    auto* cache = new duTypeInfoCache;
    cache->LoadFromModule(g_module);
    duTypeInfoCache::SetInstance(cache);

    duPluginRegistry::SetInstance(new duPluginRegistry);
    if (!duGdiplusStartup(&g_gdiplusToken))
        g_gdiplusToken = 0;
}

void UninitDirectUI()
{
    if (duPluginRegistry* registry = duPluginRegistry::Instance()) {
        registry->Clear();
        duPluginRegistry::SetInstance(nullptr);
        delete registry;
    }
    if (duTypeInfoCache* cache = duTypeInfoCache::Instance()) {
        duTypeInfoCache::SetInstance(nullptr);
        delete cache;  // releases every type information and member table
    }
    if (g_gdiplusToken) {
        duGdiplusShutdown(g_gdiplusToken);
        g_gdiplusToken = 0;
    }
    g_started = false;
}

// Loaded at run time rather than imported, and only for the first tooltip (the engine's only
// common control): a program that ends without a window, or a window that never shows a tooltip,
// does not pay for them, nor does the first window's way to the screen.
void duLoadCommonControls()
{
    static bool loaded = false;  // user-interface thread only
    if (loaded)
        return;
    loaded = true;
    HMODULE comctl = ::LoadLibraryW(L"comctl32.dll");  // kept for the process: its classes stay registered
    if (!comctl)
        return;
    using InitFn = decltype(&::InitCommonControls);
    if (auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(::GetProcAddress(comctl, "InitCommonControls"))))
        init();
}

HINSTANCE duGetModuleInstance()
{
    return g_module;
}
