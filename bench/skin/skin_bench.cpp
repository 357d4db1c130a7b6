// Skin benchmark: LoadSkinFromMemory plus ReleaseSkin of the embedded skin, next to the bare work
// underneath it measured in the same run (opening the archive, inflating config.xml and the four
// images, decoding the images), with the median microseconds of each and their ratio.
// Usage: skin_bench [iterations]
#include "window/du_engine.h"
#include "paint/du_gdiplus.h"
#include "resources/du_res_manager.h"
#include "window/du_window_manager.h"
#include "skin_archive.h"
#include "skin/skin_file.h"
#include "skin/skin_zip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

double Microseconds(int calls, const std::function<void()>& call)
{
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < calls; ++i)
        call();
    QueryPerformanceCounter(&stop);
    return (stop.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart / calls;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const wchar_t* const kImages[] = {L"logo.png", L"close.png", L"box_9.png", L"menu_item.png"};

// What any skin load has to do at least: open the archive, inflate every member it reads and
// decode the images.
bool InflateAndDecode()
{
    std::unique_ptr<SkinArchive> archive = SkinArchive::Open(kSkinArchive, kSkinArchiveSize);
    if (!archive)
        return false;
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    bool ok = archive->ReadMember(L"config.xml", &block, &stream) != nullptr;
    FreeSkinFileBlock(block, stream);
    for (const wchar_t* name : kImages) {
        ok = archive->ReadMember(name, &block, &stream) != nullptr && ok;
        duDecodedImage image;
        ok = stream && duDecodeImage(stream, &image) && ok;
        FreeSkinFileBlock(block, stream);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::max(15, std::atoi(argv[1])) : 300;
    InitDirectUI();
    duWindowManager* check = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
    const bool loads = check && check->GetResManager() && check->GetResManager()->GetResObjCount(DU_RES_IMAGE) == 4;
    ReleaseSkin(check);
    if (!loads || !InflateAndDecode()) {
        std::printf("the embedded skin does not load\n");
        return 1;
    }

    auto load = [] { ReleaseSkin(LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize))); };
    auto bare = [] { InflateAndDecode(); };
    // Rounds alternate a batch of each so that both see the same machine load.
    const int rounds = 15;
    const int batch = std::max(1, iterations / rounds);
    std::vector<double> loads_us, bare_us, ratios;
    for (int round = 0; round < rounds; ++round) {
        bare_us.push_back(Microseconds(batch, bare));
        loads_us.push_back(Microseconds(batch, load));
        ratios.push_back(loads_us.back() / bare_us.back());
    }
    std::printf("skin benchmark: embedded skin (%lu bytes), %d loads per figure in %d rounds\n",
                static_cast<unsigned long>(kSkinArchiveSize), batch * rounds, rounds);
    std::printf("  %-52s %10.1f us\n", "LoadSkinFromMemory + ReleaseSkin (median)", Median(loads_us));
    std::printf("  %-52s %10.1f us\n", "inflate config.xml and 4 images, decode images", Median(bare_us));
    std::printf("  %-52s %10.2f\n", "ratio (median of rounds)", Median(ratios));
    UninitDirectUI();
    return 0;
}
