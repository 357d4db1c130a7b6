// Paint benchmark: draws the update window's style (nine-part frame at 198 x 80, caption text and
// logo) into a 32-bit DIB section many times, next to a bare AlphaBlend of a same-sized
// premultiplied bitmap measured in the same run, and prints microseconds per draw and the ratio.
// The images are synthetic and made before timing starts: painting only blends.
// Usage: paint_bench [iterations] [picture.bmp]  (the second argument saves one painted frame)
#include "du_engine.h"
#include "du_image.h"
#include "du_res_manager.h"
#include "du_style_group.h"
#include "du_surface.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const int kWidth = 198;
const int kHeight = 80;

const char kTheme[] =
    "<theme>"
    " <dsfont><font name='default' height='13' weight='400' fontface='\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91'/>"
    " </dsfont>"
    " <dsstyle>"
    "  <style name='update_window_style'>"
    "   <image picfile='box_9' paintmode='stretchpartall' left_part='6' top_part='6' right_part='6'"
    "    bottom_part='6' selectwidth='21' selectheight='15' state='all'/>"
    "   <text textcolor='RGB(14,151,230)' bsingleline='true' font='default' halign='left' valign='top'"
    "    left='29' top='8' state='all'/>"
    "   <image picfile='logo' paintmode='normal' selectwidth='16' selectheight='16' left='8' top='8'"
    "    state='all'/>"
    "  </style>"
    "  <style name='box_only'><image picfile='box_9' paintmode='stretchpartall' left_part='6' top_part='6'"
    "   right_part='6' bottom_part='6' selectwidth='21' selectheight='15' state='all'/></style>"
    "  <style name='text_only'><text textcolor='RGB(14,151,230)' font='default' left='29' top='8'"
    "   state='all'/></style>"
    " </dsstyle>"
    "</theme>";

// A light frame with a soft 6-pixel edge: alpha rises towards the inside.
void FillFrame(duImage* image)
{
    int w = image->GetWidth(), h = image->GetHeight();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            BYTE alpha = static_cast<BYTE>(edge >= 5 ? 255 : 40 + edge * 40);
            BYTE shade = static_cast<BYTE>(edge == 5 ? 200 : 250);
            image->GetBits()[y * w + x] = duPremultiply(shade, shade, shade, alpha);
        }
    }
}

void FillLogo(duImage* image)
{
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int dx = x - 8, dy = y - 8;
            bool inside = dx * dx + dy * dy <= 49;
            image->GetBits()[y * 16 + x] = inside ? duPremultiply(14, 151, 230, 255) : 0;
        }
    }
}

double Microseconds(int calls, const std::function<void()>& call)
{
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < calls; ++i)
        call();
    GdiFlush();
    QueryPerformanceCounter(&stop);
    return (stop.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart / calls;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double baseline, draw, ratio;
};

// Rounds alternate a batch of the baseline with a batch of the draw, so that both see the same
// machine load; the ratio is the median of the per-round ratios.
Figures Measure(int iterations, const std::function<void()>& baseline, const std::function<void()>& draw)
{
    const int rounds = 15;
    const int batch = std::max(1, iterations / rounds);
    std::vector<double> base, timed, ratios;
    for (int round = 0; round < rounds; ++round) {
        base.push_back(Microseconds(batch, baseline));
        timed.push_back(Microseconds(batch, draw));
        ratios.push_back(timed.back() / base.back());
    }
    return Figures{Median(base), Median(timed), Median(ratios)};
}

bool SaveBitmap(const duSurface& surface, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    BITMAPINFOHEADER info = {sizeof(info), surface.width(), -surface.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    DWORD pixels = static_cast<DWORD>(surface.width() * surface.height() * 4);
    BITMAPFILEHEADER header = {0x4D42, static_cast<DWORD>(sizeof(header) + sizeof(info) + pixels), 0, 0,
                               static_cast<DWORD>(sizeof(header) + sizeof(info))};
    std::fwrite(&header, sizeof(header), 1, file);
    std::fwrite(&info, sizeof(info), 1, file);
    std::fwrite(surface.bits(), 1, pixels, file);
    std::fclose(file);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int iterations = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    InitDirectUI();
    {
        duObjectPtr<duResManager> manager(new duResManager);
        TiXmlDocument document;
        document.Parse(kTheme, nullptr, TIXML_ENCODING_UTF8);
        manager->LoadTheme(document.RootElement());
        auto* box = static_cast<duImage*>(manager->CreateResObj(L"box_9", DU_RES_IMAGE));
        box->CreateImage(21, 15);
        FillFrame(box);
        manager->AddResObj(box);
        auto* logo = static_cast<duImage*>(manager->CreateResObj(L"logo", DU_RES_IMAGE));
        logo->CreateImage(16, 16);
        FillLogo(logo);
        manager->AddResObj(logo);

        auto group = [&](LPCWSTR name) { return static_cast<duStyleGroup*>(manager->GetResObj(name, DU_RES_STYLEGROUP)); };
        duSurface target(kWidth, kHeight);
        duSurface source(kWidth, kHeight);
        source.Fill(duPremultiply(250, 250, 250, 200));
        const RECT rect = {0, 0, kWidth, kHeight};
        const LPCWSTR caption = L"\x6F9C\x7FBD-\x66F4\x65B0";  // the window's caption text
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

        auto bare = [&] {
            AlphaBlend(target.dc(), 0, 0, kWidth, kHeight, source.dc(), 0, 0, kWidth, kHeight, blend);
        };
        const struct {
            const char* what;
            LPCWSTR style;
        } cases[] = {{"update window style (frame, caption, logo)", L"update_window_style"},
                     {"  frame only (nine pieces)", L"box_only"},
                     {"  caption text only", L"text_only"}};
        std::printf("paint benchmark, %d x %d, %d draws per figure, baseline and draw alternating in 15 rounds\n",
                    kWidth, kHeight, iterations);
        std::printf("  %-44s %12s %12s %7s\n", "", "draw us", "AlphaBlend us", "ratio");
        for (const auto& c : cases) {
            duStyleGroup* style = group(c.style);
            Figures f = Measure(iterations, bare, [&] { style->Draw(target.dc(), &rect, 31, caption, 255); });
            std::printf("  %-44s %12.2f %12.2f %7.2f\n", c.what, f.draw, f.baseline, f.ratio);
        }

        if (argc > 2) {
            target.Fill(0);
            group(L"update_window_style")->Draw(target.dc(), &rect, 31, caption, 255);
            GdiFlush();
            if (!SaveBitmap(target, argv[2]))
                std::printf("could not save %s\n", argv[2]);
        }
    }
    UninitDirectUI();
    return 0;
}
