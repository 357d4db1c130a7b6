// duMLEdit (tag "mledit"): a self-drawn multi-line text field with caret, selection, keyboard and
// mouse editing, clipboard, word wrapping at the width of its text area and scrolling through two
// named duScroll children. Registered from du_ml_edit.cpp.
//
// Design: the text is one UTF-16 buffer; the display lines are records over it (start index,
// length with and without the line end, kind of end, pixel width). An edit rebuilds the lines only
// from the changed one until a rebuilt line starts where an old one, shifted, did; the lines after
// it keep their records. The text rectangle and the wrapping mode are fixed at creation.
#pragma once

#include "scrolling/du_pixel_scroll.h"
#include "text_entry/du_edit_text.h"
#include "window/du_plugin.h"

#include <string>
#include <unordered_map>
#include <vector>

class duScroll;

// Kinds of line end (characters counted in the line's length: 0, 0, 2, 3, 1).
enum : int {
    DU_MLEDIT_END_TEXT = 0,    // the last line
    DU_MLEDIT_END_WRAP = 1,    // broken to fit the text area
    DU_MLEDIT_END_CRLF = 2,    // "\r\n"
    DU_MLEDIT_END_CRCRLF = 3,  // "\r\r\n"
    DU_MLEDIT_END_LF = 4,      // "\n" without "\r" before it
};

// Typing, pasting and the tab and line-break insertions stop at this length; SetText does not.
const int DU_MLEDIT_TEXT_LIMIT = 65534;
// Period of the drag-selection timer.
const UINT DU_MLEDIT_DRAG_PERIOD = 100;
// The message the Enter key sends to the host window's parent (WM_USER; dialogs answer it as
// DM_GETDEFID).
const UINT DU_MLEDIT_ENTER_MESSAGE = WM_USER;

struct duMLEditLine {
    int length;     // characters including the line end
    int netLength;  // characters without the line end
    int ending;     // DU_MLEDIT_END_*
    int width;      // pixels of the net text, tabs as four spaces
    int index;      // text index of the first character
};

class duMLEdit : public duPlugin {
    DU_OBJECT_CLASS(duMLEdit)

public:
    duMLEdit();

    int STDMETHODCALLTYPE GetTextLength() override;
    LPCWSTR STDMETHODCALLTYPE GetText() override;
    // Replaces everything without the limit, repaints at once; the caret ends after the text.
    void STDMETHODCALLTYPE SetText(LPCWSTR text) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseWheel(int keys, int delta, int x, int y) override;
    void STDMETHODCALLTYPE OnCaptureChanged(duPlugin* newCapture) override;
    int STDMETHODCALLTYPE OnKillFocus(duPlugin* newFocus) override;
    int STDMETHODCALLTYPE OnSetFocus(duPlugin* oldFocus) override;
    void STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE OnVScroll(int code, int position) override;
    void STDMETHODCALLTYPE OnHScroll(int code, int position) override;
    // Only the character message, only while this edit is the window's focus control; never
    // claims a message.
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int STDMETHODCALLTYPE OnSetCursor() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slot 98: start -1 collapses the selection at its end; other values are clamped to the length
    // (taken unsigned, so negative ones become the length). No repaint, no caret move. Returns the
    // text length.
    virtual int STDMETHODCALLTYPE SetSel(int start, int end, BOOL afterWrap);
    // Slot 99: the smaller and the larger selection index (either pointer may be null), packed as
    // larger << 16 | smaller.
    virtual int STDMETHODCALLTYPE GetSel(int* start, int* end);

    // ---- Not virtual ----
    // The editing primitive: the selection replaced by text[0, length), cut at the limit when
    // `limit` is set; lines rebuilt, caret after the insertion and kept in view, bars updated. No
    // repaint. 0 when nothing changed.
    int ReplaceSel(const wchar_t* text, int length, bool limit);
    // Rebuilds every line from the start of the text (creation; tests and the benchmark compare
    // the incremental rebuild with it).
    void RebuildAllLines();

    const std::vector<duMLEditLine>& GetLines() const { return lines_; }
    int GetLineCount() const { return static_cast<int>(lines_.size()); }
    // The line holding a text index: a line's start belongs to it, past the end is the last line.
    int LineFromChar(int index) const;
    // Control-local position of a character boundary; with afterWrap, a wrapped line's end.
    POINT PosFromChar(int index, bool afterWrap);
    // The boundary nearest a control-local point; *afterWrap tells a wrapped line's end.
    int CharFromPos(POINT local, bool* afterWrap);

    int GetSelStart() const { return selStart_; }
    int GetSelEnd() const { return selEnd_; }
    bool IsAfterWrap() const { return afterWrap_; }
    int GetFirstVisibleLine() const { return firstLine_; }
    int GetXOffset() const { return xOffset_; }
    int GetTextWidth() const { return textWidth_; }
    int GetLineHeight() const { return lineHeight_; }
    int GetAverageCharWidth() const { return averageWidth_; }
    const RECT& GetTextRect() const { return textRect_; }
    int GetVisibleLineCount() const;
    bool IsWordWrap() const { return wrap_; }
    bool HasFocus() const { return hasFocus_; }
    bool IsDragging() const { return dragging_; }
    UINT GetTimerId() const { return timerId_; }
    int GetTextLimit() const { return limit_; }
    HFONT GetFontHandle() const { return font_; }
    COLORREF GetLineTextColor() const { return textColor_; }

protected:
    ~duMLEdit() = default;

private:
    class Measure;
    static const duEditKey<duMLEdit> kKeys[];

    // Lines.
    duMLEditLine BuildLine(const Measure& measure, int start, int* paragraphEnd);
    // The widths of every prefix of a long line (kept from its measuring), or null for a short one.
    const std::vector<int>* Advances(const Measure& measure, const duMLEditLine& line);
    // The width of the line's characters [from, to) (offsets from the line's start).
    int SpanWidth(const Measure& measure, const duMLEditLine& line, int from, int to);
    // How many of the line's characters from `from` (up to `to`) fit in maxWidth.
    int SpanFit(const Measure& measure, const duMLEditLine& line, int from, int to, int maxWidth);
    void RebuildLines(int start, int oldEnd, int inserted);
    // The line the caret shows on (a wrapped line's end counts to the line above).
    int CaretLine() const;
    int LineEnd(int line) const { return lines_[line].index + lines_[line].netLength; }

    // Geometry and view.
    RECT ClientArea();
    void ComputeTextRect();
    // Where the lines are drawn: the text rectangle, down to the client area's bottom for the
    // line below the last whole one.
    RECT LinesArea();
    void KeepCaretVisible();
    bool ScrollBy(int dx, int dy);
    void UpdateScrollBars();
    duScroll* VertBar();
    duScroll* HorzBar();

    // Caret and repaint.
    void RecreateCaret();
    // The host caret's place for the selection end (window client coordinates, kept inside the
    // client area).
    POINT CaretPlace();
    // Places the host caret to show with the next screen update: the repaint that follows
    // (RepaintNow), or ShowHostCaret; a typed character and its caret arrive together.
    void PlaceCaret();
    // Places and shows the host caret at once (a scroll, which moves pixels on its own).
    void PlaceCaretNow();
    // The repaint after a key or character, with the host caret hidden: only the rows of the
    // lines an edit rebuilt when nothing else moved (typing costs a few rows, not the field).
    void RepaintNow();
    void MarkRows(int first, int last);
    void MarkAll() { paintAll_ = true; }
    // The lines where the selection drawn (with the focus) differs from [low, high).
    void MarkSelectionChange(int low, int high);
    void MoveCaret(int index, bool afterWrap, bool extend);

    // Steps over text: a "\r\n" or "\r\r\n" line end is one step; words stop at line ends.
    int StepLeft(int index) const;
    int StepRight(int index) const;
    int WordLeft(int index) const;
    int WordRight(int index) const;

    // Keys.
    void KeyEnter(bool shift, bool ctrl);
    void KeyPageUp(bool shift, bool ctrl);
    void KeyPageDown(bool shift, bool ctrl);
    void KeyHome(bool shift, bool ctrl);
    void KeyEnd(bool shift, bool ctrl);
    void KeyLeft(bool shift, bool ctrl);
    void KeyRight(bool shift, bool ctrl);
    void KeyUp(bool shift, bool ctrl);
    void KeyDown(bool shift, bool ctrl);
    void KeyInsert(bool shift, bool ctrl);
    void KeyDelete(bool shift, bool ctrl);
    void MoveVertically(int pixels, bool shift);
    void OnChar(wchar_t ch);

    // Clipboard and deletion.
    void Copy();
    void Paste();
    void DeleteSelection();
    void Insert(const wchar_t* text);

    // Painting: one run of text from text index a to b at x; returns its width.
    int PaintRun(HDC dc, const Measure& measure, const duMLEditLine& line, int x, int y, int a, int b,
                 duTextRunKind kind, int clipLeft, int clipRight);

    UINT timerId_ = 0;
    bool caretShown_ = false;
    wchar_t vertBar_[DU_NAME_CAPACITY] = {};
    wchar_t horzBar_[DU_NAME_CAPACITY] = {};
    wchar_t fontName_[DU_NAME_CAPACITY] = {};
    COLORREF textColor_ = RGB(0, 0, 0);
    COLORREF selectColor_ = RGB(51, 153, 255);
    COLORREF selectTextColor_ = RGB(255, 255, 255);
    std::wstring buffer_;
    int limit_ = DU_MLEDIT_TEXT_LIMIT;
    HFONT font_ = nullptr;
    int lineHeight_ = 1;
    int averageWidth_ = 1;
    bool wrap_ = true;
    bool hasFocus_ = false;
    bool afterWrap_ = false;
    int selStart_ = 0;
    int selEnd_ = 0;
    RECT textRect_ = {};
    int textWidth_ = 0;
    bool dragging_ = false;
    int dragDx_ = 0;  // -1 left of the text area, 1 right of it (only without wrapping)
    int dragDy_ = 0;  // -1 above the text area, 1 below it
    int firstLine_ = 0;
    int xOffset_ = 0;
    std::vector<duMLEditLine> lines_;
    // The prefix widths of the long lines by their first text index; dropped at every edit.
    std::unordered_map<int, std::vector<int>> advances_;
    // What the next RepaintNow covers: everything, or the display lines paintFrom_ to paintTo_
    // (INT_MAX: to the bottom); the bars when their values changed.
    bool paintAll_ = false;
    int paintFrom_ = 0;
    int paintTo_ = -1;
    bool barsChanged_ = false;
    duPixelScroll pixels_;
};
