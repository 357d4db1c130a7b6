// The command line of skinview: the skin, the mode (live preview, --png, --list, --check), the windows and
// the changes applied to them before they are shown or painted.
#pragma once

#include <string>
#include <vector>

// A change the application makes to its windows, applied in command-line order.
struct ControlChange {
    enum Kind { Show, Hide, Text } kind;
    std::wstring control;
    std::wstring text;  // Text only
};

struct SkinviewOptions {
    enum Mode { Live, Png, List, Check } mode = Live;
    std::wstring skin;                 // ZIP archive or folder holding config.xml
    std::vector<std::wstring> windows;  // --window, in order; empty: every template
    std::wstring png;                  // --png OUT
    int width = 0, height = 0;         // --size WxH in skin pixels; 0: the template's size
    int scale = 0;                     // --scale PERCENT (25 to 800); 0: the display's own
    std::vector<ControlChange> changes;
    std::wstring hover;  // --hover CONTROL
    std::wstring press;  // --press CONTROL
};

// Parses argv[1..]; on a usage error returns false with a one-line reason in *error.
bool ParseSkinviewOptions(const std::vector<std::wstring>& arguments, SkinviewOptions* options,
                          std::wstring* error);

extern const wchar_t kSkinviewUsage[];
