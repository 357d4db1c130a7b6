// The application object's life and the modeless dialog from the program's template 102.
#include "dialog.h"
#include "resource_ids.h"
#include "win_app.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the messages the dialog object sees, in order.
class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(IDD_UPDATE_DIALOG) {}
    std::vector<UINT> seen;
    bool initDialog = false;
    bool postNcDestroy = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCCREATE || message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY)
            seen.push_back(message);
        return CDialog::WindowProc(message, wParam, lParam);
    }
    BOOL OnInitDialog() override
    {
        seen.push_back(WM_INITDIALOG);
        initDialog = true;
        return TRUE;
    }
    void PostNcDestroy() override { postNcDestroy = true; }
};

class TestApp : public CWinApp {
public:
    enum class Mode { NoWindow, WindowClosedLater, Refuse };
    explicit TestApp(Mode mode) : mode_(mode) {}
    RecordingDialog dialog;
    bool exitCalled = false;

protected:
    bool InitInstance() override
    {
        if (mode_ == Mode::Refuse)
            return false;
        if (mode_ == Mode::WindowClosedLater) {
            if (!dialog.Create(nullptr))
                return false;
            SetMainWnd(&dialog);
            // Destroying the main window must end the loop.
            SetTimer(dialog.GetSafeHwnd(), 1, 50, &TestApp::DestroyOnTimer);
        }
        return true;
    }
    int ExitInstance() override
    {
        exitCalled = true;
        return CWinApp::ExitInstance() + 100;
    }

private:
    static void CALLBACK DestroyOnTimer(HWND hwnd, UINT, UINT_PTR id, DWORD)
    {
        KillTimer(hwnd, id);
        DestroyWindow(hwnd);
    }
    Mode mode_;
};

TEST(WinAppTest, RunModesEndThroughExitInstance)
{
    const struct {
        TestApp::Mode mode;
        int exitCode;
    } cases[] = {
        {TestApp::Mode::NoWindow, 100},           // the loop ends at once
        {TestApp::Mode::Refuse, 100},             // no loop at all
        {TestApp::Mode::WindowClosedLater, 100},  // the main window's end posts the quit message
    };
    for (const auto& c : cases) {
        TestApp app(c.mode);
        EXPECT_EQ(c.exitCode, app.RunApplication(GetModuleHandleW(nullptr)));
        EXPECT_TRUE(app.exitCalled);
        EXPECT_EQ(nullptr, app.GetMainWnd());
    }
}

TEST(DialogTest, ObjectSeesCreationInitialisationAndFinalMessage)
{
    TestApp app(TestApp::Mode::NoWindow);
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND hwnd = dialog.GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_POPUP);

    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
    const std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(expected, dialog.seen);
    EXPECT_TRUE(dialog.postNcDestroy);

    // A dialog that is not the main window posts no quit message.
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(DialogTest, MissingTemplateFails)
{
    class NoTemplate : public CDialog {
    public:
        NoTemplate() : CDialog(4711) {}
    } dialog;
    EXPECT_FALSE(dialog.Create(nullptr));
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
}

#pragma pack(push, 2)
// The icon group's directory as the resource compiler writes it (RT_GROUP_ICON).
struct GroupIconEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;  // the RT_ICON resource holding this image
};
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

// The icon's own directory lists exactly 16, 32 and 48 pixels in 32 bits, and each entry's image
// is a bitmap of that size (a missing size would otherwise be stretched from another).
TEST(ResourcesTest, IconHasTheThreeSizes)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDI_QUARROW), RT_GROUP_ICON);
    ASSERT_NE(nullptr, found);
    const auto* header = static_cast<const GroupIconHeader*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(nullptr, header);
    ASSERT_EQ(1, header->type);
    ASSERT_GE(SizeofResource(module, found), sizeof(GroupIconHeader) + header->count * sizeof(GroupIconEntry));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
    std::vector<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        const GroupIconEntry& entry = entries[i];
        SCOPED_TRACE(entry.width);
        sizes.push_back(entry.width);
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(32, entry.bitCount);
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
        ASSERT_NE(nullptr, image);
        ASSERT_EQ(entry.bytes, SizeofResource(module, image));
        const auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, image)));
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(entry.width, info->biWidth);
        EXPECT_EQ(2 * entry.height, info->biHeight);  // the colour rows, then the mask's
        EXPECT_EQ(32, info->biBitCount);
    }
    EXPECT_EQ((std::vector<int>{16, 32, 48}), sizes);
}

}  // namespace
