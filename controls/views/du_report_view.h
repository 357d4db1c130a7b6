// duReportView (tag "reportview"): a grid of rows and cells in a scroll view under its own header
// strip of columns; the pointer lights a row, clicks select rows (a range with Shift and a toggle
// with Ctrl when "multiselect" is on), and a column's right edge can be dragged to resize it.
//
// Design: the header strip stays at the top of the view and scrolls only sideways with the rows.
// Rows keep their tops as running sums (appended to on appends, re-summed after any other change)
// so that the first row to paint or the row under the pointer is found by binary search whatever
// the row count. Style names of rows and cells are kept once each and shared by index; names no
// row or cell uses any more are dropped once they outnumber the ones in use (so a cell's style
// text read earlier is valid until the next style change). Hot row,
// hot column and the column being resized are indices that follow every insertion and deletion.
#pragma once

#include "scrolling/du_scroll_view.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

// Column widths of the strip: values up to 0 give the minimum.
const int DU_REPORT_MIN_COLUMN_WIDTH = 4;
const int DU_REPORT_MAX_COLUMN_WIDTH = 65535;
const int DU_REPORT_DEFAULT_ROW_HEIGHT = 20;
// Pixels on either side of a column's right edge where a press starts a resize.
const int DU_REPORT_EDGE_GRIP = 2;

// The report view's own header strip: its columns, laid out from its left edge.
struct duReportColumn {
    std::wstring text;
    int width = DU_REPORT_MIN_COLUMN_WIDTH;
    UINT state = DU_STATE_NORMAL;
};

struct duReportHeader {
    std::vector<duReportColumn> columns;

    // Sum of the widths.
    long long TotalWidth() const;
    // Left edge of a column in strip coordinates.
    long long ColumnLeft(int index) const;
    // The column at strip x (the last one reaching `stripWidth`), or -1.
    int ColumnAt(int x, long long stripWidth) const;
    // The column (not the last) whose right edge lies within the grip of strip x, or -1.
    int EdgeAt(int x) const;
};

class duReportView : public duScrollView {
    DU_OBJECT_CLASS(duReportView)

public:
    duReportView();

    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnCaptureChanged(duPlugin* newCapture) override;
    int STDMETHODCALLTYPE OnSetCursor() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;
    void STDMETHODCALLTYPE GetViewSize(int* width, int* height) override;

    // Slots 113-131. Rows or columns out of range give 0 or null and change nothing.
    // Index -1 appends; 0 when the strip refuses the index.
    virtual int STDMETHODCALLTYPE InsertColumn(int index, int width, LPCWSTR text);
    virtual int STDMETHODCALLTYPE GetRowCount();
    // Index -1 appends; a height up to 0 gives 20. The row's index, or -1.
    virtual int STDMETHODCALLTYPE InsertRow(int index, int height);
    virtual int STDMETHODCALLTYPE GetColumnCount();
    virtual int STDMETHODCALLTYPE GetColumnWidth(int index);
    // (0, 0, the larger of the view width and the columns' width, header height).
    virtual void STDMETHODCALLTYPE GetHeaderRect(RECT* rect);
    virtual int STDMETHODCALLTYPE DeleteColumn(int index);
    virtual int STDMETHODCALLTYPE DeleteRow(int index);
    virtual LPCWSTR STDMETHODCALLTYPE GetCellText(int row, int column);
    virtual int STDMETHODCALLTYPE SetCellText(int row, int column, LPCWSTR text);
    virtual LPCWSTR STDMETHODCALLTYPE GetCellStyle(int row, int column);
    // At most 127 characters are kept; null clears.
    virtual int STDMETHODCALLTYPE SetCellStyle(int row, int column, LPCWSTR style);
    virtual int STDMETHODCALLTYPE GetHeaderHeight();
    virtual LPCWSTR STDMETHODCALLTYPE GetLineStyle();
    virtual void STDMETHODCALLTYPE SetLineStyle(LPCWSTR style);
    virtual BOOL STDMETHODCALLTYPE IsMultiSelect();
    virtual void STDMETHODCALLTYPE SetMultiSelect(BOOL multiSelect);

    // ---- Not virtual ----
    int GetHotRow() const { return hotRow_; }
    int GetHotColumn() const { return hotColumn_; }
    int GetResizingColumn() const { return dragColumn_; }
    bool IsRowSelected(int row) const;
    UINT GetColumnState(int index) const;
    // A column's caption (null out of range).
    LPCWSTR GetColumnText(int index) const;
    // The row under a client point of the host window (not on the strip), or -1.
    int RowAt(POINT pt);
    // The rectangle of a row in control-local coordinates (empty out of range).
    RECT RowRect(int row);
    // The right edge of a column in control-local coordinates.
    int ColumnRight(int index);
    // The number of style names kept (the empty name included).
    size_t GetStyleNameCount() const { return styles_.size(); }

protected:
    ~duReportView() = default;

private:
    struct Row {
        int height;
        bool selected;
        int style;  // index into styles_
    };
    struct Cell {
        std::wstring text;
        int style;
    };

    int Intern(LPCWSTR style);
    void DropUnusedStyles();
    bool ValidCell(int row, int column) const;
    void RebuildTops();
    long long RowTop(int row);
    long long StripWidth();
    // The strip x of a control-local x.
    int StripX(int localX);
    bool OnStrip(POINT local);
    void SetHotRow(int row);
    void SetHotColumn(int column);
    void EndResize();
    void SelectRow(int row);
    void DrawRows(HDC dc, const RECT& area);
    void DrawStrip(HDC dc, const RECT& area);

    duReportHeader header_;
    int headerHeight_ = 0;
    wchar_t headerStyle_[DU_NAME_CAPACITY] = {};
    wchar_t lineStyle_[DU_NAME_CAPACITY] = {};
    BOOL multiSelect_ = FALSE;
    wchar_t cellStyle_[DU_NAME_CAPACITY] = {};
    int hotRow_ = -1;
    int hotColumn_ = -1;
    std::vector<std::vector<Cell>> cells_;  // one vector per column, one cell per row
    std::vector<Row> rows_;
    // Running tops: rowTops_[i] is the top of row i, the last entry the rows' total height.
    std::vector<long long> rowTops_;
    bool topsDirty_ = false;
    long long rowsHeight_ = 0;
    std::deque<std::wstring> styles_;
    std::map<std::wstring, int> styleIndex_;
    int dragColumn_ = -1;
    int dragStartX_ = 0;
    int dragStartWidth_ = 0;
};
