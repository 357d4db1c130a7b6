// Name matching with "*" (any run of characters) and "?" (at most one character), case-sensitive,
// over wide characters. The application matches control names against its notification table.
#pragma once

// 1 when text matches pattern, else 0; 0 when either is null.
int WildcardMatch(const wchar_t* pattern, const wchar_t* text);
