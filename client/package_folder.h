// Where a downloaded package lives on disk: the package-name rule for the file the client
// writes and starts, the fresh folder each download gets inside the Update folder, and the test
// that a path lies inside a folder.
#pragma once

#include <string>

// A name the client may write and start: 1 to 100 characters of ASCII letters, digits, '.', '-'
// and '_', not starting with '.' or '-', ending in .exe or .msi (any case), and no reserved
// device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, any case) before its first dot.
bool IsSafePackageName(const std::wstring& name);

// Creates a new, empty folder with a random name inside parent; empty when none can be made.
// A folder that already exists is never reused.
std::wstring MakeFreshFolder(const std::wstring& parent);

// Deletes the package, then its folder when that lies inside the Update folder and is left empty
// (a fresh folder holds nothing else).
void RemovePackage(const std::wstring& packagePath);

// The path, made absolute and with "." and ".." resolved, lies below folder (compared without
// regard to case). False for the folder itself and for device or \\?\ paths.
bool IsInsideFolder(const std::wstring& path, const std::wstring& folder);
