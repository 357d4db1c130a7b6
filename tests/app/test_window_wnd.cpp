// CWindowWnd: fresh classes and superclasses, showing, closing and the final message.
#include "window_wnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window object that records what reaches it. A non-null argument names a system class to
// superclass; a null one makes a fresh class.
class TestWnd : public CWindowWnd {
public:
    explicit TestWnd(const wchar_t* superclass = nullptr) : superclass_(superclass) {}
    // The class name differs by mode, so a superclass window and a fresh-class window never share
    // one registered class within the process.
    const wchar_t* GetWindowClassName() const override { return superclass_ ? L"QTestSuperWnd" : L"QTestWnd"; }
    const wchar_t* GetSuperClassName() const override { return superclass_; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Each close request's wParam is recorded so the test can see which CloseWnd value
        // arrived. The base handler then runs, and its default destroys the window.
        if (message == WM_CLOSE)
            closeResults.push_back(wParam);
        if (message == WM_NCCREATE)
            sawNcCreate = true;
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    // Keeps the handle passed with the final message, so a test can check that the end was
    // reported for the same window after it is gone.
    void OnFinalMessage(HWND hwnd) override { finalWindow = hwnd; }

    std::vector<WPARAM> closeResults;
    bool sawNcCreate = false;
    HWND finalWindow = nullptr;

private:
    const wchar_t* superclass_;
};

// Drains every message queued for this thread. Posted messages, such as the close request, only
// reach the object while something dispatches them.
void PumpPending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(WindowWndTest, FreshClassWindowLivesAndEnds)
{
    for (int round = 0; round < 2; ++round) {  // the second registration meets an existing class
        TestWnd wnd;
        HWND hwnd = wnd.CreateWnd(nullptr, L"", WS_POPUP, 0, 10, 10, 50, 40, nullptr);
        ASSERT_NE(nullptr, hwnd);
        EXPECT_EQ(hwnd, wnd.GetHWND());
        EXPECT_TRUE(wnd.sawNcCreate);
        // For a fresh class, the object pointer is kept in the window's user data.
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(&wnd), GetWindowLongPtrW(hwnd, GWLP_USERDATA));

        wnd.CloseWnd(7);
        PumpPending();  // WM_CLOSE reaches the object, whose default destroys the window
        EXPECT_EQ(std::vector<WPARAM>{7}, wnd.closeResults);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(hwnd, wnd.finalWindow);
        EXPECT_EQ(nullptr, wnd.GetHWND());
        wnd.CloseWnd(8);  // no window: nothing is posted
        wnd.ShowWnd(true, true);
        EXPECT_EQ(1u, wnd.closeResults.size());
    }
}

// Showing with the focus activates the window; showing without it leaves the active window as it
// was (the pop-up must not take the focus from the user's work).
TEST(WindowWndTest, ShowWndModes)
{
    TestWnd work;
    HWND other = work.CreateWnd(nullptr, L"", WS_POPUP, 0, 100, 10, 50, 40, nullptr);
    ASSERT_NE(nullptr, other);
    TestWnd wnd;
    HWND hwnd = wnd.CreateWnd(nullptr, L"", WS_POPUP, 0, 10, 10, 50, 40, nullptr);
    ASSERT_NE(nullptr, hwnd);
    const struct {
        bool show, focus, visible, active;
    } cases[] = {
        {true, false, true, false},
        {true, true, true, true},
        {false, true, false, false},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.show << ", focus " << c.focus);
        // Each case starts from the same state: the tested window hidden and the other window
        // shown and active. The result then depends on ShowWnd alone.
        ShowWindow(hwnd, SW_HIDE);
        ShowWindow(other, SW_SHOWNORMAL);
        SetForegroundWindow(other);
        PumpPending();
        // If the other window cannot be made active, the case would prove nothing, so the test
        // stops here.
        ASSERT_EQ(other, GetActiveWindow());
        wnd.ShowWnd(c.show, c.focus);
        PumpPending();
        EXPECT_EQ(c.visible, IsWindowVisible(hwnd) != FALSE);
        EXPECT_EQ(c.active ? hwnd : other, GetActiveWindow());
    }
    DestroyWindow(hwnd);
    EXPECT_EQ(hwnd, wnd.finalWindow);
    DestroyWindow(other);
}

TEST(WindowWndTest, SuperclassKeepsTheObjectInAProperty)
{
    TestWnd wnd(L"BUTTON");
    HWND hwnd = wnd.CreateWnd(nullptr, L"label", WS_POPUP, 0, 0, 0, 60, 20, nullptr);
    ASSERT_NE(nullptr, hwnd);
    // A superclass window keeps its object under this property, not in user data.
    EXPECT_EQ(&wnd, GetPropW(hwnd, L"WndX"));
    wchar_t text[16] = {};
    GetWindowTextW(hwnd, text, 16);
    EXPECT_STREQ(L"label", text);  // the button's own procedure handled creation
    DestroyWindow(hwnd);
    EXPECT_EQ(hwnd, wnd.finalWindow);
    EXPECT_EQ(nullptr, wnd.GetHWND());

    // A superclass that is registered nowhere makes creation fail without a window.
    TestWnd unknown(L"NoSuchClassAnywhere");
    EXPECT_EQ(nullptr, unknown.CreateWnd(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10, nullptr));
}

}  // namespace
