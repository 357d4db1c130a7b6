// Control services of the input routing: timers, mouse capture, message hooks, focus, tooltips,
// showing and hiding, deleting and cloning controls. Every routine checks its control with
// IsValidPlugin and finds the window host through the control's window; 0 / null when either
// fails.
#pragma once

#include <windows.h>

class duPlugin;
class duWindowHost;

// Show or hide with every side effect: hosted windows, the parent's OnChildShow, DUM_SHOWCONTROL,
// and the host's focus, hot and capture controls when they stop being visible. Does not repaint.
void ShowPlugin(duPlugin* plugin, BOOL show);

// 0 when the id is already registered in the window; else a system timer of that id on the host
// window, owned by the control, and 1.
int SetPluginTimer(duPlugin* plugin, UINT id, UINT elapse);
// 1 when the id was registered in the window (the timer is stopped and forgotten), else 0.
int KillPluginTimer(duPlugin* plugin, UINT id);

// Takes the system capture for the host window; the previous capture control gets
// OnCaptureChanged(plugin). Returns the previous capture control.
duPlugin* SetPluginCapture(duPlugin* plugin);
// Releases the system capture; the control gets OnCaptureChanged(null). 1.
int ReleasePluginCapture(duPlugin* plugin);
duPlugin* GetCapturePlugin(duPlugin* plugin);

// The message-hook set: its controls see every window message (OnWndMessage). Register gives 0
// when the control is already in it; Unregister gives the number removed.
int RegisterMessageHook(duPlugin* plugin);
int UnregisterMessageHook(duPlugin* plugin);

// Unlinks and destroys the control's subtree; the root of a window is never deleted.
void DeletePlugin(duPlugin* plugin);
// A copy of the template built from the template's own skin element under newParent (as its
// first child), every name suffixed with the index in decimal; null when the template has no skin
// element or the copy does not load.
duPlugin* ClonePlugin(duPlugin* templ, duPlugin* newParent, duWindowHost* host, int index);

// Moves the keyboard focus between controls (kill-focus and set-focus notifications and repaints).
void SetFocusPlugin(duWindowHost* host, duPlugin* plugin);

// The window's tooltip near the cursor; nothing for an empty text.
void ShowTooltip(duWindowHost* host, LPCWSTR text);
void HideTooltip(duWindowHost* host);
