// bench-startup: the whole no-update run of the update program (process start to exit, against
// the loopback test server on its compiled-in address) next to bare-post, a minimal program that
// only sends the same POST, both started the same way in the same run; medians and their ratio
// (target: at most 1.1). Then the time from process start to the pop-up shown in its corner in
// the interactive mode next to bare-popup, a program that only shows a layered window of the
// pop-up's size in the same corner (target: at most 1.5), and next to bare-check-popup, which
// sends the bare POST before it shows that window, as the update program must check before its
// pop-up may show (the floor the check sets); and the program's size (goal: at most 1.5 MB,
// 1,500,000 bytes).
//   bench-startup [runs]     (QuarrowUpdate.exe, bare-post.exe, bare-popup.exe and
//                             bare-check-popup.exe beside it)
#include "release_signer.h"
#include "test_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A negative time is a run that failed.
bool AnyFailed(const std::vector<double>& times)
{
    return std::any_of(times.begin(), times.end(), [](double ms) { return ms < 0; });
}

// The programs lie beside the benchmark, whatever the current folder.
std::wstring BesideThisProgram(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

bool StartProgram(const wchar_t* name, PROCESS_INFORMATION& info, const std::wstring& arguments = std::wstring())
{
    std::wstring program = BesideThisProgram(name);
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        std::fprintf(stderr, "%ls could not start (error %lu)\n", program.c_str(), GetLastError());
        return false;
    }
    return true;
}

void Close(PROCESS_INFORMATION& info)
{
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

// Start to exit of one run, in milliseconds; negative when it could not run.
double TimeRun(const wchar_t* program)
{
    PROCESS_INFORMATION info = {};
    Clock::time_point start = Clock::now();
    if (!StartProgram(program, info))
        return -1;
    if (WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "a run did not end within 60 s\n");
        TerminateProcess(info.hProcess, 1);
        Close(info);
        return -1;
    }
    double ms = Milliseconds(Clock::now() - start);
    Close(info);
    return ms;
}

struct PopUp {
    DWORD pid;
    bool inCorner;
    SIZE size;
};

BOOL CALLBACK FindPopUp(HWND hwnd, LPARAM argument)
{
    auto* popUp = reinterpret_cast<PopUp*>(argument);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != popUp->pid || !IsWindowVisible(hwnd))
        return TRUE;
    RECT work = {}, rect = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(hwnd, &rect);
    if (rect.right == work.right && rect.bottom == work.bottom) {
        popUp->inCorner = true;
        popUp->size = {rect.right - rect.left, rect.bottom - rect.top};
        return FALSE;
    }
    return TRUE;
}

// Start to the window standing in its corner (the pop-up is painted while it is attached, before
// it moves); size gets the window's size.
double TimeToPopUp(const wchar_t* program, const std::wstring& arguments, SIZE* size = nullptr)
{
    PROCESS_INFORMATION info = {};
    Clock::time_point start = Clock::now();
    if (!StartProgram(program, info, arguments))
        return -1;
    PopUp popUp = {info.dwProcessId, false, {0, 0}};
    double ms = -1;
    while (WaitForSingleObject(info.hProcess, 1) == WAIT_TIMEOUT) {
        EnumWindows(&FindPopUp, reinterpret_cast<LPARAM>(&popUp));
        if (popUp.inCorner) {
            ms = Milliseconds(Clock::now() - start);
            if (size)
                *size = popUp.size;
            break;
        }
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 5000);
    Close(info);
    return ms;
}

// A release signed with the test key, as the test build requires; the program checks port 28080.
Route Answer(const char* version, const char* type)
{
    TestRelease release;
    release.version = version;
    release.type = type;
    release.url = "http://127.0.0.1:28080/files/setup.exe";
    release.size = "1000000";
    Route route;
    route.path = "/api/check_update.php";
    route.reply.body = SignedAnswer(release);
    return route;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    TestServer server;
    server.SetRoutes({Answer("2.0.51.2510", "1")});
    if (!server.Start(28080)) {
        std::fprintf(stderr, "port 28080 is taken\n");
        return 1;
    }

    // Alternate the two programs so that machine noise hits both alike; one warm-up each.
    TimeRun(L"QuarrowUpdate.exe");
    TimeRun(L"bare-post.exe");
    std::vector<double> program, bare;
    for (int i = 0; i < runs; ++i) {
        program.push_back(TimeRun(L"QuarrowUpdate.exe"));
        bare.push_back(TimeRun(L"bare-post.exe"));
    }
    if (AnyFailed(program) || AnyFailed(bare)) {
        std::fprintf(stderr, "some runs failed: no figures\n");
        return 1;
    }
    double programMs = Median(program), bareMs = Median(bare);
    std::printf("no-update run (median of %d): update program %.1f ms, bare POST program %.1f ms, ratio %.2f "
                "(target <= 1.1)\n",
                runs, programMs, bareMs, bareMs > 0 ? programMs / bareMs : 0.0);

    Route package;
    package.path = "/files/setup.exe";
    package.reply.generatedBytes = 1000000;
    package.reply.chunk = ByteAmount{1, true};
    package.reply.delayMs = 100;
    server.SetRoutes({Answer("2.0.52.0", "1"), package});
    // The first run learns the pop-up's size for the bare window; then the two alternate, as many
    // times as the no-update runs: on a loaded machine a median of a few runs swings by half.
    SIZE size = {0, 0};
    if (TimeToPopUp(L"QuarrowUpdate.exe", std::wstring(), &size) < 0 || size.cx <= 0) {
        std::fprintf(stderr, "the pop-up did not show in its corner\n");
        server.Stop();
        return 1;
    }
    std::wstring bareSize = std::to_wstring(size.cx) + L" " + std::to_wstring(size.cy);
    TimeToPopUp(L"bare-popup.exe", bareSize);
    TimeToPopUp(L"bare-check-popup.exe", bareSize);
    std::vector<double> popUp, barePopUp, checkPopUp;
    for (int i = 0; i < runs; ++i) {
        popUp.push_back(TimeToPopUp(L"QuarrowUpdate.exe", std::wstring()));
        barePopUp.push_back(TimeToPopUp(L"bare-popup.exe", bareSize));
        checkPopUp.push_back(TimeToPopUp(L"bare-check-popup.exe", bareSize));
    }
    server.Stop();
    if (AnyFailed(popUp) || AnyFailed(barePopUp) || AnyFailed(checkPopUp)) {
        std::fprintf(stderr, "a window did not show in its corner in every run\n");
        return 1;
    }
    double popUpMs = Median(popUp), barePopUpMs = Median(barePopUp), checkPopUpMs = Median(checkPopUp);
    std::printf("start to pop-up (median of %zu): update program %.1f ms, bare layered window %ldx%ld %.1f ms, ratio "
                "%.2f (target <= 1.5)\n",
                popUp.size(), popUpMs, size.cx, size.cy, barePopUpMs, barePopUpMs > 0 ? popUpMs / barePopUpMs : 0.0);
    std::printf("  floor: the same window shown after the bare POST %.1f ms (%.2f of the bare window); update "
                "program / that %.2f\n",
                checkPopUpMs, barePopUpMs > 0 ? checkPopUpMs / barePopUpMs : 0.0,
                checkPopUpMs > 0 ? popUpMs / checkPopUpMs : 0.0);

    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    if (GetFileAttributesExW(BesideThisProgram(L"QuarrowUpdate.exe").c_str(), GetFileExInfoStandard, &attributes)) {
        // Obvious fault mended: the size was printed in MiB under the label "MB"; the goal is 1,500,000 bytes.
        const double bytes = static_cast<double>(attributes.nFileSizeHigh) * 4294967296.0 + attributes.nFileSizeLow;
        std::printf("program size: QuarrowUpdate.exe %.0f bytes, %.2f MB (goal <= 1.5 MB: 1,500,000 bytes)\n", bytes,
                    bytes / 1e6);
    }
    return 0;
}
