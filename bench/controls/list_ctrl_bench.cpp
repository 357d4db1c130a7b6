// List control benchmark on a real (layered) 640 x 400 window holding a header over a 300 x 280
// list control whose 20 px rows are layouts of three labels cloned from a template: scrolling by
// one row (the bar moves a row, the list re-places the rows in view and repaints) next to a full
// repaint of the window, with 1,000 and 10,000 rows in the same run. Only the rows in view are
// placed and painted, so neither figure may grow by more than 1.1x with the row count, and a scroll,
// which moves the rows' pixels and paints the row it uncovers, costs at most a tenth of the full
// repaint; fill time per row is shown beside.
// Usage: list_ctrl_bench [repaints]
#include "bare_controls_window.h"
#include "bench_support.h"
#include "du_control_library.h"
#include "window/du_engine.h"
#include "views/du_header_ctrl.h"
#include "views/du_list_ctrl.h"
#include "window/du_plugin.h"
#include "scrolling/du_scroll.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "zip_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kRowHeight = 20;

const char kConfig[] =
    "<directui><theme><dsfont><font name=\"f\" height=\"13\" weight=\"400\" fontface=\"Tahoma\"/></dsfont><dsstyle>"
    "<style name=\"back\"><rect state=\"all\" fillcolor=\"RGB(246,248,251)\" fill=\"true\"/></style>"
    "<style name=\"panel\"><rect state=\"all\" fillcolor=\"RGB(255,255,255)\" fill=\"true\" "
    "bordercolor=\"RGB(198,206,218)\" border=\"true\" borderwidth=\"1\"/></style>"
    "<style name=\"row\"><rect state=\"over\" fillcolor=\"RGB(226,236,252)\" fill=\"true\"/>"
    "<rect state=\"press\" fillcolor=\"RGB(204,222,250)\" fill=\"true\"/></style>"
    "<style name=\"cell\"><text left=\"6\" state=\"all\" textcolor=\"RGB(43,51,64)\" font=\"f\" valign=\"center\"/></style>"
    "<style name=\"track\"><rect state=\"all\" fillcolor=\"RGB(236,240,245)\" fill=\"true\"/></style>"
    "<style name=\"thumb\"><rect state=\"all\" fillcolor=\"RGB(150,162,180)\" fill=\"true\"/></style>"
    "</dsstyle></theme><ducontrol>"
    "<duwindow name=\"w\" style=\"back\" x=\"0\" y=\"0\" width=\"640\" height=\"400\" layered=\"true\">"
    "<headerctrl name=\"hdr\" style=\"panel\" itemstyle=\"cell\" listctrl=\"list\" borderwidth=\"0\" left=\"12\" "
    "top=\"10\" width=\"300\" height=\"20\"/>"
    "<listctrl name=\"list\" style=\"panel\" headerctrl=\"hdr\" vertscrollbar=\"vbar\" horzscrollbar=\"hbar\" "
    "left=\"12\" top=\"30\" width=\"300\" height=\"280\">"
    "<scrollbar name=\"vbar\" style=\"track\" thumbstyle=\"thumb\" step=\"20\" left=\"-12\" width=\"12\" top=\"0\" "
    "bottom=\"0\" vertanchor=\"2\"/>"
    "<scrollbar name=\"hbar\" style=\"track\" thumbstyle=\"thumb\" vert=\"false\" top=\"-12\" height=\"12\" left=\"0\" "
    "right=\"0\" horzanchor=\"2\"/></listctrl>"
    "<layout name=\"row\" style=\"row\" type=\"1\" visible=\"false\" width=\"280\" height=\"20\">"
    "<static name=\"c0\" style=\"cell\" text=\"Name\" height=\"20\"/><static name=\"c1\" style=\"cell\" "
    "text=\"Size\" height=\"20\"/><static name=\"c2\" style=\"cell\" text=\"Type\" height=\"20\"/></layout>"
    "<layout name=\"side\" style=\"panel\" left=\"324\" top=\"10\" width=\"304\" height=\"380\"/>"
    "</duwindow></ducontrol></directui>";

// Microseconds per row to grow the list to `count` rows.
double FillTo(duListCtrl* list, int count)
{
    const int from = list->GetItemCount();
    const double start = Now();
    for (int i = from; i < count; ++i)
        list->InsertItem(-1, L"row");
    return (Now() - start) / std::max(count - from, 1);
}

struct ScrollFigures {
    double full = 0;
    double scroll = 0;
    double place = 0;  // the list's own part of a scroll: re-placing the rows, no repaint
};

// One-row scrolls through the bar (down, and back up at the end of the range) against full
// repaints, in short alternating rounds so that both see the same machine load.
ScrollFigures MeasureScroll(duWindowHost* host, duListCtrl* list, duScroll* bar, HDC dc, int repaints)
{
    int step = kRowHeight;
    auto scroll = [&] {
        int towards = bar->GetPos() + step;
        if (towards < 0 || towards > bar->GetMaxPos() - bar->GetPage()) {
            step = -step;
            towards = bar->GetPos() + step;
        }
        bar->SetPos(towards);
        list->OnVScroll(DU_SCROLL_THUMB, towards);
    };
    // ScrollVert places the rows the delta away from the bar's position: one row down, then back
    // at the position. Obvious fault mended: a step of minus a row left the rows a row above the
    // position, so that the next timed scroll found them displaced and repainted the whole list.
    int placeStep = kRowHeight;
    auto place = [&] {
        list->ScrollVert(placeStep);
        placeStep = kRowHeight - placeStep;
    };
    auto full = [&] { host->FullPaint(dc); };
    const int rounds = 20;
    const int batch = std::max(1, repaints / rounds);
    std::vector<double> fulls, scrolls, places;
    // Painted and blended: the pictures stay in the back buffer, apart from the screen's transfer.
    duOffScreenPresenter offScreen;
    host->SetPresenter(&offScreen);
    for (int round = 0; round < rounds; ++round) {
        fulls.push_back(Microseconds(batch, full));
        scrolls.push_back(Microseconds(batch, scroll));
        places.push_back(Microseconds(batch, place));
        Pump();
    }
    host->SetPresenter(nullptr);
    return ScrollFigures{Median(fulls), Median(scrolls), Median(places)};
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
    auto* header = static_cast<duHeaderCtrl*>(GetPluginByName(hwnd, L"hdr"));
    auto* list = static_cast<duListCtrl*>(GetPluginByName(hwnd, L"list"));
    auto* bar = static_cast<duScroll*>(GetPluginByName(hwnd, L"vbar"));
    header->InsertColumn(-1, L"Name", FALSE, 120, nullptr);
    header->InsertColumn(-1, L"Size", FALSE, 70, nullptr);
    header->InsertColumn(-1, L"Type", FALSE, 90, nullptr);
    HDC dc = GetDC(hwnd);

    const double fillSmall = FillTo(list, 1000);
    const ScrollFigures small = MeasureScroll(host, list, bar, dc, repaints);
    const double fillLarge = FillTo(list, 10000);
    const ScrollFigures large = MeasureScroll(host, list, bar, dc, repaints);

    std::printf("list control benchmark: 300 x 280 list of cloned 20 px rows in a 640 x 400 layered window, "
                "painted and blended\n");
    std::printf("  %-44s %12s %12s %8s\n", "", "1,000 rows", "10,000 rows", "10k/1k");
    std::printf("  %-44s %12.1f %12.1f %8.2f\n", "fill, us per row (up to the count)", fillSmall, fillLarge,
                fillLarge / fillSmall);
    std::printf("  %-44s %12.1f %12.1f %8.2f   (target <= 1.10)\n", "full repaint of the window, median us",
                small.full, large.full, large.full / small.full);
    std::printf("  %-44s %12.1f %12.1f %8.2f   (target <= 1.10)\n", "scroll by one row, median us", small.scroll,
                large.scroll, large.scroll / small.scroll);
    std::printf("  %-44s %12.1f %12.1f %8.2f\n", "re-placing the rows of a one-row scroll, us", small.place,
                large.place, large.place / small.place);
    std::printf("  %-44s %12.3f %12.3f            (target <= 0.10, painted and blended)\n", "scroll / full repaint",
                small.scroll / small.full, large.scroll / large.full);
    PrintControlsWindowAgainstBare(host, "the list control window (10,000 rows)", repaints);
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
    ReleaseSkin(manager);
    UninitDirectUI();
    return 0;
}
