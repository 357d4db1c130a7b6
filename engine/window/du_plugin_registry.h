// duPluginRegistry: the set of controls that currently exist, so that engine routines can tell a
// live control pointer from a stale one before touching it.
#pragma once

#include "directui.h"

#include <cstddef>
#include <unordered_set>

class duPlugin;

// One per process between InitDirectUI and UninitDirectUI. Controls enter it when loaded and
// leave it when destroyed (the control base does both); nothing here owns a control.
class duPluginRegistry {
public:
    void Add(duPlugin* plugin);
    void Remove(duPlugin* plugin);
    bool Contains(duPlugin* plugin) const;
    void Clear() { plugins_.clear(); }
    size_t size() const { return plugins_.size(); }

    // The process's registry; null outside InitDirectUI .. UninitDirectUI.
    static duPluginRegistry* Instance();
    static void SetInstance(duPluginRegistry* registry);

private:
    // Hashed: every engine routine asks, many times per paint and scroll, and a list of thousands
    // of rows must not make each question a walk down a tree.
    std::unordered_set<duPlugin*> plugins_;
};

// IsValidPlugin, the test every engine routine makes, is declared in the public header.
