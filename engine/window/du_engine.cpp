// Engine start and stop.
#include "window/du_engine.h"

#include "paint/du_gdiplus.h"
#include "window/du_plugin_registry.h"
#include "core/du_type_info_cache.h"

#include <commctrl.h>

namespace {

// The common controls are loaded when the engine starts rather than imported: loading them
// connects the process to the display, which a program that ends without a window should not pay.
void InitCommonControlsAtRuntime()
{
    HMODULE comctl = ::LoadLibraryW(L"comctl32.dll");  // kept for the process: its classes stay registered
    if (!comctl)
        return;
    using InitFn = decltype(&::InitCommonControls);
    if (auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(::GetProcAddress(comctl, "InitCommonControls"))))
        init();
}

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

    InitCommonControlsAtRuntime();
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

HINSTANCE duGetModuleInstance()
{
    return g_module;
}
