// Name matching with "*" (any run of characters) and "?" (at most one character), case-sensitive,
// over wide characters. The application matches control names against its notification table.
// The public header (directui.h) declares it too, for the application; this pair includes no
// Windows header, so that the host fuzz build (scripts/fuzz-host.sh) compiles it.
#pragma once

// 1 when text matches pattern, else 0; 0 when either is null.
int WildcardMatch(const wchar_t* pattern, const wchar_t* text);
