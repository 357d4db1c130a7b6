// Wildcard matching; see wildcard_match.h.
#include "core/wildcard_match.h"

#include <cwchar>
#include <vector>

// The pattern is run as a set of live positions over the text, so that patterns with many "*" and
// "?" cost pattern length times text length instead of backtracking.
int WildcardMatch(const wchar_t* pattern, const wchar_t* text)
{
    if (!pattern || !text)
        return 0;
    const size_t length = std::wcslen(pattern);
    std::vector<char> live(length + 1, 0), next(length + 1, 0);

    // A "*" or "?" may match no character: a live position there makes the one after it live too.
    auto close = [&](std::vector<char>& set) {
        for (size_t i = 0; i < length; ++i) {
            if (set[i] && (pattern[i] == L'*' || pattern[i] == L'?'))
                set[i + 1] = 1;
        }
    };

    live[0] = 1;
    close(live);
    for (; *text; ++text) {
        bool any = false;
        next.assign(length + 1, 0);
        for (size_t i = 0; i < length; ++i) {
            if (!live[i])
                continue;
            if (pattern[i] == L'*') {
                next[i] = 1;
            } else if (pattern[i] == L'?' || pattern[i] == *text) {
                next[i + 1] = 1;
            } else {
                continue;
            }
            any = true;
        }
        if (!any)
            return 0;
        close(next);
        live.swap(next);
    }
    return live[length] ? 1 : 0;
}
