// The single-line edit on a real window: key sequences with modifiers, characters through the
// window's message hook, undo that redoes, the length limit, number and password modes, the real
// clipboard, drag selection with its timer, and the caret kept in view.
#include "controls_fixture.h"
#include "text_entry/du_edit.h"
#include "text_entry/du_edit_text.h"
#include "paint/du_surface.h"
#include "window/du_notify.h"
#include "keyboard_input.h"
#include "skin/skin_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// One keyboard step: a virtual key (WM_KEYDOWN) or a character (WM_CHAR), with modifiers held.
struct Step {
    UINT key;
    wchar_t ch;
    unsigned modifiers;
};
Step K(UINT key, unsigned modifiers = kNoModifier) { return Step{key, 0, modifiers}; }
Step C(wchar_t ch, unsigned modifiers = kNoModifier) { return Step{0, ch, modifiers}; }

// The real clipboard, read and written without the engine's helpers.
void PutClipboard(HWND owner, const std::wstring& text)
{
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(nullptr, block);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(::GlobalLock(block)));
    ::GlobalUnlock(block);
    if (!::SetClipboardData(CF_UNICODETEXT, block))
        ::GlobalFree(block);
    ::CloseClipboard();
}

std::wstring ReadClipboard()
{
    if (!::OpenClipboard(nullptr))
        return L"<closed>";
    std::wstring text;
    if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(block));
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    return text;
}

class EditTest : public ControlsTest {
protected:
    // A 200 x 24 edit at (10, 10), focused, holding `text` with the caret at its end; a second
    // edit below it stays unfocused.
    duEdit* AttachEdit(const std::string& attributes = "", const std::wstring& text = L"")
    {
        AttachBody("<edit name=\"edit\" style=\"part\" left=\"10\" top=\"10\" width=\"200\" height=\"24\" " + attributes +
                   "/><edit name=\"other\" left=\"10\" top=\"60\" width=\"200\" height=\"24\"/>");
        edit_ = Control<duEdit>(L"edit");
        SetFocusPlugin(host_, edit_);
        edit_->SetText(text.c_str());
        edit_->SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
        g_events.clear();
        return edit_;
    }
    void Press(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            if (step.key)
                SendKey(hwnd_, step.key, step.modifiers);
            else
                SendChar(hwnd_, step.ch, step.modifiers);
        }
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text)
            SendChar(hwnd_, ch);
    }
    size_t Changes() { return Notifications(DUM_EDITCHANGE).size(); }
    // Client x of the boundary before `index`.
    int ClientX(int index)
    {
        POINT pt = {};
        edit_->PosFromChar(index, &pt);
        return 10 + pt.x;
    }

    duEdit* edit_ = nullptr;
};

TEST_F(EditTest, KeySequencesMoveSelectAndDelete)
{
    struct Row {
        const wchar_t* text;
        int caret;
        std::vector<Step> steps;
        const wchar_t* after;
        int selStart;
        int selEnd;
    };
    const Row rows[] = {
        // Ctrl+Left from inside the second word: its start, then the first word's.
        {L"aaa bbb ccc", 5, {K(VK_LEFT, kCtrl)}, L"aaa bbb ccc", 4, 4},
        {L"aaa bbb ccc", 5, {K(VK_LEFT, kCtrl), K(VK_LEFT, kCtrl)}, L"aaa bbb ccc", 0, 0},
        // Ctrl+Right goes on from a word's start to the next one, and stays at the end.
        {L"aaa bbb ccc", 0, {K(VK_RIGHT, kCtrl), K(VK_RIGHT, kCtrl)}, L"aaa bbb ccc", 8, 8},
        {L"aaa bbb ccc", 8, {K(VK_RIGHT, kCtrl), K(VK_RIGHT, kCtrl)}, L"aaa bbb ccc", 11, 11},
        {L"aaa  bbb", 3, {K(VK_RIGHT, kCtrl)}, L"aaa  bbb", 5, 5},
        // Shift extends from the selection's start; a plain move collapses from the caret.
        {L"aaa bbb", 0, {K(VK_RIGHT, kShift | kCtrl)}, L"aaa bbb", 0, 4},
        {L"hello", 5, {K(VK_LEFT, kShift), K(VK_LEFT, kShift)}, L"hello", 5, 3},
        {L"hello", 3, {K(VK_HOME, kShift)}, L"hello", 3, 0},
        {L"hello", 3, {K(VK_END, kShift), K(VK_LEFT)}, L"hello", 4, 4},
        {L"hello", 2, {K(VK_HOME), K(VK_END)}, L"hello", 5, 5},
        {L"hello", 5, {K(VK_HOME), K(VK_END, kShift), C(L'x')}, L"x", 1, 1},
        // Delete: forward, Shift takes the previous character, Ctrl the rest; both do nothing.
        {L"hello", 1, {K(VK_DELETE)}, L"hllo", 1, 1},
        {L"hello", 3, {K(VK_DELETE, kShift)}, L"helo", 2, 2},
        {L"hello world", 5, {K(VK_DELETE, kCtrl)}, L"hello", 5, 5},
        {L"hello", 3, {K(VK_DELETE, kShift | kCtrl)}, L"hello", 3, 3},
        {L"hello", 5, {K(VK_DELETE)}, L"hello", 5, 5},
        // Backspace removes the previous character or the selection; not with Ctrl.
        {L"abc", 3, {C(8)}, L"ab", 2, 2},
        {L"abc", 0, {C(8)}, L"abc", 0, 0},
        {L"abc", 3, {K(VK_LEFT, kShift), K(VK_LEFT, kShift), C(8)}, L"a", 1, 1},
        {L"abc", 3, {C(8, kCtrl)}, L"abc", 3, 3},
        // Nothing while Alt is down; control characters and DEL are not typed.
        {L"abc", 3, {K(VK_LEFT, kAlt), K(VK_HOME, kAlt)}, L"abc", 3, 3},
        {L"abc", 3, {C(1), C(9), C(127), C(13)}, L"abc", 3, 3},
        // Typing replaces the selection.
        {L"abc", 3, {K(VK_LEFT, kShift), C(L'Z'), C(L'!')}, L"abZ!", 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "text '" << WideToUtf8(row.text) << "' caret " << row.caret
                                        << " steps " << row.steps.size() << " -> " << WideToUtf8(row.after));
        AttachEdit("", row.text);
        edit_->SetSel(row.caret, row.caret);
        Press(row.steps);
        EXPECT_STREQ(row.after, edit_->GetText());
        EXPECT_EQ(row.selStart, edit_->GetSelStart());
        EXPECT_EQ(row.selEnd, edit_->GetSelEnd());
    }
}

TEST_F(EditTest, WordRuleStopsAtSpacesOnly)
{
    struct Row {
        const wchar_t* text;
        int index;
        int left;
        int right;
    };
    const Row rows[] = {
        {L"one two", 0, 0, 4}, {L"one two", 4, 0, 7},     {L"one two", 5, 4, 7},  {L"one two", 7, 4, 7},
        {L"a.b,c d", 2, 0, 6}, {L"   lead", 0, 0, 3},     {L"   lead", 3, 0, 7}, {L"end   ", 6, 0, 6},
        {L"", 0, 0, 0},        {L"one two", 99, 4, 7},    {L"one two", -3, 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(row.text) << " at " << row.index);
        const int length = static_cast<int>(std::wstring(row.text).size());
        EXPECT_EQ(row.left, duWordLeft(row.text, length, row.index));
        EXPECT_EQ(row.right, duWordRight(row.text, length, row.index));
    }
}

TEST_F(EditTest, UndoTakesBackTheLastEditAndASecondUndoRedoesIt)
{
    AttachEdit();
    Type(L"ab");
    EXPECT_EQ(2u, Changes());
    Press({C(26)});  // Ctrl+Z
    EXPECT_STREQ(L"", edit_->GetText());
    EXPECT_EQ(4u, Changes());  // the replacement's and the undo's own
    Press({C(26)});
    EXPECT_STREQ(L"ab", edit_->GetText());
    EXPECT_EQ(0, edit_->GetSelStart());  // put back selected
    EXPECT_EQ(2, edit_->GetSelEnd());

    // Backspaces gather into one deletion; Alt+Backspace undoes it.
    AttachEdit("", L"hello");
    Press({C(8), C(8)});
    EXPECT_STREQ(L"hel", edit_->GetText());
    {
        HeldModifiers alt(kAlt);
        ::SendMessageW(hwnd_, WM_SYSKEYDOWN, VK_BACK, 1 | (1 << 29));
    }
    EXPECT_STREQ(L"hello", edit_->GetText());
    EXPECT_EQ(3, edit_->GetSelStart());
    EXPECT_EQ(5, edit_->GetSelEnd());

    // Forward deletes gather too; typing elsewhere starts a new record.
    AttachEdit("", L"abcdef");
    edit_->SetSel(1, 1);
    Press({K(VK_DELETE), K(VK_DELETE)});
    EXPECT_STREQ(L"adef", edit_->GetText());
    Press({C(26)});
    EXPECT_STREQ(L"abcdef", edit_->GetText());
    edit_->SetSel(6, 6);
    Type(L"g");
    Press({C(26)});
    EXPECT_STREQ(L"abcdef", edit_->GetText());

    // SetText leaves nothing to undo, and read-only edits do not undo.
    AttachEdit("", L"fresh");
    g_events.clear();
    Press({C(26)});
    EXPECT_STREQ(L"fresh", edit_->GetText());
    EXPECT_EQ(0u, Changes());
    AttachEdit("readonly=\"true\"", L"fixed");
    edit_->ReplaceSel(L"!", TRUE);  // the program may still change it
    Press({C(26)});
    EXPECT_STREQ(L"fixed!", edit_->GetText());
}

TEST_F(EditTest, LimitCutsTypedAndPastedTextAtTheLimit)
{
    const std::wstring full(DU_EDIT_DEFAULT_LIMIT, L'x');
    AttachEdit("", full);
    EXPECT_EQ(DU_EDIT_DEFAULT_LIMIT, edit_->GetLimitText());
    Type(L"y");
    EXPECT_EQ(full, edit_->GetText());
    EXPECT_EQ(1u, Changes());  // reported all the same

    struct LimitRow {
        int requested;
        int limit;
    };
    const LimitRow limits[] = {{0, 32766}, {-1, 32766}, {32765, 32765}, {32766, 32766}, {40000, 32766}, {100, 100}};
    for (const LimitRow& row : limits)
        EXPECT_EQ(row.limit, edit_->SetLimitText(row.requested)) << row.requested;

    struct PasteRow {
        int limit;
        const wchar_t* text;
        int selStart;
        int selEnd;
        const wchar_t* clipboard;
        const wchar_t* after;
    };
    const PasteRow pastes[] = {
        {10, L"12345678", 8, 8, L"abcdef", L"12345678ab"},
        {10, L"12345678", 4, 8, L"abcdefgh", L"1234abcdef"},
        {10, L"123456789", 9, 9, L"\xD83D\xDE00", L"123456789"},  // never half a pair
        {10, L"1234567890", 10, 10, L"z", L"1234567890"},
    };
    for (const PasteRow& row : pastes) {
        SCOPED_TRACE(WideToUtf8(row.after));
        AttachEdit("", row.text);
        edit_->SetLimitText(row.limit);
        edit_->SetSel(row.selStart, row.selEnd);
        PutClipboard(hwnd_, row.clipboard);
        Press({C(22)});  // Ctrl+V
        EXPECT_STREQ(row.after, edit_->GetText());
    }

    // SetText is not limited.
    AttachEdit();
    edit_->SetLimitText(3);
    edit_->SetText(L"longer than three");
    EXPECT_STREQ(L"longer than three", edit_->GetText());
}

TEST_F(EditTest, NumberModeFiltersTypedCharactersOnly)
{
    AttachEdit("number=\"true\"");
    Type(L"-1a2 x");
    EXPECT_STREQ(L"-12", edit_->GetText());
    Type(L"-");
    EXPECT_STREQ(L"-12-", edit_->GetText());
    PutClipboard(hwnd_, L"ab");
    Press({K(VK_INSERT, kShift)});
    EXPECT_STREQ(L"-12-ab", edit_->GetText());
}

TEST_F(EditTest, PasswordModeRefusesCtrlCButCtrlInsertCopiesTheText)
{
    AttachEdit("password=\"true\"", L"secret");
    EXPECT_EQ(L'*', edit_->GetPasswordChar());
    edit_->SetSel(0, 6);
    PutClipboard(hwnd_, L"before");
    Press({C(3), C(24)});  // Ctrl+C, Ctrl+X
    ::SendMessageW(hwnd_, WM_COPY, 0, 0);
    EXPECT_EQ(L"before", ReadClipboard());
    EXPECT_STREQ(L"secret", edit_->GetText());
    Press({K(VK_INSERT, kCtrl)});
    EXPECT_EQ(L"secret", ReadClipboard());

    // An empty clipboard clears the selection in password mode.
    PutClipboard(hwnd_, L"");
    Press({C(22)});
    EXPECT_STREQ(L"", edit_->GetText());
}

TEST_F(EditTest, ClipboardRoundTripThroughTheSystemClipboard)
{
    AttachEdit("", L"Grüße aus 日本");
    edit_->SetSel(6, 13);
    Press({C(3)});
    EXPECT_EQ(L"aus 日本", ReadClipboard());
    edit_->SetSel(0, 0);
    Press({C(22)});
    EXPECT_STREQ(L"aus 日本Grüße aus 日本", edit_->GetText());
    EXPECT_EQ(6, edit_->GetSelEnd());

    edit_->SetSel(0, 4);
    Press({C(24)});  // Ctrl+X
    EXPECT_EQ(L"aus ", ReadClipboard());
    EXPECT_STREQ(L"日本Grüße aus 日本", edit_->GetText());

    // The window's clipboard messages reach the focused edit only.
    edit_->SetSel(0, 2);
    ::SendMessageW(hwnd_, WM_CUT, 0, 0);
    EXPECT_EQ(L"日本", ReadClipboard());
    ::SendMessageW(hwnd_, WM_PASTE, 0, 0);
    ::SendMessageW(hwnd_, WM_PASTE, 0, 0);
    EXPECT_STREQ(L"日本日本Grüße aus 日本", edit_->GetText());
    edit_->SetSel(0, 4);
    ::SendMessageW(hwnd_, WM_CLEAR, 0, 0);
    EXPECT_STREQ(L"Grüße aus 日本", edit_->GetText());
    EXPECT_STREQ(L"", Control<duEdit>(L"other")->GetText());

    // Nothing selected: copy leaves the clipboard alone; read-only edits copy but do not change.
    PutClipboard(hwnd_, L"kept");
    edit_->SetSel(3, 3);
    Press({C(3)});
    EXPECT_EQ(L"kept", ReadClipboard());
    AttachEdit("readonly=\"true\"", L"fixed");
    edit_->SetSel(0, 5);
    Press({C(24), C(22), K(VK_DELETE), C(L'x')});
    EXPECT_STREQ(L"fixed", edit_->GetText());
    Press({C(3)});
    EXPECT_EQ(L"fixed", ReadClipboard());
}

TEST_F(EditTest, CharactersArriveThroughTheHookForTheFocusedEditOnly)
{
    AttachEdit();
    auto* other = Control<duEdit>(L"other");
    // Input method composition brackets the characters it produces.
    ::SendMessageW(hwnd_, WM_IME_STARTCOMPOSITION, 0, 0);
    ::SendMessageW(hwnd_, WM_CHAR, 0x65E5, 1);
    ::SendMessageW(hwnd_, WM_CHAR, 0x672C, 1);
    ::SendMessageW(hwnd_, WM_IME_ENDCOMPOSITION, 0, 0);
    // The Unicode character message: beyond the first plane as a pair, past the last plane never.
    ::SendMessageW(hwnd_, WM_UNICHAR, 0x1F600, 1);
    ::SendMessageW(hwnd_, WM_UNICHAR, 0x110000, 1);
    ::SendMessageW(hwnd_, WM_UNICHAR, L'e', 1);
    EXPECT_STREQ(L"日本\xD83D\xDE00" L"e", edit_->GetText());
    EXPECT_EQ(1, edit_->OnWndMessage(hwnd_, WM_UNICHAR, UNICODE_NOCHAR, 0));
    EXPECT_EQ(5, edit_->OnWndMessage(hwnd_, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_STREQ(L"", other->GetText());

    // Tab moves the focus to the next edit: characters follow it.
    SendKey(hwnd_, VK_TAB);
    ASSERT_EQ(other, host_->Input().Focus());
    Type(L"zz");
    EXPECT_STREQ(L"zz", other->GetText());
    EXPECT_STREQ(L"日本\xD83D\xDE00" L"e", edit_->GetText());
}

TEST_F(EditTest, DraggingSelectsAndTheTimerScrollsPastTheEdge)
{
    AttachEdit("", std::wstring(100, L'w'));
    ASSERT_EQ(0, edit_->GetXOffset());  // SetSel alone does not scroll
    const RECT text = edit_->GetTextRect();
    const int y = 10 + text.top + 2;
    Mouse(WM_MOUSEMOVE, ClientX(2), y);
    Mouse(WM_LBUTTONDOWN, ClientX(2), y, MK_LBUTTON);
    EXPECT_TRUE(edit_->IsDragging());
    EXPECT_TRUE(TimerRuns(edit_->GetTimerId()));
    EXPECT_EQ(edit_, GetCapturePlugin(edit_));
    EXPECT_EQ(2, edit_->GetSelStart());
    Mouse(WM_MOUSEMOVE, ClientX(5), y, MK_LBUTTON);
    EXPECT_EQ(2, edit_->GetSelStart());
    EXPECT_EQ(5, edit_->GetSelEnd());

    // Past the right edge: the end stops at the last visible boundary, each tick takes one more.
    Mouse(WM_MOUSEMOVE, 250, y, MK_LBUTTON);
    const int atEdge = edit_->GetSelEnd();
    EXPECT_GT(atEdge, 5);
    Tick(edit_->GetTimerId());
    Tick(edit_->GetTimerId());
    EXPECT_EQ(atEdge + 2, edit_->GetSelEnd());
    EXPECT_GT(edit_->GetXOffset(), 0);  // scrolled to keep the caret in view
    EXPECT_EQ(2, edit_->GetSelStart());

    Mouse(WM_LBUTTONUP, 250, y);
    EXPECT_FALSE(edit_->IsDragging());
    EXPECT_FALSE(TimerRuns(edit_->GetTimerId()));
    EXPECT_EQ(nullptr, GetCapturePlugin(edit_));
    const int end = edit_->GetSelEnd();
    Tick(edit_->GetTimerId());
    EXPECT_EQ(end, edit_->GetSelEnd());

    // A double click selects the word it touches with the spaces after it.
    AttachEdit("", L"one two  three");
    Mouse(WM_MOUSEMOVE, ClientX(5), y);
    Mouse(WM_LBUTTONDOWN, ClientX(5), y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, ClientX(5), y);
    Mouse(WM_LBUTTONDBLCLK, ClientX(5), y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, ClientX(5), y);
    EXPECT_EQ(4, edit_->GetSelStart());
    EXPECT_EQ(9, edit_->GetSelEnd());
}

TEST_F(EditTest, CaretStaysInViewWhenTheTextIsWiderThanTheField)
{
    AttachEdit("", std::wstring(120, L'm'));
    const RECT text = edit_->GetTextRect();
    const int third = (text.right - text.left) / 3;
    POINT caret = {};

    // End: the text's end meets the right edge.
    Press({K(VK_HOME), K(VK_END)});
    EXPECT_GT(edit_->GetXOffset(), 0);
    edit_->PosFromChar(120, &caret);
    EXPECT_LE(caret.x, text.right);
    EXPECT_GT(caret.x, text.right - third);

    // Stepping right from the start: the first scroll leaves the caret about two thirds across.
    Press({K(VK_HOME)});
    EXPECT_EQ(0, edit_->GetXOffset());
    while (edit_->GetXOffset() == 0 && edit_->GetSelEnd() < 120)
        Press({K(VK_RIGHT)});
    edit_->PosFromChar(edit_->GetSelEnd(), &caret);
    POINT before = {};
    edit_->PosFromChar(edit_->GetSelEnd() - 1, &before);
    const int charWidth = caret.x - before.x;
    EXPECT_LE(caret.x, text.right - third);
    EXPECT_GT(caret.x, text.right - third - 2 * charWidth);

    // Back to the left of the field: the caret comes back a third in, or the offset reaches 0.
    Press({K(VK_END)});
    for (int i = 0; i < 60; ++i)
        Press({K(VK_LEFT)});
    edit_->PosFromChar(edit_->GetSelEnd(), &caret);
    EXPECT_GE(caret.x, text.left);
    EXPECT_LE(caret.x, text.right);

    // The boundary under a point agrees with the boundary's own position.
    for (int index : {0, 1, 50, 119}) {
        edit_->SetSel(index, index);
        POINT at = {};
        edit_->PosFromChar(index, &at);
        if (at.x >= text.left && at.x <= text.right) {
            EXPECT_EQ(index, edit_->CharFromPos(at.x, 0)) << index;
        }
    }
}

TEST_F(EditTest, SelectionPackingAndClamping)
{
    AttachEdit("", L"hello");
    edit_->SetSel(4, 1);
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(1, 4)), edit_->GetSel());
    edit_->SetSel(-1, 0);  // collapses to the caret
    EXPECT_EQ(1, edit_->GetSelStart());
    EXPECT_EQ(1, edit_->GetSelEnd());
    edit_->SetSel(2, 99);
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(2, 5)), edit_->GetSel());
    edit_->SetSel(-5, 3);
    EXPECT_EQ(0, edit_->GetSelStart());

    // The mouse over the control gives it the over state, leaving gives back the normal one.
    SetFocusPlugin(host_, Control<duEdit>(L"other"));
    Mouse(WM_MOUSEMOVE, 50, 20);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), edit_->GetState() & DU_STATE_OVER);
    Mouse(WM_MOUSEMOVE, 280, 180);
    EXPECT_EQ(0u, edit_->GetState() & DU_STATE_OVER);
}

// A run copied into a 32-bit surface has the pixels of the run blended onto it, under a
// viewport offset and a clip that cuts it, for normal and selected runs, over a background of
// varying alpha. The blended picture is drawn in the advanced graphics mode (identity transform),
// where the run is always blended.
TEST(TextRunTest, CopiedRunEqualsTheBlendedRun)
{
    const struct {
        duTextRunKind kind;
        POINT viewport;
        RECT clip;  // logical; empty: none
    } cases[] = {
        {duTextRunKind::Normal, {0, 0}, {}},
        {duTextRunKind::Selected, {0, 0}, {}},
        {duTextRunKind::Normal, {7, 5}, {10, 3, 60, 14}},
        {duTextRunKind::Selected, {-4, 2}, {20, 0, 200, 9}},
    };
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    const wchar_t text[] = L"Wide glyphs, gaps & ink";
    for (const auto& c : cases) {
        duSurface copied(160, 24), blended(160, 24);
        for (duSurface* surface : {&copied, &blended}) {
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 160; ++x)
                    surface->at(x, y) = duPremultiply(40, 90, 200, static_cast<BYTE>((x * 3 + y * 11) % 256));
            }
        }
        ::SetGraphicsMode(blended.dc(), GM_ADVANCED);
        for (duSurface* surface : {&copied, &blended}) {
            ::SetViewportOrgEx(surface->dc(), c.viewport.x, c.viewport.y, nullptr);
            if (!::IsRectEmpty(&c.clip))
                ::IntersectClipRect(surface->dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
            EXPECT_GT(duDrawTextRun(surface->dc(), 3, 2, text, static_cast<int>(std::size(text)) - 1, font, 16, c.kind,
                                    RGB(20, 30, 40), RGB(51, 153, 255)),
                      0);
            ::GdiFlush();
        }
        int different = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 160; ++x)
                different += copied.at(x, y) != blended.at(x, y);
        }
        EXPECT_EQ(0, different) << "case " << (&c - cases);
    }
}

}  // namespace
