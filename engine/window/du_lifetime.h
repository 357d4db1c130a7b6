// Object lifetime inside the window procedure: the routing scope, during which removed controls
// and window hosts are only unlinked, and their deferred destruction when the outermost scope
// returns; the live guard that every method which notifies and then goes on opens.
//
// The three lifetimes: the window manager lives from LoadSkin* to ReleaseSkin (later while one of
// its script handlers runs); a window host from AttachSkinWindow to the window's WM_NCDESTROY;
// a control from its load to the destruction of its window or to DeletePlugin. The last two are
// freed here, at once or when the outermost routing scope returns.
#pragma once

#include <windows.h>

class duPlugin;
class duWindowHost;

// Removes a control from the live registry and destroys it, at once or, while routing or a
// notification is running, when the outermost one returns.
void duDestroyPlugin(duPlugin* plugin);

// Frees a host record at once, or when the outermost routing scope returns.
void duDestroyWindowHost(duWindowHost* host);

// Marks a stretch of code during which removed controls and window hosts are only unlinked, not
// freed: the window procedure and NotifyHost hold one. Nested scopes free at the outermost exit.
class duRoutingScope {
public:
    duRoutingScope();
    ~duRoutingScope();
    duRoutingScope(const duRoutingScope&) = delete;
    duRoutingScope& operator=(const duRoutingScope&) = delete;
};

// The rule for every method that notifies and then goes on: a notification may destroy its sender,
// its parent or the whole window. Such a method opens a duLiveGuard on its control before its first
// send. While the guard is open nothing removed is freed (it is a routing scope), so the method's
// own fields and the pointers it copied stay readable; after each send it asks Alive() and returns
// at once when the control is gone, and it checks every sibling, parent or item pointer it kept
// with IsValidPlugin before using it again (loops walk a copy taken before the first send).
class duLiveGuard {
public:
    explicit duLiveGuard(duPlugin* plugin) : plugin_(plugin) {}
    duLiveGuard(const duLiveGuard&) = delete;
    duLiveGuard& operator=(const duLiveGuard&) = delete;
    // The guarded control is still live (a handler did not delete it, its parent or its window).
    bool Alive() const;
    // NotifyHost from the guarded control, then Alive().
    bool Notify(UINT code, INT_PTR param1, INT_PTR param2, LRESULT* result = nullptr);

private:
    duRoutingScope scope_;
    duPlugin* plugin_;
};
