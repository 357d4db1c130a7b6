// A whole file read into memory by its wide path.
#pragma once

#include <string>
#include <vector>

// The file's bytes (shared read, so that an editor may hold it open); false when it cannot be
// opened or read, or is larger than 2 GiB.
bool ReadWholeFile(const std::wstring& path, std::vector<char>* bytes);
