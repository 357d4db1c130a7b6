// The spin on a real window: its buttons step the value with the notifications in order, a press
// released away waits for the pointer to leave, typing changes the text only.
#include "controls_fixture.h"
#include "window/du_notify.h"
#include "text_entry/du_spin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

class SpinTest : public ControlsTest {
protected:
    // A 100 x 30 spin at (10, 10) whose buttons take the 20 px at its right (up 0-14, down 15-29),
    // beside its text.
    duSpin* AttachSpin(const std::string& attributes = "")
    {
        AttachBody("<spin name=\"spin\" left=\"10\" top=\"10\" width=\"100\" height=\"30\" rightborder=\"22\" spinleft=\"20\" "
                   "spinwidth=\"20\" upstyle=\"part\" downstyle=\"part\" " +
                   attributes + "/><testctl name=\"away\" left=\"200\" top=\"150\" width=\"40\" height=\"40\"/>");
        spin_ = Control<duSpin>(L"spin");
        g_events.clear();
        return spin_;
    }
    static constexpr int kButtonX = 10 + 90;
    static constexpr int kUpY = 10 + 5;
    static constexpr int kDownY = 10 + 25;

    duSpin* spin_ = nullptr;
};

TEST_F(SpinTest, ButtonClicksStepTheValueAndNotifyInOrder)
{
    AttachSpin();
    EXPECT_STREQ(L"0", spin_->GetText());
    EXPECT_TRUE(spin_->IsNumber());
    const RECT up = spin_->GetUpRect(), down = spin_->GetDownRect();
    const RECT wantUp = {80, 0, 100, 15}, wantDown = {80, 15, 100, 30};
    EXPECT_TRUE(::EqualRect(&wantUp, &up));
    EXPECT_TRUE(::EqualRect(&wantDown, &down));

    Click(kButtonX, kDownY);
    EXPECT_STREQ(L"-1", spin_->GetText());
    EXPECT_EQ(-1, spin_->GetValue());
    Strings order;
    for (const std::wstring& event : EventsWith(L"N3")) {
        if (event.rfind(L"N38 ", 0) == 0 || event.rfind(L"N35 ", 0) == 0)
            order.push_back(event);
    }
    EXPECT_EQ((Strings{L"N38 spin 0,0", L"N38 spin 0,0", L"N35 spin -1,0"}), order);

    Click(kButtonX, kUpY);
    Click(kButtonX, kUpY);
    EXPECT_STREQ(L"1", spin_->GetText());
    EXPECT_EQ((Strings{L"N35 spin -1,0", L"N35 spin 0,0", L"N35 spin 1,0"}), Notifications(DUM_SPINCHANGE));
    EXPECT_EQ(0, spin_->GetSelEnd());  // caret at the start
}

TEST_F(SpinTest, StepsStopAtTheEndsOfTheIntRangeAndExtremeSpinAttributesGiveOrderedRectangles)
{
    struct Case {
        int value;
        int y;
        const wchar_t* text;
    };
    for (const Case& c : {Case{2147483647, kUpY, L"2147483647"}, Case{-2147483647 - 1, kDownY, L"-2147483648"}}) {
        AttachSpin("value=\"" + std::to_string(c.value) + "\"");
        Click(kButtonX, c.y);
        EXPECT_EQ(c.value, spin_->GetValue());
        EXPECT_STREQ(c.text, spin_->GetText());
    }

    for (int extreme : {2147483647, -2147483647 - 1}) {
        AttachSpin("spinleft=\"" + std::to_string(extreme) + "\" spintop=\"" + std::to_string(extreme) +
                   "\" spinbottom=\"" + std::to_string(extreme) + "\"");
        for (const RECT& r : {spin_->GetUpRect(), spin_->GetDownRect()}) {
            // Widths computed from the edges must not overflow either.
            EXPECT_GE(static_cast<long long>(r.right) - r.left, 0) << extreme;
            EXPECT_LE(std::llabs(static_cast<long long>(r.left)), 0x3FFFFFFFLL) << extreme;
            EXPECT_LE(std::llabs(static_cast<long long>(r.top)), 0x3FFFFFFFLL) << extreme;
        }
    }
}

TEST_F(SpinTest, PressReleasedAwayWaitsForThePointerToLeave)
{
    AttachSpin();
    Mouse(WM_MOUSEMOVE, kButtonX, kUpY);
    Mouse(WM_LBUTTONDOWN, kButtonX, kUpY, MK_LBUTTON);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_PRESS), spin_->GetUpState());
    Mouse(WM_LBUTTONUP, kButtonX, kDownY);  // released over the other button
    EXPECT_EQ(static_cast<UINT>(DU_STATE_PRESS), spin_->GetUpState());
    EXPECT_EQ(0, spin_->GetValue());
    EXPECT_TRUE(Notifications(DUM_SPINCHANGE).empty());
    Mouse(WM_MOUSEMOVE, 220, 170);  // into the other control
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), spin_->GetUpState());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), spin_->GetDownState());
}

TEST_F(SpinTest, TypingChangesTheTextButNotTheValue)
{
    AttachSpin("value=\"7\"");
    EXPECT_STREQ(L"7", spin_->GetText());
    Click(20, 25);  // into the text: focus and caret
    spin_->SetSel(0, 1);
    for (wchar_t ch : std::wstring(L"4x2"))
        ::SendMessageW(hwnd_, WM_CHAR, ch, 1);
    EXPECT_STREQ(L"42", spin_->GetText());
    EXPECT_EQ(7, spin_->GetValue());
    Click(kButtonX, kUpY);
    EXPECT_STREQ(L"8", spin_->GetText());

    // A quick second click on a button steps again.
    Mouse(WM_LBUTTONDBLCLK, kButtonX, kUpY, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, kButtonX, kUpY);
    EXPECT_EQ(9, spin_->GetValue());
}

}  // namespace
