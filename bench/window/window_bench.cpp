// Window benchmark on the product's update_window attached to a real (layered) window:
//  (a) attaching: control tree, window takeover and the first full paint, in microseconds, next to
//      a full repaint of the attached window measured in the same run;
//  (b) a hover repaint of close_btn (state over, Redraw) next to a full repaint of the window, in
//      the same run, and their ratio; the target is at most a third;
//  (c) the full repaint against the same picture drawn with bare GDI and against a bare
//      UpdateLayeredWindow of the window's size (bare_scene.h); the target is at most 2x.
// Controls whose family is not registered yet are stood in for by a control that paints its style,
// so the tree and the painting match the skin either way.
// Usage: window_bench [iterations] [hold-ms]  (hold keeps the window up for a screenshot)
#include "bare_scene.h"
#include "bench_support.h"
#include "window/du_control_factory.h"
#include "window/du_engine.h"
#include "window/du_plugin.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "skin_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class StyleStandIn : public duPlugin {
    DU_OBJECT_CLASS(StyleStandIn)

public:
    void STDMETHODCALLTYPE RegisterControlProperty() override {}
    void STDMETHODCALLTYPE OnCreate() override {}
    void STDMETHODCALLTYPE DrawObject(HDC dc) override { duDrawPluginStyle(this, dc); }

protected:
    ~StyleStandIn() = default;
};

void RegisterStandIns()
{
    for (LPCWSTR tag : {L"layout", L"static", L"button"}) {
        if (duPlugin* existing = duCreateControl(tag)) {
            existing->Destroy();
            continue;
        }
        duRegisterControl(tag, []() -> duPlugin* { return new StyleStandIn; });
    }
}

double Best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::max(30, std::atoi(argv[1])) : 1500;
    const int hold = argc > 2 ? std::atoi(argv[2]) : 0;
    InitDirectUI();
    RegisterStandIns();
    duWindowManager* manager = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
    HWND hwnd = CreateHost();
    if (!manager || !AttachSkinWindow(manager, hwnd, L"update_window")) {
        std::printf("update_window does not attach\n");
        return 1;
    }
    duWindowHost* host = duGetWindowHost(hwnd);
    duPlugin* close = GetPluginByName(hwnd, L"close_btn");
    if (!host || !close) {
        std::printf("update_window has no close_btn\n");
        return 1;
    }
    HDC dc = GetDC(hwnd);
    auto full = [&] { host->FullPaint(dc); };
    UINT state = DU_STATE_OVER;
    auto hover = [&] {
        // Alternating over and normal, as the mouse entering and leaving the button does.
        close->SetState(state);
        state = state == DU_STATE_OVER ? DU_STATE_NORMAL : DU_STATE_OVER;
        Redraw(close, TRUE);
    };

    // Short rounds alternate the two so that both see the same machine load. Every layered update
    // waits for the window system, whose answer time varies a lot on a shared machine, so the
    // engine's own work (painting and blending into the back buffer) is also timed on its own.
    const int rounds = 30;
    const int batch = std::max(1, iterations / rounds);
    duOffScreenPresenter offScreen;
    struct Series {
        std::vector<double> full, hover, ratio;
    } shown, painted;
    for (int round = 0; round < rounds; ++round) {
        for (Series* series : {&shown, &painted}) {
            host->SetPresenter(series == &shown ? nullptr : &offScreen);
            series->full.push_back(Microseconds(batch, full));
            series->hover.push_back(Microseconds(batch, hover));
            series->ratio.push_back(series->hover.back() / series->full.back());
        }
        host->SetPresenter(nullptr);
        Pump();
    }

    // Attaching needs a fresh window each time; creating and destroying it is not timed.
    std::vector<double> attachUs;
    for (int round = 0; round < rounds; ++round) {
        HWND window = CreateHost();
        double start = Now();
        AttachSkinWindow(manager, window, L"update_window");
        GdiFlush();
        attachUs.push_back(Now() - start);
        DestroyWindow(window);
        Pump();
    }

    std::printf("window benchmark: update_window (198 x 80, layered), %d repaints of each in %d rounds\n",
                batch * rounds, rounds);
    std::printf("  %-52s %10s %10s\n", "", "median us", "best us");
    std::printf("  %-52s %10.1f %10.1f\n", "attach (tree, takeover, first full paint)", Median(attachUs),
                Best(attachUs));
    const struct {
        const char* what;
        const Series& series;
    } tables[] = {{"shown on screen (UpdateLayeredWindow)", shown}, {"painted and blended (no screen transfer)", painted}};
    for (const auto& table : tables) {
        std::printf("  %s\n", table.what);
        std::printf("    %-50s %10.1f %10.1f\n", "full repaint of the window", Median(table.series.full),
                    Best(table.series.full));
        std::printf("    %-50s %10.1f %10.1f\n", "hover repaint of close_btn", Median(table.series.hover),
                    Best(table.series.hover));
        std::printf("    %-50s %10.2f %10.2f   (target <= 0.33)\n", "hover / full (median of rounds; of bests)",
                    Median(table.series.ratio), Best(table.series.hover) / Best(table.series.full));
    }
    std::printf("  %-52s %10.2f\n", "attach / full repaint shown (medians)", Median(attachUs) / Median(shown.full));
    close->SetState(DU_STATE_NORMAL);
    BareScene scene;
    scene.AddWindow(host);
    PrintBareComparison("update_window", CompareWithBare(host, scene, iterations));
    PrintPaintProfile(host, 31);

    if (hold > 0) {
        close->SetState(DU_STATE_OVER);
        Redraw(close, TRUE);
        DWORD end = GetTickCount() + static_cast<DWORD>(hold);
        while (GetTickCount() < end) {
            Pump();
            Sleep(20);
        }
    }
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
    ReleaseSkin(manager);
    UninitDirectUI();
    return 0;
}
