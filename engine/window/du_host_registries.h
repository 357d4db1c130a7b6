// The registries behind a window's control services: timer id -> owning control, the message-hook
// set (controls that see every window message) and name -> control. Bookkeeping only: starting
// and stopping the system timers is the services' part (du_services.h).
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class duPlugin;

class duHostRegistries {
public:
    using TimerMap = std::map<UINT, duPlugin*>;

    // Timers. AddTimer refuses an id that is already registered.
    bool AddTimer(UINT id, duPlugin* owner) { return timers_.emplace(id, owner).second; }
    bool HasTimer(UINT id) const { return timers_.count(id) != 0; }
    // The owner of the id, or null when it is not registered.
    duPlugin* TimerOwner(UINT id) const;
    bool RemoveTimer(UINT id) { return timers_.erase(id) != 0; }
    // Forgets the control's timers and gives their ids.
    std::vector<UINT> RemoveTimersOf(duPlugin* owner);
    const TimerMap& Timers() const { return timers_; }

    // Message hooks. AddHook gives false when the control is in the set already; RemoveHook the
    // number removed.
    bool AddHook(duPlugin* plugin) { return hooks_.insert(plugin).second; }
    int RemoveHook(duPlugin* plugin) { return static_cast<int>(hooks_.erase(plugin)); }
    bool IsHook(duPlugin* plugin) const { return hooks_.count(plugin) != 0; }
    const std::set<duPlugin*>& Hooks() const { return hooks_; }

    // Names (exact, case-sensitive). AddName keeps the first registration: false for a repeat.
    bool AddName(const std::wstring& name, duPlugin* plugin) { return names_.emplace(name, plugin).second; }
    // The control registered under the name, or null.
    duPlugin* FindName(const std::wstring& name) const;
    // Forgets the name when it is registered to this control.
    void RemoveName(const std::wstring& name, duPlugin* plugin);

    void Clear();

private:
    TimerMap timers_;
    std::set<duPlugin*> hooks_;
    std::map<std::wstring, duPlugin*> names_;
};
