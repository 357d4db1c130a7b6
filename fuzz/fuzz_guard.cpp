// Crash, abort and hang guard with the saving of the case's input; see fuzz_guard.h.
#include "fuzz_guard.h"

#include <psapi.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

namespace {

wchar_t g_findings[MAX_PATH];
DWORD g_limitMs = 0;
const char* volatile g_target = nullptr;
const std::string* volatile g_input = nullptr;
volatile bool g_replayed = false;
std::atomic<DWORD> g_caseStart{0};
std::atomic<uint64_t> g_caseCpuStart{0};  // the case thread's CPU time at its start, 100 ns units
std::atomic<LONG> g_dying{0};
HANDLE g_stop = nullptr;
HANDLE g_overflow = nullptr;  // set by a thread out of stack: the watchdog saves for it
HANDLE g_watchdog = nullptr;
HANDLE g_mainThread = nullptr;  // the thread that runs the cases, for the place of a hang
const char* volatile g_note = nullptr;

// FNV-1a of the input names its file, so the same input is saved once.
uint32_t InputHash(const std::string& input)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : input)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Writes the current input as <findings>\<target>\<kind>-<hash>; only calls that need no heap of
// the C++ runtime, since the heap may be what broke.
void SaveInput(const char* kind)
{
    const std::string* input = g_input;
    const char* target = g_target;
    if (!input || !target || g_replayed) {
        std::fprintf(stderr, "fuzz: %s of a replayed input (not saved again)\n", kind);
        return;
    }
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    _snwprintf(folder, MAX_PATH, L"%ls\\%hs", g_findings, target);
    folder[MAX_PATH - 1] = 0;
    CreateDirectoryW(g_findings, nullptr);
    CreateDirectoryW(folder, nullptr);
    _snwprintf(path, MAX_PATH, L"%ls\\%hs-%08x", folder, kind, InputHash(*input));
    path[MAX_PATH - 1] = 0;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "fuzz: %s, and its input could not be saved\n", kind);
        return;
    }
    DWORD written = 0;
    WriteFile(file, input->data(), static_cast<DWORD>(input->size()), &written, nullptr);
    CloseHandle(file);
    std::fprintf(stderr, "fuzz: %s in target %s; input saved as %ls\n", kind, target, path);
}

[[noreturn]] void Die(const char* kind, FuzzStatus status)
{
    if (g_dying.exchange(1) == 0) {
        if (g_note && g_note[0])
            std::fprintf(stderr, "fuzz: during %s\n", g_note);
        SaveInput(kind);
        std::fflush(stderr);
        std::fflush(stdout);
    }
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    for (;;)
        Sleep(1000);
}

// "at <address> in <module>+<offset>", so a finding points at its code without a debugger.
void PrintWhere(DWORD code, const char* what, void* address)
{
    HMODULE module = nullptr;
    wchar_t name[MAX_PATH] = L"?";
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &module))
        GetModuleFileNameW(module, name, MAX_PATH);
    std::fprintf(stderr, "fuzz: %s 0x%08lx at %p in %ls+0x%lx\n", what, code, address, name,
                 static_cast<unsigned long>(static_cast<char*>(address) - reinterpret_cast<char*>(module)));
}

// Words on the stack that point into the program's own code: candidates for the callers of a
// crash in a system module (map them with the build's symbols).
void PrintProgramReturnAddresses(const CONTEXT* context)
{
    auto base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    auto headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    ULONG_PTR low = reinterpret_cast<ULONG_PTR>(base), high = low + headers->OptionalHeader.SizeOfImage;
    MEMORY_BASIC_INFORMATION region = {};
    const ULONG_PTR* sp = reinterpret_cast<const ULONG_PTR*>(context->Esp);
    if (!VirtualQuery(sp, &region, sizeof(region)))
        return;
    const ULONG_PTR* top = reinterpret_cast<const ULONG_PTR*>(static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize);
    int shown = 0;
    std::fprintf(stderr, "fuzz: program addresses on the stack:");
    for (; sp < top && shown < 24; ++sp)
        if (*sp >= low && *sp < high) {
            std::fprintf(stderr, " %08lx", static_cast<unsigned long>(*sp));
            ++shown;
        }
    std::fprintf(stderr, "\n");
}

bool IsFatal(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_IN_PAGE_ERROR:
    case 0xC0000374:  // heap corruption
    case 0xC0000409:  // stack buffer overrun
        return true;
    default:
        return false;
    }
}

// A stack overflow leaves too little stack for the unhandled-exception path, or for saving: the
// watchdog's thread does that while this one waits to be ended.
LONG CALLBACK OnFirstChance(EXCEPTION_POINTERS* info)
{
    DWORD code = info->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_STACK_OVERFLOW && g_overflow) {
        SetEvent(g_overflow);
        for (int i = 0; i < 600; ++i)
            Sleep(100);
    }
    // Access violations are taken at first chance too: under Wine a fault inside a system module
    // can fault again while it unwinds and end the process without reaching the unhandled
    // filter. Nothing the harness runs expects one.
    if (code == EXCEPTION_STACK_OVERFLOW || code == EXCEPTION_ACCESS_VIOLATION || code == 0xC0000374 ||
        code == 0xC0000409) {
        PrintWhere(code, "exception", info->ExceptionRecord->ExceptionAddress);
        PrintProgramReturnAddresses(info->ContextRecord);
        Die("crash", kFuzzCrash);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info)
{
    DWORD code = info->ExceptionRecord->ExceptionCode;
    PrintWhere(code, "unhandled exception", info->ExceptionRecord->ExceptionAddress);
    PrintProgramReturnAddresses(info->ContextRecord);
    Die(IsFatal(code) ? "crash" : "exception", kFuzzCrash);
}

void OnTerminate()
{
    std::fprintf(stderr, "fuzz: uncaught C++ exception\n");
    Die("crash", kFuzzCrash);
}

void OnAbort(int)
{
    std::fprintf(stderr, "fuzz: abort\n");
    Die("crash", kFuzzCrash);
}

// Where the case's thread is while it hangs: its instruction pointer and the program's addresses
// on its stack.
void PrintHangPlace()
{
    if (!g_mainThread || ::SuspendThread(g_mainThread) == static_cast<DWORD>(-1))
        return;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    if (::GetThreadContext(g_mainThread, &context)) {
        PrintWhere(0, "hanging thread", reinterpret_cast<void*>(static_cast<ULONG_PTR>(context.Eip)));
        PrintProgramReturnAddresses(&context);
    }
}

// User and kernel time the case thread has used, in 100 ns units (0 when the system does not say).
uint64_t CaseThreadCpuTime()
{
    FILETIME created, exited, kernel, user;
    if (!g_mainThread || !::GetThreadTimes(g_mainThread, &created, &exited, &kernel, &user))
        return 0;
    auto units = [](const FILETIME& time) {
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return units(kernel) + units(user);
}

// A case hangs when it has used its limit in CPU time, so that a busy machine, which stretches
// the wall clock, does not count against it. A case blocked without using CPU is caught by a
// wall-clock ceiling of ten limits.
bool CaseOutlivedLimit(DWORD start)
{
    DWORD wall = GetTickCount() - start;
    if (wall <= g_limitMs)
        return false;
    if (wall > 10ull * g_limitMs)
        return true;
    uint64_t cpuStart = g_caseCpuStart.load();
    uint64_t cpuNow = CaseThreadCpuTime();
    if (cpuNow == 0)
        return true;  // no CPU figures: the wall clock decides
    return (cpuNow - cpuStart) / 10000 > g_limitMs;
}

DWORD WINAPI Watchdog(void*)
{
    HANDLE events[2] = {g_stop, g_overflow};
    for (;;) {
        DWORD woken = WaitForMultipleObjects(2, events, FALSE, 100);
        if (woken == WAIT_OBJECT_0)
            break;
        if (woken == WAIT_OBJECT_0 + 1) {
            std::fprintf(stderr, "fuzz: stack overflow\n");
            Die("crash", kFuzzCrash);
        }
        DWORD start = g_caseStart.load();
        if (start && CaseOutlivedLimit(start)) {
            std::fprintf(stderr, "fuzz: a case used more than %lu ms\n", g_limitMs);
            PrintHangPlace();
            Die("hang", kFuzzHang);
        }
    }
    return 0;
}

}  // namespace

void GuardInstall(const std::wstring& findingsFolder, DWORD caseLimitMs)
{
    lstrcpynW(g_findings, findingsFolder.c_str(), MAX_PATH);
    g_limitMs = caseLimitMs;
    AddVectoredExceptionHandler(1, OnFirstChance);
    SetUnhandledExceptionFilter(OnUnhandled);
    std::set_terminate(OnTerminate);
    std::signal(SIGABRT, OnAbort);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_overflow = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    g_watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
}

void GuardBeginCase(const char* target, const std::string* input, bool replayed)
{
    g_target = target;
    g_input = input;
    g_replayed = replayed;
    g_caseCpuStart.store(CaseThreadCpuTime());
    DWORD now = GetTickCount();
    g_caseStart.store(now ? now : 1);
}

void GuardSetNote(const char* note)
{
    g_note = note;
}

void GuardFail(const char* kind, FuzzStatus status)
{
    Die(kind, status);
}

void GuardSaveCase(const char* kind)
{
    SaveInput(kind);
}

void GuardEndCase()
{
    g_caseStart.store(0);
    g_input = nullptr;
}

void GuardStop()
{
    if (!g_watchdog)
        return;
    SetEvent(g_stop);
    WaitForSingleObject(g_watchdog, 5000);
    CloseHandle(g_watchdog);
    CloseHandle(g_stop);
    g_watchdog = g_stop = nullptr;
}

// The process's handles as the kernel lists them (GetProcessHandleCount gives 0 under Wine).
static DWORD CountOwnHandles()
{
    struct HandleEntry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    using QueryFunction = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static auto query = reinterpret_cast<QueryFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return 0;
    const ULONG kSystemHandleInformation = 16;
    const LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::string buffer(1 << 16, '\0');
    LONG status = kInfoLengthMismatch;
    while (buffer.size() <= (64u << 20)) {
        ULONG needed = 0;
        status = query(kSystemHandleInformation, &buffer[0], static_cast<ULONG>(buffer.size()), &needed);
        if (status != kInfoLengthMismatch)
            break;
        buffer.resize(buffer.size() * 2);
    }
    if (status < 0)
        return 0;
    ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    size_t fits = (buffer.size() - sizeof(ULONG_PTR)) / sizeof(HandleEntry);
    DWORD own = 0;
    for (ULONG i = 0; i < count && i < fits; ++i)
        own += entries[i].ownerPid == GetCurrentProcessId();
    return own;
}

ResourceSample SampleResources()
{
    ResourceSample sample;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        sample.privateBytes = counters.PagefileUsage;  // the private commit charge
    if (!GetProcessHandleCount(GetCurrentProcess(), &sample.handles) || sample.handles == 0)
        sample.handles = CountOwnHandles();
    sample.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    sample.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    return sample;
}
