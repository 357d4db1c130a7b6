// The multi-line edit on real windows: kinds of line end, wrapping positions, the incremental
// rebuild against a full one, keys with modifiers, Enter's message, the length limit, the real
// clipboard, bars, mouse selection, painting of the selection and the collapsed text area.
#include "controls_fixture.h"
#include "window/du_clipboard.h"
#include "text_entry/du_ml_edit.h"
#include "scrolling/du_scroll.h"
#include "window/du_window_host.h"
#include "keyboard_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineShape {
    int length;
    int netLength;
    int ending;
};

bool operator==(const LineShape& a, const LineShape& b)
{
    return a.length == b.length && a.netLength == b.netLength && a.ending == b.ending;
}

std::ostream& operator<<(std::ostream& out, const LineShape& line)
{
    return out << "{" << line.length << "," << line.netLength << "," << line.ending << "}";
}

using Shapes = std::vector<LineShape>;

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c == L'\r' ? std::string("\\r") : c == L'\n' ? std::string("\\n") : std::string(1, static_cast<char>(c));
    return out;
}

// Records the messages the edit sends to its host window's owner.
std::vector<UINT> g_ownerMessages;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        g_ownerMessages.push_back(static_cast<UINT>(wParam + lParam));
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

class MLEditTest : public ControlsTest {
protected:
    void TearDown() override
    {
        if (owner_)
            ::DestroyWindow(owner_);
        ControlsTest::TearDown();
    }
    // An edit at (0, 0) with both bars as its children; the horizontal one visible switches
    // wrapping off. `bars` replaces the two bar elements.
    duMLEdit* AttachEdit(int width, int height, bool horizontal = false, const char* bars = nullptr)
    {
        const std::string size = "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
        const std::string barXml =
            bars ? bars
                 : std::string("<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
                               "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" "
                               "horzanchor=\"2\" visible=\"") +
                       (horizontal ? "true" : "false") + "\"/>";
        AttachBody("<mledit name=\"edit\" left=\"0\" top=\"0\" " + size +
                   " vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">" + barXml +
                   "</mledit><testctl name=\"other\" left=\"260\" top=\"160\" width=\"30\" height=\"30\"/>");
        edit_ = Control<duMLEdit>(L"edit");
        return edit_;
    }
    void Focus() { SetFocusPlugin(host_, edit_); }
    Shapes Lines()
    {
        Shapes shapes;
        for (const duMLEditLine& line : edit_->GetLines())
            shapes.push_back(LineShape{line.length, line.netLength, line.ending});
        return shapes;
    }
    void Select(int start, int end) { edit_->SetSel(start, end, FALSE); }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            SendChar(hwnd_, c);
    }
    std::wstring Text() { return edit_->GetText(); }
    duScroll* Bar(const wchar_t* name) { return Control<duScroll>(name); }
    // The width of a text in the edit's font.
    int Width(const wchar_t* text)
    {
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ previous = ::SelectObject(dc, edit_->GetFontHandle());
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        ::SelectObject(dc, previous);
        ::ReleaseDC(nullptr, dc);
        return size.cx;
    }
    HWND OwnHostWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuarrowMLEditOwner";
        ::RegisterClassW(&wc);
        owner_ = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ::SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
        return owner_;
    }

    duMLEdit* edit_ = nullptr;
    HWND owner_ = nullptr;
};

TEST_F(MLEditTest, LineEndsOfEveryKind)
{
    const struct {
        const wchar_t* text;
        Shapes lines;
    } cases[] = {
        {L"", {{0, 0, 0}}},
        {L"a\r\n", {{3, 1, 2}, {0, 0, 0}}},
        {L"a\n", {{2, 1, 4}, {0, 0, 0}}},
        {L"a\rb", {{3, 3, 0}}},
        {L"ab\r", {{3, 3, 0}}},
        {L"a\r\r\nb", {{4, 1, 3}, {1, 1, 0}}},
        {L"\r\r\n", {{3, 0, 3}, {0, 0, 0}}},
        {L"\r\n\n\r\r\r\nxy", {{2, 0, 2}, {1, 0, 4}, {4, 1, 3}, {2, 2, 0}}},
    };
    AttachEdit(200, 120, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        edit_->SetText(c.text);
        EXPECT_EQ(c.lines, Lines());
        EXPECT_EQ(static_cast<int>(c.lines.size()), Bar(L"vbar")->GetMaxPos());
        EXPECT_EQ(static_cast<int>(wcslen(c.text)), edit_->GetSelEnd());  // the caret ends after the text
    }
    // An empty edit has one line and gives the vertical bar maxpos 1 from creation on.
    AttachEdit(200, 120, true);
    EXPECT_EQ((Shapes{{0, 0, 0}}), Lines());
    EXPECT_EQ(1, Bar(L"vbar")->GetMaxPos());
}

TEST_F(MLEditTest, WrapsAfterTheLastWholeWordThatFitsOrBetweenCharactersOfALongWord)
{
    AttachEdit(200, 120);
    const int x = Width(L"x");
    const int space = Width(L" ");
    ASSERT_EQ(10 * x, Width(L"xxxxxxxxxx"));  // the cases count on additive widths
    ASSERT_LT(space, x);
    // A text area where ten x fit and eleven do not.
    AttachEdit(10 * x + x / 2 + 17, 120);
    ASSERT_EQ(10 * x + x / 2, edit_->GetTextRect().right - edit_->GetTextRect().left);
    ASSERT_TRUE(edit_->IsWordWrap());
    const struct {
        const wchar_t* text;
        Shapes lines;
    } cases[] = {
        {L"xxxx xxxx xxxx", {{10, 10, 1}, {4, 4, 0}}},                        // the trailing space stays on the line
        {L"xxxxx     xxxxx", {{10, 10, 1}, {5, 5, 0}}},                       // all five spaces
        {L"xxxxxxxxxxxxxxxxxxxxxxxxx", {{10, 10, 1}, {10, 10, 1}, {5, 5, 0}}},  // one word, broken by characters
        {L"xxxxxxxxxxxx xx", {{10, 10, 1}, {5, 5, 0}}},
        {L"xx\r\nxxxxxxxxxxxxx", {{4, 2, 2}, {10, 10, 1}, {3, 3, 0}}},
        {L"xxxxxxxxxx", {{10, 10, 0}}},                                        // exactly full: no wrap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        edit_->SetText(c.text);
        EXPECT_EQ(c.lines, Lines());
    }
    // Edits re-wrap: a word shortened moves up to the line above, one lengthened moves down.
    edit_->SetText(L"xxxx xxxxxxx");
    ASSERT_EQ((Shapes{{5, 5, 1}, {7, 7, 0}}), Lines());
    Select(9, 12);
    edit_->ReplaceSel(L"", 0, true);
    EXPECT_EQ((Shapes{{9, 9, 0}}), Lines());
    Select(2, 2);
    edit_->ReplaceSel(L"xxx", 3, true);
    EXPECT_EQ((Shapes{{8, 8, 1}, {4, 4, 0}}), Lines());
    // Ctrl+Left at the start of a wrapped line goes on into the line above instead of staying.
    Focus();
    Select(8, 8);
    SendKey(hwnd_, VK_LEFT, kCtrl);
    EXPECT_EQ(0, edit_->GetSelEnd());

    // With the horizontal bar visible no line wraps; the bar's range is the widest line.
    AttachEdit(10 * x + x / 2 + 17, 120, true);
    EXPECT_FALSE(edit_->IsWordWrap());
    edit_->SetText(L"xx\r\nxxxxxxxxxxxxxxxxxxxxxxxxx\r\nxxx");
    EXPECT_EQ((Shapes{{4, 2, 2}, {27, 25, 2}, {3, 3, 0}}), Lines());
    EXPECT_EQ(25 * x, Bar(L"hbar")->GetMaxPos());
    EXPECT_EQ(25 * x, edit_->GetTextWidth());
    // Lines wider than 65,535 pixels keep their whole width.
    edit_->SetText(std::wstring(15000, L'x').c_str());
    ASSERT_GT(15000 * x, 65535);
    EXPECT_EQ(15000 * x, edit_->GetTextWidth());
    EXPECT_EQ(15000 * x - (edit_->GetTextRect().right - edit_->GetTextRect().left), edit_->GetXOffset());
}

TEST_F(MLEditTest, IncrementalRebuildGivesTheLinesOfAFullRebuild)
{
    const std::wstring base =
        L"The quick brown fox jumps over the lazy dog and keeps running far away\r\n"
        L"short\r\n\nline with a lone feed\r\r\nsupercalifragilisticexpialidocious_and_then_some_more_letters end\r\n"
        L"tail words that wrap around the edge of the text area once or twice";
    const struct {
        const char* what;
        int start;
        int end;
        const wchar_t* insert;
    } edits[] = {
        {"letters into a word on a wrapped line", 12, 12, L"XXXXXXXXXX"},
        {"a space joining two words", 9, 10, L""},
        {"a line break in a paragraph", 30, 30, L"\r\n"},
        {"a line end removed", 70, 72, L""},
        {"a range across lines replaced", 40, 110, L"mid"},
        {"a long word shortened so that it fits above", 110, 140, L"x"},
        {"a word at the start", 0, 0, L"Start "},
        {"a carriage return before a lone feed", 79, 79, L"\r"},
        {"a carriage return doubling a line end", 77, 77, L"\r"},
        {"a word of the wrapped tail shortened", 190, 200, L""},
        {"a word of the wrapped tail lengthened", 215, 215, L"WWWWWWWWWWWWWWWWWWWW"},
        {"text at the end", -1, -1, L" and more words at the very end of it"},
        {"everything", 0, -1, L""},
    };
    AttachEdit(160, 150);
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        edit_->SetText(base.c_str());
        const int length = static_cast<int>(base.size());
        Select(e.start < 0 ? length : e.start, e.end < 0 ? length : e.end);
        edit_->ReplaceSel(e.insert, static_cast<int>(wcslen(e.insert)), false);
        const std::vector<duMLEditLine> incremental = edit_->GetLines();
        edit_->RebuildAllLines();
        const std::vector<duMLEditLine>& full = edit_->GetLines();
        ASSERT_EQ(full.size(), incremental.size());
        for (size_t i = 0; i < full.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(full[i].index, incremental[i].index);
            EXPECT_EQ(full[i].length, incremental[i].length);
            EXPECT_EQ(full[i].netLength, incremental[i].netLength);
            EXPECT_EQ(full[i].ending, incremental[i].ending);
            EXPECT_EQ(full[i].width, incremental[i].width);
        }
    }
}

TEST_F(MLEditTest, KeysMoveTheCaretAndExtendTheSelection)
{
    const struct {
        const wchar_t* text;
        int start, end;
        UINT key;
        unsigned modifiers;
        int expectedStart, expectedEnd;
    } cases[] = {
        {L"ab\r\r\ncd", 5, 5, VK_LEFT, kNoModifier, 2, 2},         // "\r\r\n" is one step
        {L"ab\r\ncd", 2, 2, VK_RIGHT, kNoModifier, 4, 4},          // so is "\r\n"
        {L"a\rb", 1, 1, VK_RIGHT, kNoModifier, 2, 2},              // a lone "\r" is a character
        {L"ab\ncd", 3, 3, VK_LEFT, kShift, 3, 2},
        {L"abc\r\ndef", 6, 6, VK_HOME, kNoModifier, 5, 5},
        {L"abc\r\ndef", 6, 6, VK_HOME, kShift, 6, 5},
        {L"abc\r\ndef", 1, 1, VK_END, kShift, 1, 3},
        {L"abc\r\ndef", 6, 6, VK_HOME, kCtrl | kShift, 0, 0},
        {L"abc\r\ndef", 1, 2, VK_END, kCtrl | kShift, 8, 8},    // collapsed at the end, Shift ignored
        {L"one two three", 6, 6, VK_LEFT, kCtrl, 4, 4},          // the start of the word
        {L"one two three", 4, 4, VK_LEFT, kCtrl, 0, 0},          // the start of the word before
        {L"ab\r\ncd", 4, 4, VK_LEFT, kCtrl, 2, 2},               // a line's start: the line above's end
        {L"one two three", 0, 0, VK_RIGHT, kCtrl, 4, 4},
        {L"one two three", 4, 4, VK_RIGHT, kCtrl, 8, 8},         // on from a word's start
        {L"ab\r\ncd", 2, 2, VK_RIGHT, kCtrl, 4, 4},              // a line's end: the next line's start
        {L"ab cd\r\nef", 3, 3, VK_RIGHT, kCtrl | kShift, 3, 5},  // stops at the line's end
        {L"abc\r\ndef\r\nghi", 2, 2, VK_DOWN, kNoModifier, 7, 7},
        {L"abc\r\ndef\r\nghi", 7, 7, VK_UP, kShift, 7, 2},
        {L"abc\r\ndef", 1, 1, VK_UP, kNoModifier, 1, 1},           // the first line stays
        {L"abc\r\nd", 2, 2, VK_DOWN, kNoModifier, 6, 6},          // a shorter line: its end
        {L"abc", 1, 1, VK_LEFT, kAlt, 1, 1},                      // nothing while Alt is held
    };
    AttachEdit(200, 120);
    Focus();
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + " " + std::to_string(c.start) + " key " + std::to_string(c.key) + " mod " +
                     std::to_string(c.modifiers));
        edit_->SetText(c.text);
        Select(c.start, c.end);
        SendKey(hwnd_, c.key, c.modifiers);
        EXPECT_EQ(c.expectedStart, edit_->GetSelStart());
        EXPECT_EQ(c.expectedEnd, edit_->GetSelEnd());
    }
}

TEST_F(MLEditTest, DeletingKeysAndCharacters)
{
    const struct {
        const wchar_t* text;
        int start, end;
        bool character;  // a WM_CHAR rather than a key
        UINT code;
        unsigned modifiers;
        const wchar_t* expected;
        int caret;
    } cases[] = {
        {L"ab\r\ncd", 4, 4, true, 8, kNoModifier, L"abcd", 2},        // Backspace takes the whole line end
        {L"ab\r\ncd", 4, 4, true, 8, kCtrl, L"ab\r\ncd", 4},          // not with Ctrl
        {L"ab\r\ncd", 2, 2, false, VK_DELETE, kNoModifier, L"abcd", 2},
        {L"abcd\r\nef", 1, 1, false, VK_DELETE, kCtrl, L"a\r\nef", 1},  // to the line's end
        {L"abcd", 2, 2, false, VK_DELETE, kShift, L"acd", 1},          // one back
        {L"abcd", 1, 3, false, VK_DELETE, kNoModifier, L"ad", 1},
        {L"abcd", 1, 3, false, VK_DELETE, kShift | kCtrl, L"abcd", 3},
        {L"ab", 1, 1, true, 13, kNoModifier, L"a\r\nb", 3},
        {L"ab", 1, 1, true, 10, kCtrl, L"a\r\nb", 3},
        {L"ab", 1, 1, true, 9, kNoModifier, L"a\tb", 2},
        {L"ab", 0, 2, true, L'x', kNoModifier, L"x", 1},
        {L"ab", 1, 1, true, 27, kNoModifier, L"ab", 1},               // other control characters do nothing
        {L"ab", 1, 1, true, 127, kNoModifier, L"ab", 1},
    };
    AttachEdit(200, 120);
    Focus();
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + " code " + std::to_string(c.code) + " mod " + std::to_string(c.modifiers));
        edit_->SetText(c.text);
        Select(c.start, c.end);
        if (c.character)
            SendChar(hwnd_, static_cast<wchar_t>(c.code), c.modifiers);
        else
            SendKey(hwnd_, c.code, c.modifiers);
        EXPECT_EQ(std::wstring(c.expected), Text());
        EXPECT_EQ(c.caret, edit_->GetSelEnd());
    }
    // The host caret follows what is typed, onto the next line after a line break.
    edit_->SetText(L"");
    Type(L"ab\rc");
    const POINT caret = edit_->PosFromChar(edit_->GetSelEnd(), false);
    EXPECT_EQ(caret.x, host_->Caret().X());
    EXPECT_EQ(caret.y, host_->Caret().Y());
    EXPECT_EQ(edit_->GetTextRect().top + edit_->GetLineHeight(), host_->Caret().Y());
    // Characters reach only the focused edit.
    edit_->SetText(L"ab");
    SetFocusPlugin(host_, Find(hwnd_, L"other"));
    SendChar(hwnd_, L'x');
    EXPECT_EQ(L"ab", Text());
}

TEST_F(MLEditTest, AnEditAndItsCaretReachTheScreenInOneUpdate)
{
    AttachEdit(200, 120);
    Focus();
    edit_->SetText(L"abc def");
    const struct {
        bool character;  // a WM_CHAR rather than a key
        UINT code;
        unsigned modifiers;
    } steps[] = {
        {true, L'x', kNoModifier},         // rows repainted: the caret comes with them
        {true, 8, kNoModifier},            // Backspace
        {false, VK_LEFT, kNoModifier},     // nothing repainted: the caret alone
        {false, VK_HOME, kShift},          // a selection drawn
        {false, VK_END, kNoModifier},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.code));
        const uint64_t before = host_->GetScreenUpdateCount();
        if (step.character)
            SendChar(hwnd_, static_cast<wchar_t>(step.code), step.modifiers);
        else
            SendKey(hwnd_, step.code, step.modifiers);
        EXPECT_EQ(before + 1, host_->GetScreenUpdateCount());
        EXPECT_TRUE(host_->Caret().IsDrawn());  // at once, at its new place
        EXPECT_FALSE(host_->Caret().IsPending());
        EXPECT_EQ(edit_->PosFromChar(edit_->GetSelEnd(), false).x, host_->Caret().X());
    }
    // It blinks on from there: the next step hides it, in one update of its own.
    const uint64_t before = host_->GetScreenUpdateCount();
    duCaretBlink(host_);
    EXPECT_FALSE(host_->Caret().IsDrawn());
    EXPECT_EQ(before + 1, host_->GetScreenUpdateCount());
}

TEST_F(MLEditTest, CtrlDeleteAtAWrappedLinesEndKeepsTheNextDisplayLine)
{
    AttachEdit(120, 120);
    Focus();
    const std::wstring text = L"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
    edit_->SetText(text.c_str());
    ASSERT_GE(edit_->GetLineCount(), 3);
    ASSERT_EQ(DU_MLEDIT_END_WRAP, edit_->GetLines()[0].ending);
    SendKey(hwnd_, VK_HOME, kCtrl);
    SendKey(hwnd_, VK_END);  // the caret shown at the first display line's end
    SendKey(hwnd_, VK_DELETE, kCtrl);
    EXPECT_EQ(text, Text());
}

TEST_F(MLEditTest, BarPositionsOutsideTheTextKeepTheViewOnIt)
{
    AttachEdit(200, 100);
    std::wstring text;
    for (int i = 0; i < 20; ++i)
        text += L"line " + std::to_wstring(i) + L"\r\n";
    edit_->SetText(text.c_str());
    const int lastFirst = edit_->GetLineCount() - edit_->GetVisibleLineCount();
    const struct {
        bool vert;
        int position;
        int expected;
    } cases[] = {{true, -5, 0}, {true, -2147483647 - 1, 0}, {true, 1000, lastFirst},
                 {false, -40, 0}, {false, 2147483647, edit_->GetTextWidth()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position));
        edit_->OnVScroll(DU_SCROLL_THUMB, 3);
        edit_->OnHScroll(DU_SCROLL_THUMB, 1);
        if (c.vert)
            edit_->OnVScroll(DU_SCROLL_THUMB, c.position);
        else
            edit_->OnHScroll(DU_SCROLL_THUMB, c.position);
        EXPECT_EQ(c.expected, c.vert ? edit_->GetFirstVisibleLine() : edit_->GetXOffset());
        EXPECT_EQ(1, Redraw(edit_, TRUE));  // paints the lines it shows
    }
}

TEST_F(MLEditTest, EnterInsertsALineBreakAndTellsTheHostWindowsOwner)
{
    AttachEdit(200, 120);
    Focus();
    // Unowned: the key sends nothing anywhere, the character still breaks the line.
    SendKey(hwnd_, VK_RETURN);
    SendChar(hwnd_, L'\r');
    EXPECT_EQ(L"\r\n", Text());

    OwnHostWindow();
    g_ownerMessages.clear();
    edit_->SetText(L"ab");
    Select(1, 1);
    SendKey(hwnd_, VK_RETURN);
    EXPECT_EQ(std::vector<UINT>{0u}, g_ownerMessages);  // WM_USER with wParam 0 and lParam 0
    EXPECT_EQ(L"ab", Text());                          // the key alone inserts nothing
    SendChar(hwnd_, L'\r');
    EXPECT_EQ(L"a\r\nb", Text());
    EXPECT_EQ(2, edit_->GetLineCount());
    EXPECT_EQ(1u, g_ownerMessages.size());
}

TEST_F(MLEditTest, TabIsTypedAndCtrlTabMovesTheFocusOn)
{
    AttachBody("<mledit name=\"edit\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" vertscrollbar=\"vbar\" "
               "horzscrollbar=\"hbar\"><scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" "
               "vertanchor=\"2\"/><scrollbar name=\"hbar\" vert=\"false\" visible=\"false\"/></mledit>"
               "<listbox name=\"next\" left=\"210\" top=\"0\" width=\"50\" height=\"50\"/>");
    edit_ = Control<duMLEdit>(L"edit");
    Focus();
    SendKey(hwnd_, VK_TAB);
    SendChar(hwnd_, L'\t');
    EXPECT_EQ(L"\t", Text());
    EXPECT_EQ(edit_, host_->Input().Focus());
    SendKey(hwnd_, VK_TAB, kCtrl);
    EXPECT_EQ(Find(hwnd_, L"next"), host_->Input().Focus());
    EXPECT_FALSE(edit_->HasFocus());
}

TEST_F(MLEditTest, TheLimitCutsTypingAndPastingButNotSetText)
{
    AttachEdit(200, 120);
    Focus();
    const std::wstring full(DU_MLEDIT_TEXT_LIMIT, L'a');
    edit_->SetText(full.c_str());
    Type(L"b");
    SendChar(hwnd_, L'\r');
    EXPECT_EQ(full, Text());

    // SetText stores a longer text whole.
    const std::wstring longer = full + L"cc";
    edit_->SetText(longer.c_str());
    EXPECT_EQ(longer, Text());

    // Pasted text is cut at the limit; with a selection the selected characters make room.
    edit_->SetText(std::wstring(DU_MLEDIT_TEXT_LIMIT - 4, L'a').c_str());
    ASSERT_EQ(1, duSetClipboardText(hwnd_, L"0123456789"));
    SendChar(hwnd_, 22);
    EXPECT_EQ(DU_MLEDIT_TEXT_LIMIT, edit_->GetTextLength());
    EXPECT_EQ(L"aa0123", Text().substr(Text().size() - 6));
    Select(0, 3);
    SendKey(hwnd_, VK_INSERT, kShift);
    EXPECT_EQ(DU_MLEDIT_TEXT_LIMIT, edit_->GetTextLength());
    EXPECT_EQ(L"012a", Text().substr(0, 4));
    EXPECT_EQ(3, edit_->GetSelEnd());
}

TEST_F(MLEditTest, ClipboardRoundTripThroughTheSystemClipboard)
{
    AttachEdit(200, 120);
    Focus();
    edit_->SetText(L"first line\r\nsecond");
    Select(6, 6);
    SendKey(hwnd_, VK_DOWN, kShift);  // "line\r\nsecond" up to below the caret
    const int end = edit_->GetSelEnd();
    ASSERT_GT(end, 12);
    SendChar(hwnd_, 3);  // Ctrl+C
    const std::wstring copied = std::wstring(L"first line\r\nsecond").substr(6, end - 6);
    EXPECT_EQ(copied, duGetClipboardText(hwnd_));

    SendChar(hwnd_, 24);  // Ctrl+X
    EXPECT_EQ(L"first " + std::wstring(L"first line\r\nsecond").substr(end), Text());
    SendKey(hwnd_, VK_END, kCtrl);
    SendChar(hwnd_, 22);  // Ctrl+V
    EXPECT_EQ(L"first " + std::wstring(L"first line\r\nsecond").substr(end) + copied, Text());

    // Ctrl+Insert copies, Shift+Delete cuts; an empty selection copies nothing.
    SendChar(hwnd_, 1);  // Ctrl+A
    EXPECT_EQ(0, edit_->GetSelStart());
    EXPECT_EQ(edit_->GetTextLength(), edit_->GetSelEnd());
    const std::wstring all = Text();
    SendKey(hwnd_, VK_INSERT, kCtrl);
    EXPECT_EQ(all, duGetClipboardText(hwnd_));
    Select(0, 0);
    SendChar(hwnd_, 3);
    EXPECT_EQ(all, duGetClipboardText(hwnd_));
    Select(0, 5);
    SendKey(hwnd_, VK_DELETE, kShift);
    EXPECT_EQ(all.substr(0, 5), duGetClipboardText(hwnd_));
    EXPECT_EQ(all.substr(5), Text());
}

TEST_F(MLEditTest, TheViewFollowsTheCaretAndTheBars)
{
    AttachEdit(200, 100);
    Focus();
    const int visible = edit_->GetVisibleLineCount();
    ASSERT_GE(visible, 3);
    std::wstring text;
    for (int i = 0; i < 20; ++i)
        text += L"line " + std::to_wstring(i) + L"\r\n";
    edit_->SetText(text.c_str());  // the caret on the last, empty line: the view shows it
    duScroll* vbar = Bar(L"vbar");
    EXPECT_EQ(21, vbar->GetMaxPos());
    EXPECT_EQ(visible, vbar->GetPage());
    EXPECT_EQ(21 - visible, edit_->GetFirstVisibleLine());
    EXPECT_EQ(21 - visible, vbar->GetPos());

    SendKey(hwnd_, VK_HOME, kCtrl);
    EXPECT_EQ(0, edit_->GetFirstVisibleLine());
    SendKey(hwnd_, VK_NEXT);
    EXPECT_EQ(visible, edit_->LineFromChar(edit_->GetSelEnd()));
    EXPECT_EQ(1, edit_->GetFirstVisibleLine());  // the caret's line at the bottom of the view
    SendKey(hwnd_, VK_NEXT, kShift);
    EXPECT_EQ(2 * visible, edit_->LineFromChar(edit_->GetSelEnd()));
    EXPECT_EQ(edit_->GetLines()[visible].index, edit_->GetSelStart());
    SendKey(hwnd_, VK_PRIOR);
    EXPECT_EQ(visible, edit_->LineFromChar(edit_->GetSelEnd()));

    // The bar's positions: code 0 resets the view without a repaint, others move it.
    edit_->OnVScroll(DU_SCROLL_THUMB, 5);
    EXPECT_EQ(5, edit_->GetFirstVisibleLine());
    edit_->OnVScroll(DU_SCROLL_RESET, 9);
    EXPECT_EQ(0, edit_->GetFirstVisibleLine());
    // The wheel goes to the vertical bar, which scrolls the edit.
    const int before = vbar->GetPos();
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(before + 1, vbar->GetPos());
    EXPECT_EQ(before + 1, edit_->GetFirstVisibleLine());

    // Deleting lines brings the view back so that it is full again.
    SendChar(hwnd_, 1);
    Type(L"x");
    EXPECT_EQ(0, edit_->GetFirstVisibleLine());
    EXPECT_EQ(1, vbar->GetMaxPos());
}

TEST_F(MLEditTest, TheCaretStaysBetweenAThirdAndTwoThirdsOfTheWidth)
{
    AttachEdit(200, 100, true);
    Focus();
    const RECT area = edit_->GetTextRect();
    const int width = area.right - area.left;
    const int average = edit_->GetAverageCharWidth();
    edit_->SetText(std::wstring(200, L'w').c_str());
    // The caret at the end of the text: the text's end meets the right edge.
    EXPECT_EQ(edit_->GetTextWidth() - width, edit_->GetXOffset());
    EXPECT_EQ(edit_->GetXOffset(), Bar(L"hbar")->GetPos());
    // Home: back to the start.
    SendKey(hwnd_, VK_HOME);
    EXPECT_EQ(0, edit_->GetXOffset());
    // Walking right past the edge puts the caret two thirds in.
    for (int step = 0; step < 200 && edit_->GetXOffset() == 0; ++step)
        SendKey(hwnd_, VK_RIGHT);
    ASSERT_NE(0, edit_->GetXOffset());
    const int x = edit_->PosFromChar(edit_->GetSelEnd(), false).x;
    EXPECT_EQ(area.left + average * ((2 * width / 3) / average), x);
    // Walking back left past the edge puts it a third in.
    const int offset = edit_->GetXOffset();
    for (int step = 0; step < 200 && edit_->GetXOffset() == offset; ++step)
        SendKey(hwnd_, VK_LEFT);
    ASSERT_NE(offset, edit_->GetXOffset());
    EXPECT_EQ(area.left + average * ((width / 3) / average), edit_->PosFromChar(edit_->GetSelEnd(), false).x);
}

TEST_F(MLEditTest, TextWidthFallsBackOnlyWhenTheTextIsEmpty)
{
    AttachEdit(200, 100, true);
    Focus();
    edit_->SetText(L"short\r\na much longer line of text");
    const int widest = edit_->GetTextWidth();
    EXPECT_EQ(Width(L"a much longer line of text"), widest);
    SendKey(hwnd_, VK_HOME, kShift);
    SendChar(hwnd_, 8);
    EXPECT_EQ(widest, edit_->GetTextWidth());
    SendChar(hwnd_, 1);
    SendChar(hwnd_, 8);
    EXPECT_EQ(L"", Text());
    EXPECT_EQ(0, edit_->GetTextWidth());
    EXPECT_EQ(0, Bar(L"hbar")->GetMaxPos());
}

TEST_F(MLEditTest, MouseSelectsAcrossLinesWhileTheDragTimerRuns)
{
    AttachEdit(200, 120);
    edit_->SetText(L"abcdef\r\nghijkl\r\nmnopqr");
    const RECT area = edit_->GetTextRect();
    const int line = edit_->GetLineHeight();
    const POINT second = edit_->PosFromChar(10, false);  // "gh|ij" on the second line
    Mouse(WM_MOUSEMOVE, second.x, second.y + line / 2);
    Mouse(WM_LBUTTONDOWN, second.x, second.y + line / 2, MK_LBUTTON);
    EXPECT_EQ(edit_, host_->Input().Focus());
    EXPECT_TRUE(edit_->HasFocus());
    EXPECT_TRUE(edit_->IsDragging());
    EXPECT_TRUE(TimerRuns(edit_->GetTimerId()));
    EXPECT_EQ(10, edit_->GetSelStart());
    EXPECT_EQ(10, edit_->GetSelEnd());
    // Far below and left of the text the point is clamped: the start of the last line.
    Mouse(WM_MOUSEMOVE, 0, 190, MK_LBUTTON);
    EXPECT_EQ(10, edit_->GetSelStart());
    EXPECT_EQ(16, edit_->GetSelEnd());
    Mouse(WM_LBUTTONUP, 0, 190);
    EXPECT_FALSE(edit_->IsDragging());
    EXPECT_FALSE(TimerRuns(edit_->GetTimerId()));
    EXPECT_EQ(nullptr, GetCapturePlugin(edit_));

    // A click right of a wrapped line's end keeps the caret at that line's end.
    edit_->SetText(L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll");
    ASSERT_EQ(DU_MLEDIT_END_WRAP, edit_->GetLines()[0].ending);
    const int end = edit_->GetLines()[0].netLength;
    ASSERT_LT(edit_->GetLines()[0].width, area.right - area.left - 2);
    Click(area.right - 2, area.top + line / 2);
    EXPECT_EQ(end, edit_->GetSelEnd());
    EXPECT_TRUE(edit_->IsAfterWrap());
    EXPECT_EQ(area.top, edit_->PosFromChar(end, true).y);
    SendKey(hwnd_, VK_HOME);
    EXPECT_EQ(0, edit_->GetSelEnd());
}

TEST_F(MLEditTest, SelectionIsPaintedOnlyWhileFocused)
{
    AttachEdit(200, 120);
    edit_->SetText(L"MMMM\r\nMMMM");
    const RECT area = edit_->GetTextRect();
    const uint32_t selectPixel = Opaque(RGB(51, 153, 255));
    Focus();
    Select(0, 4);
    Redraw(edit_, TRUE);
    EXPECT_EQ(selectPixel, BackPixel(hwnd_, area.left, area.top));
    SetFocusPlugin(host_, Find(hwnd_, L"other"));
    EXPECT_NE(selectPixel, BackPixel(hwnd_, area.left, area.top));

    // Typing repaints the rows it changed, and those below when lines went.
    Focus();
    SendChar(hwnd_, 1);
    const int line = edit_->GetLineHeight();
    ASSERT_EQ(selectPixel, BackPixel(hwnd_, area.left, area.top + line));
    Type(L"x");
    EXPECT_EQ(L"x", Text());
    EXPECT_NE(selectPixel, BackPixel(hwnd_, area.left, area.top));
    EXPECT_NE(selectPixel, BackPixel(hwnd_, area.left, area.top + line));

    // With only one of the two bars the text area collapses: nothing but the style is painted.
    AttachEdit(200, 120, false, "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>");
    EXPECT_LE(edit_->GetTextRect().bottom, edit_->GetTextRect().top);
    Focus();
    edit_->SetText(L"MMMM");
    SendChar(hwnd_, 1);
    for (int y = 0; y < 20; ++y)
        EXPECT_NE(selectPixel, BackPixel(hwnd_, 4, y));
}

TEST_F(MLEditTest, InputMethodMessagesPassAndItsCharactersAreTyped)
{
    AttachEdit(200, 120);
    Focus();
    ::SendMessageW(hwnd_, WM_IME_STARTCOMPOSITION, 0, 0);
    ::SendMessageW(hwnd_, WM_IME_COMPOSITION, 0, 0);
    ::SendMessageW(hwnd_, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(L"", Text());
    // The composed text arrives as character messages: surrogate pairs are kept as typed.
    SendChar(hwnd_, L'\x4E2D');
    SendChar(hwnd_, L'\xD83D');
    SendChar(hwnd_, L'\xDE00');
    EXPECT_EQ(L"\x4E2D\xD83D\xDE00", Text());
    // WM_UNICHAR is not the edit's message.
    ::SendMessageW(hwnd_, WM_UNICHAR, L'z', 0);
    EXPECT_EQ(3, edit_->GetTextLength());
}

}  // namespace
