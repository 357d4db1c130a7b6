// The records that carry one update through the client: the process's update job and the in/out
// record of one update check.
#pragma once

#include <string>

// Written only by the update check on the user-interface thread before any window or worker
// exists; read-only afterwards.
struct UpdateJob {
    std::wstring version;      // version_number of the answer, dotted text
    std::wstring packagePath;  // Update folder + "\" + file-name part of the URL
    std::wstring url;          // file_32 of the answer
    std::wstring note;         // version_explain of the answer
    int updateType = 1;        // 2 = silent update; anything else is interactive
};

struct UpdateInfo {
    // In: sent as the request parameters of the same names (the update application sends them empty).
    std::wstring osver;
    std::wstring osbit;
    std::wstring iever;
    std::wstring dispix;
    // Out: the answer fields of the same names.
    std::wstring version_number;
    std::wstring version_explain;
    int update_type = 0;
    std::wstring file_32;
};
