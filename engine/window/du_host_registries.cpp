// The registries behind a window's control services: timers, message hooks, names.
#include "window/du_host_registries.h"

// Answers lookups and removals on a window's timer and name tables, and empties all three
// registries on Clear. RemoveTimersOf walks the whole timer map and returns the ids it dropped, so
// the caller can stop the matching system timers.
duPlugin* duHostRegistries::TimerOwner(UINT id) const
{
    auto found = timers_.find(id);
    return found == timers_.end() ? nullptr : found->second;
}

std::vector<UINT> duHostRegistries::RemoveTimersOf(duPlugin* owner)
{
    std::vector<UINT> removed;
    for (auto entry = timers_.begin(); entry != timers_.end();) {
        if (entry->second != owner) {
            ++entry;
            continue;
        }
        removed.push_back(entry->first);
        // erase hands back the next entry, which keeps the loop's iterator valid.
        entry = timers_.erase(entry);
    }
    return removed;
}

duPlugin* duHostRegistries::FindName(const std::wstring& name) const
{
    auto found = names_.find(name);
    return found == names_.end() ? nullptr : found->second;
}

void duHostRegistries::RemoveName(const std::wstring& name, duPlugin* plugin)
{
    auto found = names_.find(name);
    // A control that lost the name to an earlier registration cannot remove the first owner's
    // entry.
    if (found != names_.end() && found->second == plugin)
        names_.erase(found);
}

void duHostRegistries::Clear()
{
    timers_.clear();
    hooks_.clear();
    names_.clear();
}
