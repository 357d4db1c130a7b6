// The fake installer's record, read and waited for.
#include "installer_record.h"

#include "test_files.h"

namespace {

std::wstring LongPath(const std::wstring& path)
{
    const bool local = path.size() > 2 && path[1] == L':';
    return local && path.size() >= MAX_PATH ? L"\\\\?\\" + path : path;
}

}  // namespace

std::wstring InstallerRecordPath(const std::wstring& program)
{
    const size_t slash = program.find_last_of(L"\\/");
    const size_t dot = program.find_last_of(L'.');
    // A dot counts only after the last slash. C:\a.b\setup has no extension and gives
    // C:\a.b\setup.record.txt.
    const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    return (hasExtension ? program.substr(0, dot) : program) + L".record.txt";
}

std::vector<InstallerRun> ReadInstallerRuns(const std::wstring& recordPath)
{
    std::vector<InstallerRun> runs;
    std::vector<char> bytes;
    if (!ReadFileBytes(LongPath(recordPath), bytes))
        return runs;
    // The bytes are read as UTF-16 units, and an odd last byte is dropped.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    // Only lines ended by CRLF are taken, so a line still being written is left for the next read.
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        const std::wstring line = text.substr(start, end - start);
        // Each command-line line opens a new run. Lines before the first one are skipped, and
        // other lines split at their first equals sign.
        if (line.compare(0, 13, L"command-line=") == 0)
            runs.emplace_back();
        if (runs.empty())
            continue;
        const size_t equals = line.find(L'=');
        if (line == L"exited")
            runs.back()[L"exited"] = L"yes";
        else if (equals != std::wstring::npos)
            runs.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return runs;
}

size_t EndedRuns(const std::vector<InstallerRun>& runs)
{
    size_t ended = 0;
    for (const InstallerRun& run : runs)
        ended += run.count(L"exited");
    return ended;
}

std::vector<InstallerRun> WaitForEndedRuns(const std::wstring& recordPath, size_t count, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    std::vector<InstallerRun> runs = ReadInstallerRuns(recordPath);
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap. The record is
    // read at least once, even with a zero timeout.
    while (EndedRuns(runs) < count && GetTickCount() - start < timeoutMs) {
        Sleep(20);
        runs = ReadInstallerRuns(recordPath);
    }
    return runs;
}
