// Paint benchmark: draws the update window's style (nine-part frame at 198 x 80, caption text and
// logo) into a 32-bit DIB section many times, next to a bare AlphaBlend of a same-sized
// premultiplied bitmap measured in the same run, and prints microseconds per draw and the ratio.
// The style and its images come from the product's embedded skin and are decoded before timing
// starts: painting only blends.
// Usage: paint_bench [iterations] [picture.bmp]  (the second argument saves one painted frame)
#include "window/du_engine.h"
#include "resources/du_image.h"
#include "resources/du_res_manager.h"
#include "skin/du_skin_files.h"
#include "resources/du_style_group.h"
#include "paint/du_surface.h"
#include "skin_archive.h"
#include "skin/skin_file.h"
#include "skin/skin_xml.h"
#include "skin/skin_zip.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const int kWidth = 198;
const int kHeight = 80;

// The window manager's file reading in memory mode, for the theme loader.
class ArchiveFiles : public duSkinFiles {
public:
    explicit ArchiveFiles(SkinArchive* archive) : archive_(archive) {}
    BYTE* GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream) override
    {
        return const_cast<BYTE*>(archive_->ReadMember(name, block, stream));
    }
    void ReleaseSkinFile(HGLOBAL block, IStream* stream) override { FreeSkinFileBlock(block, stream); }

private:
    SkinArchive* archive_;
};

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
        std::unique_ptr<SkinArchive> archive = SkinArchive::Open(kSkinArchive, kSkinArchiveSize);
        if (!archive) {
            std::printf("the embedded skin does not open\n");
            return 1;
        }
        ArchiveFiles files(archive.get());
        TiXmlDocument document;
        HGLOBAL block = nullptr;
        IStream* stream = nullptr;
        const BYTE* config = archive->ReadMember(L"config.xml", &block, &stream);
        bool parsed = config && ParseSkinDescription(config, GlobalSize(block), &document);
        FreeSkinFileBlock(block, stream);
        duObjectPtr<duResManager> manager(new duResManager);
        manager->SetSkinFiles(&files);
        if (!parsed || !manager->LoadTheme(FindSkinTheme(document))) {
            std::printf("the embedded skin has no theme\n");
            return 1;
        }
        auto group = [&](LPCWSTR name) { return static_cast<duStyleGroup*>(manager->GetResObj(name, DU_RES_STYLEGROUP)); };
        // One-item groups for the frame, the caption and the logo alone.
        duStyleGroup* full = group(L"update_window_style");
        const LPCWSTR kParts[] = {L"box_only", L"text_only", L"logo_only"};
        for (int keep = 0; keep < 3; ++keep) {
            duStyleGroup* part = manager->CloneStyleGroup(full, kParts[keep]);
            for (int i = part->GetCount() - 1; i >= 0; --i) {
                if (i != keep)
                    part->DeleteStyle(i);
            }
            manager->AddResObj(part);
        }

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
            duStyleGroup* style;
        } cases[] = {{"update window style (frame, caption, logo)", full},
                     {"  frame only (nine pieces)", group(L"box_only")},
                     {"  caption text only", group(L"text_only")},
                     {"  logo only (one 16 x 16 piece)", group(L"logo_only")}};
        std::printf("paint benchmark, %d x %d, %d draws per figure, baseline and draw alternating in 15 rounds\n",
                    kWidth, kHeight, iterations);
        std::printf("  %-44s %12s %12s %7s\n", "", "draw us", "AlphaBlend us", "ratio");
        for (const auto& c : cases) {
            duStyleGroup* style = c.style;
            Figures f = Measure(iterations, bare, [&] { style->Draw(target.dc(), &rect, 31, caption, 255); });
            std::printf("  %-44s %12.2f %12.2f %7.2f%s\n", c.what, f.draw, f.baseline, f.ratio,
                        c.style == full ? "   (target <= 2)" : "");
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
