// Control library benchmark on a real (layered) 640 x 400 window holding a 200 x 280 list box with
// its bar (a fifth of the window), a caption and a side panel of labels:
//  (a) filling the list box: microseconds per appended row for 100,000 rows, next to the same for
//      1,000 rows and to appending the same texts to a bare vector, in the same run (medians of
//      repeated fills); the target is at most 3x the bare append; beside it, appending the same
//      rows to a list whose bar is shown already (what a fill pays once left out);
//  (b) scrolling by one row (a wheel notch on the bar: it moves one row, the list repaints) next to
//      a full repaint of the window, for 1,000 and 100,000 rows, and their ratio; the target is at
//      most a tenth painted and blended, and neither may grow by more than 1.1x with the row count.
//      Shown on screen, the figures are also given without the floor of Wine's own layered-window
//      transfer (a bare UpdateLayeredWindow of the window's size, timed in the same run);
// and, in a second window, a tree control and a report view of 5 columns:
//  (c) inserting: microseconds per item for 10,000 and 100,000 items (rows), and their ratio (1.0
//      for an insert that stays linear), next to appending to a bare vector (target for the tree:
//      at most 5x);
//  (d) expanding (and collapsing) a node of 10,000 children in a tree of 100,000 items, alone and
//      with the repaint that follows, next to a full repaint of the window;
//  (e) scrolling each view by one row against a full repaint, for 1,000 and 100,000 items, and
//      the ratio of the 100,000 cost to the 1,000 cost (targets: a tenth, and at most 1.1x).
// And on a third window with two multi-line edits (wrapped, and with a horizontal bar):
//  (f) typing one character at the end of a wrapped 60,000-character text (the re-wrap and the
//      repaint, through the window's character message) next to a full re-wrap of the same text;
//      the target is at most a tenth shown, given with and without the transfer's floor;
//  (g) moving the caret one character (the Right key, with its repaint) near the end of one
//      60,000-character line next to the same on a short line (target: at most 1.2x) and to a full
//      repaint of the window.
// Usage: controls_bench [repaints]
#include "bare_controls_window.h"
#include "bare_edit_window.h"
#include "bare_views_window.h"
#include "bench_support.h"
#include "layered_floor.h"
#include "du_control_library.h"
#include "window/du_engine.h"
#include "lists/du_list_box.h"
#include "text_entry/du_ml_edit.h"
#include "window/du_plugin.h"
#include "views/du_report_view.h"
#include "scrolling/du_scroll.h"
#include "window/du_services.h"
#include "views/du_tree_ctrl.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "zip_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kRowHeight = 20;

// While it lives, the host's pictures stay in its back buffer (unless onScreen), so that a figure
// times the engine's painting apart from the window system's transfer.
class PaintedOffScreen {
public:
    PaintedOffScreen(duWindowHost* host, bool onScreen) : host_(host)
    {
        host_->SetPresenter(onScreen ? nullptr : &offScreen_);
    }
    ~PaintedOffScreen() { host_->SetPresenter(nullptr); }
    PaintedOffScreen(const PaintedOffScreen&) = delete;
    PaintedOffScreen& operator=(const PaintedOffScreen&) = delete;

private:
    duWindowHost* host_;
    duOffScreenPresenter offScreen_;
};

const char kConfig[] =
    "<directui><theme><dsfont><font name=\"f\" height=\"13\" weight=\"400\" fontface=\"Tahoma\"/></dsfont><dsstyle>"
    "<style name=\"back\"><rect state=\"all\" fillcolor=\"RGB(246,248,251)\" fill=\"true\"/>"
    "<text left=\"12\" top=\"4\" height=\"24\" state=\"all\" textcolor=\"RGB(43,51,64)\" font=\"f\"/></style>"
    "<style name=\"panel\"><rect state=\"all\" fillcolor=\"RGB(255,255,255)\" fill=\"true\" "
    "bordercolor=\"RGB(198,206,218)\" border=\"true\" borderwidth=\"1\"/></style>"
    "<style name=\"row\"><rect state=\"over\" fillcolor=\"RGB(226,236,252)\" fill=\"true\"/>"
    "<rect state=\"press\" fillcolor=\"RGB(38,116,230)\" fill=\"true\"/>"
    "<text left=\"8\" state=\"all\" textcolor=\"RGB(43,51,64)\" font=\"f\" valign=\"center\"/></style>"
    "<style name=\"track\"><rect state=\"all\" fillcolor=\"RGB(236,240,245)\" fill=\"true\"/></style>"
    "<style name=\"thumb\"><rect state=\"all\" fillcolor=\"RGB(150,162,180)\" fill=\"true\"/></style>"
    "</dsstyle></theme><ducontrol>"
    "<duwindow name=\"w\" style=\"back\" text=\"Rows\" x=\"0\" y=\"0\" width=\"640\" height=\"400\" layered=\"true\">"
    "<listbox name=\"list\" style=\"panel\" itemstyle=\"row\" itemheight=\"20\" vertscrollbar=\"bar\" left=\"12\" "
    "top=\"30\" width=\"200\" height=\"280\">"
    "<scrollbar name=\"bar\" style=\"track\" thumbstyle=\"thumb\" step=\"20\" left=\"-12\" width=\"12\" top=\"0\" bottom=\"0\" "
    "vertanchor=\"2\"/></listbox>"
    "<layout name=\"side\" style=\"panel\" left=\"224\" top=\"30\" width=\"404\" height=\"358\">"
    "<static name=\"l0\" style=\"back\" text=\"Name\" left=\"10\" top=\"10\" width=\"380\" height=\"28\"/>"
    "<static name=\"l1\" style=\"back\" text=\"Size\" left=\"10\" top=\"48\" width=\"380\" height=\"28\"/>"
    "<static name=\"l2\" style=\"back\" text=\"Modified\" left=\"10\" top=\"86\" width=\"380\" height=\"28\"/>"
    "<static name=\"l3\" style=\"back\" text=\"Owner\" left=\"10\" top=\"124\" width=\"380\" height=\"28\"/>"
    "<static name=\"l4\" style=\"back\" text=\"Location\" left=\"10\" top=\"162\" width=\"380\" height=\"28\"/>"
    "<static name=\"l5\" style=\"back\" text=\"Comment\" left=\"10\" top=\"200\" width=\"380\" height=\"148\"/>"
    "</layout></duwindow></ducontrol></directui>";

const char kEditConfig[] =
    "<directui><theme><dsfont><font name=\"f\" height=\"13\" weight=\"400\" fontface=\"Tahoma\"/></dsfont><dsstyle>"
    "<style name=\"back\"><rect state=\"all\" fillcolor=\"RGB(246,248,251)\" fill=\"true\"/></style>"
    "<style name=\"panel\"><rect state=\"all\" fillcolor=\"RGB(255,255,255)\" fill=\"true\" "
    "bordercolor=\"RGB(198,206,218)\" border=\"true\" borderwidth=\"1\"/></style>"
    "<style name=\"track\"><rect state=\"all\" fillcolor=\"RGB(236,240,245)\" fill=\"true\"/></style>"
    "<style name=\"thumb\"><rect state=\"all\" fillcolor=\"RGB(150,162,180)\" fill=\"true\"/></style>"
    "</dsstyle></theme><ducontrol>"
    "<duwindow name=\"e\" style=\"back\" x=\"0\" y=\"0\" width=\"640\" height=\"400\" layered=\"true\">"
    "<mledit name=\"wrapped\" style=\"panel\" font=\"f\" vertscrollbar=\"wv\" horzscrollbar=\"wh\" left=\"12\" "
    "top=\"12\" width=\"300\" height=\"376\">"
    "<scrollbar name=\"wv\" style=\"track\" thumbstyle=\"thumb\" left=\"-12\" width=\"12\" top=\"0\" bottom=\"0\" "
    "vertanchor=\"2\"/><scrollbar name=\"wh\" vert=\"false\" visible=\"false\"/></mledit>"
    "<mledit name=\"long\" style=\"panel\" font=\"f\" vertscrollbar=\"lv\" horzscrollbar=\"lh\" left=\"328\" "
    "top=\"12\" width=\"300\" height=\"376\">"
    "<scrollbar name=\"lv\" style=\"track\" thumbstyle=\"thumb\" left=\"-12\" width=\"12\" top=\"0\" bottom=\"12\" "
    "vertanchor=\"2\"/><scrollbar name=\"lh\" style=\"track\" thumbstyle=\"thumb\" vert=\"false\" left=\"0\" "
    "right=\"12\" horzanchor=\"2\" top=\"-12\" height=\"12\"/></mledit>"
    "</duwindow></ducontrol></directui>";

std::vector<std::wstring> RowTexts(int count)
{
    std::vector<std::wstring> texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts.push_back(L"Row " + std::to_wstring(i));
    return texts;
}

// Microseconds per row to fill an empty list box with the texts.
double FillPerRow(duListBox* list, const std::vector<std::wstring>& texts)
{
    list->ResetContent();
    const double start = Now();
    for (const std::wstring& text : texts)
        list->InsertItem(-1, text.c_str(), nullptr);
    return (Now() - start) / texts.size();
}

// Microseconds per row to append the texts to a list box that already holds them once: its bar is
// shown already, so the figure leaves out what a fill pays once (showing the bar, with its
// notification and accessibility event) and keeps what each row costs.
double AppendPerRow(duListBox* list, const std::vector<std::wstring>& texts)
{
    list->ResetContent();
    for (const std::wstring& text : texts)
        list->InsertItem(-1, text.c_str(), nullptr);
    const double start = Now();
    for (const std::wstring& text : texts)
        list->InsertItem(-1, text.c_str(), nullptr);
    return (Now() - start) / texts.size();
}

double BarePerRow(const std::vector<std::wstring>& texts)
{
    std::vector<std::wstring> copy;
    const double start = Now();
    for (const std::wstring& text : texts)
        copy.push_back(text);
    return (Now() - start) / texts.size();
}

struct ScrollFigures {
    double full = 0;
    double scroll = 0;
};

// One-row scrolls (down, and back up at the end of the range) against full repaints, in short
// alternating rounds so that both see the same machine load.
ScrollFigures MeasureScroll(duWindowHost* host, duListBox* list, HDC dc, int repaints, bool onScreen)
{
    duScroll* bar = list->GetVertScrollBarControl();
    int delta = -WHEEL_DELTA;  // one notch down moves one row (the bar's step)
    auto scroll = [&] {
        const int towards = bar->GetPos() - (delta / WHEEL_DELTA) * kRowHeight;
        if (towards < 0 || towards > bar->GetMaxPos() - bar->GetPage())
            delta = -delta;
        // The wheel's path: the bar moves, the list repaints (the bar with it).
        bar->OnMouseWheel(0, delta, 0, 0);
    };
    auto full = [&] { host->FullPaint(dc); };
    const int rounds = 20;
    const int batch = std::max(1, repaints / rounds);
    std::vector<double> fulls, scrolls;
    PaintedOffScreen painted(host, onScreen);
    for (int round = 0; round < rounds; ++round) {
        fulls.push_back(Microseconds(batch, full));
        scrolls.push_back(Microseconds(batch, scroll));
        Pump();
    }
    return ScrollFigures{Median(fulls), Median(scrolls)};
}

// ---- Tree control and report view ----

const char kViewsConfig[] =
    "<directui><theme><dsfont><font name=\"f\" height=\"13\" weight=\"400\" fontface=\"Tahoma\"/></dsfont><dsstyle>"
    "<style name=\"back\"><rect state=\"all\" fillcolor=\"RGB(246,248,251)\" fill=\"true\"/></style>"
    "<style name=\"row\"><rect state=\"over\" fillcolor=\"RGB(226,236,252)\" fill=\"true\"/>"
    "<rect state=\"press\" fillcolor=\"RGB(38,116,230)\" fill=\"true\"/>"
    "<text state=\"all\" textcolor=\"RGB(43,51,64)\" font=\"f\"/></style>"
    "<style name=\"cell\"><text left=\"4\" state=\"all\" textcolor=\"RGB(43,51,64)\" font=\"f\" valign=\"center\"/></style>"
    "<style name=\"button\"><rect state=\"normal\" left=\"4\" top=\"4\" width=\"8\" height=\"8\" fillcolor=\"RGB(120,132,150)\" "
    "fill=\"true\"/><rect state=\"checked\" left=\"4\" top=\"4\" width=\"8\" height=\"8\" bordercolor=\"RGB(120,132,150)\" "
    "border=\"true\" borderwidth=\"1\"/></style>"
    "<style name=\"track\"><rect state=\"all\" fillcolor=\"RGB(236,240,245)\" fill=\"true\"/></style>"
    "<style name=\"thumb\"><rect state=\"all\" fillcolor=\"RGB(150,162,180)\" fill=\"true\"/></style>"
    "</dsstyle></theme><ducontrol>"
    "<duwindow name=\"w\" style=\"back\" x=\"0\" y=\"0\" width=\"640\" height=\"400\" layered=\"true\">"
    "<treectrl name=\"tree\" itemstyle=\"row\" indentstyle=\"button\" font=\"f\" itemheight=\"20\" indentwidth=\"16\" "
    "indentheight=\"16\" indenticonspace=\"2\" icontextspace=\"4\" vertscrollbar=\"tvbar\" horzscrollbar=\"thbar\" "
    "left=\"12\" top=\"12\" width=\"300\" height=\"376\">"
    "<scrollbar name=\"tvbar\" style=\"track\" thumbstyle=\"thumb\" step=\"20\" left=\"-12\" width=\"12\" top=\"0\" "
    "bottom=\"0\" vertanchor=\"2\"/>"
    "<scrollbar name=\"thbar\" style=\"track\" thumbstyle=\"thumb\" vert=\"false\" top=\"-12\" height=\"12\" left=\"0\" "
    "right=\"0\" horzanchor=\"2\"/></treectrl>"
    "<reportview name=\"report\" headerheight=\"22\" headerstyle=\"row\" linestyle=\"row\" cellstyle=\"cell\" "
    "vertscrollbar=\"rvbar\" horzscrollbar=\"rhbar\" left=\"324\" top=\"12\" width=\"304\" height=\"376\">"
    "<scrollbar name=\"rvbar\" style=\"track\" thumbstyle=\"thumb\" step=\"20\" left=\"-12\" width=\"12\" top=\"0\" "
    "bottom=\"0\" vertanchor=\"2\"/>"
    "<scrollbar name=\"rhbar\" style=\"track\" thumbstyle=\"thumb\" vert=\"false\" top=\"-12\" height=\"12\" left=\"0\" "
    "right=\"0\" horzanchor=\"2\"/></reportview>"
    "</duwindow></ducontrol></directui>";

const int kReportColumns = 5;

// Fills the tree with `count` items: top-level folders of nine leaves each. Microseconds per item.
double FillTree(duTreeCtrl* tree, int count)
{
    tree->DeleteAllItems();
    const double start = Now();
    duTreeItem* folder = nullptr;
    for (int i = 0; i < count; ++i) {
        const std::wstring text = L"Item " + std::to_wstring(i);
        if (i % 10 == 0)
            folder = tree->InsertItem(text.c_str(), nullptr, nullptr, DU_TVI_LAST);
        else
            tree->InsertItem(text.c_str(), nullptr, folder, DU_TVI_LAST);
    }
    return (Now() - start) / count;
}

// Fills the report view with `count` rows of five cells. Microseconds per row.
double FillReport(duReportView* report, int count)
{
    while (report->GetRowCount())
        report->DeleteRow(report->GetRowCount() - 1);
    const double start = Now();
    for (int i = 0; i < count; ++i) {
        const int row = report->InsertRow(-1, 20);
        const std::wstring text = L"Cell " + std::to_wstring(i);
        for (int column = 0; column < kReportColumns; ++column)
            report->SetCellText(row, column, text.c_str());
    }
    return (Now() - start) / count;
}

// Appending the same number of texts (one per item, five per row) to bare vectors.
double BareItems(int count, int perItem)
{
    std::vector<std::wstring> texts;
    const double start = Now();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < perItem; ++j)
            texts.push_back(L"Cell " + std::to_wstring(i));
    }
    return (Now() - start) / count;
}

// One-row wheel scrolls of a view's bar (it repaints its view) against full repaints.
ScrollFigures MeasureViewScroll(duWindowHost* host, duScroll* bar, HDC dc, int repaints)
{
    int delta = -WHEEL_DELTA;
    auto scroll = [&] {
        const int towards = bar->GetPos() - (delta / WHEEL_DELTA) * bar->GetStep();
        if (towards < 0 || towards > bar->GetMaxPos() - bar->GetPage())
            delta = -delta;
        bar->OnMouseWheel(0, delta, 0, 0);
    };
    auto full = [&] { host->FullPaint(dc); };
    const int rounds = 10;
    const int batch = std::max(1, repaints / rounds);
    std::vector<double> fulls, scrolls;
    PaintedOffScreen painted(host, false);
    for (int round = 0; round < rounds; ++round) {
        fulls.push_back(Microseconds(batch, full));
        scrolls.push_back(Microseconds(batch, scroll));
        Pump();
    }
    return ScrollFigures{Median(fulls), Median(scrolls)};
}

struct ExpandFigures {
    double firstExpand = 0;  // includes measuring the 10,000 texts once
    double expand = 0;
    double collapse = 0;
    double expandAndRepaint = 0;
    double full = 0;
};

// A tree of 100,000 items whose last folder holds 10,000 children, collapsed; the folder is opened
// and closed again and again.
ExpandFigures MeasureExpand(duWindowHost* host, duTreeCtrl* tree, HDC dc)
{
    FillTree(tree, 89999);
    duTreeItem* big = tree->InsertItem(L"Big folder", nullptr, nullptr, DU_TVI_LAST);
    tree->SetItemExpand(big, FALSE);  // the children are not shown, so not measured, until it opens
    for (int i = 0; i < 10000; ++i)
        tree->InsertItem((L"Child " + std::to_wstring(i)).c_str(), nullptr, big, DU_TVI_LAST);
    PaintedOffScreen painted(host, false);
    ExpandFigures figures;
    double start = Now();
    tree->SetItemExpand(big, TRUE);
    figures.firstExpand = Now() - start;
    std::vector<double> expands, collapses, repainted, fulls;
    for (int i = 0; i < 15; ++i) {
        start = Now();
        tree->SetItemExpand(big, FALSE);
        collapses.push_back(Now() - start);
        start = Now();
        tree->SetItemExpand(big, TRUE);
        expands.push_back(Now() - start);
        tree->SetItemExpand(big, FALSE);
        Redraw(tree, TRUE);
        start = Now();
        tree->SetItemExpand(big, TRUE);
        Redraw(tree, TRUE);
        GdiFlush();
        repainted.push_back(Now() - start);
        fulls.push_back(Microseconds(1, [&] { host->FullPaint(dc); }));
        Pump();
    }
    figures.expand = Median(expands);
    figures.collapse = Median(collapses);
    figures.expandAndRepaint = Median(repainted);
    figures.full = Median(fulls);
    return figures;
}

void PrintScrollRows(const char* what, const ScrollFigures& small, const ScrollFigures& large)
{
    std::printf("  %s, painted and blended (median us)\n", what);
    std::printf("    %-46s %12.1f %12.1f %10.2f   (target <= 1.10)\n", "full repaint of the window", small.full,
                large.full, large.full / small.full);
    std::printf("    %-46s %12.1f %12.1f %10.2f   (target <= 1.10)\n", "scroll by one row", small.scroll,
                large.scroll, large.scroll / small.scroll);
    std::printf("    %-46s %12.3f %12.3f              (target <= 0.10)\n", "scroll / full",
                small.scroll / small.full, large.scroll / large.full);
}

int BenchDataViews(int repaints)
{
    const std::vector<unsigned char> archive = BuildZip({{"config.xml", Utf16File(kViewsConfig), true}});
    duWindowManager* manager = LoadSkinFromMemory(archive.data(), static_cast<int>(archive.size()));
    HWND hwnd = CreateHost();
    if (!manager || !AttachSkinWindow(manager, hwnd, L"w")) {
        std::printf("the data views' window does not attach\n");
        return 1;
    }
    duWindowHost* host = duGetWindowHost(hwnd);
    auto* tree = static_cast<duTreeCtrl*>(GetPluginByName(hwnd, L"tree"));
    auto* report = static_cast<duReportView*>(GetPluginByName(hwnd, L"report"));
    auto* treeBar = static_cast<duScroll*>(GetPluginByName(hwnd, L"tvbar"));
    auto* reportBar = static_cast<duScroll*>(GetPluginByName(hwnd, L"rvbar"));
    for (int column = 0; column < kReportColumns; ++column)
        report->InsertColumn(-1, 70, (L"Column " + std::to_wstring(column + 1)).c_str());
    HDC dc = GetDC(hwnd);

    auto medianOf = [](int times, const std::function<double()>& measure) {
        std::vector<double> values;
        for (int i = 0; i < times; ++i)
            values.push_back(measure());
        return Median(values);
    };
    const double treeSmall = medianOf(5, [&] { return FillTree(tree, 10000); });
    const double treeLarge = medianOf(3, [&] { return FillTree(tree, 100000); });
    const double reportSmall = medianOf(5, [&] { return FillReport(report, 10000); });
    const double reportLarge = medianOf(3, [&] { return FillReport(report, 100000); });
    const double bareTreeSmall = medianOf(5, [] { return BareItems(10000, 1); });
    const double bareTreeLarge = medianOf(3, [] { return BareItems(100000, 1); });
    const double bareReportSmall = medianOf(5, [] { return BareItems(10000, kReportColumns); });
    const double bareReportLarge = medianOf(3, [] { return BareItems(100000, kReportColumns); });

    FillTree(tree, 1000);
    FillReport(report, 1000);
    const ScrollFigures treeScrollSmall = MeasureViewScroll(host, treeBar, dc, repaints);
    const ScrollFigures reportScrollSmall = MeasureViewScroll(host, reportBar, dc, repaints);
    FillTree(tree, 100000);
    FillReport(report, 100000);
    const ScrollFigures treeScrollLarge = MeasureViewScroll(host, treeBar, dc, repaints);
    const ScrollFigures reportScrollLarge = MeasureViewScroll(host, reportBar, dc, repaints);
    const ExpandFigures expand = MeasureExpand(host, tree, dc);

    std::printf("\ncontrols benchmark: tree 300 x 376 and report view 304 x 376 (5 columns), 20 px rows, "
                "in a 640 x 400 layered window\n");
    std::printf("  %-48s %12s %12s %10s\n", "insert, us per item (row)", "10,000", "100,000", "ratio");
    std::printf("  %-48s %12.3f %12.3f %10.2f   (linear: about 1)\n", "tree item", treeSmall, treeLarge,
                treeLarge / treeSmall);
    std::printf("  %-48s %12.3f %12.3f %10.2f\n", "  bare vector append, one text", bareTreeSmall, bareTreeLarge,
                bareTreeLarge / bareTreeSmall);
    std::printf("  %-48s %12.2f %12.2f              (target <= 5)\n", "  tree insert / bare append",
                treeSmall / bareTreeSmall, treeLarge / bareTreeLarge);
    std::printf("  %-48s %12.3f %12.3f %10.2f   (linear: about 1)\n", "report row of 5 cells", reportSmall,
                reportLarge, reportLarge / reportSmall);
    std::printf("  %-48s %12.3f %12.3f %10.2f\n", "  bare vector append, five texts", bareReportSmall,
                bareReportLarge, bareReportLarge / bareReportSmall);
    std::printf("  node of 10,000 children in a tree of 100,000 items (us)\n");
    std::printf("    %-46s %12.1f\n", "first expand (measures the 10,000 texts)", expand.firstExpand);
    std::printf("    %-46s %12.1f\n", "expand (median)", expand.expand);
    std::printf("    %-46s %12.1f\n", "collapse (median)", expand.collapse);
    std::printf("    %-46s %12.1f\n", "expand and repaint the tree (median)", expand.expandAndRepaint);
    std::printf("    %-46s %12.1f\n", "full repaint of the window (median)", expand.full);
    std::printf("  %-48s %12s %12s %10s\n", "scrolling", "1,000", "100,000", "ratio");
    PrintScrollRows("tree", treeScrollSmall, treeScrollLarge);
    PrintScrollRows("report view", reportScrollSmall, reportScrollLarge);
    // As many repaints as the other windows' comparisons (this benchmark's own count is a quarter).
    PrintViewsWindowAgainstBare(host, "the data views window (100,000 items, 100,000 rows)", repaints * 4);

    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
    ReleaseSkin(manager);
    return 0;
}

// Words in paragraphs of about 600 characters, `length` characters in all.
std::wstring Paragraphs(int length)
{
    const std::wstring words = L"archive update package channel server version install download check folder ";
    std::wstring text;
    while (static_cast<int>(text.size()) < length) {
        text += words.substr(text.size() % 7);
        if (text.size() % 600 < words.size())
            text += L"\r\n";
    }
    text.resize(static_cast<size_t>(length));
    return text;
}

struct EditFigures {
    double type = 0;
    double updatesPerType = 0;  // screen updates per typed character
    double insert = 0;
    double repaint = 0;
    double rewrap = 0;
    double moveLong = 0;
    double moveShort = 0;
    double full = 0;
};

// Typing at the end against full re-wraps, and Right-key moves on a long and a short line against
// full repaints, in short alternating rounds.
EditFigures MeasureEdits(HWND hwnd, duWindowHost* host, HDC dc, int repaints, bool onScreen)
{
    auto* wrapped = static_cast<duMLEdit*>(GetPluginByName(hwnd, L"wrapped"));
    auto* longLine = static_cast<duMLEdit*>(GetPluginByName(hwnd, L"long"));
    const std::wstring text = Paragraphs(60000);
    const std::wstring line(60000, L'w');
    const std::wstring shortLines = L"a short line of text to move along\r\n" + line;
    const int rounds = 20;
    const int batch = std::max(1, repaints / rounds);
    EditFigures figures;
    std::vector<double> types, inserts, repaints_, rewraps, longs, shorts, fulls;
    uint64_t updates = 0;
    PaintedOffScreen painted(host, onScreen);
    for (int round = 0; round < rounds; ++round) {
        // Typing goes through the window's character message to the focused edit.
        wrapped->SetText(text.c_str());
        SetFocusPlugin(host, wrapped);
        const uint64_t updatesBefore = host->GetScreenUpdateCount();
        types.push_back(Microseconds(batch, [&] { SendMessageW(hwnd, WM_CHAR, L'x', 1); }));
        updates += host->GetScreenUpdateCount() - updatesBefore;
        inserts.push_back(Microseconds(batch, [&] { wrapped->ReplaceSel(L"x", 1, true); }));
        repaints_.push_back(Microseconds(batch, [&] { Redraw(wrapped, TRUE); }));
        rewraps.push_back(Microseconds(batch, [&] { wrapped->RebuildAllLines(); }));

        SetFocusPlugin(host, longLine);
        longLine->SetText(line.c_str());
        longLine->SetSel(59000, 59000, FALSE);
        longs.push_back(Microseconds(batch, [&] { SendMessageW(hwnd, WM_KEYDOWN, VK_RIGHT, 1); }));
        longLine->SetText(shortLines.c_str());
        longLine->SetSel(0, 0, FALSE);
        int steps = 0;
        shorts.push_back(Microseconds(batch, [&] {
            // Back and forth along the short first line.
            SendMessageW(hwnd, WM_KEYDOWN, (steps++ / 30) % 2 ? VK_LEFT : VK_RIGHT, 1);
        }));
        fulls.push_back(Microseconds(batch, [&] { host->FullPaint(dc); }));
        Pump();
    }
    figures.type = Median(types);
    figures.updatesPerType = static_cast<double>(updates) / (static_cast<double>(rounds) * batch);
    figures.rewrap = Median(rewraps);
    figures.insert = Median(inserts);
    figures.repaint = Median(repaints_);
    figures.moveLong = Median(longs);
    figures.moveShort = Median(shorts);
    figures.full = Median(fulls);
    return figures;
}

void RunEditBench(int repaints, const LayeredFloor& floor)
{
    const std::vector<unsigned char> archive = BuildZip({{"config.xml", Utf16File(kEditConfig), true}});
    duWindowManager* manager = LoadSkinFromMemory(archive.data(), static_cast<int>(archive.size()));
    HWND hwnd = CreateHost();
    if (!manager || !AttachSkinWindow(manager, hwnd, L"e")) {
        std::printf("the edit benchmark window does not attach\n");
        return;
    }
    duWindowHost* host = duGetWindowHost(hwnd);
    HDC dc = GetDC(hwnd);
    const EditFigures shown = MeasureEdits(hwnd, host, dc, repaints, true);
    const EditFigures painted = MeasureEdits(hwnd, host, dc, repaints, false);
    std::printf("multi-line edits 300 x 376 in a 640 x 400 layered window, 60,000 characters (median us)\n");
    std::printf("  %-48s %12s %12s\n", "", "shown", "painted");
    std::printf("  %-48s %12.1f %12.1f\n", "type one character at the end (wrapped)", shown.type, painted.type);
    std::printf("  %-48s %12.1f %12.1f\n", "  its insertion and re-wrap alone", shown.insert, painted.insert);
    std::printf("  %-48s %12.1f %12.1f\n", "  its repaint of the edit alone", shown.repaint, painted.repaint);
    std::printf("  %-48s %12.1f %12.1f\n", "full re-wrap of the text", shown.rewrap, painted.rewrap);
    std::printf("  %-48s %12.3f %12.3f   (target <= 0.10, shown)\n", "type / full re-wrap", shown.type / shown.rewrap,
                painted.type / painted.rewrap);
    // A typed character is shown once, with a part marked: the repainted rows with the caret at
    // its new place; a caret move once, the caret.
    std::printf("  %-48s %12.2f\n", "  screen updates per typed character", shown.updatesPerType);
    std::printf("  %-48s %12.1f\n", "  floor: bare UpdateLayeredWindow, part marked", floor.part);
    std::printf("  %-48s %12.3f\n", "  type / full re-wrap, shown, without the floor",
                (shown.type - floor.part) / shown.rewrap);
    std::printf("  %-48s %12.1f %12.1f\n", "Right key near the end of a 60,000-char line", shown.moveLong,
                painted.moveLong);
    std::printf("  %-48s %12.1f %12.1f\n", "Right/Left key on a short line", shown.moveShort, painted.moveShort);
    std::printf("  %-48s %12.1f %12.1f\n", "full repaint of the window", shown.full, painted.full);
    std::printf("  %-48s %12.2f %12.2f   (target <= 1.20)\n", "long-line move / short-line move",
                shown.moveLong / shown.moveShort, painted.moveLong / painted.moveShort);
    std::printf("  %-48s %12.2f\n", "  shown, without the floor (the caret's update)",
                (shown.moveLong - floor.part) / (shown.moveShort - floor.part));
    std::printf("  %-48s %12.2f %12.2f\n", "long-line move / full repaint", shown.moveLong / shown.full,
                painted.moveLong / painted.full);
    PrintEditWindowAgainstBare(host, "the multi-line edit window", repaints);
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
    ReleaseSkin(manager);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repaints = argc > 1 ? std::max(40, std::atoi(argv[1])) : 400;
    InitDirectUI();
    duRegisterControlLibrary();
    const std::vector<unsigned char> archive = BuildZip({{"config.xml", Utf16File(kConfig), true}});
    duWindowManager* manager = LoadSkinFromMemory(archive.data(), static_cast<int>(archive.size()));
    HWND hwnd = CreateHost();
    if (!manager || !AttachSkinWindow(manager, hwnd, L"w")) {
        std::printf("the benchmark window does not attach\n");
        return 1;
    }
    duWindowHost* host = duGetWindowHost(hwnd);
    auto* list = static_cast<duListBox*>(GetPluginByName(hwnd, L"list"));
    HDC dc = GetDC(hwnd);

    const std::vector<std::wstring> small = RowTexts(1000);
    const std::vector<std::wstring> large = RowTexts(100000);
    // Fills are repeated (the small one more often) and their medians kept.
    auto medianOf = [](int times, const std::function<double()>& measure) {
        std::vector<double> values;
        for (int i = 0; i < times; ++i)
            values.push_back(measure());
        return Median(values);
    };
    const double bareSmall = medianOf(21, [&] { return BarePerRow(small); });
    const double fillSmall = medianOf(21, [&] { return FillPerRow(list, small); });
    const double appendSmall = medianOf(21, [&] { return AppendPerRow(list, small); });
    const ScrollFigures smallShown = MeasureScroll(host, list, dc, repaints, true);
    const ScrollFigures smallPainted = MeasureScroll(host, list, dc, repaints, false);
    const double bareLarge = medianOf(3, [&] { return BarePerRow(large); });
    const double fillLarge = medianOf(3, [&] { return FillPerRow(list, large); });
    const double appendLarge = medianOf(3, [&] { return AppendPerRow(list, large); });
    const ScrollFigures largeShown = MeasureScroll(host, list, dc, repaints, true);
    const ScrollFigures largePainted = MeasureScroll(host, list, dc, repaints, false);
    RECT listRect;
    list->GetRect(&listRect);
    const LayeredFloor floor = MeasureLayeredFloor(640, 400, listRect, repaints);

    std::printf("controls benchmark: list box 200 x 280 (20 px rows) in a 640 x 400 layered window\n");
    std::printf("  %-48s %12s %12s\n", "", "1,000 rows", "100,000 rows");
    std::printf("  %-48s %12.3f %12.3f\n", "fill, us per row", fillSmall, fillLarge);
    std::printf("  %-48s %12.3f %12.3f\n", "bare vector append, us per row", bareSmall, bareLarge);
    std::printf("  %-48s %12.1f %12.1f   (target <= 3)\n", "fill / bare append", fillSmall / bareSmall,
                fillLarge / bareLarge);
    std::printf("  %-48s %12.3f %12.3f\n", "  append with the bar shown, us per row", appendSmall, appendLarge);
    std::printf("  %-48s %12.1f %12.1f\n", "  append with the bar shown / bare append", appendSmall / bareSmall,
                appendLarge / bareLarge);
    std::printf("  %-48s %12s %12s %10s\n", "", "1,000 rows", "100,000 rows", "ratio");
    const struct {
        const char* what;
        const ScrollFigures& small;
        const ScrollFigures& large;
    } tables[] = {{"shown on screen (UpdateLayeredWindow)", smallShown, largeShown},
                  {"painted and blended (no screen transfer)", smallPainted, largePainted}};
    for (const auto& table : tables) {
        std::printf("  %s (median us)\n", table.what);
        std::printf("    %-46s %12.1f %12.1f %10.2f   (target <= 1.10)\n", "full repaint of the window",
                    table.small.full, table.large.full, table.large.full / table.small.full);
        std::printf("    %-46s %12.1f %12.1f %10.2f   (target <= 1.10)\n", "scroll by one row", table.small.scroll,
                    table.large.scroll, table.large.scroll / table.small.scroll);
        std::printf("    %-46s %12.3f %12.3f              (target <= 0.10)\n", "scroll / full",
                    table.small.scroll / table.small.full, table.large.scroll / table.large.full);
    }
    // Each shown figure holds one transfer: the whole window for a full repaint, the list's part
    // for a scroll.
    std::printf("  floor: bare UpdateLayeredWindow of 640 x 400 (median us): whole %.1f, the list's part marked %.1f\n",
                floor.whole, floor.part);
    std::printf("    %-46s %12.3f %12.3f\n", "scroll / full, shown, without the floor",
                (smallShown.scroll - floor.part) / (smallShown.full - floor.whole),
                (largeShown.scroll - floor.part) / (largeShown.full - floor.whole));
    PrintControlsWindowAgainstBare(host, "the list box window (100,000 rows)", repaints);
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
    ReleaseSkin(manager);
    RunEditBench(repaints, floor);
    const int views = BenchDataViews(std::max(20, repaints / 4));
    UninitDirectUI();
    return views;
}
