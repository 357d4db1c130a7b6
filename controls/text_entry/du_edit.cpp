// duEdit, and the registration of the text-entry family's tags (edit, spin, combobox).
#include "text_entry/du_edit.h"

#include "window/du_clipboard.h"
#include "text_entry/du_combo_box.h"
#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "text_entry/du_edit_text.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "text_entry/du_spin.h"
#include "resources/du_style.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <new>

// Each tag is mapped to a factory that creates a new control of that class when a skin uses the
// tag.
void duRegisterTextEntryControls()
{
    duRegisterControl(L"edit", []() -> duPlugin* { return new duEdit; });
    duRegisterControl(L"spin", []() -> duPlugin* { return new duSpin; });
    duRegisterControl(L"combobox", []() -> duPlugin* { return new duComboBox; });
}

namespace {

// Used by Replace so that cutting text at the limit never keeps the first half of a surrogate
// pair.
bool IsHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

// Number mode accepts digits and the minus sign at any position; the position of the minus sign is
// not checked.
bool IsNumberChar(wchar_t ch)
{
    return (ch >= L'0' && ch <= L'9') || ch == L'-';
}

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

}  // namespace

duEdit::~duEdit() = default;

// ---- Attributes and creation ----

void duEdit::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"leftborder", &leftBorder_);
    AddProperty(DU_PROP_INT, L"topborder", &topBorder_);
    AddProperty(DU_PROP_INT, L"rightborder", &rightBorder_);
    AddProperty(DU_PROP_INT, L"bottomborder", &bottomBorder_);
    AddProperty(DU_PROP_FONT, L"font", font_);
    AddProperty(DU_PROP_COLOR, L"textcolor", &textColor_);
    AddProperty(DU_PROP_COLOR, L"selectcolor", &selectColor_);
    AddProperty(DU_PROP_COLOR, L"selecttextcolor", &selectTextColor_);
    AddProperty(DU_PROP_BOOL, L"readonly", &readOnlyAttr_);
    AddProperty(DU_PROP_BOOL, L"password", &passwordAttr_);
    AddProperty(DU_PROP_BOOL, L"number", &numberAttr_);
}

void duEdit::OnCreate()
{
    // A mode is on if either the live flag or the skin attribute turned it on. SetReadOnly and its
    // siblings set both, so this step cannot undo them.
    readOnly_ = readOnly_ || readOnlyAttr_;
    password_ = password_ || passwordAttr_;
    number_ = number_ || numberAttr_;
    SetCached(TRUE);
    timerId_ = duTakeTimerId();
    RegisterMessageHook(this);
    // The measuring DC must exist before ApplyFont and ComputeTextRect, which take the line
    // height, average width and margins from it.
    measureDC_.reset(::CreateCompatibleDC(nullptr));
    ApplyFont();
    undoPos_ = 0;
    undoInserted_ = 0;
    undoText_.clear();
    ComputeTextRect();
    if (!duPlugin::GetText()[0])
        return;
    // The creation text goes in as it is, neither limited nor undoable, and is reported once.
    buffer_ = duPlugin::GetText();
    xOffset_ = 0;
    selStart_ = selEnd_ = 0;
    NotifyHost(this, DUM_EDITCHANGE, 0, 0);
}

void duEdit::ApplyFont()
{
    hfont_ = duFontOrDefault(this, font_);
    TEXTMETRICW metrics = {};
    {
        ScopedSelectObject select(measureDC_.get(), hfont_);
        ::GetTextMetricsW(measureDC_.get(), &metrics);
    }
    lineHeight_ = metrics.tmHeight;
    aveWidth_ = metrics.tmAveCharWidth;
    // Only TrueType and vector fonts get margins; raster fonts draw flush against the borders.
    if (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR))
        SetMargins();
    else
        leftMargin_ = rightMargin_ = 0;
}

void duEdit::SetMargins()
{
    // Each margin is half the average character width; for example, an average width of 7 gives
    // margins of 3.
    const int margin = aveWidth_ / 2;
    const RECT rect = duRectOf(this);
    const std::wstring probe = L"'**'";
    const int needed = duTextRunWidth(measureDC_.get(), probe.c_str(), static_cast<int>(probe.size()), hfont_);
    // A field too narrow for the margins keeps the ones it had.
    if (rect.right - rect.left < needed + 2 * margin)
        return;
    leftMargin_ = rightMargin_ = margin;
}

void duEdit::ComputeTextRect()
{
    const RECT rect = duRectOf(this);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The text rectangle is in control-local coordinates. For example, with a width of 100,
    // margins of 3 and left and right borders of 2, it spans 5 to 95. If the space left is
    // narrower than one average character, the right edge is pushed out to make room for one. With
    // a top border of 2, a line height of 16 and a height of 24, the bottom is min(18, 24) + 2 =
    // 20.
    RECT text = {leftMargin_, 0, width - rightMargin_, 0};
    if (text.right - text.left < aveWidth_)
        text.right = text.left + aveWidth_;
    text.top += topBorder_;
    text.left += leftBorder_;
    text.right -= rightBorder_;
    text.bottom = std::min(static_cast<int>(text.top) + lineHeight_, height) + topBorder_;
    textRect_ = text;
    PlaceCaret();
}

void duEdit::Resize(const RECT* parent)
{
    duPlugin::Resize(parent);
    // Before OnCreate there is no measuring DC and no font metrics, so only the plugin's own
    // layout is resized.
    if (measureDC_)
        ComputeTextRect();
}

// ---- Text and measuring ----

int duEdit::GetTextLength()
{
    return Length();
}

LPCWSTR duEdit::GetText()
{
    // The pointer points into buffer_, so it is valid only until the next change to the text.
    return buffer_.c_str();
}

std::wstring duEdit::Shown() const
{
    // In password mode, each UTF-16 unit becomes one password character, so a surrogate pair shows
    // as two.
    return password_ ? std::wstring(buffer_.size(), passwordChar_) : buffer_;
}

int duEdit::Width(const std::wstring& shown, int from, int to)
{
    if (to <= from || !measureDC_)
        return 0;
    return duTextRunWidth(measureDC_.get(), shown.c_str() + from, to - from, hfont_);
}

int duEdit::XOf(const std::wstring& shown, int index)
{
    index = Clamp(index, 0, static_cast<int>(shown.size()));
    const int offset = std::min(xOffset_, static_cast<int>(shown.size()));
    // The x position is measured from the first visible character (xOffset_). An index left of
    // that offset gets a negative width, which places it left of the text rectangle.
    const int width = index >= offset ? Width(shown, offset, index) : -Width(shown, index, offset);
    return textRect_.left + width;
}

int duEdit::CharFromPos(int x, int)
{
    const std::wstring shown = Shown();
    const int length = static_cast<int>(shown.size());
    const int offset = std::min(xOffset_, length);
    if (x == textRect_.left)
        return offset;
    // Halving over the boundaries on the side of the point, then the nearer of the two around it.
    int low = x < textRect_.left ? 0 : offset;
    int high = x < textRect_.left ? offset : length;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (XOf(shown, middle) <= x)
            low = middle;
        else
            high = middle;
    }
    const int lowX = XOf(shown, low);
    const int highX = XOf(shown, high);
    if (x <= lowX)
        return low;
    if (x >= highX)
        return high;
    return x - lowX <= highX - x ? low : high;
}

void duEdit::PosFromChar(int index, POINT* pt)
{
    if (!pt)
        return;
    pt->x = XOf(Shown(), index);
    pt->y = textRect_.top;
}

// ---- Selection, caret and scrolling ----

DWORD duEdit::GetSel()
{
    // The selection is ordered before packing, so the low word always holds its start and the high
    // word its end.
    const int low = std::min(selStart_, selEnd_);
    const int high = std::max(selStart_, selEnd_);
    return MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high));
}

void duEdit::SetSel(int start, int end)
{
    const int length = Length();
    // A start of -1 collapses the selection to the caret (selEnd_), and the end argument is then
    // ignored.
    if (start == -1)
        start = end = selEnd_;
    SetSelection(Clamp(start, 0, length), Clamp(end, 0, length));
}

void duEdit::SetSelection(int start, int end)
{
    const int length = Length();
    selStart_ = Clamp(start, 0, length);
    selEnd_ = Clamp(end, 0, length);
    // The caret moves only while the control has focus; the repaint happens in every case so the
    // selection highlight is redrawn.
    if (hasFocus_)
        PlaceCaret();
    Repaint();
}

bool duEdit::IsFocusedControl()
{
    duWindowHost* host = GetHost();
    return host && host->Input().Focus() == this;
}

void duEdit::PlaceCaret()
{
    if (!hasFocus_ || !caretShown_)
        return;
    duWindowHost* host = GetHost();
    if (!host)
        return;
    const RECT rect = duRectOf(this);
    const int x = XOf(Shown(), selEnd_);
    // The caret is placed in window coordinates: the control's rectangle plus the local x of
    // selEnd_.
    SetHostCaretPos(host, rect.left + x, rect.top + textRect_.top);
}

void duEdit::RecreateCaret()
{
    duWindowHost* host = GetHost();
    if (!host)
        return;
    DestroyHostCaret(host);
    // The caret is at least 1 pixel high, so it is still created when no font metrics are
    // available and the line height is zero.
    CreateHostCaret(host, std::max(lineHeight_, 1));
    caretShown_ = true;
    PlaceCaret();
    ShowHostCaret(host);
}

int duEdit::OffsetForCaretRight(const std::wstring& shown, int third)
{
    // The first offset at which the caret is within two thirds, or the text end meets the right
    // edge: both only fall as the offset grows, so halving finds what stepping would.
    const int length = static_cast<int>(shown.size());
    auto keepsScrolling = [&](int offset) {
        return Width(shown, offset, selEnd_) > textRect_.right - third - textRect_.left &&
               Width(shown, offset, length) > textRect_.right - textRect_.left;
    };
    int low = xOffset_;
    int high = std::max(selEnd_, xOffset_);
    if (!keepsScrolling(low))
        return low;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (keepsScrolling(middle))
            low = middle;
        else
            high = middle;
    }
    return high;
}

int duEdit::OffsetForCaretLeft(const std::wstring& shown, int third)
{
    // The largest offset below the current one that puts the caret a third in, or 0.
    auto reached = [&](int offset) {
        const int x = selEnd_ >= offset ? Width(shown, offset, selEnd_) : -Width(shown, selEnd_, offset);
        return x >= third;
    };
    int low = 0;
    int high = xOffset_;
    if (!reached(low))
        return 0;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (reached(middle))
            low = middle;
        else
            high = middle;
    }
    return low;
}

void duEdit::KeepCaretVisible()
{
    const std::wstring shown = Shown();
    // The offset is clamped first because the text may have shrunk below the old scroll position.
    // For example, a 90-pixel field gives a third of 30: a caret left of the field scrolls back
    // until it sits 30 pixels in, and a caret right of it scrolls until it is within 60 pixels of
    // the left edge.
    xOffset_ = std::min(xOffset_, static_cast<int>(shown.size()));
    const int third = (textRect_.right - textRect_.left) / 3;
    const int caretX = XOf(shown, selEnd_);
    int offset = xOffset_;
    if (caretX < textRect_.left)
        offset = OffsetForCaretLeft(shown, third);
    else if (caretX > textRect_.right)
        offset = OffsetForCaretRight(shown, third);
    if (offset != xOffset_) {
        xOffset_ = offset;
        Repaint();
    }
    PlaceCaret();
}

// ---- Replacing text ----

bool duEdit::Replace(const std::wstring& text, bool canUndo, bool checkLimit)
{
    // s and e order the selection, and n is how much of text will be inserted. An empty selection
    // replaced by empty text changes nothing and sends no notification.
    const int s = std::min(selStart_, selEnd_);
    const int e = std::max(selStart_, selEnd_);
    int n = static_cast<int>(text.size());
    if (s == e && n == 0)
        return false;
    // With the limit checked, the insert is cut to fit. For example, with a limit of 10, a length
    // of 8 and 2 characters selected, 6 characters remain, so a 5-character insert is cut to 4; if
    // its 4th unit is a high surrogate, only 3 are kept.
    if (checkLimit) {
        const int remaining = Length() - (e - s);
        if (n + remaining > limit_)
            n = remaining > limit_ ? 0 : limit_ - remaining;
        // A cut never keeps half of a surrogate pair.
        if (n > 0 && n < static_cast<int>(text.size()) && IsHighSurrogate(text[n - 1]))
            --n;
    }
    std::wstring deleted;
    try {
        deleted = buffer_.substr(s, e - s);
        // The new text is built in a copy and swapped in only at the end, so an allocation failure
        // at any step leaves buffer_ and the undo record as they were.
        std::wstring next = buffer_;
        next.replace(s, e - s, text, 0, n);
        // The undo record keeps one run: undoInserted_ characters inserted at undoPos_, and
        // undoText_, the deleted text an undo would put back. A deletion that continues the
        // previous one at the same place grows undoText_; any other deletion starts a new record.
        if (canUndo && !deleted.empty()) {
            if (undoInserted_ == 0 && s == undoPos_ && !undoText_.empty()) {
                undoText_ += deleted;  // forward delete
            } else if (undoInserted_ == 0 && e == undoPos_ && !undoText_.empty()) {
                undoText_.insert(0, deleted);  // backspace
                undoPos_ = s;
            } else {
                undoText_ = deleted;
                undoPos_ = s;
            }
            // Any deletion ends the run of insertions the record held.
            undoInserted_ = 0;
        }
        if (canUndo && n > 0) {
            // Typing straight after the end of the current run extends that run; typing anywhere
            // else starts a new record.
            if (s == undoPos_ + undoInserted_) {
                undoInserted_ += n;
            } else {
                undoPos_ = s;
                undoInserted_ = n;
                undoText_.clear();
            }
        }
        buffer_.swap(next);
    } catch (const std::bad_alloc&) {
        return false;  // the text stays as it was
    }
    // Text that cannot be undone invalidates the record, because its positions no longer match the
    // buffer.
    if (!canUndo) {
        undoPos_ = 0;
        undoInserted_ = 0;
        undoText_.clear();
    }
    selStart_ = selEnd_ = s + n;
    modified_ = true;
    if (redraw_)
        Repaint();
    KeepCaretVisible();
    NotifyHost(this, DUM_EDITCHANGE, 0, 0);
    return true;
}

void duEdit::ReplaceSel(LPCWSTR text, BOOL canUndo)
{
    Replace(text ? text : L"", canUndo != FALSE, true);
}

void duEdit::SetText(LPCWSTR text)
{
    if (!IsValidPlugin(this))
        return;
    duLiveGuard guard(this);
    // Repainting is held off during the swap, so the control is not painted in between. The new
    // text goes in through Replace with the limit ignored and without an undo record.
    redraw_ = false;
    selStart_ = 0;
    selEnd_ = Length();
    Replace(text ? text : L"", false, false);
    // Replace notifies DUM_EDITCHANGE, and a handler may destroy the control, so every later step
    // first checks the guard.
    if (!guard.Alive())
        return;
    modified_ = false;
    xOffset_ = 0;
    selStart_ = selEnd_ = 0;
    if (!guard.Notify(DUM_EDITCHANGE, 0, 0))
        return;
    KeepCaretVisible();
    redraw_ = true;
    Repaint();
}

int duEdit::GetLimitText()
{
    return limit_;
}

int duEdit::SetLimitText(int limit)
{
    // The values -1 and 0, and anything at or above DU_EDIT_MAX_LIMIT - 1, all mean the largest
    // limit. Any other value, negative ones included, is stored as given.
    if (limit == -1 || limit == 0 || limit > DU_EDIT_MAX_LIMIT - 1)
        limit_ = DU_EDIT_MAX_LIMIT;
    else
        limit_ = limit;
    return limit_;
}

wchar_t duEdit::GetPasswordChar()
{
    return passwordChar_;
}

void duEdit::Type(const std::wstring& text)
{
    // Typed text is limited and can be undone.
    Replace(text, true, true);
}

void duEdit::Undo()
{
    if (readOnly_ || (undoInserted_ == 0 && undoText_.empty()))
        return;
    duLiveGuard guard(this);
    // Undo swaps the record's inserted run for its deleted text, starting a fresh record, so that
    // Replace records the reverse step. For example, after typing "xyz" at 4, an undo deletes 4..7
    // and records "xyz" at 4; a second undo puts "xyz" back and selects 4..7.
    const std::wstring saved = undoText_;
    const int position = undoPos_;
    selStart_ = position;
    selEnd_ = std::min(position + undoInserted_, Length());
    // The record starts afresh at the same place, so that the next undo puts this back.
    undoInserted_ = 0;
    undoText_.clear();
    Replace(saved, true, false);
    if (!guard.Alive())
        return;
    SetSelection(undoPos_, undoPos_ + undoInserted_);
    NotifyHost(this, DUM_EDITCHANGE, 0, 0);
}

// ---- Clipboard ----

void duEdit::Copy()
{
    const int s = std::min(selStart_, selEnd_);
    const int e = std::max(selStart_, selEnd_);
    // With nothing selected, the clipboard is left unchanged.
    if (s == e)
        return;
    duSetClipboardText(GetHwnd(), buffer_.substr(s, e - s));
}

void duEdit::Paste()
{
    if (readOnly_)
        return;
    const std::wstring text = duGetClipboardText(GetHwnd());
    // In password mode, pasting an empty clipboard still deletes the selection; in any other mode
    // it does nothing.
    if (text.empty()) {
        if (password_)
            Clear();
        return;
    }
    Type(text);
}

void duEdit::Clear()
{
    // Clear deletes the selection as an undoable change, so an empty selection changes nothing.
    if (readOnly_)
        return;
    Replace(std::wstring(), true, true);
}

void duEdit::Cut()
{
    // In read-only mode, Copy still runs but Clear does nothing, so the text stays put.
    Copy();
    Clear();
}

// ---- Modes and looks ----

BOOL duEdit::IsReadOnly() { return readOnly_; }
BOOL duEdit::IsPassword() { return password_; }
BOOL duEdit::IsNumber() { return number_; }
// Setting the attribute flag as well keeps OnCreate's merge from changing the mode back.
void duEdit::SetReadOnly(BOOL readOnly) { readOnly_ = readOnlyAttr_ = readOnly ? TRUE : FALSE; }
void duEdit::SetPassword(BOOL password) { password_ = passwordAttr_ = password ? TRUE : FALSE; }
void duEdit::SetNumber(BOOL number) { number_ = numberAttr_ = number ? TRUE : FALSE; }
LPCWSTR duEdit::GetFont() { return font_; }

void duEdit::SetFont(LPCWSTR font)
{
    const std::wstring name = font ? font : L"";
    // The name is cut to the buffer size and always stored. The font is applied only after
    // creation, and only if duFindFont finds it.
    const size_t count = std::min(name.size(), DU_NAME_CAPACITY - 1);
    std::copy(name.begin(), name.begin() + count, font_);
    font_[count] = 0;
    if (!measureDC_ || !duFindFont(this, font_))
        return;
    ApplyFont();
    ComputeTextRect();
    Repaint();
}

COLORREF duEdit::GetTextColor() { return textColor_; }
void duEdit::SetTextColor(COLORREF color) { textColor_ = color; }
COLORREF duEdit::GetSelectTextColor() { return selectTextColor_; }
void duEdit::SetSelectTextColor(COLORREF color) { selectTextColor_ = color; }
COLORREF duEdit::GetSelectColor() { return selectColor_; }
void duEdit::SetSelectColor(COLORREF color) { selectColor_ = color; }
int duEdit::GetLeftBorder() { return leftBorder_; }
void duEdit::SetLeftBorder(int value) { leftBorder_ = value; }
int duEdit::GetTopBorder() { return topBorder_; }
void duEdit::SetTopBorder(int value) { topBorder_ = value; }
int duEdit::GetRightBorder() { return rightBorder_; }
void duEdit::SetRightBorder(int value) { rightBorder_ = value; }
int duEdit::GetBottomBorder() { return bottomBorder_; }
void duEdit::SetBottomBorder(int value) { bottomBorder_ = value; }

void duEdit::Repaint()
{
    // Suppressed while redraw_ is false, which is the case during SetText.
    if (redraw_)
        Redraw(this, TRUE);
}

// ---- Keyboard ----

const duEditKey<duEdit> duEdit::kKeys[] = {
    {VK_END, &duEdit::KeyEnd},       {VK_HOME, &duEdit::KeyHome},     {VK_LEFT, &duEdit::KeyLeft},
    {VK_RIGHT, &duEdit::KeyRight},   {VK_INSERT, &duEdit::KeyInsert}, {VK_DELETE, &duEdit::DeleteKey},
};

void duEdit::OnKeyDown(UINT key, UINT, UINT)
{
    duDispatchEditKey(*this, kKeys, key);
}

void duEdit::MoveCaretTo(int index, bool shift)
{
    // With Shift held, the anchor (selStart_) stays put and only the caret end moves, which
    // extends the selection.
    SetSelection(shift ? selStart_ : index, index);
    KeepCaretVisible();
}

void duEdit::KeyEnd(bool shift, bool) { MoveCaretTo(Length(), shift); }
void duEdit::KeyHome(bool shift, bool) { MoveCaretTo(0, shift); }

void duEdit::KeyLeft(bool shift, bool ctrl)
{
    MoveCaretTo(ctrl ? duWordLeft(buffer_.c_str(), Length(), selEnd_) : std::max(selEnd_ - 1, 0), shift);
}

void duEdit::KeyRight(bool shift, bool ctrl)
{
    const int length = Length();
    MoveCaretTo(ctrl ? duWordRight(buffer_.c_str(), length, selEnd_) : std::min(selEnd_ + 1, length), shift);
}

void duEdit::KeyInsert(bool shift, bool ctrl)
{
    // Shift+Insert pastes and Ctrl+Insert copies.
    if (shift && !readOnly_)
        Paste();
    else if (ctrl)
        Copy();
}

void duEdit::DeleteKey(bool shift, bool ctrl)
{
    if (readOnly_ || (shift && ctrl))
        return;
    // With a selection, Shift+Delete cuts it and Delete clears it. Without one, Shift deletes the
    // character before the caret, Ctrl deletes to the end, and plain Delete removes the character
    // after it. Shift and Ctrl together do nothing.
    if (selStart_ != selEnd_) {
        if (shift)
            Cut();
        else
            Clear();
        return;
    }
    if (shift)
        SetSelection(selEnd_, std::max(selEnd_ - 1, 0));
    else if (ctrl)
        SetSelection(selEnd_, Length());
    else
        SetSelection(selEnd_, std::min(selEnd_ + 1, Length()));
    Clear();
}

void duEdit::OnChar(wchar_t ch)
{
    // Each case value maps to the action it runs: copy (except in password mode), delete
    // backwards, paste, cut (except in read-only or password mode) and undo.
    switch (ch) {
    case 3:
        if (!password_)
            Copy();
        return;
    case 8:
        if (readOnly_ || duKeyHeld(VK_CONTROL))
            return;
        if (selStart_ == selEnd_)
            SetSelection(selEnd_, std::max(selEnd_ - 1, 0));
        Clear();
        return;
    case 22:
        if (!readOnly_)
            Paste();
        return;
    case 24:
        if (!readOnly_ && !password_)
            Cut();
        return;
    case 26:
        Undo();
        return;
    default:
        break;
    }
    // Other control characters and 127 are dropped, and number mode admits only digits and the
    // minus sign.
    if (readOnly_ || ch < 32 || ch == 127 || (number_ && !IsNumberChar(ch)))
        return;
    Type(std::wstring(1, ch));
}

int duEdit::OnWndMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Enable changes and hover tracking apply to every edit in the window, whether or not it has
    // focus.
    if (message == WM_ENABLE) {
        enabled_ = wParam != 0;
        Repaint();
        return 0;
    }
    if (message == WM_MOUSEMOVE) {
        RECT rect = duRectOf(this);
        const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const bool inside = ::PtInRect(&rect, pt) != FALSE;
        if (inside && state_ == DU_STATE_NORMAL) {
            SetState(DU_STATE_OVER);
            Repaint();
        } else if (!inside && state_ == DU_STATE_OVER) {
            SetState(DU_STATE_NORMAL);
            Repaint();
        }
        return 0;
    }
    // Everything else belongs to the window's focused edit only.
    if (!IsFocusedControl())
        return 0;
    switch (message) {
    case WM_CHAR:
        OnChar(static_cast<wchar_t>(wParam));
        return 0;
    case WM_UNICHAR:
        // Returning 1 for UNICODE_NOCHAR tells the sender that WM_UNICHAR is handled. Code points
        // above 0x10FFFF are dropped.
        if (wParam == UNICODE_NOCHAR)
            return 1;
        if (wParam > 0x10FFFF)
            return 0;
        if (wParam > 0xFFFF) {
            if (readOnly_ || number_)
                return 0;
            // A supplementary code point is split into a UTF-16 surrogate pair. For example,
            // U+1F600 gives a value of 0xF600, which becomes 0xD83D and 0xDE00.
            const UINT value = static_cast<UINT>(wParam) - 0x10000;
            const wchar_t pair[2] = {static_cast<wchar_t>(0xD800 + (value >> 10)),
                                     static_cast<wchar_t>(0xDC00 + (value & 0x3FF))};
            Type(std::wstring(pair, 2));
            return 0;
        }
        OnChar(static_cast<wchar_t>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held, so Alt+Backspace undoes.
        if (wParam == VK_BACK && (lParam & (1 << 29)))
            Undo();
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_COPY:
        if (!password_)
            Copy();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        Clear();
        return 0;
    case WM_GETTEXTLENGTH:
        return Length();
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        compositionStart_ = -1;
        return 0;
    default:
        return 0;
    }
}

// ---- Mouse ----

bool duEdit::PointInTextRect(POINT pt)
{
    // The point arrives in window coordinates and is tested against the local text rectangle.
    const POINT local = duToLocal(this, pt);
    return ::PtInRect(&textRect_, local) != FALSE;
}

void duEdit::StartDragTimerAndCapture()
{
    dragging_ = true;
    dragDirection_ = 0;
    // Capture keeps mouse moves coming while the pointer is outside the control. The timer scrolls
    // the selection while the pointer is past either edge of the field.
    SetPluginCapture(this);
    KillPluginTimer(this, timerId_);
    SetPluginTimer(this, timerId_, DU_EDIT_DRAG_PERIOD);
    if (hasFocus_)
        RecreateCaret();
    else if (HWND hwnd = GetHwnd())
        ::SetFocus(hwnd);
}

void duEdit::BeginDrag(POINT pt)
{
    POINT local = duToLocal(this, pt);
    // The x position is clamped into the text rectangle, so a press in a border or margin maps to
    // the nearest character there.
    local.x = Clamp(local.x, textRect_.left, std::max(textRect_.left, textRect_.right - 1));
    const int index = CharFromPos(local.x, local.y);
    SetSelection(index, index);
    KeepCaretVisible();
    StartDragTimerAndCapture();
}

void duEdit::OnMouseLDown(POINT pt)
{
    BeginDrag(pt);
}

void duEdit::OnMouseMove(POINT pt)
{
    if (!dragging_ || GetCapturePlugin(this) != this)
        return;
    POINT local = duToLocal(this, pt);
    // A direction of -1 or 1 means the pointer is past the left or right edge; OnTimer then keeps
    // extending the selection that way.
    dragDirection_ = local.x < textRect_.left ? -1 : (local.x >= textRect_.right ? 1 : 0);
    local.x = Clamp(local.x, textRect_.left, std::max(textRect_.left, textRect_.right - 1));
    SetSelection(selStart_, CharFromPos(local.x, local.y));
    KeepCaretVisible();
}

void duEdit::OnTimer(UINT id)
{
    if (id != timerId_ || !dragging_ || dragDirection_ == 0)
        return;
    // Each tick moves the caret end one character in the drag direction and stops at either end of
    // the text.
    SetSelection(selStart_, Clamp(selEnd_ + dragDirection_, 0, Length()));
    KeepCaretVisible();
}

void duEdit::OnMouseLUp(POINT)
{
    KillPluginTimer(this, timerId_);
    // Capture is released only if this control still holds it.
    const bool held = GetCapturePlugin(this) == this;
    dragging_ = false;
    dragDirection_ = 0;
    if (held)
        ReleasePluginCapture(this);
}

void duEdit::OnCaptureChanged(duPlugin* newCapture)
{
    if (newCapture == this)
        return;
    // Another control taking the capture ends the drag and its auto-scroll.
    dragging_ = false;
    dragDirection_ = 0;
    KillPluginTimer(this, timerId_);
}

void duEdit::OnMouseDbClick(POINT)
{
    const int length = Length();
    // The word the caret touches, with the spaces after it.
    const int start = duWordLeft(buffer_.c_str(), length, std::min(selEnd_ + 1, length));
    const int end = duWordRight(buffer_.c_str(), length, selEnd_);
    SetSelection(start, end);
    KeepCaretVisible();
    StartDragTimerAndCapture();
}

void duEdit::OnMouseRDown(POINT)
{
    // A right click focuses the edit. If it already has focus, the caret is recreated and placed.
    if (hasFocus_)
        RecreateCaret();
    else if (HWND hwnd = GetHwnd())
        ::SetFocus(hwnd);
}

int duEdit::OnSetCursor()
{
    POINT pt = {};
    ::GetCursorPos(&pt);
    ::ScreenToClient(GetHwnd(), &pt);
    ::SetCursor(::LoadCursorW(nullptr, PointInTextRect(pt) ? IDC_IBEAM : IDC_ARROW));
    return 1;
}

// ---- Focus ----

int duEdit::OnSetFocus(duPlugin*)
{
    hasFocus_ = true;
    RecreateCaret();
    return 0;
}

int duEdit::OnKillFocus(duPlugin*)
{
    hasFocus_ = false;
    // The caret is destroyed only if this edit created it. The repaint removes the selection
    // highlight, which DrawTextRuns hides without focus.
    if (caretShown_) {
        if (duWindowHost* host = GetHost())
            DestroyHostCaret(host);
        caretShown_ = false;
    }
    Repaint();
    return 0;
}

// ---- Painting ----

void duEdit::DrawStyle(HDC dc)
{
    const RECT rect = duRectOf(this);
    // The style is drawn into a control-local rectangle at the control's size.
    const RECT local = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    duDrawNamedStyle(this, dc, GetStyle(), local, GetState(), L"", GetAlpha());
}

void duEdit::DrawTextRuns(HDC dc)
{
    const std::wstring shown = Shown();
    const int length = static_cast<int>(shown.size());
    if (length == 0 || textRect_.right <= textRect_.left)
        return;
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, textRect_.left, textRect_.top, textRect_.right, textRect_.bottom);
    // Only the visible stretch is drawn: from the first visible character to the one the right
    // edge cuts, so that a long text never makes a bitmap wider than the field.
    const int first = std::min(xOffset_, length);
    const int last = std::min(length, CharFromPos(textRect_.right, 0) + 1);
    int low = Clamp(std::min(selStart_, selEnd_), 0, length);
    int high = Clamp(std::max(selStart_, selEnd_), 0, length);
    // Without focus, the selection collapses to the end of the text, so every visible character is
    // drawn as normal text.
    if (!hasFocus_)
        low = high = length;
    struct Run {
        int from;
        int to;
        duTextRunKind kind;
    };
    const Run runs[] = {{first, std::min(low, last), duTextRunKind::Normal},
                        {std::max(low, first), std::min(high, last), duTextRunKind::Selected},
                        {std::max(high, first), last, duTextRunKind::Normal}};
    int x = textRect_.left;
    for (const Run& run : runs) {
        if (run.to <= run.from)
            continue;
        const bool selected = run.kind == duTextRunKind::Selected;
        const int width = duDrawTextRun(dc, x, textRect_.top, shown.c_str() + run.from, run.to - run.from, hfont_,
                                        lineHeight_, run.kind, selected ? selectTextColor_ : textColor_, selectColor_);
        x += width;
    }
    ::RestoreDC(dc, saved);
}

void duEdit::DrawObject(HDC dc)
{
    DrawStyle(dc);
    DrawTextRuns(dc);
}
