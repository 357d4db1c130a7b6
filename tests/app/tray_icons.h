// The notification area as the tests see it under Wine: the system tray shows each icon as a
// window of its own, with a tooltip window that carries the icon's tip.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Windows of the icons the system tray shows now.
std::vector<HWND> TrayIconWindows();
// The tray's icon windows in `now` that are not in `before`.
std::vector<HWND> NewTrayIcons(const std::vector<HWND>& before, const std::vector<HWND>& now);
// The tip of an icon window, read from the tray's tooltip; empty when none is found.
std::wstring TrayIconTip(HWND icon);
// True when the shell holds an icon added by `owner` with `id` (asked with a modification that
// changes nothing).
bool TrayIconRegistered(HWND owner, UINT id);
