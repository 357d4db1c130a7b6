// What the engine offers the control library: the menu class's procedure supplied from outside,
// and Unicode text through the clipboard.
#include "window/du_clipboard.h"
#include "window/du_engine.h"
#include "window/du_menu_class.h"
#include "window/du_window_manager.h"
#include "skin_window_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the wParam of every WM_USER + 7 that reaches RecordingMenuProc, in arrival order.
std::vector<UINT> g_menuMessages;

LRESULT CALLBACK RecordingMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7)
        g_menuMessages.push_back(static_cast<UINT>(wParam));
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(LibraryHooks, MenuClassWindowsRunTheSuppliedProcedure)
{
    InitDirectUI();
    const std::vector<unsigned char> archive = BuildSkin(SkinXml("", "<duwindow name=\"w\" width=\"10\" height=\"10\"/>"));
    duWindowManager* manager = LoadSkinFromMemory(archive.data(), static_cast<int>(archive.size()));
    ASSERT_NE(nullptr, manager);
    g_menuMessages.clear();
    auto make = [] {
        return ::CreateWindowExW(0, L"dulibMenuClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    };
    HWND plain = make();
    ASSERT_NE(nullptr, plain);
    ::SendMessageW(plain, WM_USER + 7, 1, 0);  // no procedure supplied yet: the default one
    // Supplying a procedure returns the previous one, null here. Message 2 goes to a window made
    // before the call and still reaches the new procedure.
    EXPECT_EQ(nullptr, duSetMenuWindowProc(RecordingMenuProc));
    ::SendMessageW(plain, WM_USER + 7, 2, 0);
    HWND later = make();
    ::SendMessageW(later, WM_USER + 7, 3, 0);
    // Clearing with null returns the supplied procedure, and message 4 no longer reaches it, so
    // only 2 and 3 are recorded.
    EXPECT_EQ(RecordingMenuProc, duSetMenuWindowProc(nullptr));
    ::SendMessageW(later, WM_USER + 7, 4, 0);
    EXPECT_EQ((std::vector<UINT>{2, 3}), g_menuMessages);
    ::DestroyWindow(plain);
    ::DestroyWindow(later);
    ReleaseSkin(manager);
    UninitDirectUI();
}

TEST(LibraryHooks, ClipboardKeepsUnicodeTextWholeAndEmpty)
{
    HWND owner = CreateHostWindow();
    const std::wstring texts[] = {L"plain", L"\u6F9C\u7FBD line\r\nnext", L""};
    // Non-ASCII text with CRLF, and the empty string, must each set with result 1 and read back
    // identical.
    for (const std::wstring& text : texts) {
        ASSERT_EQ(1, duSetClipboardText(owner, text));
        EXPECT_EQ(text, duGetClipboardText(owner));
    }
    ::DestroyWindow(owner);
}

}  // namespace
