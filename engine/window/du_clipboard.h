// Unicode text on the system clipboard, for the text-entry controls.
#pragma once

#include <windows.h>

#include <string>

// Replaces the clipboard's content with the text (CF_UNICODETEXT); 1 on success, 0 when the
// clipboard cannot be opened or memory runs out.
int duSetClipboardText(HWND owner, const std::wstring& text);
// The clipboard's Unicode text (up to its first terminator); empty when there is none or the
// clipboard cannot be opened.
std::wstring duGetClipboardText(HWND owner);
