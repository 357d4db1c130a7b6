// Scrolling by moving pixels, for the five views with rows: after one-row scrolls down and up the
// window's picture is the one a full repaint gives, the rows really moved as pixels, and a control
// painted over the view, or a background that changes under the rows, makes the view repaint; a
// full repaint keeps the verdict on what lies under the rows only while nothing new covers them.
#include "controls_fixture.h"
#include "lists/du_list_box.h"
#include "scrolling/du_scroll.h"
#include "text_entry/du_ml_edit.h"
#include "views/du_header_ctrl.h"
#include "views/du_list_ctrl.h"
#include "views/du_report_view.h"
#include "views/du_tree_ctrl.h"
#include "window/du_window_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Text rows over a framed panel on a window background, as the views are skinned.
const char kTheme[] =
    "<dsfont><font name=\"f\" height=\"13\" weight=\"400\" fontface=\"Tahoma\"/></dsfont><dsstyle>"
    "<style name=\"back\"><rect state=\"all\" fillcolor=\"RGB(246,248,251)\" fill=\"true\"/></style>"
    "<style name=\"panel\"><rect state=\"all\" fillcolor=\"RGB(255,255,255)\" fill=\"true\" "
    "bordercolor=\"RGB(198,206,218)\" border=\"true\" borderwidth=\"1\"/></style>"
    "<style name=\"row\"><rect state=\"over\" fillcolor=\"RGB(226,236,252)\" fill=\"true\"/>"
    "<rect state=\"press\" fillcolor=\"RGB(38,116,230)\" fill=\"true\"/>"
    "<text left=\"4\" state=\"all\" textcolor=\"RGB(43,51,64)\" font=\"f\" valign=\"center\"/></style>"
    "<style name=\"track\"><rect state=\"all\" fillcolor=\"RGB(236,240,245)\" fill=\"true\"/></style>"
    "<style name=\"thumb\"><rect state=\"all\" fillcolor=\"RGB(150,162,180)\" fill=\"true\"/></style>"
    "<style name=\"banner\"><rect state=\"all\" fillcolor=\"RGB(255,200,0)\" fill=\"true\"/></style>"
    "<style name=\"stripes\"><rect state=\"all\" left=\"0\" top=\"60\" width=\"300\" height=\"3\" "
    "fillcolor=\"RGB(90,0,90)\" fill=\"true\"/></style>"
    "</dsstyle>";

const char kBars[] =
    "<scrollbar name=\"vbar\" style=\"track\" thumbstyle=\"thumb\" step=\"20\" left=\"-12\" width=\"12\" top=\"0\" "
    "bottom=\"0\" vertanchor=\"2\"/>"
    "<scrollbar name=\"hbar\" style=\"track\" thumbstyle=\"thumb\" vert=\"false\" top=\"-12\" height=\"12\" "
    "left=\"0\" right=\"0\" horzanchor=\"2\"/>";

std::wstring Text(const wchar_t* what, int i)
{
    return what + std::to_wstring(i);
}

struct View {
    const char* name;
    std::string body;                  // the view "v" with its bars, and anything around it
    std::function<void(HWND)> fill;    // rows enough to scroll
    int row;                           // pixels one wheel notch moves the rows (0: the edit's line)
};

const std::vector<View>& Views()
{
    static const std::vector<View> views = {
        {"list box",
         std::string("<listbox name=\"v\" style=\"panel\" itemstyle=\"row\" itemheight=\"20\" vertscrollbar=\"vbar\" "
                     "left=\"10\" top=\"10\" width=\"160\" height=\"150\">") +
             "<scrollbar name=\"vbar\" style=\"track\" thumbstyle=\"thumb\" step=\"20\" left=\"-12\" width=\"12\" "
             "top=\"0\" bottom=\"0\" vertanchor=\"2\"/></listbox>",
         [](HWND hwnd) {
             auto* list = static_cast<duListBox*>(GetPluginByName(hwnd, L"v"));
             for (int i = 0; i < 40; ++i)
                 list->InsertItem(-1, Text(L"Row ", i).c_str(), nullptr);
             list->SetCurSel(9);
         },
         20},
        {"tree",
         std::string("<treectrl name=\"v\" style=\"panel\" itemstyle=\"row\" indentstyle=\"thumb\" font=\"f\" "
                     "itemheight=\"20\" indentwidth=\"12\" indentheight=\"8\" vertscrollbar=\"vbar\" "
                     "horzscrollbar=\"hbar\" left=\"10\" top=\"10\" width=\"160\" height=\"150\">") +
             kBars + "</treectrl>",
         [](HWND hwnd) {
             auto* tree = static_cast<duTreeCtrl*>(GetPluginByName(hwnd, L"v"));
             duTreeItem* folder = nullptr;
             for (int i = 0; i < 40; ++i) {
                 if (i % 5 == 0)
                     folder = tree->InsertItem(Text(L"Folder ", i).c_str(), nullptr, nullptr, DU_TVI_LAST);
                 else
                     tree->InsertItem(Text(L"Item ", i).c_str(), nullptr, folder, DU_TVI_LAST);
             }
         },
         20},
        {"report view",
         std::string("<reportview name=\"v\" style=\"panel\" headerheight=\"20\" headerstyle=\"row\" "
                     "linestyle=\"row\" cellstyle=\"row\" vertscrollbar=\"vbar\" horzscrollbar=\"hbar\" "
                     "left=\"10\" top=\"10\" width=\"200\" height=\"150\">") +
             kBars + "</reportview>",
         [](HWND hwnd) {
             auto* report = static_cast<duReportView*>(GetPluginByName(hwnd, L"v"));
             report->InsertColumn(-1, 90, L"Name");
             report->InsertColumn(-1, 80, L"Size");
             for (int i = 0; i < 40; ++i) {
                 const int row = report->InsertRow(-1, 20);
                 report->SetCellText(row, 0, Text(L"File ", i).c_str());
                 report->SetCellText(row, 1, Text(L"", i * 7).c_str());
             }
         },
         20},
        {"list control",
         std::string("<headerctrl name=\"hdr\" style=\"panel\" listctrl=\"v\" borderwidth=\"0\" left=\"10\" "
                     "top=\"10\" width=\"200\" height=\"20\"/>"
                     "<listctrl name=\"v\" headerctrl=\"hdr\" vertscrollbar=\"vbar\" horzscrollbar=\"hbar\" "
                     "left=\"10\" top=\"30\" width=\"200\" height=\"150\">") +
             kBars +
             "</listctrl><layout name=\"row\" style=\"row\" type=\"1\" visible=\"false\" width=\"180\" "
             "height=\"20\"><static name=\"c0\" style=\"row\" height=\"20\"/><static name=\"c1\" style=\"row\" "
             "height=\"20\"/></layout>",
         [](HWND hwnd) {
             auto* header = static_cast<duHeaderCtrl*>(GetPluginByName(hwnd, L"hdr"));
             header->InsertColumn(-1, L"Name", FALSE, 100, nullptr);
             header->InsertColumn(-1, L"Size", FALSE, 80, nullptr);
             auto* list = static_cast<duListCtrl*>(GetPluginByName(hwnd, L"v"));
             for (int i = 0; i < 40; ++i) {
                 duPlugin* row = list->InsertItem(-1, L"row");
                 row->GetFirstChild()->SetText(Text(L"Row ", i).c_str());
                 row->GetFirstChild()->GetNextSibling()->SetText(Text(L"", i * 3).c_str());
             }
         },
         20},
        {"multi-line edit",
         std::string("<mledit name=\"v\" style=\"panel\" font=\"f\" vertscrollbar=\"vbar\" horzscrollbar=\"hbar\" "
                     "left=\"10\" top=\"10\" width=\"200\" height=\"150\">") +
             "<scrollbar name=\"vbar\" style=\"track\" thumbstyle=\"thumb\" left=\"-12\" width=\"12\" top=\"0\" "
             "bottom=\"0\" vertanchor=\"2\"/><scrollbar name=\"hbar\" vert=\"false\" visible=\"false\"/></mledit>",
         [](HWND hwnd) {
             std::wstring text;
             for (int i = 0; i < 40; ++i)
                 text += Text(L"Line of text ", i) + L"\r\n";
             duPlugin* edit = GetPluginByName(hwnd, L"v");
             edit->SetText(text.c_str());
             // The text's end is in view after SetText: back to the first line.
             static_cast<duScroll*>(GetPluginByName(hwnd, L"vbar"))->SetPos(0);
             edit->OnVScroll(DU_SCROLL_THUMB, 0);
         },
         0},
    };
    return views;
}

class ScrollPixelsTest : public ControlsTest {
protected:
    // The view's window with `extra` after the view; filled, painted whole, scrolled to the top.
    void Open(const View& view, const std::string& extra = "", const std::string& windowStyle = "back")
    {
        if (hwnd_ && ::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
        PumpMessages();
        LoadSkin(kTheme, "<duwindow name=\"win\" style=\"" + windowStyle +
                             "\" width=\"300\" height=\"200\" x=\"0\" y=\"0\" layered=\"true\">" + view.body +
                             extra + "</duwindow>");
        hwnd_ = Attach(L"win");
        ASSERT_NE(nullptr, hwnd_);
        host_ = duGetWindowHost(hwnd_);
        view.fill(hwnd_);
        view_ = Control<duPlugin>(L"v");
        bar_ = Control<duScroll>(L"vbar");
        ASSERT_TRUE(view_ && bar_);
        row_ = view.row ? view.row : static_cast<duMLEdit*>(view_)->GetLineHeight();
        PaintWhole();
    }
    void PaintWhole()
    {
        ScopedWindowDC dc(hwnd_);
        host_->FullPaint(dc.get());
    }
    std::vector<uint32_t> Picture()
    {
        const duBackBuffer& buffer = host_->GetBackBuffer();
        return std::vector<uint32_t>(buffer.bits(), buffer.bits() + buffer.width() * buffer.height());
    }
    uint32_t& Pixel(POINT pt) { return host_->BackBuffer().bits()[pt.y * host_->BackBuffer().width() + pt.x]; }
    // One wheel notch: one row down (positive) or up.
    void Scroll(int rows)
    {
        for (int i = 0; i < std::abs(rows); ++i)
            bar_->OnMouseWheel(0, rows > 0 ? -WHEEL_DELTA : WHEEL_DELTA, 0, 0);
    }
    // A point in the middle of the view's rows.
    POINT Inside()
    {
        RECT rect;
        view_->GetRect(&rect);
        return POINT{rect.left + 30, rect.top + 70};
    }
    // The picture now against the one a full repaint gives.
    void ExpectAsRepaintedWhole(const char* what)
    {
        const std::vector<uint32_t> scrolled = Picture();
        PaintWhole();
        const std::vector<uint32_t> whole = Picture();
        size_t differ = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differ += scrolled[i] != whole[i];
        EXPECT_EQ(0u, differ) << what;
    }

    duPlugin* view_ = nullptr;
    duScroll* bar_ = nullptr;
    int row_ = 0;
};

const uint32_t kMarker = 0xFF123456;

TEST_F(ScrollPixelsTest, RowsMoveAsPixelsAndTheViewEndsAsARepaintWouldPaintIt)
{
    for (const View& view : Views()) {
        SCOPED_TRACE(view.name);
        Open(view);
        // A pixel the views never paint, in the middle of the rows: it rides up with them.
        const POINT inside = Inside();
        Pixel(inside) = kMarker;
        Scroll(1);
        EXPECT_EQ(kMarker, Pixel(POINT{inside.x, inside.y - row_}));
        PaintWhole();

        Scroll(3);
        ExpectAsRepaintedWhole("three rows down");
        Scroll(-2);
        Scroll(1);
        Scroll(-1);
        ExpectAsRepaintedWhole("down and up");
        Scroll(-2);
        ASSERT_EQ(0, bar_->GetPos());
        ExpectAsRepaintedWhole("back at the top");
    }
}

TEST_F(ScrollPixelsTest, WhatMovingWouldGetWrongIsRepainted)
{
    const struct {
        const char* what;
        const char* extra;  // painted after the view
        const char* windowStyle;
    } cases[] = {
        {"a sibling over the rows", "<static name=\"over\" style=\"banner\" left=\"60\" top=\"60\" width=\"30\" "
                                     "height=\"30\"/>", "back"},
        {"a background that changes under the rows", "", "stripes"},
    };
    // The tree draws no background of its own here: the window's shows through its rows.
    View tree = Views()[1];
    tree.body.erase(tree.body.find("style=\"panel\" "), 14);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(tree, c.extra, c.windowStyle);
        Scroll(2);
        Scroll(-1);
        Scroll(1);
        ExpectAsRepaintedWhole(c.what);
    }
}

TEST_F(ScrollPixelsTest, AFullRepaintKeepsTheVerdictOnlyWhileNothingNewCoversTheRows)
{
    const View& list = Views()[3];
    ASSERT_STREQ("list control", list.name);
    Open(list, "<static name=\"over\" style=\"banner\" visible=\"false\" left=\"60\" top=\"60\" width=\"30\" "
               "height=\"30\"/>");
    Scroll(1);
    PaintWhole();
    Scroll(1);
    ExpectAsRepaintedWhole("after a repaint of the unchanged window");
    // Shown without a repaint of its own: only the full repaint paints it over the rows.
    Control<duPlugin>(L"over")->SetVisible(TRUE);
    PaintWhole();
    Scroll(1);
    ExpectAsRepaintedWhole("with a control shown over the rows");
}

}  // namespace
