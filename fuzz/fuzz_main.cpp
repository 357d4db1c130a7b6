// The mutation harness's driver: runs targets from their seed corpus with seeded mutations,
// counts cases per second, guards every case against crashes and hangs (the input is saved under
// the findings folder) and reports growth of memory and handles; replays saved inputs.
//
// Usage: quarrow_fuzz --source DIR [--target NAME|all] [--cases N] [--seed N] [--timeout MS]
//                     [--findings DIR] [--replay FILE]... [--repeat N] [--regressions DIR] [--small-limits 0|1]
//                     [--keep-growth KIB] [--window NAME] [--steps N]
#include "fuzz_controls.h"
#include "fuzz_guard.h"
#include "fuzz_targets.h"
#include "poisoning_heap.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Options {
    std::wstring source;
    std::wstring findings;
    std::string target = "all";
    long long cases = -1;  // -1: each target's short count
    uint64_t seed = 0;
    bool seedGiven = false;
    DWORD timeoutMs = 20000;
    std::vector<std::wstring> replays;
    std::wstring regressions;
    long repeat = 1;  // replays: runs per input, growth reported when more than one
    long long keepGrowthKib = 0;  // after the warm-up, a case that grows private bytes by more is saved
};

// Private bytes may grow this much after the warm-up (caches, heap fragmentation), objects this
// many, before the run counts as leaking.
const uint64_t kPrivateGrowthLimit = 64ull << 20;
const long kObjectGrowthLimit = 200;
// Bytes of freed blocks the poisoning heap keeps before it hands the oldest back.
const size_t kPoisonRetainBytes = 32u << 20;

std::wstring Widen(const char* text)
{
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(size > 0 ? static_cast<size_t>(size - 1) : 0, L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], size);
    return out;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (name == "--source")
            options.source = Widen(value);
        else if (name == "--findings")
            options.findings = Widen(value);
        else if (name == "--target")
            options.target = value;
        else if (name == "--cases")
            options.cases = std::strtoll(value, nullptr, 10);
        else if (name == "--seed") {
            options.seed = std::strtoull(value, nullptr, 0);
            options.seedGiven = true;
        } else if (name == "--timeout")
            options.timeoutMs = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        else if (name == "--replay")
            options.replays.push_back(Widen(value));
        else if (name == "--repeat")
            options.repeat = std::max(1L, std::strtol(value, nullptr, 10));
        else if (name == "--regressions")
            options.regressions = Widen(value);
        else if (name == "--keep-growth")
            options.keepGrowthKib = std::strtoll(value, nullptr, 10);
        else if (name == "--window")
            SetControlWindowFilter(value);
        else if (name == "--steps")
            SetControlCaseSteps(std::strtol(value, nullptr, 10));
        else if (name == "--small-limits")
            UseSmallLimits(std::strtol(value, nullptr, 10) != 0);
        else
            return false;
    }
    if (options.findings.empty())
        options.findings = options.source + L"\\fuzz\\findings";
    return !options.source.empty();
}

// File names of a folder (no subfolders), in name order.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(folder + L"\\" + data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(files.begin(), files.end());
    return files;
}

bool SetUp(const FuzzTarget& target, const Options& options)
{
    if (target.setUp(options.source))
        return true;
    std::fprintf(stderr, "fuzz: target %s cannot start\n", target.name);
    return false;
}

void PrintSample(const char* label, const ResourceSample& s)
{
    std::printf("  %s: private %llu KiB, handles %lu, GDI %lu, USER %lu\n", label,
                static_cast<unsigned long long>(s.privateBytes / 1024), s.handles, s.gdiObjects, s.userObjects);
}

// False when the counts grew past the limits between the warm-up sample and the end.
bool ReportGrowth(const ResourceSample& warm, const ResourceSample& end)
{
    PrintSample("after warm-up", warm);
    PrintSample("at the end   ", end);
    long long privateGrowth = static_cast<long long>(end.privateBytes) - static_cast<long long>(warm.privateBytes);
    long handles = static_cast<long>(end.handles) - static_cast<long>(warm.handles);
    long gdi = static_cast<long>(end.gdiObjects) - static_cast<long>(warm.gdiObjects);
    long user = static_cast<long>(end.userObjects) - static_cast<long>(warm.userObjects);
    std::printf("  growth: private %lld KiB, handles %ld, GDI %ld, USER %ld\n", privateGrowth / 1024, handles, gdi, user);
    return privateGrowth <= static_cast<long long>(kPrivateGrowthLimit) && handles <= kObjectGrowthLimit &&
           gdi <= kObjectGrowthLimit && user <= kObjectGrowthLimit;
}

// Runs one saved input; its target is the name of its folder unless one is given.
int Replay(const std::wstring& path, std::string target, const Options& options)
{
    if (target == "all") {
        size_t slash = path.find_last_of(L"\\/");
        size_t parent = slash == std::wstring::npos ? std::wstring::npos : path.find_last_of(L"\\/", slash - 1);
        std::wstring folder = path.substr(parent == std::wstring::npos ? 0 : parent + 1, slash - parent - 1);
        target.assign(folder.begin(), folder.end());
    }
    const FuzzTarget* found = FindFuzzTarget(target);
    std::string input;
    if (!found || !ReadWholeFile(path, input)) {
        std::fprintf(stderr, "fuzz: cannot replay %ls (target %s)\n", path.c_str(), target.c_str());
        return kFuzzReplayFailed;
    }
    if (!SetUp(*found, options))
        return kFuzzReplayFailed;
    DWORD start = GetTickCount();
    ResourceSample warm = {};
    for (long run = 0; run < options.repeat; ++run) {
        GuardBeginCase(found->name, &input, true);
        found->run(input);
        GuardEndCase();
        if (run == 0)
            warm = SampleResources();
    }
    std::printf("replayed %ls: %s, %zu bytes, %lu ms, no crash or hang\n", path.c_str(), found->name, input.size(),
                GetTickCount() - start);
    if (options.repeat > 1 && !ReportGrowth(warm, SampleResources()))
        return kFuzzLeak;
    return kFuzzClean;
}

int Fuzz(const FuzzTarget& target, const Options& options, uint64_t runSeed, uint64_t seed)
{
    std::vector<std::string> corpus;
    for (const auto& path : FilesIn(options.source + L"\\fuzz\\corpus\\" + Widen(target.name))) {
        std::string bytes;
        if (ReadWholeFile(path, bytes))
            corpus.push_back(bytes);
    }
    if (corpus.empty() && !target.generate) {
        std::fprintf(stderr, "fuzz: target %s has no corpus\n", target.name);
        return kFuzzUsage;
    }
    if (!SetUp(target, options))
        return kFuzzUsage;
    long long cases = options.cases >= 0 ? options.cases : target.shortCases;
    FuzzRandom random(seed);
    // The corpus itself first, then mutations.
    long long warmUp = cases / 10 > 200 ? cases / 10 : (cases < 200 ? cases : 200);
    ResourceSample warm = SampleResources();
    DWORD start = GetTickCount();
    DWORD lastReport = start;
    std::string input;
    for (long long i = 0; i < cases; ++i) {
        if (static_cast<size_t>(i) < corpus.size())
            input = corpus[static_cast<size_t>(i)];
        else if (target.generate) {
            input = target.generate(random);
            if (random.OneIn(4) && !corpus.empty())
                input = Mutate({input, corpus[random.Below(corpus.size())]}, target.kind, random);
        } else
            input = Mutate(corpus, target.kind, random);
        const bool watchGrowth = options.keepGrowthKib > 0 && i >= warmUp;
        const uint64_t before = watchGrowth ? SampleResources().privateBytes : 0;
        GuardBeginCase(target.name, &input, false);
        target.run(input);
        if (watchGrowth && SampleResources().privateBytes > before + static_cast<uint64_t>(options.keepGrowthKib) * 1024)
            GuardSaveCase("growth");
        GuardEndCase();
        if (i + 1 == warmUp)
            warm = SampleResources();
        DWORD now = GetTickCount();
        if (now - lastReport >= 10000) {
            std::printf("  %s: %lld cases, %.1f per second\n", target.name, i + 1, (i + 1) * 1000.0 / (now - start));
            std::fflush(stdout);
            lastReport = now;
        }
    }
    DWORD elapsed = GetTickCount() - start;
    std::printf("%s: %lld cases in %.1f s, %.1f per second, seed %llu, no crash or hang\n", target.name, cases,
                elapsed / 1000.0, elapsed ? cases * 1000.0 / elapsed : 0.0, static_cast<unsigned long long>(runSeed));
    if (!ReportGrowth(warm, SampleResources())) {
        std::printf("%s: resource growth past the limits\n", target.name);
        return kFuzzLeak;
    }
    std::fflush(stdout);
    return kFuzzClean;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: quarrow_fuzz --source DIR [--target NAME|all] [--cases N] [--seed N] "
                             "[--timeout MS] [--findings DIR] [--replay FILE]... [--repeat N] [--regressions DIR] "
                             "[--small-limits 0|1] [--keep-growth KIB] [--window NAME] [--steps N]\n");
        return kFuzzUsage;
    }
    setvbuf(stdout, nullptr, _IOLBF, 4096);
    // Freed blocks stay poisoned for a while, within a bound that long runs can afford.
    poisoning_heap::SetRetainLimit(kPoisonRetainBytes);
    GuardInstall(options.findings, options.timeoutMs);
    int status = kFuzzClean;

    // Saved findings first: each one a regression case.
    for (const auto& path : options.replays)
        if (int result = Replay(path, options.target, options))
            status = result;
    if (!options.regressions.empty())
        for (size_t i = 0; i < kFuzzTargetCount; ++i)
            for (const auto& path : FilesIn(options.regressions + L"\\" + Widen(kFuzzTargets[i].name)))
                if (int result = Replay(path, kFuzzTargets[i].name, options))
                    status = result;
    if (!options.replays.empty())
        return status;

    uint64_t seed = options.seedGiven ? options.seed : (static_cast<uint64_t>(GetTickCount()) << 16) ^ GetCurrentProcessId();
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    for (size_t i = 0; i < kFuzzTargetCount; ++i) {
        const FuzzTarget& target = kFuzzTargets[i];
        if (options.target != "all" && options.target != target.name)
            continue;
        // Each target its own stream, so that one target's run does not depend on the others'.
        if (int result = Fuzz(target, options, seed, seed + i))
            status = result;
    }
    if (options.target != "all" && !FindFuzzTarget(options.target)) {
        std::fprintf(stderr, "fuzz: no target %s\n", options.target.c_str());
        return kFuzzUsage;
    }
    GuardStop();
    std::fflush(stdout);
    return status;
}
