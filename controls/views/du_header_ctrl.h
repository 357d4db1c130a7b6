// duHeaderCtrl (tag "headerctrl"): a row of column headers over a list control: hover and press
// states, a sort indicator toggled by clicks, a three-state check box on the first column, and
// separators that resize the column on their left by dragging (the named list control follows).
#pragma once

#include "paint/du_surface.h"
#include "window/du_plugin.h"

#include <string>
#include <vector>

// Check states of the header's and the tree list items' check boxes.
enum : int {
    DU_CHECK_UNCHECKED = 1,
    DU_CHECK_CHECKED = 2,
    DU_CHECK_MIXED = 3,
};

// Draws the frame of a three-frame check box strip (unchecked, checked, mixed, each frameWidth
// wide, the image's full height) for the state, scaled into rect; nothing without the image.
void duDrawCheckBoxFrame(duPlugin* plugin, HDC dc, LPCWSTR image, int state, int frameWidth, const RECT& rect,
                         int alpha);

class duHeaderCtrl : public duPlugin {
    DU_OBJECT_CLASS(duHeaderCtrl)

public:
    duHeaderCtrl() = default;

    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    int STDMETHODCALLTYPE OnSetCursor() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98 onwards. Column accessors do nothing (0 / null) for an index out of range; setters
    // do not repaint.
    // index -1 means the count; the column is appended whatever the index. 1, or 0 for a bad index.
    virtual int STDMETHODCALLTYPE InsertColumn(int index, LPCWSTR text, BOOL percent, int width, LPCWSTR icon);
    virtual int STDMETHODCALLTYPE GetColumnCount();
    // 0 without columns, else the pixel widths, a separator per column and the border on both sides.
    virtual int STDMETHODCALLTYPE GetTotalWidth();
    virtual int STDMETHODCALLTYPE GetXOffset();
    virtual void STDMETHODCALLTYPE SetXOffset(int offset);
    virtual int STDMETHODCALLTYPE GetCheckState();
    virtual void STDMETHODCALLTYPE SetCheckState(int state);
    virtual int STDMETHODCALLTYPE GetColumnWidth(int index);
    // Also passes the width to the named list control.
    virtual void STDMETHODCALLTYPE SetColumnWidth(int index, int width);
    virtual LPCWSTR STDMETHODCALLTYPE GetColumnText(int index);
    virtual void STDMETHODCALLTYPE SetColumnText(int index, LPCWSTR text);
    virtual LPCWSTR STDMETHODCALLTYPE GetColumnIcon(int index);
    virtual void STDMETHODCALLTYPE SetColumnIcon(int index, LPCWSTR icon);
    virtual int STDMETHODCALLTYPE GetSepWidth();
    virtual void STDMETHODCALLTYPE SetSepWidth(int width);
    virtual LPCWSTR STDMETHODCALLTYPE GetSepImage();
    virtual void STDMETHODCALLTYPE SetSepImage(LPCWSTR image);
    virtual LPCWSTR STDMETHODCALLTYPE GetListCtrl();
    virtual void STDMETHODCALLTYPE SetListCtrl(LPCWSTR name);
    virtual int STDMETHODCALLTYPE GetBorderWidth();
    virtual void STDMETHODCALLTYPE SetBorderWidth(int width);
    virtual LPCWSTR STDMETHODCALLTYPE GetItemStyle();
    virtual void STDMETHODCALLTYPE SetItemStyle(LPCWSTR style);
    virtual int STDMETHODCALLTYPE GetItemIconX();
    virtual void STDMETHODCALLTYPE SetItemIconX(int value);
    virtual int STDMETHODCALLTYPE GetItemIconY();
    virtual void STDMETHODCALLTYPE SetItemIconY(int value);
    virtual int STDMETHODCALLTYPE GetItemIconWidth();
    virtual void STDMETHODCALLTYPE SetItemIconWidth(int value);
    virtual int STDMETHODCALLTYPE GetItemIconHeight();
    virtual void STDMETHODCALLTYPE SetItemIconHeight(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetSortStyle();
    virtual void STDMETHODCALLTYPE SetSortStyle(LPCWSTR style);
    virtual int STDMETHODCALLTYPE GetSortX();
    virtual void STDMETHODCALLTYPE SetSortX(int value);
    virtual int STDMETHODCALLTYPE GetSortY();
    virtual void STDMETHODCALLTYPE SetSortY(int value);
    virtual int STDMETHODCALLTYPE GetSortWidth();
    virtual void STDMETHODCALLTYPE SetSortWidth(int value);
    virtual int STDMETHODCALLTYPE GetSortHeight();
    virtual void STDMETHODCALLTYPE SetSortHeight(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetCheckBoxImage();
    virtual void STDMETHODCALLTYPE SetCheckBoxImage(LPCWSTR image);
    virtual BOOL STDMETHODCALLTYPE GetShowCheckBox();
    virtual void STDMETHODCALLTYPE SetShowCheckBox(BOOL show);
    virtual int STDMETHODCALLTYPE GetCheckBoxX();
    virtual void STDMETHODCALLTYPE SetCheckBoxX(int value);
    virtual int STDMETHODCALLTYPE GetCheckBoxY();
    virtual void STDMETHODCALLTYPE SetCheckBoxY(int value);
    virtual int STDMETHODCALLTYPE GetCheckBoxWidth();
    virtual void STDMETHODCALLTYPE SetCheckBoxWidth(int value);
    virtual int STDMETHODCALLTYPE GetCheckBoxHeight();
    virtual void STDMETHODCALLTYPE SetCheckBoxHeight(int value);

    // ---- Not virtual: state for tests and the gallery ----
    int GetHotColumn() const { return hot_; }
    BOOL IsDragging() const { return dragging_; }
    UINT GetColumnState(int index) const;
    BOOL IsColumnSorted(int index) const;
    BOOL IsColumnDescending(int index) const;
    // The column's left edge in header coordinates (control-local x plus the x offset).
    int ColumnLeft(int index) const;

protected:
    ~duHeaderCtrl() = default;

private:
    struct Column {
        BOOL percent = FALSE;
        int percentWidth = 0;
        int width = 0;
        BOOL sorted = FALSE;
        BOOL descending = FALSE;
        UINT state = DU_STATE_NORMAL;
        std::wstring text;
        wchar_t icon[DU_NAME_CAPACITY] = {};
    };
    // What lies under a header x: a column, the separator after a column, or nothing (index -1).
    struct Hit {
        int column = -1;
        bool separator = false;
    };

    Column* Find(int index);
    Hit HitTest(int headerX) const;
    int HeaderX(POINT pt);
    duPlugin* ListCtrl();
    void SetHot(int column);
    bool OnCheckBox(POINT pt);
    void Drag(POINT pt);
    void DrawColumn(HDC dc, int index, int height, int alpha);

    std::vector<Column> columns_;
    int hot_ = -1;
    BOOL dragging_ = FALSE;
    int dragStartX_ = 0;
    int separator_ = -1;
    int dragStartWidth_ = 0;
    int xOffset_ = 0;
    int checkState_ = DU_CHECK_UNCHECKED;
    int borderWidth_ = 1;
    wchar_t itemStyle_[DU_NAME_CAPACITY] = {};
    int itemIconX_ = 0;
    int itemIconY_ = 0;
    int itemIconWidth_ = 0;
    int itemIconHeight_ = 0;
    wchar_t sortStyle_[DU_NAME_CAPACITY] = {};
    int sortX_ = 0;
    int sortY_ = 0;
    int sortWidth_ = 0;
    int sortHeight_ = 0;
    wchar_t sepImage_[DU_NAME_CAPACITY] = {};
    int sepWidth_ = 0;
    BOOL showCheckBox_ = FALSE;
    int checkBoxX_ = 0;
    int checkBoxY_ = 0;
    int checkBoxWidth_ = 0;
    int checkBoxHeight_ = 0;
    wchar_t checkBoxImage_[DU_NAME_CAPACITY] = {};
    wchar_t listCtrl_[DU_NAME_CAPACITY] = {};
    duSurface strip_;  // the columns drawn before they are blended onto the control
};
