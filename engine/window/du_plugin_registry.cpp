// The live-control registry.
#include "window/du_plugin_registry.h"

namespace {

duPluginRegistry* g_registry = nullptr;

}  // namespace

void duPluginRegistry::Add(duPlugin* plugin)
{
    // Null is never stored, so Contains and IsValidPlugin can take any pointer; adding a pointer
    // twice keeps one entry.
    if (plugin)
        plugins_.insert(plugin);
}

void duPluginRegistry::Remove(duPlugin* plugin)
{
    // Removing a pointer that was never added does nothing.
    plugins_.erase(plugin);
}

bool duPluginRegistry::Contains(duPlugin* plugin) const
{
    return plugin && plugins_.count(plugin) != 0;
}

duPluginRegistry* duPluginRegistry::Instance()
{
    return g_registry;
}

void duPluginRegistry::SetInstance(duPluginRegistry* registry)
{
    g_registry = registry;
}

bool IsValidPlugin(duPlugin* plugin)
{
    // False while no registry is set.
    return g_registry && g_registry->Contains(plugin);
}
