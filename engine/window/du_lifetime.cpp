// Routing scopes, the live guard and the deferred destruction of controls and window hosts.
#include "window/du_lifetime.h"

#include "core/du_script_shell.h"
#include "window/du_accessible.h"
#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <vector>

namespace {

int g_routingDepth = 0;
std::vector<duPlugin*> g_pendingPlugins;
std::vector<duWindowHost*> g_pendingHosts;

void FlushPending()
{
    // Destroying never calls back into application code, so nothing new is queued meanwhile;
    // loop anyway in case a destructor does.
    while (!g_pendingPlugins.empty() || !g_pendingHosts.empty()) {
        std::vector<duPlugin*> plugins;
        plugins.swap(g_pendingPlugins);
        std::vector<duWindowHost*> hosts;
        hosts.swap(g_pendingHosts);
        for (duPlugin* plugin : plugins)
            plugin->Destroy();
        for (duWindowHost* host : hosts)
            delete host;
    }
}

}  // namespace

duRoutingScope::duRoutingScope()
{
    ++g_routingDepth;
}

duRoutingScope::~duRoutingScope()
{
    if (--g_routingDepth == 0)
        FlushPending();
}

bool duLiveGuard::Alive() const
{
    return IsValidPlugin(plugin_);
}

bool duLiveGuard::Notify(UINT code, INT_PTR param1, INT_PTR param2, LRESULT* result)
{
    const LRESULT answer = NotifyHost(plugin_, code, param1, param2);
    if (result)
        *result = answer;
    return Alive();
}

void duDestroyPlugin(duPlugin* plugin)
{
    if (!plugin)
        return;
    if (duPluginRegistry* registry = duPluginRegistry::Instance())
        registry->Remove(plugin);
    // Gone for scripts at once, even while its destruction waits for the routing to return.
    duDetachScriptShell(plugin);
    duAccessibleForget(plugin);
    if (g_routingDepth == 0) {
        plugin->Destroy();
        return;
    }
    if (std::find(g_pendingPlugins.begin(), g_pendingPlugins.end(), plugin) == g_pendingPlugins.end())
        g_pendingPlugins.push_back(plugin);
}

void duDestroyWindowHost(duWindowHost* host)
{
    if (!host)
        return;
    if (g_routingDepth == 0) {
        delete host;
        return;
    }
    if (std::find(g_pendingHosts.begin(), g_pendingHosts.end(), host) == g_pendingHosts.end())
        g_pendingHosts.push_back(host);
}
