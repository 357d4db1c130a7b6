// duListCtrl (tag "listctrl"): a scroll view whose rows are child controls cloned from a template
// control of the window, laid out one below the other under the columns of a named header control.
// Only the rows that reach into the view are shown and placed; scrolling moves whole rows
// vertically and shifts the rows together with the header horizontally. The selected and hot rows
// follow the mouse through the window's message hook, so the rows' own controls keep their input.
#pragma once

#include "scrolling/du_scroll_view.h"

#include <vector>

class duHeaderCtrl;

class duListCtrl : public duScrollView {
    DU_OBJECT_CLASS(duListCtrl)

public:
    duListCtrl();

    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnVScroll(int code, int position) override;
    void STDMETHODCALLTYPE OnHScroll(int code, int position) override;
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void STDMETHODCALLTYPE OnChildDelete(duPlugin* child) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;
    // The header's total width (0 without a header) by the total height of the rows.
    void STDMETHODCALLTYPE GetViewSize(int* width, int* height) override;

    // Slots after the scroll view's.
    // index -1 appends; the template names a control of the window. The new row, or null.
    virtual duPlugin* STDMETHODCALLTYPE InsertItem(int index, LPCWSTR templateName);
    virtual duPlugin* STDMETHODCALLTYPE GetItem(int index);
    virtual int STDMETHODCALLTYPE GetItemCount();
    virtual int STDMETHODCALLTYPE GetTotalHeight();
    virtual duPlugin* STDMETHODCALLTYPE GetFirstVisibleItem();
    // Exchanges two rows in the list without placing them; 0 for a bad index or i = j.
    virtual int STDMETHODCALLTYPE SwapItems(int i, int j);
    // Deletes the row control and lays the rest out again; 0 for a bad index.
    virtual int STDMETHODCALLTYPE DeleteItem(int index);
    virtual void STDMETHODCALLTYPE ResetView();
    virtual void STDMETHODCALLTYPE ScrollVert(int delta);
    virtual void STDMETHODCALLTYPE ScrollHorz(int x);
    virtual void STDMETHODCALLTYPE UpdateColumns();
    virtual void STDMETHODCALLTYPE SetColumnWidth(int column, int width);
    virtual int STDMETHODCALLTYPE GetSelectedIndex();
    // Selects with the over state; an index out of range leaves no row selected.
    virtual void STDMETHODCALLTYPE SelectItem(int index);
    virtual LPCWSTR STDMETHODCALLTYPE GetHeaderCtrl();
    virtual void STDMETHODCALLTYPE SetHeaderCtrl(LPCWSTR name);

    // ---- Not virtual: state for the tree list, tests and the gallery ----
    int GetIndexOf(duPlugin* row) const;
    duPlugin* GetSelectedRow() const { return selected_; }
    duPlugin* GetHotRow() const { return hot_; }
    int GetFirstVisibleIndex() const { return firstVisible_; }
    int GetVertPosition() const { return vertPos_; }
    int GetHorzPosition() const { return horzPos_; }
    BOOL IsWheelActive() const { return wheelActive_; }
    duHeaderCtrl* GetHeader();

protected:
    ~duListCtrl() = default;

    // A hidden clone of the template as a child of the list, not yet in the row list; null when
    // the template is missing or the clone fails.
    duPlugin* CloneRow(LPCWSTR templateName);
    // Puts existing hidden rows into the row list at index (no layout).
    void AddRows(int index, const std::vector<duPlugin*>& rows);
    // Takes count rows from index out of the row list and hides them (no layout); the controls stay.
    void TakeRows(int index, int count);
    // Scroll bars from the document size, with the positions the bars keep after clamping.
    void UpdateBars();
    // Every row hidden, then the rows placed from the first one (after a deletion, an expansion
    // or a collapse).
    void LayoutAll();
    // A row control is about to be deleted: every pointer to it is dropped.
    void ForgetRow(duPlugin* row);
    // The previous selected row back to normal, this one (or none) selected with the over state;
    // each repainted when visible.
    void SelectRow(duPlugin* row);
    void Repaint();

private:
    static int HeightOf(duPlugin* row);
    // What the shown rows were placed against, now: while it holds, a shown row that only moves
    // is moved with everything in it instead of being placed again.
    struct Placement {
        RECT list;
        int left;
        int dpi;
        unsigned columns;
        bool operator==(const Placement& other) const;
    };
    Placement CurrentPlacement();
    void HideShownRows();
    // Places rows from the first visible one, its top `top` in the view.
    void PlaceFrom(int top);
    void PlaceRow(duPlugin* row, int top);
    // Moves a row placed for the current placement to `top` when that gives what placing it again
    // would; false when it must be placed.
    bool MoveRow(duPlugin* row, int top);
    void ApplyColumns(duPlugin* row, duHeaderCtrl* header);
    duPlugin* RowAt(POINT pt);
    bool OnVisibleBar(POINT pt);
    void SetRowState(duPlugin* row, UINT state);
    void OnLButtonDown(POINT pt);
    void OnMove(POINT pt, bool inside);

    int horzPos_ = 0;
    int vertPos_ = 0;
    int cloneCounter_ = 0;
    duPlugin* selected_ = nullptr;
    duPlugin* hot_ = nullptr;
    int firstVisible_ = 0;
    int firstTop_ = 0;
    int totalHeight_ = 0;
    wchar_t header_[DU_NAME_CAPACITY] = {};
    std::vector<duPlugin*> rows_;
    BOOL wheelActive_ = FALSE;
    // The rows the last placement showed; every other row is hidden.
    std::vector<duPlugin*> shown_;
    Placement placedFor_ = {};
    unsigned columns_ = 0;  // grows whenever rows get new column widths
};
