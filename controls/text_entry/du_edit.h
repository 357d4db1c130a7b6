// duEdit (tag "edit"): the self-drawn single-line edit field - caret and selection, keyboard and
// mouse editing, clipboard, one-level undo, read-only, password, number and length-limit modes,
// horizontal scrolling. Characters and clipboard messages reach it through its window's message
// hook. The text-entry family's tags (edit, spin, combobox) are registered from du_edit.cpp.
#pragma once

#include "window/du_plugin.h"
#include "text_entry/du_edit_text.h"
#include "scoped_handle.h"

#include <string>

// The limit a new edit starts with, and the largest SetLimitText accepts.
const int DU_EDIT_DEFAULT_LIMIT = 30000;
const int DU_EDIT_MAX_LIMIT = 32766;
// The drag timer's period while the mouse selects text.
const UINT DU_EDIT_DRAG_PERIOD = 100;

class duEdit : public duPlugin {
    DU_OBJECT_CLASS(duEdit)

public:
    duEdit() = default;

    // The live text and its length (the base keeps the text given at creation).
    int STDMETHODCALLTYPE GetTextLength() override;
    LPCWSTR STDMETHODCALLTYPE GetText() override;
    void STDMETHODCALLTYPE SetText(LPCWSTR text) override;
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE OnCaptureChanged(duPlugin* newCapture) override;
    int STDMETHODCALLTYPE OnKillFocus(duPlugin* newFocus) override;
    int STDMETHODCALLTYPE OnSetFocus(duPlugin* oldFocus) override;
    void STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int STDMETHODCALLTYPE OnSetCursor() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-132.
    // The character boundary nearest to control-local x (y is ignored).
    virtual int STDMETHODCALLTYPE CharFromPos(int x, int y);
    virtual int STDMETHODCALLTYPE GetLimitText();
    virtual wchar_t STDMETHODCALLTYPE GetPasswordChar();
    // Low word the smaller end of the selection, high word the larger.
    virtual DWORD STDMETHODCALLTYPE GetSel();
    // Control-local position of the boundary before `index`.
    virtual void STDMETHODCALLTYPE PosFromChar(int index, POINT* pt);
    // -1 or 0, and anything above 32765, set 32766. Returns the new limit.
    virtual int STDMETHODCALLTYPE SetLimitText(int limit);
    virtual void STDMETHODCALLTYPE ReplaceSel(LPCWSTR text, BOOL canUndo);
    virtual BOOL STDMETHODCALLTYPE IsReadOnly();
    virtual BOOL STDMETHODCALLTYPE IsPassword();
    virtual BOOL STDMETHODCALLTYPE IsNumber();
    // start -1 collapses to the caret; both ends are clamped to the length.
    virtual void STDMETHODCALLTYPE SetSel(int start, int end);
    virtual void STDMETHODCALLTYPE Paste();
    virtual void STDMETHODCALLTYPE Copy();
    virtual void STDMETHODCALLTYPE Clear();
    virtual void STDMETHODCALLTYPE Cut();
    // The flags only; nothing is repainted.
    virtual void STDMETHODCALLTYPE SetReadOnly(BOOL readOnly);
    virtual void STDMETHODCALLTYPE SetPassword(BOOL password);
    virtual void STDMETHODCALLTYPE SetNumber(BOOL number);
    virtual LPCWSTR STDMETHODCALLTYPE GetFont();
    // Keeps at most 127 characters; a name with a font resource applies at once.
    virtual void STDMETHODCALLTYPE SetFont(LPCWSTR font);
    virtual COLORREF STDMETHODCALLTYPE GetTextColor();
    virtual void STDMETHODCALLTYPE SetTextColor(COLORREF color);
    virtual COLORREF STDMETHODCALLTYPE GetSelectTextColor();
    virtual void STDMETHODCALLTYPE SetSelectTextColor(COLORREF color);
    virtual COLORREF STDMETHODCALLTYPE GetSelectColor();
    virtual void STDMETHODCALLTYPE SetSelectColor(COLORREF color);
    // Borders apply at the next layout.
    virtual int STDMETHODCALLTYPE GetLeftBorder();
    virtual void STDMETHODCALLTYPE SetLeftBorder(int value);
    virtual int STDMETHODCALLTYPE GetTopBorder();
    virtual void STDMETHODCALLTYPE SetTopBorder(int value);
    virtual int STDMETHODCALLTYPE GetRightBorder();
    virtual void STDMETHODCALLTYPE SetRightBorder(int value);
    virtual int STDMETHODCALLTYPE GetBottomBorder();
    virtual void STDMETHODCALLTYPE SetBottomBorder(int value);
    // The selection primitive: stores it, moves the caret when focused, repaints.
    virtual void STDMETHODCALLTYPE SetSelection(int start, int end);

    // ---- Not virtual ----
    // The anchor and the caret end of the selection (the caret is always at the end).
    int GetSelStart() const { return selStart_; }
    int GetSelEnd() const { return selEnd_; }
    // Index of the first visible character.
    int GetXOffset() const { return xOffset_; }
    RECT GetTextRect() const { return textRect_; }
    UINT GetTimerId() const { return timerId_; }
    bool IsModified() const { return modified_; }
    bool IsDragging() const { return dragging_; }
    int GetLineHeight() const { return lineHeight_; }
    // Undo as Ctrl+Z gives it (nothing when read-only or with nothing recorded); a second one redoes.
    void Undo();

protected:
    ~duEdit();

    int Length() const { return static_cast<int>(buffer_.size()); }
    // The characters as shown: the text, or as many password characters.
    std::wstring Shown() const;
    // Replacement with the limit check optional; false when nothing happened.
    bool Replace(const std::wstring& text, bool canUndo, bool checkLimit);
    // Typing one character or a surrogate pair (undo and limit).
    void Type(const std::wstring& text);
    // One character message as the focused edit handles it.
    void OnChar(wchar_t ch);
    // The caret moved: scroll so that it shows, repaint when scrolled, place the caret.
    void KeepCaretVisible();
    void PlaceCaret();
    void RecreateCaret();
    // The control's style, then the text runs clipped to the text rectangle.
    void DrawTextRuns(HDC dc);
    void DrawStyle(HDC dc);
    bool IsFocusedControl();
    bool PointInTextRect(POINT pt);
    // The edit's left-button-down: caret at the point, drag started.
    void BeginDrag(POINT pt);
    // Starts or keeps the drag of a double click over the selection [start, end).
    void StartDragTimerAndCapture();
    void ComputeTextRect();
    // Font, metrics and margins from the font name.
    void ApplyFont();
    void Repaint();

    // Attributes.
    COLORREF textColor_ = RGB(0, 0, 0);
    COLORREF selectTextColor_ = RGB(255, 255, 255);
    COLORREF selectColor_ = RGB(51, 153, 255);
    int leftBorder_ = 0;
    int topBorder_ = 0;
    int rightBorder_ = 0;
    int bottomBorder_ = 0;
    wchar_t font_[DU_NAME_CAPACITY] = {};
    BOOL readOnlyAttr_ = FALSE;
    BOOL passwordAttr_ = FALSE;
    BOOL numberAttr_ = FALSE;

    UINT timerId_ = 0;
    bool redraw_ = true;
    std::wstring buffer_;
    int limit_ = DU_EDIT_DEFAULT_LIMIT;
    HFONT hfont_ = nullptr;
    int xOffset_ = 0;
    int lineHeight_ = 0;
    int aveWidth_ = 0;
    bool modified_ = false;
    bool hasFocus_ = false;
    int undoPos_ = 0;
    int undoInserted_ = 0;
    std::wstring undoText_;
    int selStart_ = 0;
    int selEnd_ = 0;
    wchar_t passwordChar_ = L'*';
    int leftMargin_ = 0;
    int rightMargin_ = 0;
    RECT textRect_ = {};
    int dragDirection_ = 0;
    bool dragging_ = false;
    bool enabled_ = true;
    bool caretShown_ = false;
    // Where an input method's composition began; reset at its start and end.
    int compositionStart_ = -1;
    // The style bits the modes work from: set from the attributes at creation and by the setters.
    BOOL readOnly_ = FALSE;
    BOOL password_ = FALSE;
    BOOL number_ = FALSE;
    ScopedMemoryDC measureDC_;

private:
    // Width of Shown()[from, to) in the font; from <= to.
    int Width(const std::wstring& shown, int from, int to);
    int XOf(const std::wstring& shown, int index);
    int OffsetForCaretRight(const std::wstring& shown, int third);
    int OffsetForCaretLeft(const std::wstring& shown, int third);
    void SetMargins();
    // Edit keys (one table, duEditKey), each with Shift and Ctrl as held.
    static const duEditKey<duEdit> kKeys[];
    void MoveCaretTo(int index, bool shift);
    void KeyEnd(bool shift, bool ctrl);
    void KeyHome(bool shift, bool ctrl);
    void KeyLeft(bool shift, bool ctrl);
    void KeyRight(bool shift, bool ctrl);
    void KeyInsert(bool shift, bool ctrl);
    void DeleteKey(bool shift, bool ctrl);
};
