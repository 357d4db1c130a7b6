// The per-user folders below the roaming application-data folder: the data folder "Quarrow" and
// its "Temp" and "Update" children. Paths carry no trailing backslash.
#pragma once

#include <string>

std::wstring GetDataFolder();
// The Update folder's path without creating it; empty when there is no data folder.
std::wstring UpdateFolderPath();
// These two also create the folder, with every missing parent.
std::wstring GetTempFolder();
std::wstring GetUpdateFolder();

// Creates a folder and every missing parent; true when the folder exists afterwards.
bool EnsureFolder(const std::wstring& path);
